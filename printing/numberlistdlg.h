#pragma once
// "List ticket numbers to print": up to ten numbers, one ticket each. The
// owner print dialog shows it and, after Continue (RESULT 1), takes
// ATNUMS() as its number list; closing it leaves the owner's list alone.
#include "drawing/edithelpers.h"
#include "platform/gui/dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <array>

namespace pv::printing {

class NUMBERLIST : public gui::Dialog
{
    Q_OBJECT
public:
    explicit NUMBERLIST(QWidget *owner);

    // SINGLELINEEDIT1..10: Enter moves on as Tab does; the first five take
    // digits only, the last five any characters; six characters at most.
    std::array<drawing::SLESPECIAL *, 10> SINGLELINEEDIT{};
    QLabel *FIXEDTEXT1;
    QPushButton *PUSHBUTTON1;     // "&Continue"

    // The entries whose value is above 0, as typed, in box order.
    QStringList GETARRAY() const;
    // What Continue stored.
    const QStringList &ATNUMS() const { return m_list; }

    void BUTTONCLICK(gui::ControlEvent &event) override;

private:
    QStringList m_list;
};

} // namespace pv::printing
