#pragma once

// Pictures that hold other pictures, made byte by byte: MNG files of PNG pictures in their
// frames, PSD files with layers, and icon files (ICO, CUR, ICNS) of PNG icons.

#include "jpegfixtures.h"
#include "picturefixtures.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QtEndian>

namespace LayeredPicture {

inline QByteArray big32(quint32 value)
{
    return JpegFixture::bigEndianBytes(value, 4);
}

// The header, data and end of a PNG picture of one colour (RGB, 8 bits a channel), or, with
// `data` given, of a grey picture of one bit a pixel with that data as its compressed rows.
inline QByteArray pngPicture(QSize size, QColor colour, const QByteArray &data = QByteArray())
{
    using PictureFixture::pngChunk;
    QByteArray header = big32(quint32(size.width())) + big32(quint32(size.height()));
    header += data.isNull() ? QByteArray("\x08\x02\x00\x00\x00", 5) : QByteArray("\x01\x00\x00\x00\x00", 5);
    QByteArray compressed = data;
    if (data.isNull()) {
        QByteArray row(1, '\0');
        for (int x = 0; x < size.width(); ++x)
            row += char(colour.red()) + QByteArray(1, char(colour.green())) + char(colour.blue());
        compressed = qCompress(row.repeated(size.height())).mid(4);
    }
    return pngChunk("IHDR", header) + pngChunk("IDAT", compressed) + pngChunk("IEND", {});
}

// The compressed rows of a grey picture of one bit a pixel, all black: a picture of
// 16384 x 16384 in 32 KB.
inline QByteArray blackRows(QSize size)
{
    const QByteArray row(1 + (size.width() + 7) / 8, '\0');
    return qCompress(row.repeated(size.height()), 9).mid(4);
}

// An MNG of the frame size whose chunks follow its header.
inline QByteArray mng(QSize frame, const QByteArray &chunks)
{
    const QByteArray header = big32(quint32(frame.width())) + big32(quint32(frame.height())) + big32(1000)
                              + QByteArray(16, '\0');
    return QByteArray("\x8AMNG\r\n\x1A\n", 8) + PictureFixture::pngChunk("MHDR", header) + chunks
           + PictureFixture::pngChunk("MEND", {});
}

// The chunks in a loop of so many rounds.
inline QByteArray mngLoop(quint32 rounds, const QByteArray &chunks)
{
    return PictureFixture::pngChunk("LOOP", QByteArray(1, '\0') + big32(rounds)) + chunks
           + PictureFixture::pngChunk("ENDL", QByteArray(1, '\0'));
}

// Framing mode 2: the pictures that follow make one frame until the next FRAM.
inline QByteArray mngOneFrame()
{
    return PictureFixture::pngChunk("FRAM", QByteArray(1, '\x02'));
}

// Magnifies the pictures from 0 to the last given so many times each way.
inline QByteArray mngMagnified(quint16 times, quint16 last = 0)
{
    QByteArray magnification = QByteArray(2, '\0') + JpegFixture::bigEndianBytes(last, 2) + '\x01';
    magnification += JpegFixture::bigEndianBytes(times, 2) + JpegFixture::bigEndianBytes(times, 2);
    return PictureFixture::pngChunk("MAGN", magnification);
}

// A layer of a PSD: its place, and for each of its three channels the compression and data.
struct PsdLayer
{
    QRect rect;
    int compression = 0;
    QByteArray data;
};

// A PSD of RGB at 8 bits a channel whose merged picture is of the colour, with the layers; a
// file without a merged picture says so in its version information.
inline QByteArray psd(QSize canvas, QColor colour, const QList<PsdLayer> &layers, bool merged = true)
{
    QByteArray out("8BPS");
    out += QByteArray("\x00\x01", 2) + QByteArray(6, '\0') + QByteArray("\x00\x03", 2);
    out += big32(quint32(canvas.height())) + big32(quint32(canvas.width())) + QByteArray("\x00\x08\x00\x03", 4);
    out += big32(0);
    QByteArray resources;
    if (!merged) {
        const QByteArray version = big32(1) + QByteArray(1, '\0') + QByteArray(3, '\0');
        resources = QByteArray("8BIM\x04\x21", 6) + QByteArray(2, '\0') + big32(quint32(version.size())) + version;
    }
    out += big32(quint32(resources.size())) + resources;
    QByteArray records = JpegFixture::bigEndianBytes(quint32(layers.size()), 2);
    QByteArray data;
    for (const PsdLayer &layer : layers) {
        records += big32(quint32(layer.rect.top())) + big32(quint32(layer.rect.left()))
                   + big32(quint32(layer.rect.top() + layer.rect.height()))
                   + big32(quint32(layer.rect.left() + layer.rect.width()));
        records += JpegFixture::bigEndianBytes(3, 2);
        const QByteArray channel = JpegFixture::bigEndianBytes(quint32(layer.compression), 2) + layer.data;
        for (int id = 0; id < 3; ++id) {
            records += JpegFixture::bigEndianBytes(quint32(id), 2) + big32(quint32(channel.size()));
            data += channel;
        }
        const QByteArray extra = big32(0) + big32(0) + QByteArray("\x03lay", 4);
        records += QByteArray("8BIMnorm\xFF\x00\x00\x00", 12) + big32(quint32(extra.size())) + extra;
    }
    QByteArray layerInfo = records + data;
    if (layerInfo.size() % 2)
        layerInfo += '\0';
    const QByteArray section = big32(quint32(layerInfo.size())) + layerInfo + big32(0);
    out += big32(quint32(section.size())) + section;
    QByteArray pixels;
    for (int value : {colour.red(), colour.green(), colour.blue()})
        pixels += QByteArray(canvas.width() * canvas.height(), char(value));
    return out + QByteArray(2, '\0') + pixels;
}

// An ICO file of one icon, a PNG picture (its signature, header, data and end), whose
// directory states the size given (256 and more as 0); a cursor (CUR) where asked for.
inline QByteArray ico(const QByteArray &png, QSize stated, bool cursor = false)
{
    const auto little = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    QByteArray out = little(0, 2) + little(cursor ? 2 : 1, 2) + little(1, 2);
    out += char(stated.width() >= 256 ? 0 : stated.width());
    out += char(stated.height() >= 256 ? 0 : stated.height());
    out += QByteArray(2, '\0') + little(1, 2) + little(32, 2) + little(quint32(png.size()), 4) + little(22, 4);
    return out + png;
}

// An ICNS file of one icon of the type given (e.g. "ic07", 128 x 128), a PNG picture, after so
// many empty parts of a type no reader knows.
inline QByteArray icns(const QByteArray &png, const char *type = "ic07", int emptyParts = 0)
{
    const QByteArray entry =
        (QByteArray("xxxx") + big32(8)).repeated(emptyParts) + QByteArray(type, 4) + big32(quint32(8 + png.size())) + png;
    return QByteArray("icns") + big32(quint32(8 + entry.size())) + entry;
}

// A whole PNG file: its signature before pngPicture().
inline QByteArray pngFile(QSize size, QColor colour, const QByteArray &data = QByteArray())
{
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngPicture(size, colour, data);
}

} // namespace LayeredPicture
