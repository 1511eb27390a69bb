#pragma once

// TIFF files written byte by byte, for the shapes no tool writes on purpose: extra samples
// the pixels do not have, planes and tiles whose data lie past the end of the file; for every
// kind of pixel the reader takes (palette, bilevel, grey, RGB, YCbCr in blocks, CMYK, of 1 to
// 16 bits, in strips, tiles or planes); and for pictures of gigabytes whose blocks are all
// alike, from one block.

#include "picturefixtures.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>

namespace TiffFixture {

enum Photometric { MinIsWhite = 0, MinIsBlack = 1, Rgb = 2, Palette = 3, Separated = 5, YCbCr = 6 };
enum ExtraSample { Unspecified = 0, AssociatedAlpha = 1, UnassociatedAlpha = 2 };

struct Shape
{
    QSize size = QSize(37, 23);
    int samples = 3;
    int bits = 8; // 1, 2, 4, 8 or 16
    Photometric photometric = Rgb;
    QList<int> extraSamples; // the ExtraSamples tag as written; empty: no tag
    bool planes = false;     // one plane per sample instead of the samples of a pixel together
    QSize tile;              // empty: strips
    int rowsPerStrip = 8;
    bool deflated = false;
    QList<int> pastTheEnd; // blocks (strips or tiles, plane after plane) whose offset lies past the file's end
    QList<QRgb> colourMap;  // Palette: the colours of the values 0, 1, ... (2^bits of them; missing ones black)
    QSize subsampling;      // YCbCr: the pixels across and down that share one Cb and Cr; empty: no tag (2 x 2)
    int orientation = 0;    // the Orientation tag; 0: none
    int compression = 0;    // written as is, the blocks' bytes the caller's; 0: none or deflate
};

// The value of a sample (at the shape's bits) of the pixel.
using Sample = std::function<quint32(int x, int y, int sample)>;
// The bytes of a block (a strip or a tile) as the file stores them, compressed where the
// shape is: of the plane, at the column and row of blocks.
using Block = std::function<QByteArray(int plane, int column, int row)>;

// The blocks of a strip's width or of tiles, one plane or one per sample.
inline QSize tiffBlock(const Shape &shape)
{
    return shape.tile.isEmpty() ? QSize(shape.size.width(), shape.rowsPerStrip) : shape.tile;
}

inline QByteArray tiffOfBlocks(const Shape &shape, const Block &blockBytes)
{
    using PictureFixture::put16;
    using PictureFixture::put32;
    const bool tiled = !shape.tile.isEmpty();
    const QSize block = tiffBlock(shape);
    const int across = (shape.size.width() + block.width() - 1) / block.width();
    const int down = (shape.size.height() + block.height() - 1) / block.height();
    const int planes = shape.planes ? shape.samples : 1;

    QByteArray data;
    QList<quint32> offsets;
    QList<quint32> counts;
    for (int plane = 0; plane < planes; ++plane) {
        for (int row = 0; row < down; ++row) {
            for (int column = 0; column < across; ++column) {
                const QByteArray bytes = blockBytes(plane, column, row);
                offsets.append(quint32(8 + data.size()));
                counts.append(quint32(bytes.size()));
                data.append(bytes);
                if (data.size() % 2)
                    data.append('\0');
            }
        }
    }
    // A gigabyte on, past the end of any file written here.
    for (int index : shape.pastTheEnd)
        offsets[index] = 0x40000000u + quint32(index) * 4096u;

    // Tags in order, each a type (3 short, 4 long) and its values.
    std::map<int, std::pair<int, QList<quint32>>> tags;
    tags[256] = {4, {quint32(shape.size.width())}};
    tags[257] = {4, {quint32(shape.size.height())}};
    tags[258] = {3, QList<quint32>(shape.samples, quint32(shape.bits))};
    tags[259] = {3, {shape.compression ? quint32(shape.compression) : shape.deflated ? 8u : 1u}};
    tags[262] = {3, {quint32(shape.photometric)}};
    if (shape.orientation)
        tags[274] = {3, {quint32(shape.orientation)}};
    tags[277] = {3, {quint32(shape.samples)}};
    tags[284] = {3, {shape.planes ? 2u : 1u}};
    if (shape.photometric == Palette) {
        // All the reds, then the greens, then the blues, at 16 bits.
        QList<quint32> map;
        const int entries = 1 << shape.bits;
        for (const int shift : {16, 8, 0}) {
            for (int i = 0; i < entries; ++i)
                map.append(i < shape.colourMap.size() ? ((shape.colourMap.at(i) >> shift) & 0xFFu) * 257u : 0u);
        }
        tags[320] = {3, map};
    }
    if (!shape.subsampling.isEmpty())
        tags[530] = {3, {quint32(shape.subsampling.width()), quint32(shape.subsampling.height())}};
    if (tiled) {
        tags[322] = {4, {quint32(block.width())}};
        tags[323] = {4, {quint32(block.height())}};
        tags[324] = {4, offsets};
        tags[325] = {4, counts};
    } else {
        tags[273] = {4, offsets};
        tags[278] = {4, {quint32(block.height())}};
        tags[279] = {4, counts};
    }
    if (!shape.extraSamples.isEmpty()) {
        QList<quint32> extra;
        for (int value : shape.extraSamples)
            extra.append(quint32(value));
        tags[338] = {3, extra};
    }

    const quint32 directory = quint32(8 + data.size());
    const quint32 fileEnd = directory + 2 + quint32(tags.size()) * 12 + 4;
    QByteArray entries;
    QByteArray outside;
    for (const auto &[tag, typed] : tags) {
        const auto &[type, values] = typed;
        QByteArray packed;
        for (quint32 value : values) {
            if (type == 3)
                put16(packed, int(value));
            else
                put32(packed, value);
        }
        put16(entries, tag);
        put16(entries, type);
        put32(entries, quint32(values.size()));
        if (packed.size() <= 4) {
            entries.append(packed.leftJustified(4, '\0'));
            continue;
        }
        put32(entries, fileEnd + quint32(outside.size()));
        outside.append(packed);
    }
    QByteArray out("II*\0", 4);
    put32(out, directory);
    out.append(data);
    put16(out, int(tags.size()));
    out.append(entries);
    put32(out, 0);
    out.append(outside);
    return out;
}

// One colour at the shape's bits, by the samples' places: red 10, green 20, blue 30 (grey 90;
// inks 10, 20, 30, 40), every further sample 255 (opaque, where it is alpha).
inline Sample flatSamples(const Shape &shape)
{
    const QList<quint32> colour = shape.photometric == Rgb         ? QList<quint32>{10, 20, 30}
                                  : shape.photometric == Separated ? QList<quint32>{10, 20, 30, 40}
                                                                   : QList<quint32>{90};
    const quint32 scale = shape.bits == 16 ? 257 : 1;
    return [colour, scale](int, int, int sample) { return (sample < colour.size() ? colour.at(sample) : 255u) * scale; };
}

// The shapes the fuzzer found: an alpha declared past the samples a pixel has, as a tool
// that sets the ExtraSamples tag of a finished file leaves it.
inline Shape alphaPastTheSamples(Photometric photometric, int bits, int extraSample = UnassociatedAlpha)
{
    Shape shape;
    shape.photometric = photometric;
    shape.samples = photometric == Rgb ? 3 : photometric == Separated ? 4 : 1;
    shape.bits = bits;
    shape.extraSamples = {extraSample};
    return shape;
}

// The pixels of YCbCr that share one Cb and Cr where they do: across and down, 2 x 2 unless
// the shape says; none for the other kinds.
inline QSize tiffYCbCrBlock(const Shape &shape)
{
    if (shape.photometric != YCbCr || shape.planes)
        return QSize(1, 1);
    return shape.subsampling.isEmpty() ? QSize(2, 2) : shape.subsampling;
}

// The samples of a block as stored: rows of whole bytes, the samples of fewer than 8 bits
// packed from the highest bit down. YCbCr in blocks of pixels that share Cb and Cr: rows of
// such blocks one after the other, each block the Y of its pixels row by row, then Cb and
// Cr, the samples 1 and 2 of its first pixel.
inline QByteArray tiffRaw(const Shape &shape, const Sample &sample, int plane, const QRect &block)
{
    QByteArray raw;
    const auto value = [&](int x, int y, int s) {
        const bool inside = x < shape.size.width() && y < shape.size.height();
        return inside ? sample(x, y, s) : 0u;
    };
    const QSize sub = tiffYCbCrBlock(shape);
    if (sub != QSize(1, 1)) {
        for (int y = block.top(); y <= block.bottom(); y += sub.height()) {
            for (int x = block.left(); x <= block.right(); x += sub.width()) {
                for (int dy = 0; dy < sub.height(); ++dy) {
                    for (int dx = 0; dx < sub.width(); ++dx)
                        raw.append(char(value(x + dx, y + dy, 0)));
                }
                raw.append(char(value(x, y, 1))).append(char(value(x, y, 2)));
            }
        }
        return raw;
    }
    const int samplesInBlock = shape.planes ? 1 : shape.samples;
    for (int y = block.top(); y <= block.bottom(); ++y) {
        quint32 bits = 0;
        int count = 0;
        for (int x = block.left(); x <= block.right(); ++x) {
            for (int s = 0; s < samplesInBlock; ++s) {
                const quint32 v = value(x, y, shape.planes ? plane : s);
                if (shape.bits == 16) {
                    PictureFixture::put16(raw, int(v));
                } else if (shape.bits == 8) {
                    raw.append(char(v));
                } else {
                    bits = (bits << shape.bits) | (v & ((1u << shape.bits) - 1));
                    count += shape.bits;
                    if (count == 8) {
                        raw.append(char(bits));
                        bits = 0;
                        count = 0;
                    }
                }
            }
        }
        if (count > 0)
            raw.append(char(bits << (8 - count)));
    }
    return raw;
}

inline QByteArray tiff(const Shape &shape, const Sample &sample)
{
    const QSize block = tiffBlock(shape);
    const bool tiled = !shape.tile.isEmpty();
    return tiffOfBlocks(shape, [&](int plane, int column, int row) {
        // A strip ends with the picture; a tile is whole, padded at the edges.
        const int top = row * block.height();
        const int rows = tiled ? block.height() : qMin(block.height(), shape.size.height() - top);
        const QByteArray raw = tiffRaw(shape, sample, plane, QRect(column * block.width(), top, block.width(), rows));
        return shape.deflated ? qCompress(raw, 6).mid(4) : raw;
    });
}

// The bytes of a whole block of the shape (a strip of its rows per strip, or a tile, of one
// plane where the shape has planes) as stored.
inline qint64 tiffBlockBytes(const Shape &shape)
{
    const QSize block = tiffBlock(shape);
    const QSize sub = tiffYCbCrBlock(shape);
    if (sub != QSize(1, 1))
        return qint64((block.width() + sub.width() - 1) / sub.width())
               * ((block.height() + sub.height() - 1) / sub.height()) * (sub.width() * sub.height() + 2);
    const qint64 rowBits = qint64(block.width()) * (shape.planes ? 1 : shape.samples) * shape.bits;
    return (rowBits + 7) / 8 * block.height();
}

// So many zero bytes deflated as one zlib stream, as large files are written: in pieces.
inline QByteArray deflatedZeros(quint64 bytes)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    int state = Z_OK;
    while (state != Z_STREAM_END) {
        const quint64 piece = std::min<quint64>(bytes, quint64(zeros.size()));
        bytes -= piece;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(piece);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            state = deflate(&stream, bytes == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A deflated TIFF of zero samples: every block the same, deflated once. Pictures of
// gigabytes in a few kilobytes: 16384 x 16384 of a palette in one strip takes 262 KB.
inline QByteArray zeroTiff(Shape shape)
{
    shape.deflated = true;
    const QByteArray zeros = deflatedZeros(quint64(tiffBlockBytes(shape)));
    return tiffOfBlocks(shape, [&zeros](int, int, int) { return zeros; });
}

// The shapes whose thumbnails read a strip again for every band of rows once: a strip of
// all the picture's rows, of a palette of 8 bits (its first colour 200, 40, 90), bilevel
// (white), or YCbCr in blocks of 2 x 2, each a zeroTiff.
inline Shape oneStrip(Photometric photometric, QSize size)
{
    Shape shape;
    shape.size = size;
    shape.photometric = photometric;
    shape.rowsPerStrip = size.height();
    shape.samples = photometric == YCbCr ? 3 : 1;
    shape.bits = photometric == MinIsWhite ? 1 : 8;
    if (photometric == Palette)
        shape.colourMap = {qRgb(200, 40, 90)};
    if (photometric == YCbCr)
        shape.subsampling = QSize(2, 2);
    return shape;
}

} // namespace TiffFixture
