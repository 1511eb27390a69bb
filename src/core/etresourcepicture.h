#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Pictures of the resource directory (splash screen, head bar, start screen), which an
// edition or the -R option may fill with any file. JPEG, PNG and TIFF files go to the
// program's own readers by their content, within their bounds. Any other file is read by
// the reader its suffix names: a reader left to find the format itself first loads every
// image plugin of the system to ask it, which costs the start a good part of its time. A
// file whose suffix misnames its format is still read by its content.
class ETResourcePicture
{
public:
    // Null when the file is missing or unreadable.
    static QImage read(const QString &path);
    static QPixmap readPixmap(const QString &path);
};
