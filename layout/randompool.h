#pragma once
// The random pool: every number of a range, shuffled once per print job, so
// that the k-th ticket of the job prints the k-th element.
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace pv::layout {

// A uniform generator on [0, 1). Injected so that tests can fix the draws.
using Uniform = std::function<double()>;

// Seed of a print job from the clock: v / 100 * s / 10, with s the seconds
// since midnight and v the hundredths of tickMs / 10000 rounded to two
// decimals (0..99).
double clockSeed(quint32 tickMs, double secondsSinceMidnight);

// A reproducible uniform generator for a seed.
Uniform seededUniform(double seed);

// The generator of a real print job: seeded from the system clock.
Uniform clockUniform();

// Shuffles in place: for each position i, swap it with a position drawn
// from the whole first `count` elements. Not a Fisher-Yates shuffle; the
// order must follow this rule exactly. `high` plays no part.
void SHAKE(std::vector<qint64> &elements, qint64 high, qint64 count, const Uniform &next);

class RandomPool
{
public:
    // The pool of from..to (ends in either order), shuffled with next.
    void build(qint64 from, qint64 to, const Uniform &next);
    void assign(std::vector<qint64> elements) { m_elements = std::move(elements); }

    // The element for a ticket: its place k = n - value(start) + 1 in the
    // job, 1-based; 0 when the place lies outside the pool.
    qint64 NUMRANDOM(qint64 ticketNumber, QStringView typedStart) const;

    bool empty() const { return m_elements.empty(); }
    const std::vector<qint64> &elements() const { return m_elements; }

private:
    std::vector<qint64> m_elements;
};

} // namespace pv::layout
