#pragma once

#include <QString>

class QLoggingCategory;

// A failure met down the stack (a file that cannot be read or written, an answer that cannot
// be used) is a warning line on the terminal, unless a caller up the stack tells it in one
// line of its own (a batch run): while that caller's Scope lives, the failure lines of its
// thread are debug lines, and the first of them is kept for the caller's line.
class ETFailureLine
{
public:
    // The line as a warning, or, within a Scope, as a debug line of the category.
    static void warn(const QString &line, const QLoggingCategory &(*category)());
    // Whether a Scope of this thread takes the line (and keeps it when it is the first).
    static bool take(const QString &line);

    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

        // The first failure line within the scope; empty when there was none.
        QString firstLine() const { return m_firstLine; }

    private:
        friend class ETFailureLine;
        Scope *m_outer;
        QString m_firstLine;
    };
};
