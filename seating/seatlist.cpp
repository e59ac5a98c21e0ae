/*
 * Turns the chosen seating blocks into the seat-list table and reads that table back.
 * buildSeatList first counts the seats with the same row and seat expansions the fill uses, and it
 * refuses a job over kMaxSeatsPerJob before any file is touched. It then finds or creates the
 * table and hands it to fillSeatList. readSeatList opens the same file read-only and passes each
 * record through two callbacks; the vector overload simply collects them. Both functions find the
 * file through seatListPath, which matches the name in any case.
 */
#include "seating/seatlist.h"

#include "seating/expansion.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace pv::seating {

namespace {

QString seatListPath(const QString &folder)
{
    // An empty folder falls back to the process's current directory.
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    // The engine finds the file whatever its case; a new one gets the usual name.
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(QLatin1String("SEATLIST.DBF"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return dir.filePath(QStringLiteral("SEATLIST.DBF"));
}

OpenArgs openAt(const QString &path)
{
    OpenArgs args;
    args.file = path;
    return args;
}

qint64 blockSeats(const SeatingBlock &b)
{
    // Rows are counted first, so a block with no rows never expands its seats. The product and the
    // running total are 64-bit: 3 rows of 10 seats give 30.
    const int rows = int(GETROWS(b.firstRow, b.lastRow, b.useRowI).size());
    if (rows == 0)
        return 0;
    // These are the same calls, with the same arguments, that fillSeatList makes, so the count
    // equals the number of records a fill would write.
    const qint64 seats = GETSEATS(QString::number(b.firstSeat), QString::number(b.lastSeat), b.oddEvenAll.trimmed()).size();
    return qint64(rows) * seats;
}

} // namespace

qint64 seatCount(const std::vector<SeatingBlock> &blocks)
{
    qint64 total = 0;
    for (const SeatingBlock &b : blocks)
        total += blockSeats(b);
    return total;
}

QString tooManySeatsCaption()
{
    return QStringLiteral("Too many seats");
}

QString tooManySeatsText(qint64 count)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates); // "100,000" whatever the system says
    return QStringLiteral("The chosen blocks hold %1 seats; one print job can hold at most %2. Choose fewer blocks.")
        .arg(c.toString(count), c.toString(kMaxSeatsPerJob));
}

SeatListResult buildSeatList(const std::vector<SeatingBlock> &blocks, const QString &folder)
{
    SeatListResult r;
    // With no blocks the result stays Built with count 0, and no file is looked up or created.
    if (blocks.empty())
        return r;
    const qint64 asked = seatCount(blocks);
    // The test is strictly greater, so a job of exactly kMaxSeatsPerJob seats is built.
    if (asked > kMaxSeatsPerJob) {
        r.outcome = SeatListOutcome::TooManySeats;
        r.count = asked;
        return r;
    }
    const QString path = seatListPath(folder);
    if (!QFileInfo::exists(path))
        SEATLIST::CREATETABLE(pv::dbf::FILESPEC(path));
    SEATLIST list(openAt(path));
    const int written = fillSeatList(list, blocks);
    // The status is read before CLOSE, so the reason given is that of the failed fill.
    if (written < 0) {
        r.outcome = SeatListOutcome::CannotWrite;
        r.reason = list.STATUS();
        list.CLOSE();
        return r;
    }
    // The count comes from the file after the fill; fillSeatList empties the table first, so this
    // is the number of records just written.
    r.count = list.RECCOUNT();
    list.CLOSE();
    return r;
}

void readSeatList(const QString &folder, const std::function<void(size_t count)> &expect,
                  const std::function<void(SeatRecord &&record)> &take)
{
    const QString path = seatListPath(folder);
    if (!QFileInfo::exists(path))
        return;
    OpenArgs args = openAt(path);
    args.readOnly = true;
    SEATLIST list(args);
    // When the open fails, the function returns before `expect` is called, so the caller hears
    // nothing.
    if (!list.STATUS().isEmpty())
        return;
    // A larger file is read only up to the bound; `expect` is told the capped number.
    const qint64 n = qMin<qint64>(list.RECCOUNT(), kMaxSeatsPerJob);
    expect(size_t(n));
    // A whole house is held for its job: seats of one section and row
    // share those texts rather than hold a copy each.
    QString section;
    QString row;
    // Record numbers start at 1.
    for (int rec = 1; rec <= n; ++rec) {
        list.GOTO(rec);
        const QString s = list.SECTION().trimmed();
        const QString r = list.ROW().trimmed();
        if (s != section)
            section = s;
        if (r != row)
            row = r;
        take({section, row, list.SEAT().trimmed()});
    }
    list.CLOSE();
}

std::vector<SeatRecord> readSeatList(const QString &folder)
{
    std::vector<SeatRecord> out;
    // The reserve uses the count reported before the first record arrives.
    readSeatList(folder, [&](size_t count) { out.reserve(count); },
                 [&](SeatRecord &&r) { out.push_back(std::move(r)); });
    return out;
}

} // namespace pv::seating
