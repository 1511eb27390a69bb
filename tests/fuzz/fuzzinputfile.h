#pragma once

// For fuzz targets whose reader takes a file name: one file per fuzzer process in the
// temporary folder, written anew with each input, and the readers' log lines silenced.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

inline QString fuzzInputPath(const QString &suffix)
{
    return QDir::tempPath() + QStringLiteral("/lumo-fuzz-%1-%2").arg(::getpid()).arg(suffix);
}

// False when the input could not be written whole; the target then skips it.
inline bool writeFuzzInput(const QString &path, const uint8_t *data, size_t size)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    return written;
}

// The readers' log lines would drown the fuzzer's own output.
inline void silenceFuzzLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
