#include "platform/gui/dialog.h"

#include "platform/gui/drawcontext.h"
#include "platform/gui/pasteguard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QValidator>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace pv::gui {

namespace {
DialogRunner &runner()
{
    static DialogRunner r;
    return r;
}
constexpr const char *WiredProperty = "pvWired";
} // namespace

DialogRunner setDialogRunner(DialogRunner r)
{
    DialogRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

ScopedDialogRunner::ScopedDialogRunner(DialogRunner r) : m_previous(setDialogRunner(std::move(r))) {}
ScopedDialogRunner::~ScopedDialogRunner() { setDialogRunner(std::move(m_previous)); }

Dialog::Dialog(QWidget *owner, bool modal) : QDialog(owner), m_modal(modal)
{
    setModal(modal);
    // The templates are measured for the 8-point dialog font; the system's
    // default face is wider and would cut their texts off.
    setFont(QFont(resolveFace(QStringLiteral("MS Shell Dlg")), 8));
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &Dialog::focusChanged);
    guardEmptyPastes();
}

// The focus leaves the controls while QWidget's destructor deletes them,
// after this object's own part is gone: no notification may reach it then.
Dialog::~Dialog()
{
    disconnect(m_focusWatch);
}

int Dialog::SHOW()
{
    if (m_waiting) {
        raise();
        activateWindow();
        return 0;
    }
    m_ended = false;
    if (!m_initialised) {
        PREINIT();
        // A dialog that ends before it is shown is not shown.
        if (m_ended)
            return m_result;
    }
    m_result = 0;
    if (!m_modal) {
        show();
        if (!m_initialised) {
            m_initialised = true;
            POSTINIT();
        }
        return 0;
    }
    if (runner()) {
        if (!m_initialised) {
            m_initialised = true;
            POSTINIT();
        }
        // A dialog that ended in its POSTINIT is never shown to a user.
        if (!m_ended) {
            const DialogRunner run = runner();
            run(*this);
        }
        return m_result;
    }
    if (!m_initialised) {
        m_initialised = true;
        // POSTINIT runs once the dialog is on screen, inside its own loop.
        QMetaObject::invokeMethod(this, [this] { POSTINIT(); }, Qt::QueuedConnection);
    }
    if (m_blocksOthers) {
        exec();
        return m_result;
    }
    return waitUntilEnded();
}

int Dialog::waitUntilEnded()
{
    setWindowModality(Qt::NonModal);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    const QPointer<Dialog> self(this);
    m_waiting = true;
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0;
    m_waiting = false;
    return m_result;
}

void Dialog::ENDDIALOG(int result)
{
    m_result = result;
    m_ended = true;
    QDialog::done(result);
}

void Dialog::done(int r)
{
    m_result = r;
    m_ended = true;
    QDialog::done(r);
}

void Dialog::reject()
{
    ENDDIALOG(0);
}

void Dialog::setVisible(bool visible)
{
    if (visible)
        fitTitle(*this);
    QDialog::setVisible(visible);
}

void Dialog::mousePressEvent(QMouseEvent *e)
{
    // What is typed after a click on a disabled box would go, unseen, to
    // the box the user left (a quantity grows by the digits meant for the
    // other box): the dialog takes the focus, and typing goes nowhere.
    if (const QWidget *hit = childAt(e->position().toPoint()); hit && !hit->isEnabled())
        setFocus(Qt::MouseFocusReason);
    QDialog::mousePressEvent(e);
}

void Dialog::setBACKGROUND(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    setAutoFillBackground(true);
}

void Dialog::DESTROY()
{
    hide();
    deleteLater();
}

QWidget *Dialog::findControl(const QString &name) const
{
    return findChild<QWidget *>(name);
}

void Dialog::fire(QWidget *control, void (Dialog::*method)(ControlEvent &))
{
    ControlEvent e{control, control->objectName()};
    (this->*method)(e);
}

void Dialog::wireControls()
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->property(WiredProperty).toBool())
            continue;
        w->setProperty(WiredProperty, true);
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            connect(b, &QAbstractButton::clicked, this, [this, b] { fire(b, &Dialog::BUTTONCLICK); });
        } else if (auto *l = qobject_cast<QListWidget *>(w)) {
            // Code that changes a selection itself holds a QSignalBlocker.
            connect(l, &QListWidget::itemSelectionChanged, this, [this, l] { fire(l, &Dialog::LISTBOXSELECT); });
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            connect(c, &QComboBox::activated, this, [this, c] { fire(c, &Dialog::LISTBOXSELECT); });
            if (c->isEditable() && c->lineEdit())
                connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c] { fire(c, &Dialog::EDITCHANGE); });
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (qobject_cast<QComboBox *>(e->parentWidget()))
                continue;
            connect(e, &QLineEdit::textEdited, this, [this, e] { fire(e, &Dialog::EDITCHANGE); });
        }
    }
}

void Dialog::focusChanged(QWidget *old, QWidget *now)
{
    auto isEdit = [this](QWidget *w) {
        return w && isAncestorOf(w) && w->property(WiredProperty).toBool()
               && (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w));
    };
    if (isEdit(old)) {
        FocusEvent e;
        e.control = old;
        e.name = old->objectName();
        e.gotFocus = false;
        EDITFOCUSCHANGE(e);
    }
    if (isEdit(now)) {
        FocusEvent e;
        e.control = now;
        e.name = now->objectName();
        e.gotFocus = true;
        EDITFOCUSCHANGE(e);
    }
}

int widthForTitle(const QString &title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // An icon, three buttons and the frame take about this much in common
    // window managers' title bars.
    constexpr int kTitleBarExtras = 120;
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

QRect placeWithin(QSize wanted, QMargins frame, const QRect &over, const QRect &available)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height()));
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(over.isValid() ? over.center() : available.center());
    outer.moveLeft(std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(frame);
}

void placeOverOwner(QWidget &window)
{
    const QWidget *owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : window.screen();
    if (!screen)
        return;
    QRect over;
    QMargins frame;
    if (owner && owner->isVisible()) {
        over = owner->frameGeometry();
        const QRect inner = owner->geometry();
        frame = QMargins(inner.left() - over.left(), inner.top() - over.top(), over.right() - inner.right(),
                         over.bottom() - inner.bottom());
    }
    const QRect placed = placeWithin(window.size(), frame, over, screen->availableGeometry());
    window.resize(placed.size());
    // A window's position is its frame's.
    window.move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

void fitTitle(QWidget &window)
{
    int need = widthForTitle(window.windowTitle());
    if (const QScreen *screen = window.screen())
        need = std::min(need, screen->availableGeometry().width());
    const int growth = need - window.width();
    if (growth <= 0)
        return;
    const bool fixedWidth = window.minimumWidth() == window.maximumWidth();
    int height = window.height();
    if (QLayout *layout = window.layout()) {
        if (layout->hasHeightForWidth())
            height = std::max(layout->totalHeightForWidth(need), window.minimumHeight());
    } else {
        for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->move(child->x() + growth / 2, child->y());
        }
    }
    if (fixedWidth) {
        window.setFixedWidth(need);
        if (window.minimumHeight() == window.maximumHeight())
            window.setFixedHeight(height);
    } else {
        window.setMinimumWidth(need);
    }
    // A window not sized yet takes its size hint when shown, within these bounds.
    if (window.testAttribute(Qt::WA_Resized))
        window.resize(need, height);
}

namespace {
qsizetype leadingBlanks(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == u' ')
        ++n;
    return n;
}

// Digits only for what the user types or pastes. The box's own proposals
// are taken as they are (a quantity blank-padded to its field, asterisks
// for one too wide): a check that refused them would leave the box holding
// an invalid text, and Qt then lets every later edit through. Blanks may
// lead, as the proposal's padding does, but an edit never adds one.
class DigitsValidator : public QValidator
{
public:
    explicit DigitsValidator(QLineEdit *edit)
        : QValidator(edit), m_edit(edit), m_before(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    }

    State validate(QString &text, int &) const override
    {
        // A text the program set: setText leaves the box unmodified.
        if (!m_edit->isModified())
            return Acceptable;
        const qsizetype blanks = leadingBlanks(text);
        if (blanks > leadingBlanks(m_before))
            return Invalid;
        for (qsizetype i = blanks; i < text.size(); ++i)
            if (text.at(i) < u'0' || text.at(i) > u'9')
                return Invalid;
        return Acceptable;
    }

private:
    QLineEdit *m_edit;
    QString m_before;
};
} // namespace

void acceptDigitsOnly(QLineEdit *edit)
{
    edit->setValidator(new DigitsValidator(edit));
}

namespace {
// Calls back on one kind of event of a watched object.
class EventWatch : public QObject
{
public:
    EventWatch(QObject *owner, QEvent::Type type, std::function<void()> then)
        : QObject(owner), m_type(type), m_then(std::move(then))
    {
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == m_type)
            m_then();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_then;
};
} // namespace

void selectAllOnFocus(QLineEdit *edit)
{
    // After the event that brought the focus: a click places the cursor
    // once the box has the focus, which would undo the selection.
    edit->installEventFilter(new EventWatch(edit, QEvent::FocusIn, [edit] {
        QTimer::singleShot(0, edit, [edit] {
            if (edit->hasFocus())
                edit->selectAll();
        });
    }));
}

void labelFor(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    // The control's own state, not its window's: a disabled window greys
    // its labels anyway.
    const auto follow = [label, control] { label->setEnabled(control->isEnabledTo(control->window())); };
    follow();
    control->installEventFilter(new EventWatch(label, QEvent::EnabledChange, follow));
}

void groupFor(QGroupBox *group, std::initializer_list<QWidget *> controls)
{
    const std::vector<QPointer<QWidget>> framed(controls.begin(), controls.end());
    const auto follow = [group, framed] {
        group->setEnabled(std::any_of(framed.begin(), framed.end(), [](const QPointer<QWidget> &w) {
            return w && w->isEnabledTo(w->window());
        }));
    };
    follow();
    for (QWidget *w : controls)
        w->installEventFilter(new EventWatch(group, QEvent::EnabledChange, follow));
}

} // namespace pv::gui
