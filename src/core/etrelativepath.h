#pragma once

#include <QString>

// The way from a folder to a file as QDir::relativeFilePath names it. For the clean absolute
// paths a file information gives, it is found on the names alone, without the copies and
// clean-ups QDir makes for every call: a project names hundreds of pictures on each save.
class ETRelativePath
{
public:
    static QString between(const QString &folder, const QString &file);
};
