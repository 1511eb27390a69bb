#pragma once

#include <QString>

namespace LumoTest {

// A small ext4 file system made with 128-byte inodes, as small and older disks are: its times
// are whole seconds, and the inode of a file removed goes to the next file made at once. It is
// made in an image beside the mount point and mounted through a loop device, which only the
// administrator may; ready() is false where it cannot be.
class SmallExt4
{
public:
    explicit SmallExt4(const QString &mountPoint);
    ~SmallExt4();
    SmallExt4(const SmallExt4 &) = delete;
    SmallExt4 &operator=(const SmallExt4 &) = delete;

    bool ready() const { return m_ready; }

    // What the file system is chosen for: a file made after one was removed gets its inode,
    // and neither has a fraction of a second in its time.
    bool givesFreedInodesAtOnce() const;

    // Why a test that needs it skips where it is not ready.
    static constexpr char unavailable[] = "no ext4 file system can be made and mounted here (the tests do not run as root)";

private:
    QString m_mountPoint;
    bool m_ready = false;
};

} // namespace LumoTest
