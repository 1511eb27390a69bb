#pragma once

#include "platform/picturebasics/etpicturefile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdio>

// Reads WebP files whatever their name, lossy ones through libwebp, lossless ones through
// ETWebPLossless: a still picture or the first frame of an animation as it shows on its
// canvas. The picture comes as Format_ARGB32 when it has alpha and alpha is kept, else as
// Format_RGB32.
//
// Bounds: the size is told from the chunk headers and the first bytes of the picture's
// data, walking at most kMaxChunks chunks; a picture past what its file's bytes can describe
// (pictureFileWithinBound) or whose chunks disagree is refused from there, named once, and
// the refusal is remembered until the file changes. Of the file only the picture's chunks are
// read, never its metadata. A picture wanted smaller is reduced while it is decoded and needs
// the memory of the reduced picture only (a lossless one besides what ETWebPLossless keeps);
// the alpha plane of a lossy one is not read where alpha is dropped.
class ETWebPReader
{
public:
    static constexpr int kMaxChunks = 64;

    ETWebPReader() = delete;

    // Whether a file starting with these bytes (at least 12) is a WebP file.
    static bool isWebP(const QByteArray &head);
    // The size of the picture (of an animation, its canvas). Invalid when the file is no
    // WebP, is damaged or is past the bound; the file is left at its start.
    static QSize size(FILE *file, const QString &path);
    // file: opened for reading; it stays open. fitInto: empty for the whole picture, else the
    // picture comes scaled to the picture fitted into that size. fullSize: the size of the
    // picture. alpha: dropped, the colours as stored. Null when the file cannot be read.
    static QImage read(FILE *file, const QString &path, const QSize &fitInto = QSize(), QSize *fullSize = nullptr,
                       PictureFileAlpha alpha = PictureFileAlpha::Kept);

    // The version of libwebp's decoder in use.
    static QString libraryVersion();
};
