#pragma once

#include "platform/jpegcodec/etexifinfo.h"
#include "platform/jpegcodec/etexifparser.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdio>

// The EXIF facts of a picture file (capture time, size, orientation, camera settings), read
// once at construction without decoding the picture. A JPEG file gives the size of its frame
// header; a TIFF file (by the suffix "tif" or "tiff") that of its first directory, and its
// "DateTime" when it has no EXIF capture time; a PNG file the size of its header and the
// capture time of its EXIF chunk or of its text "Creation Time". Orientations are a JPEG's
// only, as only JPEG pictures are turned; while the setting "useExifOrientation" is off
// every orientation reads 0.
class ETExifReader
{
public:
    explicit ETExifReader(const QFileInfo &file);
    // The same from a file open for reading, from its start; it stays the caller's. items,
    // when given, gets the EXIF entries in file order.
    ETExifReader(FILE *handle, const QFileInfo &file, QList<ETExifItem> *items = nullptr);

    // A capture time, a width and a height were found.
    bool isValid() const;
    // The file is a JPEG file by its first bytes.
    bool isJpeg() const { return m_jpeg; }

    QString make() const;
    QString model() const;
    // Null unless the capture time text reads "<y>:<m>:<d> <h>:<m>:<s>" and is a real time.
    QDateTime dateTime() const;
    int height() const { return m_info.height; }
    int width() const { return m_info.width; }
    int orientation() const { return m_info.orientation; }
    int flash() const { return m_info.flash; }
    int lightSource() const { return m_info.lightSource; }
    int meteringMode() const { return m_info.meteringMode; }
    int exposureProgram() const { return m_info.exposureProgram; }
    int isoSpeed() const { return m_info.isoSpeed; }
    int compressionLevel() const { return m_info.compressionLevel; }
    float focalLength() const { return m_info.focalLength; }
    float exposureTime() const { return m_info.exposureTime; }
    float aperture() const { return m_info.aperture; }
    float subjectDistance() const { return m_info.subjectDistance; }
    float exposureBias() const { return m_info.exposureBias; }
    float focalPlaneXResolution() const { return m_info.focalPlaneXResolution; }
    float focalPlaneYResolution() const { return m_info.focalPlaneYResolution; }
    float focalPlaneUnit() const { return m_info.focalPlaneUnit; }
    float xResolution() const { return m_info.xResolution; }
    float yResolution() const { return m_info.yResolution; }
    float resolutionUnit() const { return m_info.resolutionUnit; }
    float brightness() const { return m_info.brightness; }

private:
    void readFrom(FILE *handle, const QFileInfo &file, QList<ETExifItem> *items);

    ETExifInfo m_info;
    bool m_jpeg = false;
};
