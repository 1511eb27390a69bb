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
// time, so readers bound reads. Where the share's control files can be read, the reads other
// processes left waiting there count against the bound as well.
class ETFileSystemReads
{
public:
    // What the door learns of one file system: how many readers it takes at once, the
    // kernel's count of the reads waiting there (a FUSE share whose control files can be
    // read; empty otherwise) and the folder it is mounted on (empty where not known).
    struct Share
    {
        int most = 0;
        QString waitingFile;
        QString mountPoint;
    };

    // The readers of a FUSE share at once with that background limit: fewer than its
    // congestion threshold, three quarters of it rounded down (8 of 12), at least one.
    static int mostOfFuse(int maxBackground);
    // A background limit (or threshold) as the kernel writes it ("12\n"); -1 for anything else.
    static int parseMaxBackground(const QByteArray &text);
    // A count of waiting reads as the kernel writes it ("3\n"); -1 for anything else.
    static int parseWaiting(const QByteArray &text);
    // The name of a FUSE connection in the kernel's control file system
    // (/sys/fs/fuse/connections/<name>): the file system's device number as the kernel keeps
    // it, major << 20 | minor (the minor alone for the anonymous devices of FUSE shares).
    static QString fuseConnectionName(dev_t device);
    // Whether the table of mounts (as /proc/self/mountinfo writes it) names a FUSE file system
    // on that device.
    static bool isFuse(const QByteArray &mountTable, dev_t device);
    // The folder the table mounts that device on; empty where it names none.
    static QString mountPoint(const QByteArray &mountTable, dev_t device);
    // The file system on that device: for a FUSE share mostOfFuse of its limit, read where the
    // kernel's control file system shows it (and fewer than its threshold where the share set
    // a lower one), else of FUSE's default; kMostOfOthers for any other file system. Which
    // devices are FUSE shares, and where they are mounted, the process's mount table tells; it
    // is read again only once a mount came or went, since every picture opened asks.
    static Share share(dev_t device);
    static int most(dev_t device);
    // The reads waiting in a share now, of every process, from its control file; -1 when it
    // cannot be read. The kernel answers it from its own count: the share is not asked.
    static int waitingIn(const QString &waitingFile);

    // The reads of other processes waiting in a share whose kernel counts `waiting` there
    // (-1: not known), while `ownReaders` readers of this process wait in its files: each of
    // them has at most one read waiting there, so the rest are others'.
    static int othersWaiting(int waiting, int ownReaders);
    // Whether one more reader may come into a file of a file system that takes `most` readers
    // at once, while `looks` and `acts` readers of this process are in its files and
    // `othersWaiting` reads of others wait there. A reader for the customer's act (a save, a
    // copy, an order's preparation) takes any place left; a look (a thumbnail, a decode for a
    // list, the colour sorter) leaves one place to the acts where the file system takes more
    // than one.
    static bool roomFor(bool act, int looks, int acts, int othersWaiting, int most);

    // Test-only: the file read as the process's mount table, and the folder taken for the
    // kernel's control file system of FUSE connections; empty restores the kernel's. What
    // was learnt of the mounts is forgotten.
    static void setKernelFilesForTests(const QString &mountTable, const QString &connections);

    // FUSE's default background limit.
    static constexpr int kFuseDefaultMaxBackground = 12;
    // Any other file system (a disk, a network share) lets a killed process leave the reads
    // that wait there. Its bound only keeps the readers in bounds: more than the picture loader
    // and the looks put on one file system at once (its lanes, the decodes moved aside, a few
    // looks and copies), so that a local folder never waits for it.
    static constexpr int kMostOfOthers = 16;
};
