#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// The picture files a reader found damaged or past a bound, with the words for it, as they
// stood then: every loader of a chain may read the same file through the same reader, and
// what it refused once it refuses at once until the file changes. Kept for the most recent
// kMaxFiles files only; shared by all threads.
class ETPictureRefusals
{
public:
    static constexpr int kMaxFiles = 4096;

    ETPictureRefusals() = delete;

    // The open file as it stands: a file written anew, even to the same size within the
    // same second, has another key. Empty when it cannot be told (a stream over memory).
    static QByteArray keyOf(FILE *file);
    // The words of an earlier refusal of the file; empty for none.
    static QString known(const QByteArray &key);
    static void remember(const QByteArray &key, const QString &reason);
};
