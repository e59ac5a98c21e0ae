#pragma once
// What is chosen on a printer (the printer or PDF file, paper, copies and
// the rest of the system's print dialog), taken from one and put on another.
#include <QPageLayout>
#include <QPrinter>
#include <QString>

namespace pv::print {

// A cancelled Setup puts it back; a printer made anew takes it over.
struct PrinterChoice
{
    QPrinter::OutputFormat format;
    QString queue;
    QString file;
    QPageLayout layout;
    int copies;
    bool collate;
    QPrinter::DuplexMode duplex;
    QPrinter::ColorMode colour;
    QPrinter::PageOrder order;
    QPrinter::PrintRange range;
    int fromPage, toPage;

    explicit PrinterChoice(const QPrinter &p)
        : format(p.outputFormat()), queue(p.printerName()), file(p.outputFileName()), layout(p.pageLayout()),
          copies(p.copyCount()), collate(p.collateCopies()), duplex(p.duplex()), colour(p.colorMode()),
          order(p.pageOrder()), range(p.printRange()), fromPage(p.fromPage()), toPage(p.toPage())
    {
    }

    bool toFile() const { return format == QPrinter::PdfFormat; }

    // The printer or file, as far as the system still has the printer.
    void pointAt(QPrinter &p) const
    {
        if (toFile()) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(file);
        } else {
            p.setOutputFormat(QPrinter::NativeFormat);
            p.setPrinterName(queue);
        }
    }

    void restore(QPrinter &p) const
    {
        pointAt(p);
        p.setPageLayout(layout);
        p.setCopyCount(copies);
        p.setCollateCopies(collate);
        p.setDuplex(duplex);
        p.setColorMode(colour);
        p.setPageOrder(order);
        p.setPrintRange(range);
        p.setFromTo(fromPage, toPage);
    }
};

} // namespace pv::print
