#pragma once
// A print dialog whose PDF file exists already: Print asks "Replace file?"
// while the dialog is open. The cases below drive one dialog through the
// answers and what a user does next, and check after each No that the
// dialog is still open, shows what it showed, and nothing was written.
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/print/printingdevice.h"
#include "printing/raffleprintdlg.h"
#include "tests/printing/print_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace pvtest {

inline const QByteArray kPrintedBefore("a job printed before");

// A file a job printed before, holding kPrintedBefore.
inline QString printedBefore(const QString &pdf)
{
    QFile old(pdf);
    EXPECT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write(kPrintedBefore);
    return pdf;
}

inline QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the user does once the answers to "Replace file?" are given.
enum class Then {
    Nothing,              // the last answer was Yes: the dialog closed
    ChooseAnotherFile,    // Setup chooses a file that does not exist, then Print
    ChooseAgreedFile,     // Setup chooses another existing file, agreeing there to replace it, then Print
    Cancel,
};

struct ReplaceCase
{
    const char *name;
    std::vector<pv::gui::Reply> replies; // to "Replace file?", one per press of Print on the file printed before
    Then then;
    // Where the job went: the file printed before, the other one, or nowhere.
    bool replacesOld() const { return replies.back() == pv::gui::Reply::Yes; }
    bool writesOther() const { return then == Then::ChooseAnotherFile || then == Then::ChooseAgreedFile; }
};

inline const std::vector<ReplaceCase> &replaceCases()
{
    using pv::gui::Reply;
    static const std::vector<ReplaceCase> cases = {
        {"Yes replaces the file", {Reply::Yes}, Then::Nothing},
        {"No, then another file chosen in Setup", {Reply::No}, Then::ChooseAnotherFile},
        {"No, then an existing file agreed to in Setup", {Reply::No}, Then::ChooseAgreedFile},
        {"No, then Cancel", {Reply::No}, Then::Cancel},
        {"No, then Yes at the next Print", {Reply::No, Reply::Yes}, Then::Nothing},
    };
    return cases;
}

// How a test works one print dialog.
struct DialogHands
{
    std::function<void(pv::gui::Dialog &)> fill;         // types and chooses the job's values
    std::function<QStringList(pv::gui::Dialog &)> shown; // every value the dialog holds for the job, as texts
    std::function<void(pv::gui::Dialog &)> print;
    std::function<void(pv::gui::Dialog &)> setup;
    std::function<void(pv::gui::Dialog &)> cancel;
    // The dialogs the print dialog opens (number list, page selection,
    // adjustments): answers one and returns true, or false for the print dialog.
    std::function<bool(pv::gui::Dialog &)> nested = [](pv::gui::Dialog &) { return false; };
};

// One case on one dialog: the boxes answered, Setup choosing the other
// file, and the print dialog run by these hands. Construct it, run the
// print command, then call expectOutcome.
class ReplaceRun
{
public:
    ReplaceRun(const ReplaceCase &c, const QString &oldPdf, const QString &otherPdf, DialogHands hands)
        : m_case(c), m_old(oldPdf), m_other(otherPdf), m_hands(std::move(hands)),
          m_replies(c.replies.begin(), c.replies.end())
    {
        printedBefore(m_old);
        QFile::remove(m_other);
        if (c.then == Then::ChooseAgreedFile)
            printedBefore(m_other);
        m_previousSetup = pv::printing::TKPRINTDLG::setSetupRunner([this](pv::print::PrintingDevice &device, QWidget *) {
            // As the system's dialog does: it asks before it accepts a file that exists.
            device.printer().setOutputFileName(m_other);
            device.noteChosenFile(QFileInfo::exists(m_other));
            return true;
        });
    }
    ~ReplaceRun() { pv::printing::TKPRINTDLG::setSetupRunner(m_previousSetup); }
    ReplaceRun(const ReplaceRun &) = delete;
    ReplaceRun &operator=(const ReplaceRun &) = delete;

    // Every box asked during the run.
    std::vector<pv::gui::BoxRequest> asked;

    // After the command: where the job went, and what was asked.
    void expectOutcome(const QString &printedText) const
    {
        EXPECT_TRUE(m_ran) << "the print dialog was not shown";
        QStringList captions;
        for (const pv::gui::BoxRequest &r : asked)
            captions << r.caption;
        EXPECT_EQ(captions, QStringList(qsizetype(m_case.replies.size()), QStringLiteral("Replace file?")))
            << "one question for each press of Print on the file, nothing more";
        for (const pv::gui::BoxRequest &r : asked) {
            EXPECT_EQ(r.buttons, pv::gui::Buttons::YesNo);
            EXPECT_TRUE(r.text.contains(QDir::toNativeSeparators(m_old))) << r.text.toStdString();
        }
        const auto expectPrinted = [&](const QString &pdf) {
            EXPECT_EQ(pdfPages(pdf), 1) << pdf.toStdString();
            const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            EXPECT_TRUE(text.contains(printedText)) << text.toStdString();
        };
        if (m_case.replacesOld())
            expectPrinted(m_old);
        else
            EXPECT_EQ(bytesOf(m_old), kPrintedBefore) << "the file printed before was kept";
        if (m_case.writesOther())
            expectPrinted(m_other);
        else
            EXPECT_FALSE(QFileInfo::exists(m_other));
    }

    // The print dialog's runner.
    void operator()(pv::gui::Dialog &d)
    {
        if (m_hands.nested(d))
            return;
        m_ran = true;
        m_hands.fill(d);
        const QStringList before = m_hands.shown(d);
        for (const pv::gui::Reply reply : m_case.replies) {
            m_hands.print(d);
            if (reply == pv::gui::Reply::Yes)
                continue;
            EXPECT_EQ(d.RESULT(), 0) << "No closed the print dialog";
            EXPECT_EQ(m_hands.shown(d), before) << "No changed what the dialog holds";
            EXPECT_EQ(bytesOf(m_old), kPrintedBefore);
            EXPECT_EQ(QFileInfo::exists(m_other), m_case.then == Then::ChooseAgreedFile);
        }
        switch (m_case.then) {
        case Then::Nothing:
            break;
        case Then::ChooseAnotherFile:
        case Then::ChooseAgreedFile:
            m_hands.setup(d);
            m_hands.print(d);
            break;
        case Then::Cancel:
            m_hands.cancel(d);
            break;
        }
        EXPECT_EQ(d.RESULT(), m_case.then == Then::Cancel ? 0 : 1);
    }

    // The runner to install for the print command.
    pv::gui::DialogRunner runner()
    {
        return [this](pv::gui::Dialog &d) { (*this)(d); };
    }
    // Answers "Replace file?" as the case says and any other box with OK.
    pv::gui::Answerer answerer()
    {
        return [this](const pv::gui::BoxRequest &r) {
            asked.push_back(r);
            if (r.caption != QStringLiteral("Replace file?"))
                return pv::gui::Reply::Ok;
            if (m_replies.empty()) {
                ADD_FAILURE() << "asked once more than the case answers";
                return pv::gui::Reply::No;
            }
            const pv::gui::Reply reply = m_replies.front();
            m_replies.pop_front();
            return reply;
        };
    }

private:
    const ReplaceCase &m_case;
    QString m_old, m_other;
    DialogHands m_hands;
    std::deque<pv::gui::Reply> m_replies;
    pv::printing::TKPRINTDLG::SetupRunner m_previousSetup;
    bool m_ran = false;
};

} // namespace pvtest
