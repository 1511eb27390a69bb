#pragma once

#include <QString>
#include <QtGlobal>

// "checksum.txt" of a folder handed over on an order CD: "V1.0-" followed by the XOR of the
// CRC-16 (ISO 3309, as qChecksum computes it) of every plain file of the folder, masked with
// the program's verification mask and written as a signed 16-bit decimal number.
//
// This is a format, not a protection: anyone can recompute the value, and a folder without
// the file passes the check. Nothing may treat it as proof of authenticity.

// Name of the checksum file inside the folder it covers.
inline constexpr char kDirectoryChecksumFileName[] = "checksum.txt";

// Computes the folder value and writes "checksum.txt" into the folder, replacing an existing
// one. Returns false (after a warning) when the file cannot be written, or when a file of the
// folder cannot be read: its value would describe another folder.
bool writeDirectoryChecksum(const QString &folder);

// Whether the folder matches its checksum file. A missing folder fails; a missing, empty or
// unreadable checksum file (also one that is no regular file) passes; one larger than 1 KB
// cannot match and fails without being read.
bool verifyDirectoryChecksum(const QString &folder);

// The 16-bit folder value: XOR of the CRCs of the folder's plain files (not the checksum file
// itself, in any letter case, not hidden files, not subfolders), XOR the verification mask.
quint16 directoryChecksum(const QString &folder);

// "V1.0-<value as signed 16-bit decimal>", e.g. 0xFFFE gives "V1.0--2".
QString checksumText(quint16 value);

// The CRC-16 of one file of the folder; 0 (after a warning) when it cannot be opened or is no
// regular file (a link to a device or FIFO is never opened).
quint16 fileChecksum(const QString &folder, const QString &fileName);

// The whole content of the folder's checksum file when it is a regular file of at most 1 KB,
// or an empty text.
QString readChecksumFile(const QString &folder);

// CRC-16 of ISO 3309 over a block, continuing from a running register (start with 0xFFFF,
// complement the final register). Same result as qChecksum(..., Qt::ChecksumIso3309) over
// the concatenated blocks.
quint16 crc16Iso3309Update(quint16 crc, const char *data, qsizetype length);
