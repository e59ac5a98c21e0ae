#include "tests/support/dialogcheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pvtest {

namespace {

// Widgets that only hold other controls; their children are checked instead.
bool isContainer(const QWidget *w)
{
    if (qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w)
        || qobject_cast<const QStackedWidget *>(w))
        return true;
    const QByteArray cls = w->metaObject()->className();
    return (cls == "QWidget" || cls == "QFrame") && !w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
}

std::string nameOf(const QWidget *w)
{
    QString text;
    if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return (text.isEmpty() ? name : name + QStringLiteral(" \"") + text + u'"').toStdString();
}

// Where the control shows in its parent: a combo box at its closed height.
QRect shownRect(const QWidget *w)
{
    QRect r = w->geometry();
    if (qobject_cast<const QComboBox *>(w))
        r.setHeight(std::min(r.height(), w->sizeHint().height()));
    return r;
}

// Fonts differ a little between machines: a pixel or two is not cut off.
constexpr int kSlack = 2;

void expectCaptionFits(const QWidget *w, const std::string &where)
{
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return;
        if (l->wordWrap()) {
            EXPECT_LE(l->heightForWidth(l->width()), l->height() + kSlack) << where << ": wrapped text cut off";
        } else {
            EXPECT_LE(l->sizeHint().width(), l->width() + kSlack) << where << ": text cut off";
            EXPECT_LE(l->fontMetrics().height(), l->height() + kSlack) << where << ": text cut off at the bottom";
        }
    } else if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return;
        if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b)) {
            EXPECT_LE(b->sizeHint().width(), b->width() + kSlack) << where << ": caption cut off";
        } else {
            // A push button's text needs its width plus the frame's margins.
            QString text = b->text();
            text.remove(u'&');
            const int need = b->fontMetrics().horizontalAdvance(text) + 6;
            EXPECT_LE(need, b->width() + kSlack) << where << ": caption cut off";
        }
        EXPECT_LE(b->fontMetrics().height(), b->height() + kSlack) << where << ": caption cut off at the bottom";
    } else if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (!g->title().isEmpty()) {
            QString title = g->title();
            title.remove(u'&');
            EXPECT_LE(g->fontMetrics().horizontalAdvance(title) + 12, g->width() + kSlack)
                << where << ": title cut off";
        }
    }
}

// A list's column headings: each one fits its column, and every column lies
// within the list, the last one not pushed out of sight.
void expectHeadingsFit(const QWidget *w, const std::string &where)
{
    for (const QHeaderView *header : w->findChildren<QHeaderView *>()) {
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(w) || !header->model())
            continue;
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            const QString text = header->model()->headerData(logical, Qt::Horizontal).toString();
            const std::string column = where + " column \"" + text.toStdString() + '"';
            EXPECT_LE(header->fontMetrics().horizontalAdvance(text) + margins, header->sectionSize(logical) + kSlack)
                << column << ": heading cut off";
            EXPECT_LE(header->sectionViewportPosition(logical) + header->sectionSize(logical),
                      header->viewport()->width() + kSlack)
                << column << ": runs past the list's right edge";
        }
    }
}

// A window manager draws the title in its own font, often bold, beside an
// icon and three buttons, which take some 110 pixels.
void expectTitleFits(const QWidget &window)
{
    if (window.windowTitle().isEmpty())
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int need = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 110;
    EXPECT_LE(need, window.width()) << "title cut off";
}

void collect(QWidget *container, const QString &path, std::vector<std::pair<QWidget *, std::string>> &leaves)
{
    const QRect inside = container->rect();
    for (QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || !w->isVisibleTo(container))
            continue;
        if (w->width() <= 1 || w->height() <= 1)
            continue; // a focus holder
        const std::string where = (path + u'/').toStdString() + nameOf(w);
        EXPECT_TRUE(inside.contains(shownRect(w))) << where << " reaches outside its container";
        expectCaptionFits(w, where);
        expectHeadingsFit(w, where);
        if (isContainer(w)) {
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                if (tabs->currentWidget())
                    collect(tabs->currentWidget(), QString::fromStdString(where), leaves);
            } else if (auto *stack = qobject_cast<QStackedWidget *>(w)) {
                if (stack->currentWidget())
                    collect(stack->currentWidget(), QString::fromStdString(where), leaves);
            } else {
                collect(w, QString::fromStdString(where), leaves);
            }
        } else {
            leaves.emplace_back(w, where);
        }
    }
}

bool isEntryBox(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        // A box that only shows a value counts while it is greyed: its caption must be too.
        return (!e->isReadOnly() || !e->isEnabled()) && !qobject_cast<const QComboBox *>(w->parentWidget())
               && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// Where a label's text is drawn, in its own pixels.
QRect textRect(const QLabel *label)
{
    QString text = label->text();
    text.remove(u'&');
    return label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()),
                                        label->isEnabled(), text);
}

// The controls a group box frames: its own children, or the controls of its
// window that lie inside its frame.
std::vector<const QWidget *> framedControls(const QGroupBox *group)
{
    std::vector<const QWidget *> out;
    for (const QWidget *w : group->findChildren<QWidget *>())
        if (!isContainer(w) && w->isVisibleTo(group))
            out.push_back(w);
    if (const QWidget *parent = group->parentWidget()) {
        for (const QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != group && !w->isWindow() && !isContainer(w) && w->isVisibleTo(parent)
                && group->geometry().contains(w->geometry()))
                out.push_back(w);
    }
    return out;
}

} // namespace

void expectCaptionsFollowTheirBoxes(QWidget &window)
{
    const auto inWindow = [&](const QWidget *w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    std::vector<const QWidget *> boxes;
    for (const QWidget *w : window.findChildren<QWidget *>())
        if (isEntryBox(w) && w->isVisibleTo(&window))
            boxes.push_back(w);
    // A caption's box starts within this many pixels after it.
    constexpr int kNear = 24;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&window) || label->text().trimmed().isEmpty())
            continue;
        const QRect l = inWindow(label);
        const QWidget *next = nullptr;
        for (const QWidget *box : boxes) {
            const QRect b = inWindow(box);
            const int gap = b.left() - l.right();
            if (gap < -kSlack || gap > kNear || l.center().y() < b.top() || l.center().y() > b.bottom())
                continue;
            if (!next || b.left() < inWindow(next).left())
                next = box;
        }
        if (!next)
            continue;
        EXPECT_EQ(label->buddy(), next) << nameOf(label) << " names " << nameOf(next) << " but is not greyed with it";
        // A caption that runs into its box reads as part of the box's text.
        constexpr int kGap = 4;
        const int textEnd = label->mapTo(&window, textRect(label).topRight()).x();
        EXPECT_GE(inWindow(next).left() - textEnd, kGap) << nameOf(label) << " touches " << nameOf(next);
    }
    // A group's title is the caption of the controls it frames.
    for (const QGroupBox *group : window.findChildren<QGroupBox *>()) {
        if (!group->isVisibleTo(&window) || group->title().trimmed().isEmpty())
            continue;
        const std::vector<const QWidget *> controls = framedControls(group);
        if (controls.empty())
            continue;
        const bool anyTakesInput = std::any_of(controls.begin(), controls.end(),
                                               [group](const QWidget *w) {
                                                   // A child's own state: a greyed group greys it too.
                                                   return w->isEnabledTo(group->isAncestorOf(w) ? group : w->window());
                                               });
        EXPECT_EQ(group->isEnabled(), anyTakesInput)
            << nameOf(group) << (anyTakesInput ? " is greyed beside controls that take input"
                                               : " is not greyed with its controls");
    }
}

void expectDialogLaidOut(QWidget &dialog)
{
    dialog.show();
    dialog.ensurePolished();
    // Showing posts a polish request and polishing a layout request, on
    // which some windows size themselves anew: check what is left after one.
    QCoreApplication::sendPostedEvents();
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&dialog, &relayout);
    QCoreApplication::sendPostedEvents();
    const std::string title = dialog.windowTitle().toStdString();
    SCOPED_TRACE("dialog \"" + title + "\"");
    expectTitleFits(dialog);
    std::vector<std::pair<QWidget *, std::string>> leaves;
    collect(&dialog, QString(), leaves);
    EXPECT_FALSE(leaves.empty()) << "no controls found";
    for (size_t i = 0; i < leaves.size(); ++i) {
        const QRect a(leaves[i].first->parentWidget()->mapTo(&dialog, shownRect(leaves[i].first).topLeft()),
                      shownRect(leaves[i].first).size());
        for (size_t j = i + 1; j < leaves.size(); ++j) {
            const QRect b(leaves[j].first->parentWidget()->mapTo(&dialog, shownRect(leaves[j].first).topLeft()),
                          shownRect(leaves[j].first).size());
            EXPECT_FALSE(a.intersects(b)) << leaves[i].second << " overlaps " << leaves[j].second;
        }
    }
}

} // namespace pvtest
