#pragma once

#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifparser.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

struct ETWriteFailure;

// The codec for JPEG and JPEG 2000 pictures: classifies a file by its frame header, decodes
// it reduced and scaled to a requested size, encodes a picture as JPEG or JPEG 2000 and
// carries the EXIF facts of a picture in both directions. One object serves one file or one
// image and is thrown away after the operation.
//
// Decodes run side by side, each with its state in its own object, so that a file that takes
// long (on a share that does not answer) holds up no other; every encode of the process runs
// under one recursive mutex, as do the JPEG factors.
//
// Bounds: classifying passes over at most kMaxSegments marker segments, skipping their
// bodies; the decoders keep their own bounds (ETJpeg, ETJpeg2000, ETExifParser).
class ETPegasus
{
public:
    static constexpr int kMaxSegments = 256;

    // The classification of a file; only JPEG (sequential and progressive) and JPEG 2000
    // have a decoder here.
    enum Type {
        JpegLs = 1,
        Jpeg2000 = 2,
        ProgressiveJpeg = 3,
        Uncompressed = 4,
        LosslessJpeg = 8,
        Jpeg = 10,
        Unknown = 11,
    };
    enum Codec { CodecJpeg2000 = 2, CodecJpeg = 10 };

    // An adapter that encodes a copy of the image.
    explicit ETPegasus(const QImage &image);
    // An adapter that decodes the file once; its type comes from the file's header.
    explicit ETPegasus(const QString &fileName);
    ETPegasus(const ETPegasus &) = delete;
    ETPegasus &operator=(const ETPegasus &) = delete;
    virtual ~ETPegasus();

    int type() const { return m_type; }
    // The picture's size from its frame header (file adapters); invalid without one.
    QSize size() const { return m_size; }
    // The facts of the file's EXIF items as loadImage gives them, read without decoding.
    ETExifInfo exifRecord() const;
    // The same of items read otherwise (ETExifParser's, in file order): the last item of a
    // tag counts; -1 for every number missing.
    static ETExifInfo exifRecordOf(const QList<ETExifItem> &items);

    // The picture, reduced while decoding and then scaled smoothly to fit a target of at least
    // 1 by 1 (whole without one). fullSize gets the picture's undivided size, exif the facts of
    // the file's EXIF items (cleared first; -1 for every number missing). Null when this is no
    // file adapter, the file was decoded already or cannot be decoded.
    std::unique_ptr<QImage> loadImage(const QSize &target, QSize *fullSize = nullptr, ETExifInfo *exif = nullptr);
    // As loadImage, but decoded at the strongest reduction whose picture still has at least
    // the fitted size for the target, and not scaled: one decode from which pictures of that
    // size and smaller are made.
    std::unique_ptr<QImage> loadCovering(const QSize &target, QSize *fullSize = nullptr, ETExifInfo *exif = nullptr);

    // Encodes the image as JPEG (codec 10) with the process's JPEG factors and the
    // subsampling, or as JPEG 2000 (codec 2, a JP2 file when the path ends in ".jp2") with the
    // quality, and writes the file; the EXIF facts go with a JPEG. The luminance and
    // chrominance arguments are not used by the encoder. True when the whole file was written;
    // a failure leaves an existing file as it was, and a failed write fills `failure` when
    // given (it stays empty when the picture could not be encoded).
    bool save(const QString &path, int codec, int quality, const ETExifInfo *exif, int luminance, int chrominance,
              int subsampling, ETWriteFailure *failure = nullptr);
    // The bytes save writes to a file of that path; empty when the picture cannot be encoded.
    QByteArray encoded(const QString &path, int codec, int quality, const ETExifInfo *exif, int subsampling);

    // The size the picture is scaled to for a target: its own aspect ratio, as wide as the
    // target unless that makes it higher.
    static QSize fittedSize(const QSize &full, const QSize &target);
    // 0 to 4: how much of the picture's resolution a decode for the fitted size can skip.
    static int reductionLevel(const QSize &full, const QSize &fitted);
    // 0 to 3: the strongest reduction (by 2 to the power of the level) whose picture still
    // has at least the fitted size.
    static int coveringLevel(const QSize &full, const QSize &fitted);

private:
    void classify();
    // Decodes once at the reduction level.
    std::unique_ptr<QImage> loadAt(int level, QSize *fullSize, ETExifInfo *exif);
    QImage decode(int level);
    void readExifRecord(ETExifInfo *exif) const;
    void writeExifRecord(const ETExifInfo &exif);
    void removeItems(quint16 tag, int directory);
    void setLong(quint16 tag, qint32 value);
    void setRational(quint16 tag, float value, bool roundAfterScaling = false);
    void setText(quint16 tag, const QByteArray &text);
    QByteArray encode(const QString &path, int codec, int quality, int subsampling) const;

    QString m_fileName;
    QImage m_image;
    int m_type = Unknown;
    QSize m_size;
    bool m_fromFile = false;
    bool m_decoded = false;
    QList<ETExifItem> m_items;
};

// The factors by which the JPEG encoder scales its quantisation tables (ETJpegEncoder), for
// every later JPEG encode of the process.
void setPegasusJpegFactors(int chrominance, int luminance);
