#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>
#include <memory>

// Reads a JPEG file through libjpeg: the header alone, to learn the picture's size cheaply,
// or the picture, decoded straight into an RGB32 image at full size or, by the library's
// DCT scaling, at 1/2, 1/4 or 1/8 of it. Markers the library does not know are passed over.
//
// Calling order: readHeader, then width and height (the full size), optionally
// setScaleDenominator, decode, close.
//
// A file whose data the library finds cut short or corrupt (it would fill the rest with
// grey) does not decode, nor does one whose data cannot hold what it claims; the damage is
// logged once per file.
//
// Bounds: a picture's size is held against its file's size before anything is allocated for
// it (pictureFileWithinBound). While its data is decoded, the pixels decoded so far, counted
// once for every scan, are held against the bytes of data read so far by the same measure,
// so that data ending long before the picture does is damage also where the library fills
// it in without a word (arithmetic coding). A file of several scans (progressive) keeps all
// its coefficients until the last scan, which the library reads before the first row comes:
// it has at most kMaxScans scans, which visit the picture's blocks at most kMaxPasses times
// all told (a progressive picture of an encoder visits them five or six times), the first
// corrupt data ends the reading of the scans, and the library works in at most
// kMaxLibraryMemory bytes. Decoded at 1/8, which takes each block's DC coefficient alone, a
// progressive picture keeps only those, two bytes a block instead of 128, and its scans of AC
// coefficients are passed over unread (ETJpegScanFilter), held to the same bounds; a picture
// of subsampled colours, whose colours the library makes from more than the DC, only where
// its coefficients would take more than kMaxEighthCoefficientBytes.
class ETJpeg
{
public:
    static constexpr int kMaxScans = 256;
    static constexpr int kMaxPasses = 16;
    static constexpr long kMaxLibraryMemory = 1L << 30;
    static constexpr qint64 kMaxEighthCoefficientBytes = qint64(64) << 20;

    explicit ETJpeg(const QString &fileName);
    ETJpeg(const ETJpeg &) = delete;
    ETJpeg &operator=(const ETJpeg &) = delete;
    virtual ~ETJpeg();

    // Meaningful after a successful readHeader.
    virtual int width() const;
    virtual int height() const;
    // Meaningful after a successful readHeader: the picture is stored in CMYK (or YCCK).
    virtual bool isCmyk() const;
    // 1, 2, 4 or 8: the decoded picture's size is the full size divided by it.
    virtual void setScaleDenominator(int denominator);
    // A CMYK picture fails to decode unless this is set; then it decodes to its ink
    // amounts, the four bytes of each pixel in memory being C, M, Y and K (0 no ink), for
    // the caller to convert.
    virtual void setCmykSamples(bool samples);
    // The library's accurate DCT and smooth chroma upsampling instead of the fast ones, for
    // pictures that are shown or printed at their decoded size.
    virtual void setAccurate(bool accurate);
    // A decode at 1/8 reads every scan of a progressive picture, also those it does not
    // need, so that damage in any of them shows.
    virtual void setEveryScan(bool every);
    // Opens the file and reads the JPEG header; a failure leaves no file open.
    virtual bool readHeader();
    // Reads the JPEG header from an open file, from its start; the file stays the caller's,
    // also after close.
    bool readHeader(FILE *file);
    // The picture at the set scale; a null image when the file is not open or cannot be
    // decoded (a CMYK picture among them: the library has no conversion of it to RGB), or
    // when its data is damaged. The file stays open.
    virtual QImage decode();
    virtual void close();
    // After decode: the data ended early, was corrupt or cannot hold what the file claims,
    // and the library's words for it (or the reader's).
    bool isDamaged() const;
    QString damage() const;

    // Whether the whole file decodes without damage (read at the smallest scale, which still
    // reads all of its data); the library's words for damage go to `damage` when given.
    static bool isIntact(const QString &fileName, QString *damage = nullptr);

    // The picture in the file as colours (Format_RGB32) with the accurate settings, decoded
    // at 1/denominator; a CMYK picture in the colours the program gives every CMYK picture.
    // Null when the header or the data are refused.
    static QImage readColours(const QString &fileName, int denominator = 1);
    // The same of a JPEG held in memory (a camera RAW file's preview); name names it in the
    // log.
    static QImage readColours(const QByteArray &jpeg, const QString &name, int denominator = 1);
    // As readColours, at the largest denominator whose picture still covers the picture
    // fitted into fitInto (the whole picture for an empty fitInto); fullSize gets the
    // undivided size once the header was read.
    static QImage readCovering(const QString &fileName, const QSize &fitInto, QSize *fullSize = nullptr);

private:
    QImage decodeColours(int denominator);

    struct Private;
    std::unique_ptr<Private> d;
};
