#pragma once

#include <QImage>
#include <QString>

class QIODevice;
struct ETWriteFailure;

// Writes large pictures with alpha as PNG files fast. The calendar batch stores pages of
// 15 megapixels, mostly flat colour and empty space, on which zlib's match search and
// libpng's trial of every filter spend a second a page. Here each row is filtered by "Up"
// when it repeats the row above and by "Sub" otherwise; the filtered bytes go into
// fixed-Huffman deflate blocks in which runs of zeros become back-references, with no
// other search. Flat colour and empty rows cost next to nothing; text and photographs are
// stored larger than a thorough encoder would store them. Pictures of 256 rows and more
// are compressed in bands, on up to three threads besides the caller's.
//
// The pixels are stored as 8-bit RGBA, unpremultiplied by Qt's own conversion, with the
// image's dots per metre: a reader gets the same pixels as from QImage::save().
class ETPngWriter
{
public:
    ETPngWriter() = delete;

    // The whole file or nothing: an existing file stays as it was when writing fails, and
    // `failure`, when given, tells why.
    static bool write(const QImage &image, const QString &path, ETWriteFailure *failure = nullptr);
    static bool write(const QImage &image, QIODevice *device);
};
