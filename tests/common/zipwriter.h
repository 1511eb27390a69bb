#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <minizip/zip.h>
#include <zlib.h>

// Writes zip archives for the unzipper's tests and fuzz seeds, honest ones and hostile ones:
// what minizip's writer refuses to produce (other compression methods, false sizes, the
// encryption flag, a NUL in a name) is patched into the headers afterwards.
namespace ZipWriter {

struct Entry {
    QByteArray name; // byte 0x01 stands for a NUL, which the writer cannot take
    QByteArray data;
    enum Kind { File, Folder, Symlink, BadCrc, FolderWithData } kind = File;
    bool utf8Name = false;
    int method = -1;          // compression method written into the headers afterwards
    qint64 declaredSize = -1; // uncompressed size written into the headers afterwards
    bool encrypted = false;   // flag bit 0 set afterwards
};

inline const QDateTime storedTime()
{
    return QDateTime(QDate(2021, 3, 14), QTime(15, 9, 26));
}

namespace detail {

inline void put16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

inline void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Applies the entry's overrides to its local header and its directory record.
inline void patchHeaders(QByteArray &bytes, const Entry &e)
{
    struct Header {
        QByteArray signature;
        qsizetype nameLength, name, flags, method, size;
    };
    const Header headers[] = {
        {QByteArray("PK\x03\x04", 4), 26, 30, 6, 8, 22},
        {QByteArray("PK\x01\x02", 4), 28, 46, 8, 10, 24},
    };
    for (const Header &h : headers) {
        for (qsizetype at = bytes.indexOf(h.signature); at >= 0; at = bytes.indexOf(h.signature, at + 4)) {
            const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + h.nameLength);
            if (bytes.mid(at + h.name, length) != e.name)
                continue;
            if (e.method >= 0)
                put16(bytes, at + h.method, quint16(e.method));
            if (e.declaredSize >= 0)
                put32(bytes, at + h.size, quint32(e.declaredSize));
            if (e.encrypted)
                put16(bytes, at + h.flags, qFromLittleEndian<quint16>(bytes.constData() + at + h.flags) | 1);
        }
    }
}

} // namespace detail

// Writes the archive the way a Unix zip tool does (host 3, Unix mode in the high half of the
// external attributes, DOS directory bit on folders).
inline bool write(const QString &path, const QList<Entry> &entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    const QDateTime time = storedTime();
    bool ok = true;
    for (const Entry &e : entries) {
        zip_fileinfo zi{};
        zi.tmz_date.tm_year = uInt(time.date().year());
        zi.tmz_date.tm_mon = uInt(time.date().month() - 1);
        zi.tmz_date.tm_mday = uInt(time.date().day());
        zi.tmz_date.tm_hour = uInt(time.time().hour());
        zi.tmz_date.tm_min = uInt(time.time().minute());
        zi.tmz_date.tm_sec = uInt(time.time().second());
        switch (e.kind) {
        case Entry::Folder:
        case Entry::FolderWithData: zi.external_fa = (0040755u << 16) | 0x10; break;
        case Entry::Symlink: zi.external_fa = 0120777u << 16; break;
        default: zi.external_fa = 0100644u << 16; break;
        }
        // Raw entries are stored and closed with the CRC given here, a false one for BadCrc.
        const bool raw = e.kind == Entry::BadCrc || e.method >= 0;
        ok = ok
             && zipOpenNewFileInZip4_64(zf, e.name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                        raw ? 0 : Z_DEFLATED, raw ? 0 : Z_DEFAULT_COMPRESSION, raw ? 1 : 0,
                                        -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20,
                                        e.utf8Name ? (1 << 11) : 0, 0)
                    == ZIP_OK;
        if (!e.data.isEmpty())
            ok = ok && zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size())) == ZIP_OK;
        if (raw) {
            uLong crc = crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size()));
            if (e.kind == Entry::BadCrc)
                crc ^= 0x1;
            ok = ok && zipCloseFileInZipRaw64(zf, ZPOS64_T(e.data.size()), crc) == ZIP_OK;
        } else {
            ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
        }
    }
    if (zipClose(zf, nullptr) != ZIP_OK || !ok)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    for (const Entry &e : entries) {
        if (e.method >= 0 || e.declaredSize >= 0 || e.encrypted)
            detail::patchHeaders(bytes, e);
        if (e.name.contains('\x01'))
            bytes.replace(e.name, QByteArray(e.name).replace('\x01', '\0'));
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// An archive without entries whose zip64 end records claim the given number of entries.
// minizip takes a zip64 record at offset 0 for none, so a few bytes of stub come first.
inline QByteArray emptyArchiveClaiming(quint64 entries)
{
    constexpr qsizetype stub = 16;
    constexpr qsizetype locator = stub + 56;
    constexpr qsizetype end = locator + 20;
    QByteArray bytes(end + 22, '\0');
    detail::put32(bytes, stub, 0x06064b50); // zip64 end of central directory
    qToLittleEndian<quint64>(44, bytes.data() + stub + 4);
    detail::put16(bytes, stub + 12, 45);
    detail::put16(bytes, stub + 14, 45);
    qToLittleEndian<quint64>(entries, bytes.data() + stub + 24);
    qToLittleEndian<quint64>(entries, bytes.data() + stub + 32);
    detail::put32(bytes, locator, 0x07064b50); // its locator
    qToLittleEndian<quint64>(stub, bytes.data() + locator + 8);
    detail::put32(bytes, locator + 16, 1);
    detail::put32(bytes, end, 0x06054b50); // end of central directory, deferring to zip64
    detail::put16(bytes, end + 8, 0xFFFF);
    detail::put16(bytes, end + 10, 0xFFFF);
    detail::put32(bytes, end + 12, 0xFFFFFFFF);
    detail::put32(bytes, end + 16, 0xFFFFFFFF);
    return bytes;
}

} // namespace ZipWriter
