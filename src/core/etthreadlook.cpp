/*
 * Reads the kernel's per-thread files under /proc/self/task afresh at each call and keeps nothing,
 * so an id without an entry there gives false or -1.
 */
#include "core/etthreadlook.h"

#include <QByteArray>
#include <QFile>
#include <QString>

bool ETThreadLook::sleeps(int tid)
{
    if (tid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.read(512);
    // The state follows the name, which may hold any character but ends with the last ')'.
    const qsizetype end = line.lastIndexOf(')');
    // In "12 (a) b) S 1" the last ')' is at 8 and the state at 10; a line cut short counts as
    // running.
    const char state = end >= 0 && end + 2 < line.size() ? line.at(end + 2) : 'R';
    return state == 'S' || state == 'D';
}

qint64 ETThreadLook::readBytes(int tid)
{
    if (tid <= 0)
        return -1;
    QFile io(QStringLiteral("/proc/self/task/%1/io").arg(tid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = io.readLine(64);
    if (!line.startsWith("rchar:"))
        return -1;
    bool ok = false;
    const qint64 bytes = line.mid(6).trimmed().toLongLong(&ok);
    return ok ? bytes : -1;
}
