/*
 * Walks the structure of MNG and PSD files, without decoding pixels, to tell whether the pictures
 * they describe can fit in the bytes they have. The MNG walk tallies the frame, objects and
 * magnification in MngParts; the PSD walk fills PsdFile from the header and image resources, then
 * measures the layers' channels against their data. Both answer an empty string when nothing is
 * wrong, otherwise the words that the public functions log before they refuse the file. Those
 * functions rewind the FILE, which stays the caller's, so that a reader can follow. A separate
 * device feeds an MNG to a reader without its loop chunks.
 */
#include "platform/imaging/etpictureframes.h"

#include "core/etlogging.h"
#include "core/etunusablefilelog.h"
#include "platform/imaging/etpicturecoding.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The literal carries a closing zero after its eight bytes, so comparisons give the length 8 and
// not the array's size.
constexpr char kMngSignature[] = "\x8AMNG\r\n\x1A\n";
// Photoshop's largest side, of its small and its large format.
constexpr qint64 kPsdMaxSide = 30000;
constexpr qint64 kPsbMaxSide = 300000;

QString framesSize(qint64 width, qint64 height)
{
    return QStringLiteral("%1 x %2").arg(QString::number(width), QString::number(height));
}

// What an MNG's chunks make: its frame, and the pictures (objects) decoded on the way, all
// told within the most pixels its bytes can describe.
struct MngParts
{
    // Empty until MHDR is read; mngWalk takes an empty frame at the end for a missing header.
    QSize frame;
    qint64 mostPixels = 0;
    // The two sides may come from different pictures: after 100 x 10 and 10 x 100 a copy counts as
    // 100 x 100, too much rather than too little.
    qint64 largestWidth = 0;
    qint64 largestHeight = 0;
    // Does not pass mostPixels, since add() counts only what still fits; the room left there is
    // thus never negative.
    qint64 pixels = 0;
    // Copies, pastes and shows count as well; pictures without area do not.
    qint64 objects = 0;
    qint64 magnifyX = 1;
    qint64 magnifyY = 1;

    QString pastTheBytes() const
    {
        return QStringLiteral("its pictures pass the %1 pixels its bytes can describe").arg(mostPixels);
    }

    // Empty, or what is wrong with so many objects of that size.
    QString add(qint64 width, qint64 height, qint64 count = 1)
    {
        // Comes before the product: both sides then lie within the frame, whose area mngWalk has
        // bounded, so width * height cannot overflow.
        if (width > frame.width() || height > frame.height())
            return QStringLiteral("a picture of %1 in a frame of %2")
                .arg(framesSize(width, height), framesSize(frame.width(), frame.height()));
        const qint64 each = width * height;
        // Also the way out for copies made before any picture is there, and it keeps the division
        // below from dividing by zero.
        if (each == 0 || count == 0)
            return QString();
        // Dividing the room left avoids a product that a large count could overflow. With
        // mostPixels 1000, 400 counted and 250 a picture, 600 / 250 gives 2: two more fit, a third
        // is refused.
        if (count > (mostPixels - pixels) / each)
            return pastTheBytes();
        largestWidth = std::max(largestWidth, width);
        largestHeight = std::max(largestHeight, height);
        objects += count;
        pixels += count * each;
        return QString();
    }
    // Copies, pastes and shows of pictures already there, each at most the largest.
    QString addCopies(qint64 count) { return add(largestWidth, largestHeight, count); }
};

// The magnification factors of a MAGN chunk: each direction's largest, 1 where it does not
// magnify. Fields left out take the value of the one they follow.
void mngMagnification(const uchar *data, quint32 length, MngParts *parts)
{
    const auto field = [&](quint32 at, qint64 otherwise) {
        return length >= at + 2 ? qint64(qFromBigEndian<quint16>(data + at)) : otherwise;
    };
    const int methodX = length >= 5 ? data[4] : 0;
    // The order matters, as each field's default is one read before it. A chunk of 9 bytes with 3
    // at offset 5 and 2 at offset 7 gives mx 3 and my 2, then 3 for ml and mr and 2 for mt and mb.
    const qint64 mx = field(5, 1);
    const qint64 my = field(7, mx);
    const qint64 ml = field(9, mx);
    const qint64 mr = field(11, ml);
    const qint64 mt = field(13, my);
    const qint64 mb = field(15, mt);
    const int methodY = length >= 18 ? data[17] : methodX;
    // The largest factor of all MAGN chunks is kept, whichever pictures they name, so the check at
    // the end of mngWalk is made for the worst case.
    if (methodX != 0)
        parts->magnifyX = std::max({parts->magnifyX, mx, ml, mr});
    if (methodY != 0)
        parts->magnifyY = std::max({parts->magnifyY, my, mt, mb});
}

// Returns an empty string or what is wrong. One pass goes from the signature to MEND, the end of
// the file or the first fault; MHDR has to come first because add() measures against the frame.
QString mngWalk(FILE *file, qint64 fileBytes, MngParts *parts)
{
    char signature[8];
    if (!pictureFileReadAt(file, 0, signature, sizeof signature) || std::memcmp(signature, kMngSignature, 8) != 0)
        return QStringLiteral("no MNG file");
    parts->mostPixels = pictureFileMostPixels(fileBytes);
    qint64 at = sizeof signature;
    for (int chunk = 0;; ++chunk) {
        uchar head[8];
        // A file that ends early ends its frames: a reader reads what there is.
        if (at + 8 > fileBytes || !pictureFileReadAt(file, at, head, sizeof head))
            break;
        // Bounds the time spent on a file of countless tiny chunks, which add no pixels and so
        // would not meet the other bound.
        if (chunk >= ETPictureFrames::kMaxChunks)
            return QStringLiteral("more than %1 chunks").arg(ETPictureFrames::kMaxChunks);
        const quint32 length = qFromBigEndian<quint32>(head);
        if (length > 0x7FFFFFFFu)
            return QStringLiteral("a damaged chunk");
        // Twenty bytes reach past the furthest field looked at, the byte at 17 of MAGN. The step
        // to the next chunk uses the whole length, not the part read here.
        uchar data[20] = {};
        const quint32 known = std::min<quint32>(length, sizeof data);
        if (!pictureFileReadAt(file, at + 8, data, known))
            break;
        const QByteArray type(reinterpret_cast<const char *>(head + 4), 4);
        QString wrong;
        if (chunk == 0) {
            if (type != "MHDR" || length < 8)
                return QStringLiteral("no header");
            // Sides are checked one by one before their product: two near 2^32 would overflow even
            // 64 bits when multiplied.
            const qint64 width = qFromBigEndian<quint32>(data);
            const qint64 height = qFromBigEndian<quint32>(data + 4);
            if (width == 0 || height == 0)
                return QStringLiteral("no frame size");
            // The frame itself is held to the bound as every picture's size is.
            if (width > kPictureFileMaxPixels || height > kPictureFileMaxPixels
                || width * height > kPictureFileMaxPixels)
                return QStringLiteral("a frame of %1").arg(framesSize(width, height));
            parts->frame = QSize(int(width), int(height));
        } else if (type == "IHDR" || type == "JHDR" || type == "BASI") {
            if (length < 8)
                return QStringLiteral("a damaged picture header");
            wrong = parts->add(qFromBigEndian<quint32>(data), qFromBigEndian<quint32>(data + 4));
        } else if (type == "DHDR") {
            // A change of part of a picture, as large as its block.
            if (length >= 12)
                wrong = parts->add(qFromBigEndian<quint32>(data + 4), qFromBigEndian<quint32>(data + 8));
        } else if (type == "CLON") {
            wrong = parts->addCopies(1);
        } else if (type == "PAST") {
            // The target and its place, then 30 bytes for each picture pasted.
            wrong = parts->addCopies(length > 11 ? (length - 11) / 30 : 0);
        } else if (type == "SHOW") {
            // First and last are both included: 3 to 7 makes 7 - 3 + 1 = 5. A chunk too short to
            // name them counts as showing every object.
            const qint64 range = length >= 4 ? qint64(qFromBigEndian<quint16>(data + 2))
                                                   - qFromBigEndian<quint16>(data) + 1
                                             : parts->objects;
            // A range of 0 to 65535 with 4 objects there counts 4. Each SHOW adds to the tally
            // again, so repeated shows use up the bound too.
            wrong = parts->addCopies(std::clamp<qint64>(range, 0, parts->objects));
        } else if (type == "MAGN") {
            // libmng counts the pictures to magnify in 16 bits: up to the last one it never
            // ends.
            if (known >= 4 && qFromBigEndian<quint16>(data + 2) == 0xFFFF)
                return QStringLiteral("a magnification of the pictures up to the last, 65535");
            mngMagnification(data, known, parts);
        } else if (type == "MEND") {
            // Leaves the chunk loop, so the checks below it still run.
            break;
        }
        if (!wrong.isEmpty())
            return wrong;
        // The head, the data and the four bytes of checksum, which is not verified.
        at += 8 + qint64(length) + 4;
    }
    if (parts->frame.isEmpty())
        return QStringLiteral("no header");
    // In a frame 640 wide a picture of 200 may be magnified 3 times (600) but not 4 times (800).
    if (parts->largestWidth * parts->magnifyX > parts->frame.width()
        || parts->largestHeight * parts->magnifyY > parts->frame.height())
        return QStringLiteral("a picture of %1 magnified %2 x %3 in a frame of %4")
            .arg(framesSize(parts->largestWidth, parts->largestHeight), QString::number(parts->magnifyX),
                 QString::number(parts->magnifyY), framesSize(parts->frame.width(), parts->frame.height()));
    // A magnified picture may fill the frame.
    const qint64 framePixels = qint64(parts->frame.width()) * parts->frame.height();
    // The tally holds sizes before magnification, so here each object is taken to fill the frame:
    // a frame of 1000 x 1000 with mostPixels 10000000 allows 10 objects. An empty frame has
    // returned above, so the divisor is not zero.
    if (parts->magnifyX * parts->magnifyY > 1 && parts->objects > parts->mostPixels / framePixels)
        return parts->pastTheBytes();
    return QString();
}

// The file's chunks as they come, but for its loops (LOOP, ENDL), which are passed over.
class MngWithoutLoops : public QIODevice
{
public:
    // Borrows the file: it must stay open as long as the device is read, and since reads go on
    // from the file's own position, nothing else may leave it moved in between.
    explicit MngWithoutLoops(FILE *file) : m_file(file)
    {
        std::rewind(file);
        open(QIODevice::ReadOnly);
    }
    // With chunks left out, positions in this stream are not those of the file, so a reader must
    // not seek.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Each round serves the pending chunk head first, then the rest of that chunk from the
        // file, then looks for the next chunk. A buffer of 3 bytes takes 3 of a head's 8 and
        // leaves 5 pending for the next call.
        qint64 done = 0;
        while (done < maxSize) {
            if (!m_pending.isEmpty()) {
                const qint64 count = std::min<qint64>(m_pending.size(), maxSize - done);
                std::memcpy(data + done, m_pending.constData(), size_t(count));
                m_pending.remove(0, qsizetype(count));
                done += count;
            } else if (m_left > 0) {
                const size_t got = std::fread(data + done, 1, size_t(std::min(m_left, maxSize - done)), m_file);
                // The chunk claims more than the file has. Clearing m_left sends the next round to
                // the branch that ends the stream.
                if (got == 0) {
                    m_left = 0;
                    m_ended = true;
                }
                done += qint64(got);
                m_left -= qint64(got);
            } else if (m_ended || !nextChunk()) {
                m_ended = true;
                break;
            }
        }
        // Bytes gathered before the end are handed over first; the call after that returns -1,
        // which is how a QIODevice tells the end.
        return done == 0 && m_ended ? -1 : done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Takes the next chunk that is no loop; false at the end of the file.
    bool nextChunk()
    {
        // The signature is no chunk and has no length, so its 8 bytes are passed on as a body
        // without a head.
        if (!m_started) {
            m_started = true;
            m_left = 8;
            return true;
        }
        for (;;) {
            char head[8];
            if (std::fread(head, 1, sizeof head, m_file) != sizeof head)
                return false;
            const qint64 length = qFromBigEndian<quint32>(head);
            if (std::memcmp(head + 4, "LOOP", 4) != 0 && std::memcmp(head + 4, "ENDL", 4) != 0) {
                m_pending = QByteArray(head, sizeof head);
                // The chunk's data and its checksum.
                m_left = length + 4;
                return true;
            }
            // Chunks between LOOP and ENDL are kept, so what a loop holds is met once. A LOOP with
            // 5 bytes of data skips 9. Seeking past the end may succeed; reading the next head
            // then fails and ends the stream.
            if (::fseeko(m_file, off_t(length + 4), SEEK_CUR) != 0)
                return false;
        }
    }

    FILE *m_file;
    QByteArray m_pending;
    // Bytes of the current chunk still to be copied from the file, once m_pending is empty.
    qint64 m_left = 0;
    bool m_started = false;
    bool m_ended = false;
};

// The layers of a PSD: where their records and data lie and what its header says.
struct PsdFile
{
    FILE *file = nullptr;
    qint64 bytes = 0;
    bool large = false; // the large format (PSB): lengths of eight bytes
    int depth = 8;
    // Given by the caller; psdWalk does not read it from the header.
    QSize canvas;
    bool merged = true;

    // Reads a big-endian number of at most 8 bytes. The top bit of an 8-byte number is dropped so
    // that no length is negative; shorter ones come unsigned, so FF FE is 65534 until the caller
    // casts it to qint16 for -2. On failure the value is left as it was.
    bool readNumber(qint64 at, int size, qint64 *value) const
    {
        uchar raw[8];
        if (!pictureFileReadAt(file, at, raw, size_t(size)))
            return false;
        quint64 number = 0;
        for (int i = 0; i < size; ++i)
            number = (number << 8) | raw[i];
        *value = qint64(number & 0x7FFFFFFFFFFFFFFFull);
        return true;
    }
    int lengthSize() const { return large ? 8 : 4; }
};

// Whether the image resources say that the file holds no merged picture (the version
// information, 0x0421, with its flag of one at 0).
bool psdHasMerged(const PsdFile &psd, qint64 at, qint64 end)
{
    // The smallest resource has 12 bytes: signature 4, id 2, empty name 2, size 4. The answer is
    // true unless the flag is found and reads 0, so resources that are missing or break off count
    // as merged.
    while (at + 12 <= end) {
        uchar head[7];
        if (!pictureFileReadAt(psd.file, at, head, sizeof head) || std::memcmp(head, "8BIM", 4) != 0)
            break;
        const int id = qFromBigEndian<quint16>(head + 4);
        // The name, a length and its characters, padded to an even count.
        const qint64 name = (qint64(head[6]) + 2) & ~qint64(1);
        qint64 size = 0;
        if (!psd.readNumber(at + 6 + name, 4, &size))
            break;
        // The name field counts its length byte: an empty name takes 2 bytes, one of 3 characters
        // 4, one of 4 characters 6.
        const qint64 data = at + 6 + name + 4;
        // Four bytes of version stand before the flag, hence at least 5.
        if (id == 0x0421 && size >= 5) {
            uchar flag = 1;
            return !pictureFileReadAt(psd.file, data + 4, &flag, 1) || flag != 0;
        }
        at = data + ((size + 1) & ~qint64(1));
    }
    return true;
}

struct PsdChannel
{
    int id = 0;
    // Includes the two bytes that name the compression.
    qint64 length = 0;
};

struct PsdLayer
{
    qint64 width = 0;
    qint64 height = 0;
    // Stays 0 without a mask rectangle; a user mask's channel then needs no data beyond its
    // compression.
    qint64 maskWidth = 0;
    qint64 maskHeight = 0;
    QList<PsdChannel> channels;
};

// Works in 64 bits because two 32-bit coordinates can lie 4294967295 apart. A reversed rectangle
// counts as empty.
qint64 psdSide(qint64 low, qint64 high)
{
    return std::max<qint64>(0, high - low);
}

// The layer records from `at` (the count of layers), then their data, within `end`.
QString psdLayers(const PsdFile &psd, qint64 at, qint64 end)
{
    qint64 count = 0;
    if (!psd.readNumber(at, 2, &count))
        return QStringLiteral("no layer count");
    // The sign is a flag and not part of the count: FFFD is -3 and stands for 3 layers.
    count = std::abs(qint16(count));
    at += 2;
    QList<PsdLayer> layers;
    for (qint64 i = 0; i < count; ++i) {
        uchar rect[18];
        if (at + qint64(sizeof rect) > end || !pictureFileReadAt(psd.file, at, rect, sizeof rect))
            return QStringLiteral("layer records cut short");
        PsdLayer layer;
        // The rectangle is stored as top, left, bottom, right.
        layer.width = psdSide(qFromBigEndian<qint32>(rect + 4), qFromBigEndian<qint32>(rect + 12));
        layer.height = psdSide(qFromBigEndian<qint32>(rect), qFromBigEndian<qint32>(rect + 8));
        const int channels = qFromBigEndian<quint16>(rect + 16);
        at += sizeof rect;
        for (int c = 0; c < channels; ++c) {
            qint64 id = 0;
            PsdChannel channel;
            if (at + 2 + psd.lengthSize() > end || !psd.readNumber(at, 2, &id)
                || !psd.readNumber(at + 2, psd.lengthSize(), &channel.length))
                return QStringLiteral("layer records cut short");
            channel.id = qint16(id);
            layer.channels.append(channel);
            at += 2 + psd.lengthSize();
        }
        // The blending signature and mode, opacity, clipping, flags and filler, then the
        // extra data: the mask's data first.
        qint64 extra = 0;
        qint64 mask = 0;
        // The length of the extra data is at 12; the extra data starts at 16, with the length of
        // the mask's data as its first field.
        if (!psd.readNumber(at + 12, 4, &extra) || !psd.readNumber(at + 16, 4, &mask))
            return QStringLiteral("layer records cut short");
        if (mask >= 16) {
            uchar maskRect[16];
            if (!pictureFileReadAt(psd.file, at + 20, maskRect, sizeof maskRect))
                return QStringLiteral("layer records cut short");
            layer.maskWidth = psdSide(qFromBigEndian<qint32>(maskRect + 4), qFromBigEndian<qint32>(maskRect + 12));
            layer.maskHeight = psdSide(qFromBigEndian<qint32>(maskRect), qFromBigEndian<qint32>(maskRect + 8));
        }
        at += 16 + extra;
        layers.append(layer);
    }
    const qint64 maxSide = psd.large ? kPsbMaxSide : kPsdMaxSide;
    // All records are read by now and `at` stands at the first channel's data, which follows in
    // the order of the records. That is why the records are gathered before any data is measured.
    qint64 pixels = 0;
    for (int i = 0; i < layers.size(); ++i) {
        const PsdLayer &layer = layers.at(i);
        const QString which = QStringLiteral("layer %1 of %2").arg(i + 1).arg(framesSize(layer.width, layer.height));
        if (layer.width > maxSide || layer.height > maxSide)
            return which;
        // Without a merged picture the layers are decoded to make one.
        if (!psd.merged && (layer.width > psd.canvas.width() || layer.height > psd.canvas.height()))
            return QStringLiteral("%1 on a canvas of %2 without a merged picture")
                .arg(which, framesSize(psd.canvas.width(), psd.canvas.height()));
        pixels += layer.width * layer.height;
        for (const PsdChannel &channel : layer.channels) {
            // The user masks have their own rectangle.
            const bool ofMask = channel.id < -1;
            // Channel -1, the transparency, has the layer's size like the colours; only ids below
            // it take the mask's.
            const qint64 width = ofMask ? layer.maskWidth : layer.width;
            const qint64 height = ofMask ? layer.maskHeight : layer.height;
            if (width > maxSide || height > maxSide)
                return QStringLiteral("a mask of %1 on %2").arg(framesSize(width, height), which);
            qint64 compression = 0;
            if (at + channel.length > end || channel.length < 2 || !psd.readNumber(at, 2, &compression))
                return QStringLiteral("the data of %1 cut short").arg(which);
            // A channel without area needs nothing, and its compression is then not judged.
            const qint64 least = width * height == 0 ? 0
                                                     : ETPictureCoding::psdLeastBytes(int(compression), width, height,
                                                                                      psd.depth, psd.large);
            if (least < 0)
                return QStringLiteral("%1 in a compression unknown (%2)").arg(which, QString::number(compression));
            // The two bytes of compression do not count as picture data: where 100 bytes are
            // needed, the channel's length must be at least 102.
            if (channel.length - 2 < least)
                return QStringLiteral("%1 bytes of data of %2, which need %3 at the least")
                    .arg(QString::number(channel.length - 2), which, QString::number(least));
            at += channel.length;
        }
    }
    // Each layer may be sound by itself while all of them together claim more than the file can
    // describe.
    if (pixels > pictureFileMostPixels(psd.bytes))
        return QStringLiteral("%1 pixels of layers all told in a file of %2 bytes")
            .arg(QString::number(pixels), QString::number(psd.bytes));
    return QString();
}

// The layers of 16 and 32 bits a channel, which stand among the additional information
// after the global mask; empty when there are none or they are sound.
QString psdDeepLayers(const PsdFile &psd, qint64 at, qint64 end)
{
    qint64 globalMask = 0;
    if (!psd.readNumber(at, 4, &globalMask))
        return QString();
    at += 4 + globalMask;
    while (at + 12 <= end) {
        uchar head[8];
        if (!pictureFileReadAt(psd.file, at, head, sizeof head)
            || (std::memcmp(head, "8BIM", 4) != 0 && std::memcmp(head, "8B64", 4) != 0))
            break;
        const bool layered = std::memcmp(head + 4, "Lr16", 4) == 0 || std::memcmp(head + 4, "Lr32", 4) == 0
                             || std::memcmp(head + 4, "Layr", 4) == 0;
        const int lengthSize = psd.large && layered ? 8 : 4;
        qint64 length = 0;
        if (!psd.readNumber(at + 8, lengthSize, &length))
            break;
        const qint64 data = at + 8 + lengthSize;
        // The first block of layers decides; blocks after it are not looked at.
        if (layered)
            return psdLayers(psd, data, std::min(end, data + length));
        // Blocks are padded to a multiple of four: 5 bytes of data take 8.
        at = data + ((length + 3) & ~qint64(3));
    }
    return QString();
}

// Goes through the sections in file order, as each one's place follows from the lengths before it.
// The format must be known before lengthSize() is asked, and merged before the layers are judged.
// A file that ends before its layer section has no layers to refuse and passes.
QString psdWalk(PsdFile &psd)
{
    uchar head[26];
    if (!pictureFileReadAt(psd.file, 0, head, sizeof head) || std::memcmp(head, "8BPS", 4) != 0)
        return QStringLiteral("no PSD file");
    psd.large = qFromBigEndian<quint16>(head + 4) == 2;
    psd.depth = qFromBigEndian<quint16>(head + 22);
    qint64 at = sizeof head;
    qint64 length = 0;
    // The colour mode's data, then the image resources.
    if (!psd.readNumber(at, 4, &length))
        return QString();
    // This length and the next have four bytes in both formats; lengthSize() applies from the
    // layer section on.
    at += 4 + length;
    if (!psd.readNumber(at, 4, &length))
        return QString();
    psd.merged = psdHasMerged(psd, at + 4, at + 4 + length);
    at += 4 + length;
    // The layer and mask information, and in it the layers.
    qint64 section = 0;
    if (!psd.readNumber(at, psd.lengthSize(), &section) || section == 0)
        return QString();
    const qint64 end = std::min(psd.bytes, at + psd.lengthSize() + section);
    at += psd.lengthSize();
    qint64 layerInfo = 0;
    if (!psd.readNumber(at, psd.lengthSize(), &layerInfo))
        return QStringLiteral("layer information cut short");
    const qint64 layers = at + psd.lengthSize();
    // Without layers in the usual place, what follows is the global mask and the additional
    // information, where deeper layers may stand.
    if (layerInfo == 0)
        return psdDeepLayers(psd, layers, end);
    return psdLayers(psd, layers, std::min(end, layers + layerInfo));
}

} // namespace

bool ETPictureFrames::isMng(const QByteArray &head)
{
    return head.startsWith(QByteArray(kMngSignature, 8));
}

// Gives the frame's size, not that of a picture in it, or an invalid size once the damage is
// reported.
QSize ETPictureFrames::mngSize(FILE *file, const QString &path)
{
    MngParts parts;
    const QString wrong = mngWalk(file, pictureFileBytes(file), &parts);
    std::rewind(file);
    if (!wrong.isEmpty()) {
        ETUnusableFileLog::report(path, QStringLiteral("%1: damaged MNG file (%2)").arg(path, wrong), lumoPlatform);
        return QSize();
    }
    return parts.frame;
}

// The caller owns the device but the device not the file, which has to outlive it.
std::unique_ptr<QIODevice> ETPictureFrames::mngWithoutLoops(FILE *file)
{
    return std::make_unique<MngWithoutLoops>(file);
}

// True also for a PSD without layers. The canvas matters only where the file has no merged picture
// and its layers must lie within it in size.
bool ETPictureFrames::psdLayersFit(FILE *file, const QString &path, const QSize &canvas)
{
    PsdFile psd;
    psd.file = file;
    psd.bytes = pictureFileBytes(file);
    psd.canvas = canvas;
    const QString wrong = psdWalk(psd);
    std::rewind(file);
    if (wrong.isEmpty())
        return true;
    ETUnusableFileLog::report(path, QStringLiteral("%1: damaged PSD file (%2)").arg(path, wrong), lumoPlatform);
    return false;
}
