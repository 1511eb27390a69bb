/*
 * Makes an 8 MiB image file beside the mount point, formats it and mounts it. The constructor
 * stops at the first step that fails and leaves m_ready false, so the destructor unmounts nothing
 * that was not mounted here. Neither the image nor the mount folder is deleted.
 */
#include "smallext4.h"

#include "lumotestutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LumoTest {

SmallExt4::SmallExt4(const QString &mountPoint)
    : m_mountPoint(mountPoint)
{
    const QString image = mountPoint + QStringLiteral(".img");
    const QString mkfs = systemTool(QStringLiteral("mkfs.ext4"));
    const QString mount = systemTool(QStringLiteral("mount"));
    QFile file(image);
    // The checks run left to right, so nothing touches the disk unless the process is root and
    // both tools were found.
    if (::geteuid() != 0 || mkfs.isEmpty() || mount.isEmpty() || !QDir().mkpath(mountPoint)
        || !file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024))
        return;
    file.close();
    // mkfs warns that such inodes end in 2038; the warning is not the test's.
    QProcess make;
    // -F lets mkfs take a plain file instead of a block device. Inodes of 128 bytes have no room
    // for the nanoseconds of a time.
    make.start(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"),
                      QStringLiteral("-m"), QStringLiteral("0"), image});
    if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
        return;
    QProcess mounted;
    mounted.start(mount, {QStringLiteral("-o"), QStringLiteral("loop,nosuid,nodev"), image, mountPoint});
    m_ready = mounted.waitForFinished(60000) && mounted.exitStatus() == QProcess::NormalExit && mounted.exitCode() == 0;
}

SmallExt4::~SmallExt4()
{
    // MNT_DETACH takes the mount out of the tree at once, even while a file on it is still open.
    if (m_ready)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

bool SmallExt4::givesFreedInodesAtOnce() const
{
    const QByteArray first = QFile::encodeName(m_mountPoint + QStringLiteral("/erste"));
    const QByteArray second = QFile::encodeName(m_mountPoint + QStringLiteral("/zweite"));
    struct stat made {};
    struct stat next {};
    // The first inode number is read before the unlink frees it.
    const bool given = writeFile(QFile::decodeName(first), "1") && ::stat(first.constData(), &made) == 0
        && ::unlink(first.constData()) == 0 && writeFile(QFile::decodeName(second), "2")
        && ::stat(second.constData(), &next) == 0 && ::unlink(second.constData()) == 0;
    return given && made.st_ino == next.st_ino && made.st_mtim.tv_nsec == 0 && next.st_mtim.tv_nsec == 0;
}

} // namespace LumoTest
