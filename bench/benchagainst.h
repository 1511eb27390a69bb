#pragma once

// Timing a road of the program against the same benchmark built from another commit: the
// road runs once in a process of its own (a child of the benchmark) that prints one line
// "ms <milliseconds>", this build's child and the other build's in turns, round by round, on
// the same files, so that a busy machine weighs on both alike.

#include "benchsetup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

// The milliseconds the child printed; -1 when it failed or printed none.
inline double benchChildMilliseconds(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return -1;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("ms "))
            return line.mid(3).trimmed().toDouble();
    }
    return -1;
}

// Runs this benchmark's child and, when `other` is not empty, the other build's with the same
// arguments, in turns for so many rounds; prints each round, the medians and the ratio of the
// medians. False when a child failed.
inline bool benchAlternate(const char *what, const QString &other, const QStringList &arguments, int rounds,
                           BenchSpread *ours, BenchSpread *theirs)
{
    const QString self = QCoreApplication::applicationFilePath();
    for (int round = 0; round < rounds; ++round) {
        // Which one goes first changes every round.
        for (int turn = 0; turn < 2; ++turn) {
            const bool mine = (round + turn) % 2 == 0;
            if (!mine && other.isEmpty())
                continue;
            const double milliseconds = benchChildMilliseconds(mine ? self : other, arguments);
            if (milliseconds < 0)
                return false;
            (mine ? ours : theirs)->add(milliseconds);
        }
        if (other.isEmpty())
            std::printf("%s, round %d: %8.1f ms\n", what, round + 1, ours->values.back());
        else
            std::printf("%s, round %d: %8.1f ms, other build %8.1f ms, ratio %.2f\n", what, round + 1,
                        ours->values.back(), theirs->values.back(), ours->values.back() / theirs->values.back());
    }
    if (other.isEmpty()) {
        std::printf("%s: median %.1f ms (%.1f to %.1f)\n", what, ours->median(), ours->min(), ours->max());
        return true;
    }
    std::printf("%s: median %.1f ms (%.1f to %.1f), other build %.1f ms (%.1f to %.1f), ratio of the medians %.2f\n",
                what, ours->median(), ours->min(), ours->max(), theirs->median(), theirs->min(), theirs->max(),
                ours->median() / theirs->median());
    return true;
}
