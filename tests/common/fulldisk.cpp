/*
 * Makes a folder run out of space in one of two ways: a small tmpfs mounted over it and stuffed
 * with a filler file, or a fault set in ETSafeFile. The constructor prepares the folder,
 * makeFull() and makeRoom() switch the shortage on and off, and the destructor ends the fault or
 * mount. If preparing failed, makeFull() returns false.
 */
#include "fulldisk.h"

#include "core/etsafefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace LumoTest {

FullDisk::FullDisk(Kind kind, const QString &folder)
    : m_kind(kind)
    , m_folder(QDir(folder).absolutePath())
{
    if (!QDir().mkpath(m_folder))
        return;
    if (kind == Injected) {
        m_ready = true;
        return;
    }
    m_ready = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                      "size=64k,mode=0700")
        == 0;
}

void FullDisk::addKindRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("tmpfs") << Mounted;
    QTest::newRow("injected") << Injected;
}

FullDisk::~FullDisk()
{
    // MNT_DETACH takes the mount away even while a file in it is still open, where a plain unmount
    // would fail as busy.
    if (m_kind == Injected)
        ETSafeFile::setFaultForTests(std::nullopt);
    else if (m_ready)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool FullDisk::makeFull(qint64 roomLeft, bool copiesToo)
{
    if (!m_ready)
        return false;
    m_full = true;
    if (m_kind == Injected) {
        ETSafeFile::Fault fault{m_folder + QLatin1Char('/'), roomLeft};
        fault.copiesToo = copiesToo;
        ETSafeFile::setFaultForTests(fault);
        return true;
    }
    // Page by page, then byte by byte: nothing is left.
    const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/.filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray page(4096, 'f');
    while (::write(fd, page.constData(), size_t(page.size())) == page.size()) {
    }
    while (::write(fd, "f", 1) == 1) {
    }
    const off_t filled = ::lseek(fd, 0, SEEK_END);
    // Room is given back by shortening the filler: with 61440 bytes filled and 8192 wanted, it is
    // cut to 53248, two pages less. Asking for more than the filler holds returns false.
    const bool left = roomLeft == 0 || (filled >= roomLeft && ::ftruncate(fd, filled - roomLeft) == 0);
    ::close(fd);
    return left;
}

void FullDisk::makeRoom()
{
    m_full = false;
    if (m_kind == Injected)
        ETSafeFile::setFaultForTests(std::nullopt);
    else
        QFile::remove(m_folder + QStringLiteral("/.filler"));
}

QProcessEnvironment FullDisk::environment(QProcessEnvironment base) const
{
    // A mounted disk needs no variable, as it is full for other processes too.
    if (m_kind == Injected && m_full)
        base.insert(QStringLiteral("LUMO_TEST_WRITE_FAULT"), m_folder + QLatin1Char('/'));
    return base;
}

} // namespace LumoTest
