#pragma once
// Message boxes with the Windows button sets and replies. Every box goes
// through one place, so tests can answer it instead of a user.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDialog;

namespace pv::gui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Warning, Question, Stop };
// The replies of a box; Closed is a box closed without an answer.
enum class Reply { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, Closed = 0 };

struct BoxRequest
{
    QWidget *owner = nullptr;
    QString caption;
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    // A box with a close button in its title bar: closing it, or Escape,
    // answers Closed rather than one of its buttons.
    bool closable = false;
    // The button Enter presses; Closed leaves the set's own (its first). A
    // question whose Yes loses data has No here.
    Reply defaultReply = Reply::Closed;
};

// What Escape and the close box answer: Closed for a closable box, Cancel
// where the set has one, OK for OK alone; nothing for Yes/No and
// Abort/Retry/Ignore, which only their buttons answer.
std::optional<Reply> escapeReply(const BoxRequest &request);

// Shows any box; the functions below are its common forms.
Reply SHOWBOX(const BoxRequest &request);
// The box SHOWBOX shows, made but not shown, for a look at how it is laid out.
std::unique_ptr<QDialog> makeBox(const BoxRequest &request);

// A warning with an OK button (caption and text as given).
void WARNINGBOX(QWidget *owner, const QString &caption, const QString &text);
// A box with a chosen button set; returns the reply.
Reply TEXTBOX(QWidget *owner, const QString &caption, const QString &text,
              Buttons buttons = Buttons::Ok, Icon icon = Icon::None);
// Information box (OK).
void INFOBOX(QWidget *owner, const QString &caption, const QString &text);

// Tests install an answerer; while one is set no box is shown and every
// request is passed to it. Returns the previous answerer.
using Answerer = std::function<Reply(const BoxRequest &)>;
Answerer setAnswerer(Answerer answerer);

// Answers boxes for the lifetime of the object and records what was asked.
class ScopedAnswerer
{
public:
    explicit ScopedAnswerer(Answerer answerer);
    ~ScopedAnswerer();
private:
    Answerer m_previous;
};

} // namespace pv::gui
