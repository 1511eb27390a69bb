#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// The one door to the customer's picture files. While a reader is in a file, from its open
// until it is done with it, nothing else in the process opens that file: on a share that
// does not answer, a second open of a file whose read is pending waits in the kernel where no
// signal ends it, not even the end of the process. A reader on another thread waits at the
// door, spending nothing, until the reader in it has gone; the thread in it may open the file
// again meanwhile. The window's thread waits only while the reader in it computes: once that
// reader has spent no processor time for a moment and sleeps (it waits for its share), the
// window's thread is refused, and from then on at once until that reader has gone, so that
// its question is answered as one about a file that does not answer (refusals). From the
// program's end on (endWaits) every reader that would wait is refused. A file has one door
// whatever name it is reached by (a link, another hard link, a linked folder).
//
// No more readers are in the files of one file system at once than ETFileSystemReads allows (8
// in a FUSE share with the default limit): no more of its reads can wait unanswered than a
// killed process can leave there. Where the share's control files can be read, the reads that
// other processes left waiting there take places as well; a process that finds them all taken
// opens none of its files. The last place is kept for the customer's acts (Act): the looks
// take one fewer, so that a save whose pictures answer goes through while the share's other
// files hang. A reader of a further file of that file system waits at the door, in the
// program, before the file is opened, until a place is free: one of the process's readers
// leaves, or the count of the others' reads falls, which the waiters read again every so
// often. The window's thread waits so only while one of the process's readers computes, as it
// waits for a file's reader, and is refused at once where others' reads take the places. A
// thread in one of its files comes into another at once: it reads one at a time.
class ETPictureFileDoor
{
public:
    // While one lives, the calling thread reads for an act of the customer's (a save, a copy,
    // an order's preparation) and may take the place its file system keeps for them; a thread
    // that reads for such an act takes one of its own. The window's thread reads as a look
    // whatever it holds: it never waits for a file.
    class Act
    {
    public:
        Act();
        ~Act();
        Act(const Act &) = delete;
        Act &operator=(const Act &) = delete;
    };
    // Whether the calling thread reads for an act now.
    static bool inAnAct();

    // A file system whose places are taken: the folder it is mounted on, and how many reads
    // take them (the process's readers in its files and the reads others left waiting there).
    struct ShareWait
    {
        QString share;
        int reads = 0;
        bool waits() const { return !share.isEmpty(); }
    };
    // Whether a reader of the file waits at the door, or one would, because its file system's
    // places are taken, not because another reads the file itself (then none is told). Known
    // by the names readers came in or wait by: the file's own, else one of its folder. Asks
    // no file: the window's thread asks it for what it says of a picture (a note, a tip), the
    // picture loader at its looks at its decodes.
    static ShareWait shareWaitFor(const QString &path);

    // A reader's place in a file: it holds the file from enter until it goes or leaves.
    class Pass
    {
    public:
        Pass() = default;
        ~Pass();
        Pass(Pass &&other) noexcept;
        Pass &operator=(Pass &&other) noexcept;
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

        // Whether the pass holds its file: false when the door refused the reader.
        bool holds() const { return !m_key.isEmpty(); }
        void leave();

    private:
        friend class ETPictureFileDoor;
        QString m_key;
        QString m_name;
    };

    // Lets the calling thread in at the file's door, waiting as the class says; an empty
    // pass when refused, and for an empty path.
    static Pass enter(const QString &path);
    // Whether a thread other than the calling one is in the file, as far as the name tells:
    // neither this nor whenFree asks the file itself (the window's thread asks them), so a
    // reader that came in by another of its names is not seen; a reader that then reads the
    // file on a thread of its own waits at its door.
    static bool isBeingRead(const QString &path);
    // Runs `free` once no reader is in the file: at once on the calling thread when none is,
    // else on the thread of the reader that leaves it.
    static void whenFree(const QString &path, std::function<void()> free);
    // How many times the calling thread was refused so far: a reader that finds it grown
    // across a read knows that its file was being read elsewhere, not that it is damaged.
    static quint64 refusals();
    // The readers waiting at the doors now, for their files or for their file systems.
    static int waiting();
    // The program ends: the readers waiting are refused, as is every later one that would
    // wait. Test-only: reopen() lets readers wait again as at a new start, but not those the
    // end refused or found waiting: threads it left behind stay refused wherever they would
    // wait.
    static void endWaits();
    static void reopen();
};

// Test-only: told the path of every reader let in at a picture file's door (every open of a
// picture file for reading), and of every one refused on the window's thread, on the reader's
// thread; one let in is told once it holds the file, so that a hook that blocks holds it as a
// read that does not answer does. An empty hook removes it.
void setPictureFileOpenHookForTests(const std::function<void(const QString &)> &hook);
