#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>

#include <cstdio>
#include <memory>

// The pictures a file holds besides the one its header tells, which a reader decodes on the
// way to that one: the objects of an MNG (the PNG and JNG pictures of its frames and layers)
// and the layers of a PSD. Their headers are walked before the file goes to its reader (Qt's
// for MNG, ImageMagick's for PSD), and a file whose parts pass what its canvas and its bytes
// allow is refused as damaged (named once): a reader allocates each part at the size its own
// header claims before its data shows whether it exists.
//
// Bounds: only chunk and record headers are read, at most kMaxChunks chunks of an MNG. An
// MNG's objects each lie within its frame, magnified or not, and all told within the pixels
// its file's bytes can describe (pictureFileMostPixels); a PSD's layers each hold the data
// their size needs by the densest coding of their compression, and all told within the
// pixels its bytes can describe; a layer larger than its canvas is refused where the file has
// no merged picture, as the layers are then decoded to make one. An MNG's loops are read once:
// its first frame, all the program shows of it, is the same.
class ETPictureFrames
{
public:
    static constexpr int kMaxChunks = 100000;

    ETPictureFrames() = delete;

    // Whether a file starting with these bytes is an MNG.
    static bool isMng(const QByteArray &head);
    // The frame size of an MNG, invalid when its objects pass the bounds (or it is damaged or
    // no MNG). The file is left at its start.
    static QSize mngSize(FILE *file, const QString &path);
    // The MNG as its reader reads it: the file's chunks without the loops. The device reads
    // the open file from its start and leaves it open.
    static std::unique_ptr<QIODevice> mngWithoutLoops(FILE *file);

    // Whether the layers of a PSD whose header states the canvas lie within the bounds; false
    // (named once) when not. The file is left at its start.
    static bool psdLayersFit(FILE *file, const QString &path, const QSize &canvas);
};
