/*
 * A proxy style over the application's style that draws only the scroll bar's thumb itself. The
 * wrapped style draws the bar with the thumb removed, then a rounded, antialiased thumb in palette
 * colours is painted on top. showThumbsPlainly gives one shared instance to both bars of an area.
 */
#include "platform/gui/scrollbars.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace pv::gui {

namespace {

// The application's style, but for the thumb of scroll bars, drawn on the
// track that style draws.
class PlainThumbStyle : public QProxyStyle
{
public:
    // Builds a fresh style of the same name for the proxy to wrap, rather than wrapping the
    // application's own style object.
    PlainThumbStyle() : QProxyStyle(QApplication::style()->name()) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider rest(*bar);
        rest.subControls &= ~SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        // No thumb when the range is empty, for example minimum 0 and maximum 0, as on a bar with
        // nothing to scroll.
        if (!(bar->subControls & SC_ScrollBarSlider) || bar->maximum <= bar->minimum)
            return;
        QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        // The inset is 3 pixels across the bar and 1 along it, so the track shows around the
        // thumb.
        thumb = bar->orientation == Qt::Vertical ? thumb.adjusted(3, 1, -3, -1) : thumb.adjusted(1, 3, -1, -3);
        // Pressed means the thumb is the active part and is held down; both colours then step one
        // shade darker.
        const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(bar->palette.color(pressed ? QPalette::Shadow : QPalette::Dark));
        painter->setBrush(bar->palette.color(pressed ? QPalette::Dark : QPalette::Mid));
        // The half-pixel shrink puts the one-pixel outline on pixel centres, so antialiasing keeps
        // it sharp.
        painter->drawRoundedRect(QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter->restore();
    }
};

} // namespace

void showThumbsPlainly(QAbstractScrollArea *area)
{
    // One for the run: a style must outlive every widget that uses it.
    static QStyle *const style = new PlainThumbStyle;
    area->verticalScrollBar()->setStyle(style);
    area->horizontalScrollBar()->setStyle(style);
}

} // namespace pv::gui
