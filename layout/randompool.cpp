#include "layout/randompool.h"

#include "layout/numbering.h"

#include <QTime>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace pv::layout {

namespace {

// Six-digit range boxes hold at most 0..999999; the print dialog refuses
// anything larger before a pool is built.
constexpr qint64 kLargestPool = 1000000;

} // namespace

double clockSeed(quint32 tickMs, double secondsSinceMidnight)
{
    // Hundredths of tick / 10000 rounded to two decimals, as whole number 0..99.
    const int v = int(((quint64(tickMs) + 50) / 100) % 100);
    return v / 100.0 * secondsSinceMidnight / 10.0;
}

Uniform seededUniform(double seed)
{
    auto engine = std::make_shared<std::mt19937_64>(std::bit_cast<quint64>(seed));
    return [engine]() {
        // 53 random bits scaled below 1; never returns 1.0.
        return double((*engine)() >> 11) * 0x1.0p-53;
    };
}

Uniform clockUniform()
{
    const auto sinceBoot = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    const auto tick = quint32(sinceBoot.count());
    const double seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    return seededUniform(clockSeed(tick, seconds));
}

void SHAKE(std::vector<qint64> &elements, qint64 /*high*/, qint64 count, const Uniform &next)
{
    const auto size = qint64(elements.size());
    for (qint64 i = 0; i < size; ++i) {
        const double r = next();
        auto m = qint64(std::ceil(r * double(count)));
        // A count that disagrees with the array must not reach past its end.
        m = std::clamp<qint64>(m, 1, size);
        std::swap(elements[size_t(i)], elements[size_t(m - 1)]);
    }
}

void RandomPool::build(qint64 from, qint64 to, const Uniform &next)
{
    const qint64 lo = std::min(from, to);
    const qint64 hi = std::max(from, to);
    const qint64 count = std::min(hi - lo + 1, kLargestPool);
    std::vector<qint64> elements(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        elements[size_t(i)] = lo + i;
    SHAKE(elements, hi, count, next);
    m_elements = std::move(elements);
}

qint64 RandomPool::NUMRANDOM(qint64 ticketNumber, QStringView typedStart) const
{
    const qint64 k = ticketNumber - textValue(typedStart) + 1;
    if (k < 1 || k > qint64(m_elements.size()))
        return 0;
    return m_elements[size_t(k - 1)];
}

} // namespace pv::layout
