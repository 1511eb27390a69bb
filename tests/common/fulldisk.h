#pragma once

#include <QMetaType>
#include <QProcessEnvironment>
#include <QString>

namespace LumoTest {

// A folder whose file system is full. Mounted: a small tmpfs on the folder (only as root),
// filled up by makeFull(); ready() is false where it cannot be mounted, and the test skips.
// Injected: the safe writer fails every file below the folder as on a full disk, also in a
// program started with environment(). Either way the folder is filled with what the test
// writes before makeFull(), and the fault or mount goes with the object.
class FullDisk
{
public:
    enum Kind { Mounted, Injected };

    FullDisk(Kind kind, const QString &folder);
    // The column "kind" of a data function with its rows "tmpfs" and "injected".
    static void addKindRows();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ready() const { return m_ready; }
    Kind kind() const { return m_kind; }
    // Fills the tmpfs to its last byte, or starts the injected fault. With room left, that
    // much stays free (tmpfs counts whole pages of 4 KiB: less than one page is none), or the
    // injected fault lets that many bytes of each file be written. The injected fault fails
    // the copies the file handler makes only when asked (a mounted disk fails them anyway).
    bool makeFull(qint64 roomLeft = 0, bool copiesToo = false);
    // Takes the filling away again, or ends the fault.
    void makeRoom();
    // The environment for a program started on the folder.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

private:
    Kind m_kind;
    QString m_folder;
    bool m_ready = false;
    bool m_full = false;
};

} // namespace LumoTest

Q_DECLARE_METATYPE(LumoTest::FullDisk::Kind)
