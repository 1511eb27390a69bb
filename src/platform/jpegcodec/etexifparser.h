#pragma once

#include "platform/jpegcodec/etexifinfo.h"

#include <QByteArray>
#include <QList>

#include <cstdio>

// One entry of an EXIF directory as it stands in the file, for readers with a mapping of
// tags of their own.
struct ETExifItem
{
    static constexpr int kMaxText = 64;

    int directory = 0; // 0 the first (main) directory, then counted in the order parsed
    quint16 tag = 0;
    quint16 format = 0;
    quint32 count = 0;
    quint32 first = 0;  // the first value as a number, or a rational's numerator
    quint32 second = 0; // a rational's denominator
    QByteArray text;    // a text value up to its first zero, at most kMaxText characters
};

// Reads the EXIF facts of a picture file without decoding its pixels: walks the JPEG marker
// segments up to the start of the compressed data, takes the picture size from the frame
// header and parses the EXIF segment, a TIFF structure in either byte order. A TIFF file
// is that structure itself: its size comes from its first directory. A PNG file gives its
// size from its header chunk, which must come first, and its capture time from an EXIF
// chunk or the text "Creation Time".
//
// Bounds: at most 20 segments are read, each at most 64 KB as its 16-bit length allows, and
// nothing after the start of the compressed data. Of an EXIF structure at most 100
// directories are parsed, each at most once; every offset is checked against the size of
// the structure before anything is read there. A TIFF file is read where its offsets point,
// in at most 4096 small reads. Of a PNG file at most 65536 chunks are walked and only
// chunks of at most 64 KB are read. At most 4096 entries are handed on as items.
class ETExifParser
{
public:
    static constexpr int kMaxSections = 20;
    static constexpr int kMaxDirectories = 100;
    static constexpr int kMaxItems = 4096;
    static constexpr int kMaxPngChunks = 65536;
    static constexpr int kMaxPngChunkRead = 65536;

    enum class Container { Unknown, Jpeg, Tiff, Png };
    // The kind of picture file by its first bytes; the file is left at its start.
    static Container containerOf(FILE *file);

    // The facts go into the given record (not owned) or, without one, into the parser's own.
    explicit ETExifParser(ETExifInfo *info = nullptr);
    ETExifParser(const ETExifParser &) = delete;
    ETExifParser &operator=(const ETExifParser &) = delete;

    // Reads a JPEG file from its start (the file's first bytes must be the start-of-image
    // marker). True when the start of the compressed data was reached; facts found before a
    // failure stay in the record.
    bool readJpeg(FILE *file);
    // Reads a TIFF file (the form of camera TIFF and of most raw formats) from its start.
    bool readTiff(FILE *file);
    // Reads a PNG file from its start, up to its end chunk.
    bool readPng(FILE *file);
    // The EXIF facts of a JPEG, TIFF or PNG file, chosen by the file's first bytes.
    bool readPicture(FILE *file);
    // Parses the data of an APP1 segment, the bytes after its two length bytes.
    bool parseExifSegment(const uchar *data, qsizetype size);
    // Every entry parsed from now on is also appended to the list (not owned), in file order.
    void setItemSink(QList<ETExifItem> *items) { m_items = items; }

    const ETExifInfo &info() const { return *m_info; }
    // The text of the last error; a failed read may leave it empty.
    QByteArray errorText() const { return m_errorText; }
    // Set when a bound stopped part of the reading, saying which.
    QByteArray refusal() const { return m_refusal; }
    bool isBigEndian() const { return m_bigEndian; }
    // The larger of the PixelXDimension and PixelYDimension values seen.
    int exifImageWidth() const { return m_exifImageWidth; }
    int sectionCount() const { return m_sectionCount; }

private:
    class Bytes;
    bool parsePngExif(const QByteArray &chunk);
    bool parseTiff(const Bytes &tiff, quint64 firstDirectory);
    bool parseDirectory(const Bytes &tiff, quint64 start);
    bool parseDirectoryEntries(const Bytes &tiff, quint64 start);
    bool parseEntry(const Bytes &tiff, quint64 entry);
    void appendItem(const Bytes &tiff, quint16 tag, quint16 format, quint32 components, quint64 value,
                    quint64 byteCount);
    void setError(const char *text) { m_errorText = text; }

    ETExifInfo m_ownInfo;
    ETExifInfo *m_info;
    QByteArray m_errorText;
    QByteArray m_refusal;
    bool m_bigEndian = false;
    int m_exifImageWidth = 0;
    int m_sectionCount = 0;
    QList<ETExifItem> *m_items = nullptr;
    // Of the TIFF structure being parsed.
    QList<quint64> m_visitedDirectories;
    int m_directory = 0;
    // Set while a TIFF file is parsed: its first directory describes the picture.
    bool m_tiffFile = false;
    QByteArray m_tiffDateTime;
};
