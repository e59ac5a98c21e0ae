#pragma once
// SEATLIST, the seat-list builder: the chosen seating blocks of a theater
// job expanded into "SEATLIST.DBF", one record per ticket, and the list read
// back for printing.
#include "seating/tables.h"

#include <QString>

#include <functional>
#include <vector>

namespace pv::seating {

// One job never prints more seats than this: a block of 999 rows by 9999
// seats would otherwise fill the disk with ten million records.
inline constexpr qint64 kMaxSeatsPerJob = 100000;

// How many seats the blocks expand to, worked out without expanding them.
qint64 seatCount(const std::vector<SeatingBlock> &blocks);

enum class SeatListOutcome { Built, TooManySeats, CannotWrite };

struct SeatListResult
{
    SeatListOutcome outcome = SeatListOutcome::Built;
    qint64 count = 0;      // records written (Built) or seats asked for (TooManySeats)
    QString reason;        // what the table layer said when it could not write
};

// Empties the seat list in the folder (empty: the data folder) and writes
// the blocks' seats, rows outer and seats inner. No blocks: nothing is
// touched and the count is 0. Blocks past the bound: nothing is touched.
// A missing seat list is created with its schema.
SeatListResult buildSeatList(const std::vector<SeatingBlock> &blocks, const QString &folder = {});

// The message a refused job shows: caption and text.
QString tooManySeatsCaption();
QString tooManySeatsText(qint64 count);

// What a seat field prints: the record's values without their blanks.
struct SeatRecord
{
    QString section;
    QString row;
    QString seat;
};

// The whole seat list, record n at index n-1; empty when it cannot be read.
// At most kMaxSeatsPerJob records are read.
std::vector<SeatRecord> readSeatList(const QString &folder = {});

// The same records handed over one by one, in order, so that a caller can
// keep them in its own shape without the list being held twice. `expect` is
// told how many will come before the first; nothing is told when the list
// cannot be read. Seats of one section and row share those texts.
void readSeatList(const QString &folder, const std::function<void(size_t count)> &expect,
                  const std::function<void(SeatRecord &&record)> &take);

} // namespace pv::seating
