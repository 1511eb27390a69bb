#pragma once

#include <QList>
#include <QString>

// The libraries this build links (beside the C and C++ run time), with the versions they
// report at run time. libjpeg-turbo, minizip and QtKeychain report none: theirs is the
// version this build was compiled against.
struct ETLibraryVersion
{
    QString name;
    QString version;
};

QList<ETLibraryVersion> linkedLibraryVersions();
