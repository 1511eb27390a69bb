#pragma once

#include <QString>

class QLoggingCategory;

// A picture file that cannot be used is told on the terminal once per run, however many
// readers, thumbnails, caches and prints try it: the first report of a file is a warning,
// each later one a debug line of the reporter's category. A file that changes (size or time
// of change) counts as a new file.
class ETUnusableFileLog
{
public:
    static void report(const QString &path, const QString &line, const QLoggingCategory &(*category)());

    // For a caller that tells a refused file itself, in one line naming the file and the
    // reason (a batch run): while it lives, the reports of its thread are debug lines, and the
    // first of them is kept for the caller's line. The files count as told.
    class Quiet
    {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet &) = delete;
        Quiet &operator=(const Quiet &) = delete;

        // The first report's line while quiet; empty when there was none.
        QString firstLine() const { return m_firstLine; }

    private:
        friend class ETUnusableFileLog;
        Quiet *m_outer;
        QString m_firstLine;
    };
};
