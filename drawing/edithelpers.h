#pragma once
// Edit and list helpers of the dialogs.
#include <QLineEdit>
#include <QString>

class QListWidget;

namespace pv::drawing {

// A single-line edit in which Enter moves on as Tab does.
class SLESPECIAL : public QLineEdit
{
    Q_OBJECT
public:
    explicit SLESPECIAL(QWidget *owner = nullptr);
protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
};

// A single-line edit that moves to its window's previous or next SMARTSLE
// with Up and Down (no wrap) and to the next with Enter (wrapping round).
class SMARTSLE : public QLineEdit
{
    Q_OBJECT
public:
    explicit SMARTSLE(QWidget *owner = nullptr);
    static void NEXTSLE(SMARTSLE *from);
    static void SLEUP(SMARTSLE *from);
    static void SLEDOWN(SMARTSLE *from);
protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
};

// Position (from 1) of the first item whose trimmed text equals the
// trimmed text exactly, left selected; 0 and no selection when none does.
int FINDITEMCS(QListWidget *list, const QString &text);

} // namespace pv::drawing
