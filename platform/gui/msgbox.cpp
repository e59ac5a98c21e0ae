#include "platform/gui/msgbox.h"

#include "platform/gui/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace pv::gui {

namespace {
Answerer &answerer()
{
    static Answerer a;
    return a;
}

QMessageBox::StandardButtons standardButtons(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

Reply toReply(int button)
{
    switch (button) {
    case QMessageBox::Ok: return Reply::Ok;
    case QMessageBox::Cancel: return Reply::Cancel;
    case QMessageBox::Abort: return Reply::Abort;
    case QMessageBox::Retry: return Reply::Retry;
    case QMessageBox::Ignore: return Reply::Ignore;
    case QMessageBox::Yes: return Reply::Yes;
    case QMessageBox::No: return Reply::No;
    default: return Reply::Closed;
    }
}

QMessageBox::StandardButton toButton(Reply r)
{
    switch (r) {
    case Reply::Ok: return QMessageBox::Ok;
    case Reply::Cancel: return QMessageBox::Cancel;
    case Reply::Abort: return QMessageBox::Abort;
    case Reply::Retry: return QMessageBox::Retry;
    case Reply::Ignore: return QMessageBox::Ignore;
    case Reply::Yes: return QMessageBox::Yes;
    case Reply::No: return QMessageBox::No;
    case Reply::Closed: break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toIcon(Icon i)
{
    switch (i) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Qt hands Escape and the close box to a No or an Abort when the set has no
// Cancel, so one key throws work away. A box without a way back keeps
// neither, as on Windows: only its buttons answer it.
class Box : public QMessageBox
{
public:
    Box(const BoxRequest &r, bool answersEscape)
        : QMessageBox(toIcon(r.icon), r.caption, r.text, gui::standardButtons(r.buttons), r.owner),
          m_answersEscape(answersEscape)
    {
        if (!m_answersEscape)
            setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                           & ~Qt::WindowCloseButtonHint);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!m_answersEscape && e->matches(QKeySequence::Cancel)) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        if (!m_answersEscape) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    bool m_answersEscape;
};

std::unique_ptr<QMessageBox> makeMessageBox(const BoxRequest &r)
{
    auto box = std::make_unique<Box>(r, escapeReply(r).has_value());
    if (const QMessageBox::StandardButton d = toButton(r.defaultReply); standardButtons(r.buttons) & d)
        box->setDefaultButton(d);
    if (r.closable) {
        // Escape and the title bar's close button press this hidden button,
        // which no reply of the button set stands for.
        QPushButton *close = box->addButton(QMessageBox::Close);
        close->hide();
        box->setEscapeButton(close);
    }
    // Qt sizes a box to its text, leaving too little room for the title
    // bar's buttons: a short text under a long caption loses the caption's
    // middle. A strut as wide as the title needs makes Qt's own sizing, done
    // before the box is mapped, wide enough; a box widened once the window
    // manager has placed it can be caught half resized.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        int need = widthForTitle(r.caption);
        if (const QScreen *screen = r.owner ? r.owner->screen() : QGuiApplication::primaryScreen())
            need = std::min(need, screen->availableGeometry().width());
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(need - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

} // namespace

std::unique_ptr<QDialog> makeBox(const BoxRequest &request) { return makeMessageBox(request); }

std::optional<Reply> escapeReply(const BoxRequest &r)
{
    if (r.closable)
        return Reply::Closed;
    switch (r.buttons) {
    case Buttons::Ok: return Reply::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: return Reply::Cancel;
    case Buttons::YesNo:
    case Buttons::AbortRetryIgnore: break;
    }
    return std::nullopt;
}

Reply SHOWBOX(const BoxRequest &r)
{
    if (answerer())
        return answerer()(r);
    return toReply(makeMessageBox(r)->exec());
}

void WARNINGBOX(QWidget *owner, const QString &caption, const QString &text)
{
    SHOWBOX({owner, caption, text, Buttons::Ok, Icon::Warning});
}

Reply TEXTBOX(QWidget *owner, const QString &caption, const QString &text, Buttons buttons, Icon icon)
{
    return SHOWBOX({owner, caption, text, buttons, icon});
}

void INFOBOX(QWidget *owner, const QString &caption, const QString &text)
{
    SHOWBOX({owner, caption, text, Buttons::Ok, Icon::Information});
}

Answerer setAnswerer(Answerer a)
{
    Answerer previous = std::move(answerer());
    answerer() = std::move(a);
    return previous;
}

ScopedAnswerer::ScopedAnswerer(Answerer a) : m_previous(setAnswerer(std::move(a))) {}
ScopedAnswerer::~ScopedAnswerer() { setAnswerer(std::move(m_previous)); }

} // namespace pv::gui
