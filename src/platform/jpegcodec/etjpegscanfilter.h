#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdio>
#include <vector>

// The data of a progressive JPEG without its scans of AC coefficients, for a decode at 1/8,
// which takes each block's DC coefficient alone: the scans of DC coefficients and every
// other marker segment are passed on as they are, the AC scans (a spectral band from 1 up)
// with their data are passed over unread.
//
// What the passed-over scans claim is recorded as the library would record it: the
// precision each of their coefficients reaches, a scan that breaks the progression, and the
// bounds the JPEG reader holds every scan to (ETJpeg::kMaxScans, ETJpeg::kMaxPasses), counted
// over all scans. Bounds: a marker segment is at most 65 535 bytes; the data is read in
// pieces of kPieceBytes.
class ETJpegScanFilter
{
public:
    static constexpr int kPieceBytes = 1 << 16;

    struct Component
    {
        int id = 0;
        qint64 blocks = 0;
    };

    // file: read on from where it stands, after the bytes already taken from it (buffered).
    ETJpegScanFilter(FILE *file, const QByteArray &buffered, const QList<Component> &components);

    // A scan whose header was read before the filter took over: the component ids, the
    // spectral band and the successive approximation.
    void recordScan(const QList<int> &ids, int ss, int se, int ah, int al);
    // The next piece of the data, empty at its end or once wrong() is set.
    QByteArray next();

    // Whether the data reached its closing marker.
    bool sawEnd() const { return m_sawEnd; }
    // What is wrong with the scans, in the reader's words; empty while nothing is.
    QString wrong() const { return m_wrong; }
    // Whether some coefficient of some component has not come at full precision.
    bool coefficientsMissing() const;

private:
    bool have(size_t bytes);
    void take(QByteArray *out, size_t bytes, bool keep);
    // Returns whether the scan is passed on.
    bool scan(const uchar *header, int length);

    FILE *m_file;
    std::vector<uchar> m_in;
    size_t m_at = 0;
    bool m_fileEnded = false;
    enum State { InData, AtMarker, Ended };
    State m_state = InData;
    bool m_passing = true;
    bool m_sawEnd = false;
    QString m_wrong;
    QList<Component> m_components;
    std::vector<std::array<int, 64>> m_bits;
    int m_scans = 0;
    qint64 m_visits = 0;
    qint64 m_pictureBlocks = 0;
};
