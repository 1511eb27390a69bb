/*
 * Converts a picture's EXIF facts between the reader's accessors, the codec's ETExifInfo record
 * and the program's own fields. Both header routes run fromExifRecord and then takeDecodedSize;
 * the order matters, because the second compares the size copied by the first with the frame
 * before overwriting it. toExifRecord leads back to the record for the writers. A new field needs
 * its line in the constructor, in fromExifRecord and in toExifRecord, or it is lost on that path.
 */
#include "items/etimagemetadata.h"

#include "items/etexifreader.h"
#include "items/imageeffects.h"
#include "platform/jpegcodec/etpegasus.h"

namespace {

// A position past the end yields an empty piece and so 0. That 0 is valid as an hour but not as a
// month or day: "2004:05:06" alone gives midnight of that day, while "2004" gives no date.
int imageMetaDataNumberAt(const QByteArray &text, qsizetype from, qsizetype length)
{
    bool ok = false;
    const int value = text.mid(from, length).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

ETImageMetaData::ETImageMetaData(const ETExifReader &reader)
{
    if (!reader.isValid())
        return;
    m_make = reader.make();
    m_model = reader.model();
    m_dateTime = reader.dateTime();
    m_height = reader.height();
    m_width = reader.width();
    m_orientation = reader.orientation();
    m_flash = reader.flash() ? 1 : 0;
    m_focalLength = reader.focalLength();
    m_exposureTime = reader.exposureTime();
    m_aperture = reader.aperture();
    m_subjectDistance = reader.subjectDistance();
    m_exposureBias = reader.exposureBias();
    m_lightSource = reader.lightSource();
    m_meteringMode = reader.meteringMode();
    m_exposureProgram = reader.exposureProgram();
    m_isoSpeed = reader.isoSpeed();
    m_compressionLevel = reader.compressionLevel();
    m_focalPlaneXResolution = reader.focalPlaneXResolution();
    m_focalPlaneYResolution = reader.focalPlaneYResolution();
    m_focalPlaneUnit = reader.focalPlaneUnit();
    m_xResolution = reader.xResolution();
    m_yResolution = reader.yResolution();
    m_resolutionUnit = reader.resolutionUnit();
    m_brightness = reader.brightness();
    m_valid = true;
}

ETImageMetaData ETImageMetaData::fromExifRecord(const ETExifInfo &record)
{
    ETImageMetaData data;
    data.m_make = QString::fromLatin1(record.make);
    data.m_model = QString::fromLatin1(record.model);
    data.m_dateTime = dateTimeFromExifText(record.dateTime);
    data.m_height = record.height;
    data.m_width = record.width;
    data.m_orientation = record.orientation;
    // The other bits are dropped for good: a value of 25 is kept as 1 and is written back as 1.
    data.m_flash = record.flash & 1;
    data.m_focalLength = record.focalLength;
    data.m_exposureTime = record.exposureTime;
    data.m_aperture = record.aperture;
    data.m_subjectDistance = record.subjectDistance;
    data.m_exposureBias = record.exposureBias;
    data.m_lightSource = record.lightSource;
    data.m_meteringMode = record.meteringMode;
    data.m_exposureProgram = record.exposureProgram;
    data.m_isoSpeed = record.isoSpeed;
    data.m_compressionLevel = record.compressionLevel;
    data.m_focalPlaneXResolution = record.focalPlaneXResolution;
    data.m_focalPlaneYResolution = record.focalPlaneYResolution;
    data.m_focalPlaneUnit = record.focalPlaneUnit;
    data.m_xResolution = record.xResolution;
    data.m_yResolution = record.yResolution;
    data.m_resolutionUnit = record.resolutionUnit;
    data.m_brightness = record.brightness;
    // Set whatever the record holds, so a JPEG without EXIF items still gives valid metadata
    // carrying its frame size.
    data.m_valid = true;
    return data;
}

ETImageMetaData ETImageMetaData::fromJpegHeaders(const QString &path)
{
    const ETPegasus codec(path);
    // Progressive files are accepted here although the codec's loader declines them, since only
    // the headers are needed.
    if ((codec.type() != ETPegasus::Jpeg && codec.type() != ETPegasus::ProgressiveJpeg) || !codec.size().isValid())
        return ETImageMetaData();
    ETImageMetaData data = fromExifRecord(codec.exifRecord());
    data.takeDecodedSize(codec.size());
    return data;
}

ETImageMetaData ETImageMetaData::fromJpegHeaders(const QSize &frame, const QList<ETExifItem> &items)
{
    if (!frame.isValid())
        return ETImageMetaData();
    ETImageMetaData data = fromExifRecord(ETPegasus::exifRecordOf(items));
    data.takeDecodedSize(frame);
    return data;
}

ETExifInfo ETImageMetaData::toExifRecord() const
{
    ETExifInfo record;
    if (!m_valid)
        return record;
    // The texts are cut to the record's field lengths; characters outside Latin-1 do not survive
    // the conversion.
    record.make = m_make.toLatin1().left(ETExifInfo::kMakeLength);
    record.model = m_model.toLatin1().left(ETExifInfo::kModelLength);
    record.dateTime = exifTextFromDateTime(m_dateTime);
    // Size and orientation go out as they stand now: after takeDecodedSize that is the decoded
    // size, perhaps with orientation 1, not the values first read.
    record.height = m_height;
    record.width = m_width;
    record.orientation = m_orientation;
    record.flash = m_flash ? 1 : 0;
    record.focalLength = m_focalLength;
    record.exposureTime = m_exposureTime;
    record.aperture = m_aperture;
    record.subjectDistance = m_subjectDistance;
    record.exposureBias = m_exposureBias;
    record.lightSource = m_lightSource;
    record.meteringMode = m_meteringMode;
    record.exposureProgram = m_exposureProgram;
    record.isoSpeed = m_isoSpeed;
    record.compressionLevel = m_compressionLevel;
    record.focalPlaneXResolution = m_focalPlaneXResolution;
    record.focalPlaneYResolution = m_focalPlaneYResolution;
    record.focalPlaneUnit = m_focalPlaneUnit;
    record.xResolution = m_xResolution;
    record.yResolution = m_yResolution;
    record.resolutionUnit = m_resolutionUnit;
    record.brightness = m_brightness;
    return record;
}

QDateTime ETImageMetaData::dateTimeFromExifText(const QByteArray &text)
{
    // The separators are never looked at, so "2004-05-06" reads the same as "2004:05:06".
    const QDate date(imageMetaDataNumberAt(text, 0, 4), imageMetaDataNumberAt(text, 5, 2),
                     imageMetaDataNumberAt(text, 8, 2));
    const QTime time(imageMetaDataNumberAt(text, 11, 2), imageMetaDataNumberAt(text, 14, 2),
                     imageMetaDataNumberAt(text, 17, 2));
    // Qt would take an invalid time as midnight.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // The text names no time zone, so the result is in local time.
    return QDateTime(date, time);
}

QByteArray ETImageMetaData::exifTextFromDateTime(const QDateTime &dateTime)
{
    if (dateTime.isNull())
        return QByteArray();
    return dateTime.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1().left(ETExifInfo::kDateTimeLength);
}

// Leaves orientation and validity alone: an invalid record given a size still makes an empty EXIF
// record.
void ETImageMetaData::setSize(const QSize &size)
{
    m_height = size.height();
    m_width = size.width();
}

// With 4000 by 3000 stored and orientation 6, decoded pixels of 3000 by 4000 reset the orientation
// to 1, while a reduced 2000 by 1500 keeps 6. The comparison has to precede setSize, which
// overwrites the stored size.
void ETImageMetaData::takeDecodedSize(const QSize &decoded)
{
    if (m_width > 0 && m_height > 0 && !sameAspectRatio(size(), decoded))
        m_orientation = 1;
    setSize(decoded);
}

QSize ETImageMetaData::displaySize() const
{
    // 4000 by 3000 with orientation 6 is shown as 3000 by 4000; 0, -1 and 1 to 4 keep the stored
    // order.
    if (m_orientation >= 5 && m_orientation <= 8)
        return QSize(m_height, m_width);
    return size();
}
