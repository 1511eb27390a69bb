#pragma once

#include "platform/picturebasics/etpicturefile.h"

#include <QImage>
#include <QSize>
#include <QString>

// Reads a picture file by the reader its content calls for: JPEG through ETJpeg, PNG
// through ETPngReader, TIFF through ETTiffReader, WebP through ETWebPReader, anything else
// (and the TIFF samples libtiff cannot colour) through Qt's image readers. A JPEG or WebP
// that its reader refuses is refused: Qt's readers of them are never asked.
//
// Bounds: a picture within what its file's bytes can describe and, for the formats decoded
// whole, its data hold, refused from the header (ETPictureHeader) and named once. The
// formats with headers of text lines (ETPictureHeader::isTextFormat) are read only when
// their header lies within ETPictureHeader::kTextHeaderBytes. Qt's readers read a picture only
// in a format whose header the bounds know (BMP, TGA, GIF, TIFF, the formats of text lines,
// icons, WBMP) and that the content shows to the header reader too; a drawing (SVG) only
// where its format is named. Only regular files are read.
class ETPictureFileReader
{
public:
    ETPictureFileReader() = delete;

    // The picture in the file, in the format the file names (null: the one its content
    // shows; a JPEG or WebP is read as one whatever is named), without applying an EXIF
    // orientation. PNG and TIFF files are read at 8 bits a channel, reduced to no less than
    // the picture fitted into fitInto (empty: the whole picture), WebP files scaled to it,
    // JPEG files decoded reduced as far as they still cover it; fullSize is then the file's
    // picture size. Null when the file
    // cannot be opened or read, when it is past the bound, or when it is a JPEG file whose
    // data is damaged.
    // alpha: PNG, TIFF and WebP files without it come as Format_RGB32, reduced from the
    // colours the whole picture shows.
    static QImage readWithinPixelBound(const QString &path, const char *format = nullptr,
                                       const QSize &fitInto = QSize(), QSize *fullSize = nullptr,
                                       PictureFileAlpha alpha = PictureFileAlpha::Kept);
};
