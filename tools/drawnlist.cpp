/*
 * Lays out a list of drawn entries as pages of positioned texts, then prints them. drawnListPages
 * places each text in thousandths of an inch, measured up from the bottom of the page. It starts a
 * new page with a repeated header whenever the next line would fall too low. RANDPRINTER then
 * converts those positions to device pixels and draws each page through a print job. Between pages
 * it gives pending events a chance to request cancellation.
 */
#include "tools/drawnlist.h"

#include "platform/print/printingdevice.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>

namespace pv::tools {

namespace {
// Thousandths of an inch, so that the steps add up without drift.
constexpr int kTitleY = 10000;
constexpr int kHeaderStep = 333;
constexpr int kFirstEntryGap = 500;
constexpr int kEntryStep = 200;
constexpr int kLowestLine = 500;
constexpr int kTitleX = 4000;

// Leaves y at the first entry's height: 10000 - 333 - 333 - 500 = 8834.
void addHeader(std::vector<ListText> &page, int pageNumber, const DrawnListHeader &h, int &y)
{
    y = kTitleY;
    page.push_back({QStringLiteral("Pellandrovick List of Selected Numbers              Page: ") + QString::number(pageNumber),
                    kTitleX, y, true});
    y -= kHeaderStep;
    page.push_back({QStringLiteral("Event: ") + h.event.trimmed() + QStringLiteral("         Official: ") + h.official, 0, y,
                    false});
    y -= kHeaderStep;
    page.push_back({QStringLiteral("Date: ") + h.date.trimmed() + QStringLiteral("     Time: ") + h.time.trimmed(), 0, y,
                    false});
    y -= kFirstEntryGap;
}
} // namespace

std::vector<std::vector<ListText>> drawnListPages(const QStringList &entries, const DrawnListHeader &header)
{
    std::vector<std::vector<ListText>> pages(1);
    int y = 0;
    addHeader(pages.back(), 1, header, y);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        pages.back().push_back({entries.at(i), 0, y, false});
        y -= kEntryStep;
        // Entries fall from 8834 in steps of 200. After the 42nd, at 634, y becomes 434, below
        // 500, so a page holds 42 entries. The i + 1 test keeps a list that ends exactly at a page
        // break from gaining a page with only a header.
        if (y < kLowestLine && i + 1 < entries.size()) {
            pages.emplace_back();
            addHeader(pages.back(), int(pages.size()), header, y);
        }
    }
    return pages;
}

// The job is only created here; nothing is sent to the device until START calls begin.
RANDPRINTER::RANDPRINTER(const QString &jobName, print::PrintingDevice &device,
                         std::vector<std::vector<ListText>> pages)
    : m_job(std::make_unique<print::PrintJob>(device, jobName)), m_pages(std::move(pages))
{
}

RANDPRINTER::~RANDPRINTER() = default;

RANDPRINTER::Outcome RANDPRINTER::START()
{
    if (!m_job->begin())
        return Outcome::Failed;
    const print::DeviceCaps caps = m_job->caps();
    QPainter &p = *m_job->painter();
    // A fixed-pitch face keeps the right-aligned ordinals in one column.
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    p.setFont(font);
    const QFontMetrics metrics(font, p.device());
    for (size_t n = 0; n < m_pages.size(); ++n) {
        if (n > 0 && !m_job->newPage()) {
            m_job->abort();
            return Outcome::Failed;
        }
        for (const ListText &t : m_pages[n]) {
            // The 64-bit product keeps large positions from overflowing. For example, at 600 dpi x
            // 4000 becomes 2400 pixels, and y 10000 becomes 6000 pixels above the bottom, since
            // VERTRES minus that distance flips the axis.
            int x = int(qint64(t.x) * caps.LOGPIXELSX / 1000);
            const int y = caps.VERTRES - int(qint64(t.y) * caps.LOGPIXELSY / 1000);
            // A centred text's x marks its midpoint, so half its width is moved to the left.
            if (t.centred)
                x -= metrics.horizontalAdvance(t.text) / 2;
            // The position fixes the text's lower-left corner.
            p.drawText(QPoint(x, y - metrics.descent()), t.text);
        }
        // The progress box's Cancel gets its chance between pages.
        QCoreApplication::processEvents();
        // The flag is checked only after a whole page is drawn, so a cancellation aborts the job
        // between pages rather than ending it.
        if (m_abortRequested) {
            m_job->abort();
            return Outcome::Cancelled;
        }
    }
    return m_job->end() ? Outcome::Printed : Outcome::Failed;
}

} // namespace pv::tools
