/*
 * Places the stub guides and inset frames of known ticket formats on a canvas in pixels. A fixed
 * table gives each format code a guide kind and its stub and ticket lengths; buildStubGuides looks
 * up the code and turns the stub's share of the ticket into a pixel offset from the side the stub
 * is on. Card formats get one guide from buildCardStubGuide instead, and the remaining functions
 * decide and flip the stub side that these calls take.
 */
#include "layout/stubguides.h"

#include <algorithm>
#include <cmath>

namespace pv::layout {

namespace {

enum class Guide { Vertical, Horizontal, FixedHorizontal, TwoVertical, TwoHorizontal,
                   FramedVertical, FramedHorizontal, CustomFrame };

struct GuideRow
{
    const char16_t *code;
    Guide guide;
    double stub;   // stub length, inches
    double ticket; // ticket length, inches
};

// T102's guide sits this far above the bottom edge for side "R", and this far below the top edge
// otherwise.
constexpr int kFixedStubPixels = 238;
constexpr int kCustomFrameInset = 50;

// Searched in order by exact code; the kinds with fixed pixel positions carry zero lengths, which
// are never divided.
constexpr GuideRow kRows[] = {
    {u"T101", Guide::Vertical, 1.75, 5.5},
    {u"T103", Guide::Vertical, 1.75, 5.5},
    {u"T881", Guide::Vertical, 1.875, 5.5},
    {u"T808", Guide::Vertical, 1.875, 5.5},
    {u"T883", Guide::Vertical, 2.18, 5.845},
    {u"T601", Guide::Vertical, 2.25, 6.75},
    {u"T6L1", Guide::Vertical, 3, 8.5},
    {u"T301", Guide::Vertical, 2.75, 7.5},
    {u"T3L1", Guide::Vertical, 3.5, 8.5},
    {u"T401", Guide::Vertical, 3, 8.5},
    {u"T602", Guide::Horizontal, 2.25, 6.75},
    {u"T884", Guide::Horizontal, 2.18, 5.845},
    {u"T882", Guide::Horizontal, 1.875, 5.5},
    {u"T6L2", Guide::Horizontal, 3, 8.5},
    {u"T302", Guide::Horizontal, 2.75, 7.5},
    {u"T3L2", Guide::Horizontal, 3.5, 8.5},
    {u"T402", Guide::Horizontal, 3, 8.5},
    {u"T102", Guide::FixedHorizontal, 0, 0},
    {u"T661", Guide::TwoVertical, 2.25, 8.5},
    {u"T662", Guide::TwoHorizontal, 2.25, 8.5},
    {u"T501", Guide::FramedVertical, 2.5, 7},
    {u"T502", Guide::FramedHorizontal, 2.5, 7},
    {u"C901", Guide::CustomFrame, 0, 0},
    {u"C902", Guide::CustomFrame, 0, 0},
};

const GuideRow *findRow(const QString &code)
{
    for (const GuideRow &row : kRows) {
        // Exact and case-sensitive with no trimming, so a blank-padded code finds no row.
        if (code == QStringView(row.code))
            return &row;
    }
    return nullptr;
}

// Trunc(size x f) with f formed first as a double quotient: the order of the
// operations decides the pixel (300 x (2.75 / 7.5) is 109.999...).
int stubPixels(int size, const GuideRow &row)
{
    const double f = row.stub / row.ticket;
    // For T101 on a canvas 600 wide: 1.75 / 5.5 is 0.318..., times 600 is 190.9, truncated to 190.
    return static_cast<int>(std::trunc(size * f));
}

int verticalX(int width, const GuideRow &row, bool right)
{
    const int t = stubPixels(width, row);
    // The stub is measured from the left edge, or from the right edge for side "R".
    return right ? width - t : t;
}

int horizontalY(int height, const GuideRow &row, bool right)
{
    const int t = stubPixels(height, row);
    // With y up from the bottom, side "R" puts the guide t above the bottom and any other side
    // puts it t below the top.
    return right ? t : height - t;
}

} // namespace

bool hasStubGuides(const QString &formatCode)
{
    return findRow(formatCode) != nullptr;
}

StubGuides buildStubGuides(const QString &formatCode, const QString &stubSide, int w, int h,
                           std::optional<int> quarterInch)
{
    StubGuides g;
    const GuideRow *row = findRow(formatCode);
    if (!row)
        return g;
    // Only exactly "R" counts as right; "L", "B" and anything else take the other branch.
    const bool right = stubSide == QLatin1String("R");

    switch (row->guide) {
    case Guide::Vertical: {
        const int x = verticalX(w, *row, right);
        g.line = GuideLine{{x, 0}, {x, h}};
        break;
    }
    case Guide::Horizontal: {
        const int y = horizontalY(h, *row, right);
        g.line = GuideLine{{0, y}, {w, y}};
        break;
    }
    case Guide::FixedHorizontal: {
        const int y = right ? kFixedStubPixels : h - kFixedStubPixels;
        g.line = GuideLine{{0, y}, {w, y}};
        break;
    }
    case Guide::TwoVertical: {
        // Two stubs: firstLine lies t in from the right edge and line t in from the left.
        const int t = stubPixels(w, *row);
        g.firstLine = GuideLine{{w - t, 0}, {w - t, h}};
        g.line = GuideLine{{t, 0}, {t, h}};
        break;
    }
    case Guide::TwoHorizontal: {
        // firstLine lies t above the bottom and line t below the top.
        const int t = stubPixels(h, *row);
        g.firstLine = GuideLine{{0, t}, {w, t}};
        g.line = GuideLine{{0, h - t}, {w, h - t}};
        break;
    }
    case Guide::FramedVertical:
    case Guide::FramedHorizontal: {
        // Half an inch in from every edge; without a step, no frame.
        Box frame{0, 0, w, h};
        if (quarterInch) {
            const int q2 = 2 * *quarterInch;
            // A step of 25 gives a 50-pixel inset: on an 800 by 600 canvas the frame is 700 by 500
            // at (50, 50); the sizes never go below zero.
            frame = Box{q2, q2, std::max(0, w - 2 * q2), std::max(0, h - 2 * q2)};
            g.insetFrame = frame;
        }
        if (row->guide == Guide::FramedVertical) {
            // The position is still taken from the whole canvas width; only the guide's ends are
            // held to the frame.
            const int x = verticalX(w, *row, right);
            g.line = GuideLine{{x, frame.y}, {x, frame.top()}};
        } else {
            const int y = horizontalY(h, *row, right);
            g.line = GuideLine{{frame.x, y}, {frame.right(), y}};
        }
        break;
    }
    case Guide::CustomFrame:
        // The custom formats get a fixed 50-pixel inset whatever the ticket width, and no guide.
        g.insetFrame = Box{kCustomFrameInset, kCustomFrameInset, std::max(0, w - 2 * kCustomFrameInset),
                           std::max(0, h - 2 * kCustomFrameInset)};
        break;
    }
    return g;
}

std::optional<GuideLine> buildCardStubGuide(const QString &code, const QString &stubSide, int w, int h)
{
    const bool right = stubSide == QLatin1String("R");
    // Integer division first: a width of 503 gives 100, or 400 for side "R".
    const int fifthX = right ? (w / 5) * 4 : w / 5;
    constexpr double kCardStubShare = 0.338;
    constexpr int kAuctionStubPixels = 327;
    if (code == QLatin1String("AU01"))
        return GuideLine{{fifthX, h - kAuctionStubPixels}, {fifthX, h}};
    if (code == QLatin1String("AU04"))
        return GuideLine{{fifthX, h - static_cast<int>(h * kCardStubShare)}, {fifthX, h}};
    if (code == QLatin1String("AU02")) {
        // A fifth of the height, truncated, from the bottom, or from the top for side "R"; it
        // spans 0.338 of the width from the left.
        const int y = right ? h - h / 5 : h / 5;
        return GuideLine{{0, y}, {static_cast<int>(w * kCardStubShare), y}};
    }
    return std::nullopt;
}

QString reversedStubSide(const QString &side)
{
    if (side == QLatin1String("B"))
        return side;
    // Anything that is not "B" or exactly "L" becomes "L", so "R" and unknown sides both give "L".
    return side == QLatin1String("L") ? QStringLiteral("R") : QStringLiteral("L");
}

QString stubSideFromStored(const QString &xtra)
{
    // Blanks around the stored value are ignored, so "R " still reads as "R".
    const QString side = xtra.trimmed();
    if (side == QLatin1String("B") || side == QLatin1String("R"))
        return side;
    return QStringLiteral("L");
}

QString defaultStubSide(const QString &formatCode)
{
    return formatCode.startsWith(QLatin1String("T66")) ? QStringLiteral("B") : QStringLiteral("L");
}

} // namespace pv::layout
