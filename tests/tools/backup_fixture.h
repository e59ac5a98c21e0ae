#pragma once
// A data folder with the delivered tables, a second folder to back up into
// or restore from, and the questions of both commands answered by the test.
#include "tools/backup.h"

#include "platform/gui/dialog.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"
#include "tests/support/tempdata.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace backupfx {

using namespace pv::tools;

inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A whole second, so that two files given the same age differ in nothing.
inline const QDateTime kNow = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());

inline void setAge(const QString &path, int secondsAgo)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(kNow.addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

// Once the real folder dialog shows, notes the folder it opened on and
// clicks Choose there when choose says so, else cancels it.
inline void chooseInRealDialog(QTimer &timer, QString &openedOn, const std::function<bool(const QString &)> &choose)
{
    QObject::connect(&timer, &QTimer::timeout, [&openedOn, choose] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !openedOn.isEmpty())
            return;
        openedOn = dialog->directory().absolutePath();
        if (!choose(openedOn)) {
            dialog->reject();
            return;
        }
        QPushButton *button = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        button->click();
    });
    timer.start(10);
}

struct Backup : ::testing::Test
{
    pvtest::TempDataFolder data{true};
    pvtest::TempDataFolder other;
    QString chosen;
    QStringList texts;          // caption | text of every box
    QStringList dialogs;        // captions of the modal dialogs
    int answer = 1;             // what every confirmation answers
    int newerAnswer = 1;
    pv::gui::ScopedAnswerer boxes{[this](const pv::gui::BoxRequest &r) {
        texts << r.caption + " | " + r.text;
        return pv::gui::Reply::Ok;
    }};
    pv::gui::ScopedDialogRunner runner{[this](pv::gui::Dialog &d) {
        dialogs << d.windowTitle();
        if (qobject_cast<DLGNEWER *>(&d))
            d.ENDDIALOG(newerAnswer);
        else
            d.ENDDIALOG(answer);
    }};
    QStringList offered;        // the folder each folder choice started in
    pv::gui::ScopedFileAnswerer folders{[this](const pv::gui::FileDialogRequest &r) {
        offered << r.initialName;
        return chosen;
    }};
    QString lastFolder;         // what the main window keeps for the run

    BackupContext context() { return {nullptr, data.path(), false, {}, &lastFolder}; }
    QString dataFile(const QString &name) const { return data.file(name); }
    QString otherFile(const QString &name) const { return other.file(name); }
};

} // namespace backupfx
