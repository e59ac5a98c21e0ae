/*
 * Pure integer geometry for auction and bucket-raffle cards, chosen by format code: "AU01",
 * "AU04", "AU44", other codes starting "AU4", and one branch for everything else. canvasGrid and
 * stubTextDefaultSize describe the design canvas with its origin at bottom left, while
 * printedNumberBoxes gives top-left box corners on the printed card. canvasStubCopies walks the
 * rows of a grid that canvasGrid built. Every function works only from its arguments, and the
 * quarter-inch step q comes from the caller.
 */
#include "cards/cardgeometry.h"

#include "layout/numbering.h"
#include "layout/stockformat.h"

#include <algorithm>

namespace pv::cards {

namespace {

// Used both as the AU01 grid row height and as the default AU01 stub text height.
constexpr int kAuctionRow = 153;       // "AU01" canvas rows, whatever the height
constexpr int kScrollBand = 17;
constexpr int kStubRoom = 26;
constexpr int kStubMargin = 22;

// An exact match, so a code with blanks around it matches nothing; the callers trim first.
bool is(const QString &code, const char *c) { return code == QLatin1String(c); }

} // namespace

bool isBucketRaffle(QStringView formatCode)
{
    // A prefix match: "AU44" and any other "AU4…" code count as bucket raffle.
    return formatCode.startsWith(QLatin1String("AU4"));
}

// Worked values: stubShare(1000) = 338, stubShare(500) = 169, and headerShare(1000) = 205. The
// product is taken in 64 bits so that a large n does not overflow.
int stubShare(int n) { return int(qint64(n) * 338 / 1000); }
int headerShare(int n) { return int(qint64(n) * 205 / 1000); }

int cardQuarterInch(int canvasWidth, double cardWidthInches)
{
    return layout::quarterInchStep(canvasWidth, cardWidthInches).value_or(kFallbackQuarterInch);
}

std::optional<CanvasGrid> canvasGrid(const QString &code, int W, int H, std::optional<int> quarterInch)
{
    if (!quarterInch || W <= 0 || H <= 0)
        return std::nullopt;
    const int q = *quarterInch;
    CanvasGrid g;
    // Horizontal lines run from x0 to the right edge. Vertical lines run from yTop down to 0, in
    // y-up canvas coordinates.
    const auto horizontal = [&](int y, int x0) { g.lines.push_back({{x0, y}, {W, y}}); };
    const auto vertical = [&](int x, int yTop) { g.lines.push_back({{x, yTop}, {x, 0}}); };
    if (is(code, "AU01") || is(code, "AU04")) {
        const bool au01 = is(code, "AU01");
        // With AU01, q = 25 and W = 500, the offset is 275, cells are 100 wide and rows are 153
        // high, so lines fall at y = H−275−k·153. With AU04 and H = 1000, the offset is 338 and
        // rows are (1000−338)/5 = 132 high.
        g.offset = au01 ? 11 * q : stubShare(H);
        const int w = W / 5;
        const int r = au01 ? kAuctionRow : (H - g.offset) / 5;
        g.cell = QSize(w, r);
        for (int k = 0; k <= 4; ++k)
            horizontal(H - g.offset - k * r, 0);
        for (int k = 1; k <= 4; ++k)
            vertical(k * w, H - g.offset);
    } else if (is(code, "AU44")) {
        // With H = 1000, the offset is 205 and rows are 795/10 = 79 high, giving ten horizontal
        // lines and no verticals.
        g.offset = headerShare(H);
        const int r = (H - g.offset) / 10;
        g.cell = QSize(W, r);
        for (int k = 0; k <= 9; ++k)
            horizontal(H - g.offset - k * r, 0);
    } else {
        // Any other code, including "AU4" codes other than "AU44", puts the header on the left.
        // Verticals start at the offset itself (k = 0), and the horizontals begin there too.
        g.offset = 11 * q;
        const int w = (W - g.offset) / 5;
        const int r = H / 5;
        g.cell = QSize(w, r);
        for (int k = 0; k <= 4; ++k)
            g.lines.push_back({{g.offset + k * w, H}, {g.offset + k * w, 0}});
        for (int k = 1; k <= 4; ++k)
            horizontal(H - k * r, g.offset);
    }
    return g;
}

std::vector<QPoint> canvasStubCopies(int W, int H, int q, const CanvasGrid &grid)
{
    Q_UNUSED(W);
    std::vector<QPoint> out;
    const int r = grid.cell.height();
    // With H = 1000 and r = 79, copies sit at y = 716, 637, and so on down the rows.
    int y = H - headerShare(H) - r;
    for (int k = 0; k < 10; ++k) {
        out.emplace_back(q, y);
        // A point at or below 0 is still emitted and then ends the walk. A row height of 0 or less
        // stops after the first point, so no point repeats.
        if (y <= 0 || r <= 0)
            break;
        y -= r;
    }
    return out;
}

StubTextSize stubTextDefaultSize(const QString &code, int W, int H, int q)
{
    StubTextSize s;
    if (is(code, "AU01")) {
        s.height = kAuctionRow;
        s.placementWidth = W / 5;
    } else if (is(code, "AU04")) {
        s.height = (H - stubShare(H)) / 5;
        s.placementWidth = W / 5;
    } else if (is(code, "AU44")) {
        s.height = (H - headerShare(H)) / 10;
        s.placementWidth = W;
    } else {
        // In this branch, the height is taken from the canvas width and the placement width from
        // the canvas height. For example, W = 800 and q = 25 give a height of (800−275)/5 = 105.
        s.height = (W - 11 * q) / 5;
        s.placementWidth = H / 5;
    }
    // For example, AU01 with W = 500 and q = 25 gives 100 − 50 = 50.
    s.width = s.placementWidth - 2 * q;
    return s;
}

QPoint newStubTextOrigin(std::optional<QPoint> addPoint, const StubTextSize &size, int W, int H, bool scrollBar)
{
    if (!addPoint)
        return QPoint(0, H - kStubRoom - size.height);
    const int s = scrollBar ? kScrollBand : 0;
    int x = addPoint->x();
    // With W = 500 and a placement width of 100, a click at x = 450 is pulled back to 374. A click
    // at x = 10 is raised to 22.
    if (x + kStubRoom + size.placementWidth > W)
        x = W - kStubRoom - size.placementWidth;
    else if (x < kStubMargin)
        x = kStubMargin;
    int y = addPoint->y();
    // Only an unclamped y is shifted down by the scroll band. The top clamp already subtracts it,
    // and the low clamp ignores it.
    if (y + kStubRoom + size.height > H - s)
        y = H - s - kStubRoom - size.height;
    else if (y < kStubMargin)
        y = kStubMargin;
    else
        y -= s;
    return QPoint(x, y);
}

QString newStubTextDescriptor(QPoint origin, const StubTextSize &size)
{
    const auto num = [](int v) { return layout::fixedWidthNumber(v, 5, true); };
    // ".RTF" and 47 blanks come first, then x, y, width and height as five-character numbers, then
    // "C000000SR": 80 characters in all.
    return QStringLiteral(".RTF") + QString(47, QLatin1Char(' ')) + num(origin.x()) + num(origin.y())
           + num(size.width) + num(size.height) + QStringLiteral("C000000SR");
}

PrintedBoxes printedNumberBoxes(const QString &code, int W, int H, int q)
{
    PrintedBoxes b;
    if (is(code, "AU01") || is(code, "AU04")) {
        // For AU01 with q = 25 and H = 1000, D = 275 and boxes are 145 high. The 5×5 boxes fill
        // rows downward from D, drawn as one group.
        const int D = is(code, "AU01") ? 11 * q : stubShare(H);
        const int F = (H - D) / 5;
        const int w = W / 5;
        b.size = QSize(w, F);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
                b.origins.emplace_back(j * w, D + i * F);
    } else if (isBucketRaffle(code)) {
        // Reached by any "AU4" code, AU44 included. Ten full-width boxes hang under a header of
        // 9q.
        const int D = 9 * q;
        const int F = (H - D) / 10;
        b.size = QSize(W, F);
        for (int i = 0; i <= 9; ++i)
            b.origins.emplace_back(0, D + i * F);
    } else {
        // For W = 1000, the left share is 338 and columns are 132 wide. Rows start from the
        // bottom: i = 1 gives y = H−h.
        const int L = stubShare(W);
        const int c = (W - L) / 5;
        const int h = H / 5;
        b.size = QSize(c, h);
        b.oneByOne = true;
        for (int i = 1; i <= 5; ++i) {
            int left = L;
            for (int j = 0; j <= 4; ++j) {
                b.origins.emplace_back(left, H - h * i);
                left += c;
                // When the column width is 0 or less, each row gets a single box.
                if (left >= W || c <= 0)
                    break;
            }
        }
    }
    return b;
}

std::vector<QPoint> printedStubCopies(int W, int H, int q)
{
    Q_UNUSED(W);
    // Always exactly ten points. For example, H = 1000 and q = 25 give D = 225 and C = 77, so the
    // first copy sits at y = 698.
    const int D = 9 * q;
    const int C = (H - D) / 10;
    std::vector<QPoint> out;
    for (int k = 1; k <= 10; ++k)
        out.emplace_back(q, H - D - k * C);
    return out;
}

QString cardNumberText(bool roman, qint64 number, QStringView typedStart, bool noPrefix, const QString &prefix)
{
    // For example, a prefix of "No. " and digits "007" give "No. 007"; with noPrefix set, only
    // "007".
    const QString digits = roman ? layout::NUMROMAN(number) : layout::arabicNumberText(number, typedStart);
    return noPrefix ? digits : prefix + digits;
}

} // namespace pv::cards
