#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Pictures of the program's own resources (splash screen, head bar, start screen). Each is
// read by the reader its suffix names: a reader left to find the format itself first loads
// every image plugin of the system to ask it, which costs the start a good part of its time
// for pictures that Qt's built-in PNG reader reads anyway. A file whose suffix misnames its
// format is still read by its content.
class ETResourcePicture
{
public:
    // Null when the file is missing or unreadable.
    static QImage read(const QString &path);
    static QPixmap readPixmap(const QString &path);
};
