#pragma once
// Where the parts of a scroll bar lie, as its own style places them.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace pvtest {

// A part of the bar (its track between the arrows by default), in the bar's
// pixels.
inline QRect scrollBarPart(const QScrollBar *bar, QStyle::SubControl part = QStyle::SC_ScrollBarGroove)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

} // namespace pvtest
