#pragma once

#include <QList>
#include <QString>

// The libraries this build links, with the versions they report at run time where they
// report one (libjpeg-turbo and minizip only have the version they were built with, or none).
struct ETLibraryVersion
{
    QString name;
    QString version;
};

QList<ETLibraryVersion> linkedLibraryVersions();
