#pragma once

#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifparser.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

class ETExifReader;

// The EXIF facts of a picture as the program keeps them: capture time, size, orientation and
// camera settings. The loaders fill it, the photo keeps it and the JPEG writers write it back.
// A new record is invalid: empty texts, a null time, size 0 by 0, every number 0.
class ETImageMetaData
{
public:
    ETImageMetaData() = default;
    // Every fact of a valid reader; an invalid record otherwise.
    explicit ETImageMetaData(const ETExifReader &reader);

    // From the EXIF record a codec delivers: the time from its date text, flash from the
    // lowest bit of its flash value; always valid.
    static ETImageMetaData fromExifRecord(const ETExifInfo &record);
    // What the codec records of a whole JPEG file, read from its headers without decoding:
    // the facts of its EXIF items, taking the frame as the decoded size (takeDecodedSize),
    // so that the orientation is the turn its pixels get for display and displaySize their
    // size once turned. Not bound to the setting "useExifOrientation". Invalid for a file
    // that is no JPEG.
    static ETImageMetaData fromJpegHeaders(const QString &path);
    // The same of a JPEG's frame size and EXIF items read otherwise (ETExifReader's).
    static ETImageMetaData fromJpegHeaders(const QSize &frame, const QList<ETExifItem> &items);
    // The EXIF record a JPEG writer writes; an empty record for invalid metadata.
    ETExifInfo toExifRecord() const;

    // "yyyy:MM:dd HH:mm:ss" read by character position, a part that is no number as 0.
    static QDateTime dateTimeFromExifText(const QByteArray &text);
    // Empty for a null time.
    static QByteArray exifTextFromDateTime(const QDateTime &dateTime);

    bool isValid() const { return m_valid; }
    QString make() const { return m_make; }
    QString model() const { return m_model; }
    QDateTime dateTime() const { return m_dateTime; }

    void setSize(const QSize &size);
    QSize size() const { return QSize(m_width, m_height); }
    // Takes the size of the pixels a loader decoded. When the stored size is known and its
    // aspect ratio is not theirs, the pixels are upright already and the orientation
    // becomes 1; an unknown stored size (0 by 0 or -1 by -1) says nothing about them.
    void takeDecodedSize(const QSize &decoded);
    // The size as the picture is shown: width and height exchanged for the orientations
    // 5 to 8, which are quarter turns.
    QSize displaySize() const;

    // The EXIF orientation 1 to 8; 0 when none.
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    int flash() const { return m_flash; }
    float focalLength() const { return m_focalLength; }
    float exposureTime() const { return m_exposureTime; }
    float aperture() const { return m_aperture; }
    float subjectDistance() const { return m_subjectDistance; }
    float exposureBias() const { return m_exposureBias; }
    int lightSource() const { return m_lightSource; }
    int meteringMode() const { return m_meteringMode; }
    int exposureProgram() const { return m_exposureProgram; }
    int isoSpeed() const { return m_isoSpeed; }
    int compressionLevel() const { return m_compressionLevel; }
    float focalPlaneXResolution() const { return m_focalPlaneXResolution; }
    float focalPlaneYResolution() const { return m_focalPlaneYResolution; }
    float focalPlaneUnit() const { return m_focalPlaneUnit; }
    float xResolution() const { return m_xResolution; }
    float yResolution() const { return m_yResolution; }
    float resolutionUnit() const { return m_resolutionUnit; }
    float brightness() const { return m_brightness; }

private:
    bool m_valid = false;
    QString m_make;
    QString m_model;
    QDateTime m_dateTime;
    qint32 m_height = 0;
    qint32 m_width = 0;
    qint32 m_orientation = 0;
    qint32 m_flash = 0;
    float m_focalLength = 0;
    float m_exposureTime = 0;
    float m_aperture = 0;
    float m_subjectDistance = 0;
    float m_exposureBias = 0;
    qint32 m_lightSource = 0;
    qint32 m_meteringMode = 0;
    qint32 m_exposureProgram = 0;
    qint32 m_isoSpeed = 0;
    qint32 m_compressionLevel = 0;
    float m_focalPlaneXResolution = 0;
    float m_focalPlaneYResolution = 0;
    float m_focalPlaneUnit = 0;
    float m_xResolution = 0;
    float m_yResolution = 0;
    float m_resolutionUnit = 0;
    float m_brightness = 0;
};
