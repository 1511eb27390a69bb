#pragma once

#include <QByteArray>
#include <QtGlobal>

// The EXIF facts of a picture, as the EXIF parser reads them and the EXIF writer writes
// them. Texts are 8-bit and never longer than their field of the EXIF record (31, 39 and
// 19 characters); a zero number or an empty text means the fact is unknown. The resolution
// units are factors to inches (1.0 for inches, 0.3937007 for centimetres).
struct ETExifInfo
{
    static constexpr int kMakeLength = 31;
    static constexpr int kModelLength = 39;
    static constexpr int kDateTimeLength = 19;

    QByteArray make;
    QByteArray model;
    QByteArray dateTime; // "yyyy:MM:dd HH:mm:ss"
    qint32 height = 0;
    qint32 width = 0;
    qint32 orientation = 0;
    qint32 flash = 0;
    float focalLength = 0;
    float exposureTime = 0;
    float aperture = 0;
    float subjectDistance = 0;
    float exposureBias = 0;
    qint32 lightSource = 0;
    qint32 meteringMode = 0;
    qint32 exposureProgram = 0;
    qint32 isoSpeed = 0;
    qint32 compressionLevel = 0;
    float focalPlaneXResolution = 0;
    float focalPlaneYResolution = 0;
    float focalPlaneUnit = 0;
    float xResolution = 0;
    float yResolution = 0;
    float resolutionUnit = 0;
    float brightness = 0;

    // True when no fact is known.
    bool isEmpty() const;
};
