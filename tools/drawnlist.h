#pragma once
// The printed list of drawn numbers: the lines of each portrait page, worked
// out without a printer, and RANDPRINTER, which prints them as one job.
#include "platform/print/printjob.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace pv::print { class PrintingDevice; }

namespace pv::tools {

inline const QString kDrawnListJobName = QStringLiteral("Print drawn numbers list");

struct DrawnListHeader
{
    QString event;    // trimmed on the page
    QString official; // printed as typed
    QString date;
    QString time;
};

// One text of a page. x and y in thousandths of an inch, y measured up from
// the printable area's lower edge; a centred text is centred on x.
struct ListText
{
    QString text;
    int x = 0;
    int y = 0;
    bool centred = false;
};

// Every page of the list: a title with the page number, the event and date
// lines, then up to 42 entries 0.2 inch apart.
std::vector<std::vector<ListText>> drawnListPages(const QStringList &entries, const DrawnListHeader &header);

class RANDPRINTER : public QObject
{
    Q_OBJECT
public:
    RANDPRINTER(const QString &jobName, print::PrintingDevice &device, std::vector<std::vector<ListText>> pages);
    ~RANDPRINTER() override;

    bool ISVALID() const { return m_job->isValid(); }
    enum class Outcome { Printed, Cancelled, Failed };
    // The whole list, every page, in one job.
    Outcome START();
    Q_INVOKABLE void ABORT() { m_abortRequested = true; }
    QString outputFile() const { return m_job->outputFile(); }
    // Why a failed list printed nothing, naming the printer or the file.
    QString failure() const { return m_job->failure(); }

private:
    std::unique_ptr<print::PrintJob> m_job;
    std::vector<std::vector<ListText>> m_pages;
    bool m_abortRequested = false;
};

} // namespace pv::tools
