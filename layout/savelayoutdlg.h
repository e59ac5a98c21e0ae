#pragma once
// The layout save dialog (SAVELAYOUT over DLGSAVELAYOUT) and the rename
// dialog (RENAMELAYOUT over DLGRENAMELAYOUT): they ask for a layout name and
// check it against the names stored for the same format. Neither writes.
#include "platform/gui/dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pv::tables { class LAYOUTS; }

namespace pv::layout {

// Layout names are as wide as the layout file's LODE field.
inline constexpr int kLayoutNameWidth = 40;

class DLGSAVELAYOUT : public gui::Dialog
{
    Q_OBJECT
public:
    explicit DLGSAVELAYOUT(QWidget *owner);
    QLabel *FIXEDTEXT1;
    QLineEdit *SINGLELINEEDIT1;
    QPushButton *PUSHBUTTON1; // "&Save"
    QPushButton *PUSHBUTTON2; // "&Cancel"
};

class SAVELAYOUT : public DLGSAVELAYOUT
{
    Q_OBJECT
public:
    // layouts: the designer's open layout file (OLSV), searched for the
    // name; null opens the file for each check.
    SAVELAYOUT(QWidget *owner, const QString &caption, const QString &layoutName, const QString &formatCode,
               tables::LAYOUTS *layouts = nullptr);
    QString CLAY;
    QString CFOR;
    // On result 1: the user agreed to overwrite the layout of that name.
    bool LOVERWRITE = false;
    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    bool nameExists(const QString &name) const;
    tables::LAYOUTS *m_layouts;
};

class DLGRENAMELAYOUT : public gui::Dialog
{
    Q_OBJECT
public:
    explicit DLGRENAMELAYOUT(QWidget *owner);
    QLabel *FIXEDTEXT1;
    QLineEdit *SINGLELINEEDIT1;
    QPushButton *PUSHBUTTON1; // "&OK"
    QPushButton *PUSHBUTTON2; // "&Cancel"
};

class RENAMELAYOUT : public DLGRENAMELAYOUT
{
    Q_OBJECT
public:
    // The new name is checked against the layouts of formatCode.
    RENAMELAYOUT(QWidget *owner, const QString &oldName, const QString &formatCode);
    QString CNEWNAME;
    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    QString m_format;
};

// The stop box that refuses a new name a layout of the format already has.
void refuseExistingName(QWidget *owner);

} // namespace pv::layout
