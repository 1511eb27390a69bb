#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// How many readers may be in the files of one file system at once: no more of its reads may
// wait unanswered than a killed process can leave there. A FUSE share lets a connection's
// reads wait in the background up to its limit (max_background, 12 unless the share or the
// system sets another); from three quarters of it (the congestion threshold) on, a reader that
// waits for a page reads it synchronously, and a synchronous request the share holds ends with
// no signal, not even SIGKILL: the process can then never end. A reader reads one thing at a
// time, so readers bound reads.
class ETFileSystemReads
{
public:
    // The readers of a FUSE share at once with that background limit: fewer than its
    // congestion threshold, three quarters of it rounded down (8 of 12), at least one.
    static int mostOfFuse(int maxBackground);
    // A background limit (or threshold) as the kernel writes it ("12\n"); -1 for anything else.
    static int parseMaxBackground(const QByteArray &text);
    // The name of a FUSE connection in the kernel's control file system
    // (/sys/fs/fuse/connections/<name>): the file system's device number as the kernel keeps
    // it, major << 20 | minor (the minor alone for the anonymous devices of FUSE shares).
    static QString fuseConnectionName(dev_t device);
    // Whether the table of mounts (as /proc/self/mountinfo writes it) names a FUSE file system
    // on that device.
    static bool isFuse(const QByteArray &mountTable, dev_t device);
    // The readers of the file system on that device at once: for a FUSE share mostOfFuse of its
    // limit, read where the kernel's control file system shows it (and fewer than its threshold
    // where the share set a lower one), else of FUSE's default; kMostOfOthers for any other
    // file system. Which devices are FUSE shares the process's mount table tells; it is read
    // again only once a mount came or went, since every picture opened asks.
    static int most(dev_t device);

    // FUSE's default background limit.
    static constexpr int kFuseDefaultMaxBackground = 12;
    // Any other file system (a disk, a network share) lets a killed process leave the reads
    // that wait there. Its bound only keeps the readers in bounds: more than the picture loader
    // and the looks put on one file system at once (its lanes, the decodes moved aside, a few
    // looks and copies), so that a local folder never waits for it.
    static constexpr int kMostOfOthers = 16;
};
