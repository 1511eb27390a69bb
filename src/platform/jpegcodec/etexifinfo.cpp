/*
 * Compares every field with its unknown value, an empty text or zero, so one known fact is enough
 * for false; a field added to the record needs its comparison here too.
 */
#include "platform/jpegcodec/etexifinfo.h"

bool ETExifInfo::isEmpty() const
{
    return make.isEmpty() && model.isEmpty() && dateTime.isEmpty() && height == 0 && width == 0
           && orientation == 0 && flash == 0 && focalLength == 0 && exposureTime == 0 && aperture == 0
           && subjectDistance == 0 && exposureBias == 0 && lightSource == 0 && meteringMode == 0
           && exposureProgram == 0 && isoSpeed == 0 && compressionLevel == 0 && focalPlaneXResolution == 0
           && focalPlaneYResolution == 0 && focalPlaneUnit == 0 && xResolution == 0 && yResolution == 0
           && resolutionUnit == 0 && brightness == 0;
}
