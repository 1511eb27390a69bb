#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

// The general picture library of the program: finds a file's format from its content, reads
// the common formats as opaque 32-bit images and writes JPEG and JPEG 2000 files. JPEG goes
// through libjpeg, JPEG 2000 through OpenJPEG, PNG through libpng, TIFF through libtiff
// (ETPngReader, ETTiffReader), WebP through libwebp (ETWebPReader), BMP and TGA through Qt's
// readers, PCX, PCD, PSD, WMF and the TGA files Qt cannot read through ImageMagick, camera
// RAW through LibRaw. GIF and EMF have no reader here.
//
// Bounds: the format is told from at most the first kHeadBytes bytes and, where only a TGA
// footer can tell it, the last kTgaFooterBytes; no reader decodes a picture its file's bytes
// cannot describe (pictureFileWithinBound), nor one decoded whole whose data cannot hold it
// (ETPictureCoding); each reader keeps its own bounds besides (Qt's allocation limit, ETJpeg,
// ETJpeg2000, ETPngReader, ETTiffReader, ETWebPReader, ETMagickReader, ETRawReader).
// Metafiles are drawn to fit kMetafileSize. Only regular files are read.
class ETImaging
{
public:
    static constexpr int kHeadBytes = 2056;
    static constexpr int kTgaFooterBytes = 26;
    // Metafiles are drawn to fit this size.
    static constexpr QSize kMetafileSize = QSize(640, 480);

    enum FileType {
        Unknown = 0, // read as camera RAW when LibRaw knows it
        Bmp = 1,
        Gif = 2,
        Jpeg = 3,
        Png = 4,
        Pcx = 5,
        Tiff = 6,
        Wmf = 7,
        Emf = 8,
        Psd = 10,
        Tga = 14,
        Pcd = 16,
        Jpeg2000Codestream = 17,
        Jp2 = 18,
        WebP = 20,
    };
    enum Purpose { FullPicture, Thumbnail };

    static FileType guessFileType(const QString &path);
    // The same for an open file; head, when given, gets its first kHeadBytes bytes. The file
    // is left at its start.
    static FileType guessFileType(FILE *file, QByteArray *head = nullptr);
    // The picture as the file stores it, without alpha; null when the file cannot be read.
    // For a thumbnail a RAW file gives its embedded preview. fitInto (empty: the whole
    // picture): PNG and TIFF files come reduced to no less than the picture fitted into this
    // size, read in bands, their transparent parts as the whole picture shows them; WebP
    // files scaled to it while they are decoded; JPEG and
    // JPEG 2000 files are decoded reduced as far as they still cover it. A CMYK JPEG comes
    // in its colours. fullSize: the size of the file's picture (of a metafile, as drawn).
    static QImage read(const QString &path, Purpose purpose = FullPicture, const QSize &fitInto = QSize(),
                       QSize *fullSize = nullptr);

    // Write the whole file or leave an existing one as it was.
    static bool writeJpeg(const QImage &image, const QString &path, int quality);
    // A JP2 file when the path ends in ".jp2", else a code stream; compressed about 20:1.
    static bool writeJpeg2000(const QImage &image, const QString &path);

private:
    // fullSize: set only by the readers that may reduce.
    static QImage readFile(const QString &path, FileType type, Purpose purpose, const QSize &fitInto,
                           QSize *fullSize);
};
