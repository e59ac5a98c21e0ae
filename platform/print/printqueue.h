#pragma once
// What the print system says about a queue and about the job last handed
// to it, so that a job it refuses is not taken for a printed one.
#include <QString>

namespace pv::print {

// Why the queue would not take a job now (no longer installed, set to
// reject jobs, the print system not answering); empty when it takes jobs.
QString queueRefusal(const QString &printerName);

// Why the print system refused the job this thread handed to it last;
// empty when it took the job.
QString lastSubmissionRefusal();

} // namespace pv::print
