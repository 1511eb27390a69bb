#include "document/etphotofuntextdocument.h"

#include <QVariant>

ETPhotoFunTextDocument::ETPhotoFunTextDocument(QObject *parent)
    : QTextDocument(parent)
{
}

QVariant ETPhotoFunTextDocument::loadResource(int, const QUrl &)
{
    return QVariant();
}
