// Print jobs on a printing device: the device values the printers read, the
// quarter-inch printable area, pages, and abandoning a job.
#include "platform/print/printingdevice.h"
#include "platform/print/printjob.h"
#include "tests/support/tempdata.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace print_job_test {

using namespace pv::print;

namespace {

// Writes the paper size into the device's DevMode and sets the DM_PAPERSIZE bit so the size is
// taken as chosen. UPDATEDEVMODE has to accept it; a refusal is a fatal failure, which ends this
// helper and is reported for the calling test.
void setPaper(PrintingDevice &device, short paper)
{
    DevMode &dm = device.GETDEVMODE();
    dm.paperSize = paper;
    dm.fields |= DM_PAPERSIZE;
    ASSERT_TRUE(device.UPDATEDEVMODE());
}

} // namespace

// Letter is 8.5 by 11 inches. Taking a quarter inch off every edge leaves 8 by 10.5 inches, so at
// 300 pixels an inch HORZRES should be 2400 and VERTRES 3150. The int() truncates the half inch
// when LOGPIXELSY is odd.
TEST(PrintJob, PrintableAreaIsTheSheetLessAQuarterInchAllRound)
{
    pvtest::TempDataFolder data;
    PrintingDevice device(data.file("a.pdf"));
    setPaper(device, DMPAPER_LETTER);
    const PrintJob job(device, "Print Tickets");
    ASSERT_TRUE(job.isValid());
    const DeviceCaps caps = job.caps();
    ASSERT_GT(caps.LOGPIXELSX, 0);
    EXPECT_EQ(caps.LOGPIXELSX, caps.LOGPIXELSY);
    EXPECT_EQ(caps.HORZRES, 8 * caps.LOGPIXELSX);   // 8.5 - 0.5 inches
    EXPECT_EQ(caps.VERTRES, int(10.5 * caps.LOGPIXELSY));
}

// The file name given to the job overrides the device's own, and the job title becomes the PDF's
// Title. Both pages have to land in that one file.
TEST(PrintJob, PagesGoToOneFileNamedAfterTheJob)
{
    pvtest::TempDataFolder data;
    PrintingDevice device(data.file("first.pdf"));
    setPaper(device, DMPAPER_LETTER);
    PrintJob job(device, "Print Tickets", data.file("second.pdf"));
    EXPECT_EQ(job.outputFile(), data.file("second.pdf"));
    ASSERT_TRUE(job.begin());
    // The painter's origin is the printable area's corner, a quarter inch in.
    const QPointF origin = job.painter()->transform().map(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(origin.x(), 0.25 * job.caps().LOGPIXELSX);
    job.painter()->drawText(100, 100, "one");
    ASSERT_TRUE(job.newPage());
    EXPECT_EQ(job.painter()->transform().map(QPointF(0, 0)), origin);
    job.painter()->drawText(100, 100, "two");
    // first.pdf must still be absent, so no output went to the device's file name.
    ASSERT_TRUE(job.end());
    EXPECT_FALSE(QFile::exists(data.file("first.pdf")));
    QProcess info;
    info.start("pdfinfo", {data.file("second.pdf")});
    info.waitForFinished();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+2")));
    EXPECT_TRUE(out.contains(QRegularExpression("Title:\\s+Print Tickets")));
}

// Aborting after begin removes the half-written file. From then on the job is neither active nor
// able to start a page or finish, so nothing more can be written.
TEST(PrintJob, AnAbandonedJobLeavesNoFile)
{
    pvtest::TempDataFolder data;
    PrintingDevice device(data.file("gone.pdf"));
    PrintJob job(device, "Print Tickets");
    ASSERT_TRUE(job.begin());
    job.painter()->drawText(10, 10, "x");
    job.abort();
    EXPECT_TRUE(job.aborted());
    EXPECT_FALSE(job.isActive());
    EXPECT_FALSE(QFile::exists(data.file("gone.pdf")));
    EXPECT_FALSE(job.newPage());
    EXPECT_FALSE(job.end());
}

// An empty PDF file name counts as no printer at all. The job is invalid and refuses to begin.
TEST(PrintJob, APdfTargetWithoutAFileNameIsNoPrinter)
{
    PrintingDevice device{QString()};
    EXPECT_FALSE(hasUsablePrinter(device));
    PrintJob job(device, "Print Tickets");
    EXPECT_FALSE(job.isValid());
    EXPECT_FALSE(job.begin());
}

} // namespace print_job_test
