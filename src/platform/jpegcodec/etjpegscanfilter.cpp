/*
 * Walks a JPEG byte stream as a small state machine, copying what a DC-only decode needs and
 * dropping the rest. next() alternates between entropy-coded data and markers; have() fills the
 * buffer and take() consumes from it, so m_at marks the next unread byte for all three. Each scan
 * header goes through scan() to recordScan(), which keeps the precision per coefficient and the
 * totals. Callers drain next() until it is empty, and only then ask wrong(), sawEnd() and
 * coefficientsMissing().
 */
#include "platform/jpegcodec/etjpegscanfilter.h"

#include "platform/jpegcodec/etjpeg.h"

#include <algorithm>
#include <cstring>

// A precision of -1 stands for a coefficient that no scan has brought yet. The file is read but
// not closed here.
ETJpegScanFilter::ETJpegScanFilter(FILE *file, const QByteArray &buffered, const QList<Component> &components)
    : m_file(file), m_in(buffered.begin(), buffered.end()), m_components(components)
{
    std::array<int, 64> none;
    none.fill(-1);
    m_bits.assign(size_t(components.size()), none);
    for (const Component &component : components)
        m_pictureBlocks += component.blocks;
}

// Makes sure that many unread bytes lie at m_at, reading whole pieces as needed. It may move the
// buffer, so pointers into m_in taken before a call must not be used after it. False leaves the
// remaining bytes in place.
bool ETJpegScanFilter::have(size_t bytes)
{
    while (m_in.size() - m_at < bytes) {
        if (m_fileEnded)
            return false;
        m_in.erase(m_in.begin(), m_in.begin() + qsizetype(m_at));
        m_at = 0;
        const size_t kept = m_in.size();
        m_in.resize(kept + kPieceBytes);
        const size_t got = std::fread(m_in.data() + kept, 1, kPieceBytes, m_file);
        m_in.resize(kept + got);
        // A short read is no end yet; only a read of nothing is, be it the end of the file or an
        // error.
        if (got == 0)
            m_fileEnded = true;
    }
    return true;
}

void ETJpegScanFilter::take(QByteArray *out, size_t bytes, bool keep)
{
    if (keep)
        out->append(reinterpret_cast<const char *>(m_in.data() + m_at), qsizetype(bytes));
    m_at += bytes;
}

void ETJpegScanFilter::recordScan(const QList<int> &ids, int ss, int se, int ah, int al)
{
    if (++m_scans > ETJpeg::kMaxScans)
        m_wrong = QStringLiteral("more than %1 scans").arg(ETJpeg::kMaxScans);
    // The library's checks of a progression, which it makes of the scans it reads.
    bool bad = ss == 0 ? se != 0 : (ss > se || se > 63 || ids.size() != 1);
    // A refinement adds exactly one bit, so ah 2 must come with al 1.
    bad = bad || (ah != 0 && al != ah - 1) || al > 13;
    if (bad && m_wrong.isEmpty())
        m_wrong = QStringLiteral("a scan of a band no progression has");
    for (int id : ids) {
        const auto component = std::find_if(m_components.cbegin(), m_components.cend(),
                                            [id](const Component &c) { return c.id == id; });
        if (component == m_components.cend()) {
            m_wrong = QStringLiteral("a scan of a component the frame lacks");
            return;
        }
        // Blocks are counted per component, so one DC scan of all components adds up to one visit
        // of the picture.
        m_visits += component->blocks;
        std::array<int, 64> &bits = m_bits[size_t(component - m_components.cbegin())];
        if (ss > 0 && bits[0] < 0 && m_wrong.isEmpty())
            m_wrong = QStringLiteral("AC coefficients before their DC coefficient");
        for (int k = ss; k <= std::min(se, 63); ++k) {
            // The scan must start from the precision the last one left. A first scan has ah 0,
            // matching max(0, -1); with al 1 it stores 1, and the next must then have ah 1.
            if (ah != std::max(0, bits[size_t(k)]) && m_wrong.isEmpty())
                m_wrong = QStringLiteral("scans out of their progression");
            bits[size_t(k)] = al;
        }
    }
    if (m_visits > ETJpeg::kMaxPasses * m_pictureBlocks && m_wrong.isEmpty())
        m_wrong = QStringLiteral("its scans visit the picture more than %1 times").arg(ETJpeg::kMaxPasses);
}

bool ETJpegScanFilter::scan(const uchar *header, int length)
{
    const int count = length >= 1 ? header[0] : 0;
    // One count byte, an id and table byte per component, then three bytes of band and precision:
    // 6 bytes for one component.
    if (count < 1 || count > 4 || length < 1 + 2 * count + 3) {
        // The library refuses it as it reads it.
        return true;
    }
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(header[1 + 2 * i]);
    const uchar *band = header + 1 + 2 * count;
    recordScan(ids, band[0], band[1], band[2] >> 4, band[2] & 0x0F);
    return band[0] == 0;
}

QByteArray ETJpegScanFilter::next()
{
    QByteArray out;
    while (out.size() < kPieceBytes && m_state != Ended && m_wrong.isEmpty()) {
        if (m_state == InData) {
            if (!have(1)) {
                m_state = Ended;
                break;
            }
            const uchar *begin = m_in.data() + m_at;
            const size_t left = m_in.size() - m_at;
            const auto *mark = static_cast<const uchar *>(std::memchr(begin, 0xFF, left));
            take(&out, mark ? size_t(mark - begin) : left, m_passing);
            if (!mark)
                continue;
            if (!have(2)) {
                m_state = Ended;
                break;
            }
            // Indexed afresh, since have(2) may have moved the data that begin and mark point to.
            const uchar after = m_in[m_at + 1];
            if (after == 0x00 || (after >= 0xD0 && after <= 0xD7)) {
                // A stuffed byte or a restart marker: the scan goes on.
                take(&out, 2, m_passing);
            } else if (after == 0xFF) {
                // Fill before a marker.
                take(&out, 1, false);
            } else {
                // The marker stays unread with both its bytes in the buffer, so the next step can
                // read its code even in a later call.
                m_state = AtMarker;
            }
            continue;
        }
        // At a marker: its code, then for most a segment of the length that follows.
        const uchar code = m_in[m_at + 1];
        // Any real marker ends the data of a dropped scan, so tables between scans are kept again.
        m_passing = true;
        m_state = InData;
        if (code == 0xD9) {
            take(&out, 2, true);
            m_sawEnd = true;
            m_state = Ended;
        } else if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            take(&out, 2, true);
        } else if (!have(4)) {
            m_state = Ended;
        } else {
            // The length counts its own two bytes but not the marker: a length of 8 makes a
            // segment of 10 bytes, of which scan() gets 6.
            const int length = (m_in[m_at + 2] << 8) | m_in[m_at + 3];
            if (length < 2 || !have(size_t(2 + length))) {
                // The library finds this out as it reads what there is.
                take(&out, std::min(m_in.size() - m_at, size_t(2 + std::max(length, 0))), true);
                continue;
            }
            const bool keep = code != 0xDA || scan(m_in.data() + m_at + 4, length - 2);
            take(&out, size_t(2 + length), keep);
            m_passing = keep;
        }
    }
    // A fault found midway discards this call's piece too.
    return m_wrong.isEmpty() ? out : QByteArray();
}

bool ETJpegScanFilter::coefficientsMissing() const
{
    for (const std::array<int, 64> &bits : m_bits) {
        // 0 means every bit has come; -1 means nothing came, and a positive value is the number of
        // low bits still lacking.
        if (std::any_of(bits.cbegin(), bits.cend(), [](int precision) { return precision != 0; }))
            return true;
    }
    return false;
}
