#pragma once
// Packed device-independent bitmaps, the form a scanned picture comes in:
// the bitmap header, its colour table and the pixel rows in one block. A
// BMP file is a 14-byte file header followed by the whole block.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace pv::image {

// A packed DIB of the image: 40-byte header, 24 bits per pixel, no colour
// table, rows bottom-up and padded to four bytes.
QByteArray dibFromImage(const QImage &image);

// The header rules; header points at the DIB's first byte and holds at
// least its own size field. Sizes are unsigned 32-bit.
bool DIBISWIN(const QByteArray &dib);
std::uint32_t DIBCOLORS(const QByteArray &dib);
std::uint32_t DIBPALBYTES(const QByteArray &dib);

// The 14-byte file header followed by the DIB; empty for a DIB too short
// to hold its header.
QByteArray bmpFileBytes(const QByteArray &dib);

// Writes the DIB as a BMP file through a temporary file, synced and
// renamed into place; false when any write fails (the target is then as
// it was).
bool DIBWRITEBMP(const QByteArray &dib, const QString &path);

} // namespace pv::image
