#pragma once
// The help window: the program's own HTML topics in a browser with back,
// forward and contents buttons. One help window per main window; asking for
// a topic brings it up on that topic.
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QAction;

namespace pv::app {

class HELPWINDOW : public QWidget
{
    Q_OBJECT
public:
    explicit HELPWINDOW(QWidget *owner);

    // Shows the topic of that title; an unknown title shows "Contents".
    void SHOWTOPIC(const QString &title);
    // The title of the topic shown.
    QString topic() const;
    QTextBrowser *browser() const { return m_browser; }
    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }

    // The help window of that owner, made when it has none.
    static HELPWINDOW *of(QWidget *owner);

private:
    void linkClicked(const QUrl &url);

    QTextBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
};

// The address of a topic's page; empty for an unknown title.
QUrl helpTopicUrl(const QString &title);
// The title of the topic at that address; empty when it is none.
QString helpTopicTitle(const QUrl &url);

} // namespace pv::app
