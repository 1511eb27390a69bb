#pragma once

// TIFF files written byte by byte, for the shapes no tool writes on purpose: extra samples
// the pixels do not have, planes and tiles whose data lie past the end of the file; and for
// pictures of gigabytes whose blocks are all alike, from one block.

#include "picturefixtures.h"

#include <QByteArray>
#include <QList>
#include <QSize>

#include <functional>
#include <map>

namespace TiffFixture {

enum Photometric { MinIsBlack = 1, Rgb = 2, Separated = 5 };
enum ExtraSample { Unspecified = 0, AssociatedAlpha = 1, UnassociatedAlpha = 2 };

struct Shape
{
    QSize size = QSize(37, 23);
    int samples = 3;
    int bits = 8; // 8 or 16
    Photometric photometric = Rgb;
    QList<int> extraSamples; // the ExtraSamples tag as written; empty: no tag
    bool planes = false;     // one plane per sample instead of the samples of a pixel together
    QSize tile;              // empty: strips
    int rowsPerStrip = 8;
    bool deflated = false;
    QList<int> pastTheEnd; // blocks (strips or tiles, plane after plane) whose offset lies past the file's end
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
    tags[259] = {3, {shape.deflated ? 8u : 1u}};
    tags[262] = {3, {quint32(shape.photometric)}};
    tags[277] = {3, {quint32(shape.samples)}};
    tags[284] = {3, {shape.planes ? 2u : 1u}};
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

inline QByteArray tiff(const Shape &shape, const Sample &sample)
{
    const QSize block = tiffBlock(shape);
    const bool tiled = !shape.tile.isEmpty();
    const int samplesInBlock = shape.planes ? 1 : shape.samples;
    return tiffOfBlocks(shape, [&](int plane, int column, int row) {
        QByteArray raw;
        // A strip ends with the picture; a tile is whole, padded at the edges.
        const int top = row * block.height();
        const int rows = tiled ? block.height() : qMin(block.height(), shape.size.height() - top);
        for (int y = top; y < top + rows; ++y) {
            for (int x = column * block.width(); x < (column + 1) * block.width(); ++x) {
                for (int s = 0; s < samplesInBlock; ++s) {
                    const bool inside = x < shape.size.width() && y < shape.size.height();
                    const quint32 value = inside ? sample(x, y, shape.planes ? plane : s) : 0;
                    if (shape.bits == 16)
                        PictureFixture::put16(raw, int(value));
                    else
                        raw.append(char(value));
                }
            }
        }
        return shape.deflated ? qCompress(raw, 6).mid(4) : raw;
    });
}

} // namespace TiffFixture
