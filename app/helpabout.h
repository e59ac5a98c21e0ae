#pragma once
// The about boxes HELPABOUT and HELPABOUTKVL (the edition's), and the
// product version both they and the main window's caption show.
#include "platform/gui/dialog.h"

class QLabel;
class QPushButton;

namespace pv::app {

// The product version: the "ProductVersion" of "pvpro.exe" in the data
// folder when that file is there (empty when it has none), otherwise this
// program's own version.
QString productVersion();

class HELPABOUT : public gui::Dialog
{
    Q_OBJECT
public:
    explicit HELPABOUT(QWidget *owner);
    void POSTINIT() override;
    void BUTTONCLICK(gui::ControlEvent &event) override;
    void PUSHBUTTON1();

    QLabel *versionLine() const { return m_version; }

protected:
    // The edition's box is wider and names its version differently.
    HELPABOUT(QWidget *owner, int widthUnits, int heightUnits, int titleWidthUnits, QString versionPrefix);

private:
    QLabel *m_version = nullptr;
    QString m_prefix;
};

class HELPABOUTKVL : public HELPABOUT
{
    Q_OBJECT
public:
    explicit HELPABOUTKVL(QWidget *owner);
};

} // namespace pv::app
