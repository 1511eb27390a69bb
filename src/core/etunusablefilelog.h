#pragma once

#include <QString>

class QLoggingCategory;

// A picture file that cannot be used is told on the terminal once per run, however many
// readers, thumbnails, caches and prints try it: the first report of a file is a warning,
// each later one a debug line of the reporter's category. A file that changes (size or time
// of change) counts as a new file. A caller that tells the file itself (ETFailureLine::Scope)
// takes the report; the file then counts as told.
class ETUnusableFileLog
{
public:
    static void report(const QString &path, const QString &line, const QLoggingCategory &(*category)());
};
