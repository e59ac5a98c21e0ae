/*
 * Lists SANE scanners and scans one picture from a chosen one into a Format_RGB32 QImage,
 * reporting failures as ScanError codes. Each public call opens its own Session, and acquire opens
 * an OpenDevice inside it; declared in that order, the device is closed before sane_exit runs.
 * acquire loops over frames: each sane_start, sane_get_parameters and readFrame round yields raw
 * lines that sample() turns into 0..255 values. These are merged into the image as whole RGB
 * pixels, gray, or one channel per frame, until the device reports the last frame.
 */
#include "platform/scan/scanner.h"

#include <sane/sane.h>

#include <QByteArray>

#include <cstring>
#include <vector>

namespace pv::scan {

namespace {

// The largest picture accepted, in bytes of scan data: far beyond any page
// at photo resolution, far below what would exhaust memory.
constexpr qint64 kMaxScanBytes = qint64(1) << 30;

// sane_init and sane_exit around one use, so that a scanner plugged in
// later is found and nothing stays open between scans.
class Session
{
public:
    // sane_exit runs in the destructor only when sane_init succeeded.
    Session() { m_ok = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~Session()
    {
        if (m_ok)
            sane_exit();
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// Destroying it cancels any scan still in progress before closing the handle, and only if the open
// succeeded.
class OpenDevice
{
public:
    explicit OpenDevice(const QString &name)
    {
        m_ok = sane_open(name.toUtf8().constData(), &m_handle) == SANE_STATUS_GOOD;
    }
    ~OpenDevice()
    {
        if (m_ok) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
    }
    bool ok() const { return m_ok; }
    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Handle m_handle = nullptr;
    bool m_ok = false;
};

// Reads the rest of the frame; false on a read error or too much data.
bool readFrame(SANE_Handle h, QByteArray &out, qint64 expected)
{
    if (expected > 0)
        out.reserve(expected);
    // Reads in 64 KiB chunks; a positive expected size only presizes the output.
    std::vector<SANE_Byte> buffer(1 << 16);
    for (;;) {
        SANE_Int n = 0;
        const SANE_Status s = sane_read(h, buffer.data(), SANE_Int(buffer.size()), &n);
        // EOF ends this frame, not the whole scan; acquire calls sane_start again for the next
        // frame.
        if (s == SANE_STATUS_EOF)
            return true;
        if (s != SANE_STATUS_GOOD)
            return false;
        // The limit is checked before appending, so the data never grows past kMaxScanBytes.
        if (out.size() + n > kMaxScanBytes)
            return false;
        out.append(reinterpret_cast<const char *>(buffer.data()), n);
    }
}

// One sample of a line as 0..255.
int sample(const uchar *line, int index, int depth)
{
    switch (depth) {
    // At depth 1 eight samples share a byte, most significant bit first: index 10 is bit 5 of byte
    // 1. A set bit is black and maps to 0.
    case 1: return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255; // 1 is black
    case 16: return line[index * 2 + 1]; // high byte, little-endian host
    default: return line[index];
    }
}

} // namespace

// Any code not listed, including values outside ScanError, gives the unknown-error text.
QString errorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Unable to load or open Source Manager");
    case 1: return QStringLiteral("Unable to open Datasource");
    case 2: return QStringLiteral("Unable to enable Datasource");
    case 3: return QStringLiteral("Capability set outside state 4 (SOURCE_OPEN)");
    case 5: return QStringLiteral("Capability set failed");
    case 100: return QStringLiteral("Cannot allocate memory in SetCapOneValue");
    case 101: return QStringLiteral("Error Locking bitmap into memory");
    case 102: return QStringLiteral("Error creating file");
    default: return QStringLiteral("!! Unknown Error !!");
    }
}

QList<Device> devices()
{
    QList<Device> out;
    Session session;
    if (!session.ok())
        return out;
    const SANE_Device **list = nullptr;
    // SANE_TRUE asks for local devices only. The list belongs to SANE and is copied out before the
    // Session ends.
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return out;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device *d = list[i];
        // Missing fields become empty strings and simplified() trims and collapses the gaps, so a
        // device with only a model "X" is labelled "X ()".
        const QString label = QStringLiteral("%1 %2 (%3)")
                                  .arg(QString::fromUtf8(d->vendor ? d->vendor : ""),
                                       QString::fromUtf8(d->model ? d->model : ""),
                                       QString::fromUtf8(d->type ? d->type : ""))
                                  .simplified();
        out.push_back({QString::fromUtf8(d->name), label});
    }
    return out;
}

// Runs a full device search, with its own sane_init and sane_exit, on every call.
bool available() { return !devices().isEmpty(); }

Acquired acquire(const QString &deviceName)
{
    Session session;
    if (!session.ok())
        return {{}, SourceManagerFailed};
    OpenDevice device(deviceName);
    if (!device.ok())
        return {{}, OpenSourceFailed};

    QImage image;
    for (;;) {
        if (sane_start(device.handle()) != SANE_STATUS_GOOD)
            return {{}, EnableSourceFailed};
        SANE_Parameters p{};
        // sample() handles only depths 1, 8 and 16; any other depth, or an empty line, ends the
        // scan as EnableSourceFailed.
        if (sane_get_parameters(device.handle(), &p) != SANE_STATUS_GOOD || p.pixels_per_line <= 0
            || p.bytes_per_line <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
            return {{}, EnableSourceFailed};
        // A non-positive line count means the height is unknown in advance; then nothing is
        // reserved and readFrame alone enforces the limit.
        const qint64 expected = p.lines > 0 ? qint64(p.bytes_per_line) * p.lines : 0;
        if (expected > kMaxScanBytes)
            return {{}, AllocationFailed};
        QByteArray data;
        if (!readFrame(device.handle(), data, expected))
            return {{}, EnableSourceFailed};
        // Integer division drops a trailing partial line.
        const int lines = int(data.size() / p.bytes_per_line);
        if (lines <= 0)
            return {{}, EnableSourceFailed};
        // The image is sized by the first frame and filled black, so separate red, green and blue
        // frames each set one channel over it; later frames are clipped to that size.
        if (image.isNull()) {
            image = QImage(p.pixels_per_line, lines, QImage::Format_RGB32);
            if (image.isNull())
                return {{}, AllocationFailed};
            image.fill(Qt::black);
        }
        const int width = qMin(p.pixels_per_line, image.width());
        const int height = qMin(lines, image.height());
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const uchar *>(data.constData()) + qint64(y) * p.bytes_per_line;
            auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                switch (p.format) {
                case SANE_FRAME_RGB:
                    px[x] = qRgb(sample(line, x * 3, p.depth), sample(line, x * 3 + 1, p.depth),
                                 sample(line, x * 3 + 2, p.depth));
                    break;
                // A single-colour frame replaces one channel and keeps the two that earlier frames
                // wrote.
                case SANE_FRAME_RED: px[x] = qRgb(sample(line, x, p.depth), qGreen(px[x]), qBlue(px[x])); break;
                case SANE_FRAME_GREEN: px[x] = qRgb(qRed(px[x]), sample(line, x, p.depth), qBlue(px[x])); break;
                case SANE_FRAME_BLUE: px[x] = qRgb(qRed(px[x]), qGreen(px[x]), sample(line, x, p.depth)); break;
                // Gray frames put the same value in all three channels.
                default: {
                    const int v = sample(line, x, p.depth);
                    px[x] = qRgb(v, v, v);
                    break;
                }
                }
            }
        }
        if (p.last_frame)
            break;
    }
    // An error of -1 means success, as Acquired defines.
    return {image, -1};
}

} // namespace pv::scan
