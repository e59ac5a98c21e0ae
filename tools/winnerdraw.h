#pragma once
// The winner drawing without its window: the range, the shuffled pool the
// display cycles through, the draw and the drawn list. The random generator
// is handed in so that tests can replay a drawing.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace pv::tools {

// The display, the list entries and the removal of drawn numbers all work
// in six digits, so a range stops there.
inline constexpr int kMaxWinnerNumber = 999999;
// The list's ordinals are four characters wide.
inline constexpr int kMaxDrawnEntries = 999;

// A generator that can be reseeded with a real number and then yields
// uniform values in [0, 1).
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual void seed(double value) = 0;
    virtual double next() = 0;
};

std::unique_ptr<RandomSource> makeDefaultRandomSource();

// The seed taken at each Start: the hundredths of tick count / 10000 (as a
// fraction of one) times the seconds since midnight, over 10.
double clockSeed(qint64 tickMs, double secondsSinceMidnight);

// "   7.  000042": the ordinal in four characters, a period, two blanks and
// the number in six digits.
QString drawnEntry(int ordinal, int number);
// The number of an entry (its last six characters).
int entryNumber(const QString &entry);

// Shuffles the pool in place; every order is equally likely.
void SHAKEARRAY(std::vector<int> &pool, RandomSource &random);

class WinnerDraw
{
public:
    explicit WinnerDraw(std::unique_ptr<RandomSource> random = makeDefaultRandomSource(),
                        std::function<double()> seedSource = {});

    enum class StartResult { Running, Rejected, Exhausted };
    // Start with the two range edits as typed: checks the range, builds the
    // pool without the drawn numbers, shuffles it and sets the display going.
    StartResult start(const QString &lowText, const QString &highText);
    // One display step: the number now on the display.
    int step();
    // Draw: the number on display joins the drawn list. Does nothing (and
    // returns 0) unless the display runs and has shown a number.
    int draw();

    // The number the display shows when it is repainted: -1 to leave it
    // blank (running, or nothing left to show), else the number (0 before
    // any step).
    int shownNumber() const;

    // Start is off when the list is full, or after a draw took the last
    // number of the range started; a range typed anew turns it on again
    // unless the list is full, and Start says itself whether that range
    // has numbers left.
    bool startDisabled() const { return m_startDisabled; }
    void rangeEdited();
    bool running() const { return LRUNNING; }
    const QStringList &drawnList() const { return ASELNUMS; }
    const std::vector<int> &pool() const { return ANUMS; }
    int from() const { return NFROM; }
    int to() const { return NTO; }

private:
    std::unique_ptr<RandomSource> m_random;
    std::function<double()> m_seedSource;
    int NFROM = 0;
    int NTO = 0;
    std::vector<int> ANUMS;
    int NITEM = 1;
    int NDRAW = 0;
    QStringList ASELNUMS;
    bool LRUNNING = false;
    bool m_startDisabled = false;

    void DELETESELNUMS();
    bool listFull() const { return ASELNUMS.size() >= kMaxDrawnEntries; }
};

} // namespace pv::tools
