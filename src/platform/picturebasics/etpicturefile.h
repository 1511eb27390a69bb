#pragma once

#include "platform/picturebasics/etpicturefiledoor.h"

#include <QSize>
#include <QString>

#include <cstdio>
#include <functional>

// Opens a picture file for reading with the C standard I/O functions, the name encoded as
// the file system expects it, through the file's door (ETPictureFileDoor), which the file
// holds until closePictureFile closes it. Only regular files open (a link to one included): a
// device or FIFO would block or never end. Null when the file cannot be opened, and when the
// door refused the calling thread (ETPictureFileDoor::refusals tells).
FILE *openPictureFileForReading(const QString &path);
// Closes a file of openPictureFileForReading and leaves its door; any other file is only
// closed.
void closePictureFile(FILE *file);
// Test-only: told the path and stream of every picture file openPictureFileForReading opened,
// on the reader's thread, before the stream is handed over; a hook that takes the stream's
// lock and blocks holds it as a reader blocked in a read of a share that does not answer
// does. An empty hook removes it.
void setPictureStreamHookForTests(const std::function<void(const QString &path, FILE *stream)> &hook);

// The most pixels any picture may have, whatever its file holds: 16384 x 16384.
inline constexpr qint64 kPictureFileMaxPixels = qint64(1) << 28;
// A picture may make the program spend only what its bytes can describe: a picture claims
// at most kPictureFilePixelsPerByte pixels for each byte of its file and kPictureFileFreePixels
// besides. No photograph or scan comes near it (an all-black PNG of 16384 x 16384 holds some
// 350 pixels a byte, a baseline JPEG at most 256); a file that claims more is damaged, or
// made to have a reader allocate and compute for pixels that are not there.
inline constexpr qint64 kPictureFilePixelsPerByte = 20000;
inline constexpr qint64 kPictureFileFreePixels = 4000000;

// The most pixels a picture in a file of fileBytes bytes may have (kPictureFileMaxPixels at
// most); 0 for a size that cannot be told.
qint64 pictureFileMostPixels(qint64 fileBytes);
// The size in bytes of an open file (or of a stream over memory); -1 when it cannot be told.
qint64 pictureFileBytes(FILE *file);
// Reads so many bytes from the offset of an open file; false when they are not all there.
bool pictureFileReadAt(FILE *file, qint64 offset, void *into, size_t bytes);
// Whether a picture of this size fits its file of fileBytes bytes (pictureFileMostPixels).
// False, and the file named once as damaged (or as too large), when it does not.
bool pictureFileWithinBound(const QString &path, const QSize &size, qint64 fileBytes);
// The same for an open file.
bool pictureFileWithinBound(const QString &path, const QSize &size, FILE *file);

// How many times, at most `most`, a picture of the full size can be halved and still cover
// the picture fitted into fitInto: what a decoder that reduces by powers of two, rounding a
// side up (JPEG, JPEG 2000), may skip. 0 for an empty size or fitInto.
int pictureFileCoveringHalvings(const QSize &full, const QSize &fitInto, int most);

// Whether a picture keeps the file's alpha, or comes without it as the file stores its
// colours (the transparent parts in the colour they are stored with).
enum class PictureFileAlpha { Kept, Dropped };
