#include "tools/winnerdraw.h"

#include "layout/numbering.h"

#include <QTime>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

namespace pv::tools {

namespace {

class MersenneSource : public RandomSource
{
public:
    MersenneSource()
    {
        std::random_device device;
        for (auto &word : m_key)
            word = device();
    }
    void seed(double value) override
    {
        // The clock seed often repeats (it is 0 for a tenth of a second in
        // every ten), and equal seeds alone would give equal orders; a key
        // drawn once per source and a count of reseeds keep them apart.
        std::uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        std::seed_seq sequence{std::uint32_t(bits), std::uint32_t(bits >> 32), m_key[0], m_key[1], m_key[2], m_key[3], ++m_reseeds};
        m_engine.seed(sequence);
    }
    double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

private:
    std::array<std::uint32_t, 4> m_key{};
    std::uint32_t m_reseeds = 0;
    std::mt19937_64 m_engine{std::random_device{}()};
};

double seedFromClock()
{
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    return clockSeed(ticks, QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}

} // namespace

std::unique_ptr<RandomSource> makeDefaultRandomSource() { return std::make_unique<MersenneSource>(); }

double clockSeed(qint64 tickMs, double secondsSinceMidnight)
{
    const double x = double(tickMs) / 10000.0;
    const qint64 hundredths = qint64(std::llround(x * 100.0));
    const double v = double(hundredths % 100);
    return (v / 100.0) * secondsSinceMidnight / 10.0;
}

QString drawnEntry(int ordinal, int number)
{
    return QStringLiteral("%1.  %2").arg(ordinal, 4).arg(number, 6, 10, QLatin1Char('0'));
}

int entryNumber(const QString &entry)
{
    return int(layout::textValue(QStringView(entry).right(6)));
}

void SHAKEARRAY(std::vector<int> &pool, RandomSource &random)
{
    // Fisher-Yates over the whole pool: the display walks it from the first
    // position, so every position must be equally likely to hold any number,
    // however long the user waits before Draw.
    for (size_t i = pool.size(); i > 1; --i) {
        const auto j = std::min(size_t(random.next() * double(i)), i - 1);
        std::swap(pool[i - 1], pool[j]);
    }
}

WinnerDraw::WinnerDraw(std::unique_ptr<RandomSource> random, std::function<double()> seedSource)
    : m_random(std::move(random)), m_seedSource(seedSource ? std::move(seedSource) : seedFromClock)
{
}

WinnerDraw::StartResult WinnerDraw::start(const QString &lowText, const QString &highText)
{
    const qint64 low = layout::textValue(lowText);
    const qint64 high = layout::textValue(highText);
    if (low <= 0 || high <= 0 || low >= high || high > kMaxWinnerNumber) {
        NFROM = 0;
        NTO = 0;
        // A refused Start also ends a running display, so a later Draw
        // cannot take a number from a range that no longer counts.
        LRUNNING = false;
        return StartResult::Rejected;
    }
    NFROM = int(low);
    NTO = int(high);

    // RATTLE
    ANUMS.clear();
    ANUMS.reserve(size_t(NTO - NFROM + 1));
    for (int n = NFROM; n <= NTO; ++n)
        ANUMS.push_back(n);
    DELETESELNUMS();
    if (ANUMS.empty()) {
        LRUNNING = false;
        return StartResult::Exhausted;
    }
    m_random->seed(m_seedSource());
    SHAKEARRAY(ANUMS, *m_random);
    NITEM = 1;
    // Nothing is on display until the first step; Draw waits for it.
    NDRAW = 0;
    LRUNNING = true;
    return StartResult::Running;
}

void WinnerDraw::DELETESELNUMS()
{
    for (const QString &entry : ASELNUMS) {
        const auto it = std::find(ANUMS.begin(), ANUMS.end(), entryNumber(entry));
        if (it != ANUMS.end())
            ANUMS.erase(it);
    }
}

int WinnerDraw::step()
{
    if (ANUMS.empty())
        return 0;
    const int shown = ANUMS[size_t(NITEM - 1)];
    NDRAW = NITEM;
    if (++NITEM > int(ANUMS.size()))
        NITEM = 1;
    return shown;
}

int WinnerDraw::draw()
{
    if (!LRUNNING || NDRAW <= 0)
        return 0;
    const int number = ANUMS[size_t(NDRAW - 1)];
    ASELNUMS << drawnEntry(int(ASELNUMS.size()) + 1, number);
    LRUNNING = false;
    // Numbers drawn from other ranges do not use up this one.
    const auto drawnHere = std::count_if(ASELNUMS.begin(), ASELNUMS.end(), [this](const QString &entry) {
        const int n = entryNumber(entry);
        return n >= NFROM && n <= NTO;
    });
    if (listFull() || drawnHere >= qsizetype(NTO) - NFROM + 1)
        m_startDisabled = true;
    return number;
}

void WinnerDraw::rangeEdited() { m_startDisabled = listFull(); }

int WinnerDraw::shownNumber() const
{
    if (LRUNNING)
        return -1;
    if (!ANUMS.empty() && NDRAW > 0)
        return ANUMS[size_t(NDRAW - 1)];
    if (NDRAW == 0)
        return 0;
    return -1;
}

} // namespace pv::tools
