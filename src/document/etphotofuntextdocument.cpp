#include "document/etphotofuntextdocument.h"

#include <QImage>
#include <QVariant>

ETPhotoFunTextDocument::ETPhotoFunTextDocument(QObject *parent)
    : QTextDocument(parent)
{
}

QVariant ETPhotoFunTextDocument::loadResource(int type, const QUrl &)
{
    if (type != ImageResource)
        return QVariant();
    // Qt's image handler reads a picture's file itself when the document gives it nothing;
    // a blank picture of one pixel keeps it from doing so.
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
}
