#pragma once

// Picture files of the formats that Qt does not write: made by ImageMagick's command-line
// tool, or byte by byte for the metafiles.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include "lumotestutil.h"

namespace PictureFixture {

inline bool haveTool(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// Runs a tool to its end; its output when it exited with 0, a null array otherwise.
inline QByteArray runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(LumoTest::busyMachineWaitMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray output = process.readAllStandardOutput();
    return output.isNull() ? QByteArray("") : output;
}

// A picture of one colour written by ImageMagick in the format of the path's suffix.
inline bool magickPicture(const QString &path, QSize size, QColor colour, const QStringList &options = {})
{
    QStringList arguments{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                          QStringLiteral("xc:rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()),
                          QStringLiteral("-depth"), QStringLiteral("8")};
    arguments << options << path;
    return !runTool(QStringLiteral("convert"), arguments).isNull();
}

// The picture as Qt's writer of the format encodes it; empty when it cannot.
inline QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, format) ? bytes : QByteArray();
}

// One PNG chunk: its length, type, data and the CRC-32 of type and data.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : typed) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), length.data());
    QByteArray check(4, '\0');
    qToBigEndian<quint32>(~crc, check.data());
    return length + typed + check;
}

// A PNG of one pixel of rgb(200, 40, 90) whose 150 compressed text chunks each inflate to
// 7 MiB of "A": about 1 MB on disk, gigabytes and minutes for a reader that unpacks them.
inline QByteArray textChunkPng()
{
    static const QByteArray deflated = qCompress(QByteArray(qsizetype(7) << 20, 'A'), 9).mid(4);
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(1, header.data());
    qToBigEndian<quint32>(1, header.data() + 4);
    header[8] = 8;
    header[9] = 2; // RGB
    const QByteArray text = pngChunk("zTXt", QByteArray("Comment") + '\0' + '\0' + deflated);
    QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header);
    for (int i = 0; i < 150; ++i)
        png += text;
    const QByteArray row("\0\xC8\x28\x5A", 4); // no filter, then the pixel
    return png + pngChunk("IDAT", qCompress(row).mid(4)) + pngChunk("IEND", {});
}

inline void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

inline void put32(QByteArray &out, quint32 value)
{
    put16(out, int(value & 0xFFFF));
    put16(out, int(value >> 16));
}

// A placeable Windows metafile of so many units (1000 by 500 unless given) at so many units
// an inch (1000): one rectangle over all of it, filled with the colour.
inline QByteArray wmf(QColor colour, QSize units = QSize(1000, 500), int unitsPerInch = 1000)
{
    QByteArray records;
    const auto record = [&records](int function, const QList<int> &words) {
        put32(records, quint32(3 + words.size()));
        put16(records, function);
        for (int word : words)
            put16(records, word);
    };
    record(0x020B, {0, 0});      // SetWindowOrg
    record(0x020C, {units.height(), units.width()}); // SetWindowExt
    // CreateBrushIndirect: solid, COLORREF red green blue 0, no hatch.
    record(0x02FC, {0, colour.red() | (colour.green() << 8), colour.blue(), 0});
    record(0x012D, {0});                 // SelectObject
    record(0x041B, {units.height(), units.width(), 0, 0}); // Rectangle: bottom, right, top, left
    record(0x0000, {});                  // end of file
    QByteArray header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    put32(header, quint32((18 + records.size()) / 2));
    put16(header, 1);
    put32(header, 7);
    put16(header, 0);
    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7);
    for (int word : {0, 0, 0, units.width(), units.height(), unitsPerInch, 0, 0})
        put16(placeable, word);
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    put16(placeable, checksum);
    return placeable + header + records;
}

// An enhanced metafile: its header record (with the " EMF" signature) and an end record.
inline QByteArray emf()
{
    QByteArray out;
    put32(out, 1);
    put32(out, 88);
    for (int i = 0; i < 8; ++i)
        put32(out, i % 4 < 2 ? 0 : 100);
    out.append(" EMF");
    put32(out, 0x10000);
    put32(out, 108);
    put32(out, 2);
    put16(out, 1);
    put16(out, 0);
    for (int i = 0; i < 7; ++i)
        put32(out, i < 3 ? 0 : 1000);
    put32(out, 14);
    put32(out, 20);
    for (int i = 0; i < 3; ++i)
        put32(out, i == 2 ? 20 : 0);
    return out;
}

} // namespace PictureFixture
