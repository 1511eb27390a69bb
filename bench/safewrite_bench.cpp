// The safe writer with the bytes noted as they are written (the size and SHA-256 a proof of the
// file takes later instead of reading it back) against the same writer without: 40 files of
// 6 MB, as the pool pictures of a print order, written and synced into a fresh folder, in
// turns round by round. Prints the best time of each, the cost of the note per megabyte and
// the ratio, and how many of the noted files a later proof takes from their notes (the others
// it reads: noted within a tick of the file system's clock after their last write).
//
//   safewrite_bench [rounds]   (5 by default)

#include "core/etfiledigest.h"
#include "core/etsafefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFiles = 40;
constexpr qint64 kFileBytes = 6 * 1024 * 1024;

// Seconds to write every file into a fresh folder; negative when one could not be written.
// `known` counts the files whose bytes are known afterwards without a read.
double writeAll(const QByteArray &bytes, bool noted, int *known)
{
    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFiles; ++i) {
        ETSafeFile file(folder.filePath(QStringLiteral("I_%1.jpg").arg(i)));
        file.setNoteBytes(noted);
        if (!file.open() || file.write(bytes) != bytes.size() || !file.commit())
            return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    for (int i = 0; i < kFiles; ++i)
        *known += ETFileDigest::known(folder.filePath(QStringLiteral("I_%1.jpg").arg(i))) ? 1 : 0;
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    // Bytes that do not compress, as a picture's.
    QByteArray bytes(kFileBytes, Qt::Uninitialized);
    QRandomGenerator(4711).fillRange(reinterpret_cast<quint32 *>(bytes.data()), kFileBytes / sizeof(quint32));
    double withNote = 1e30;
    double without = 1e30;
    int known = 0;
    int unnoted = 0;
    for (int round = 0; round < rounds; ++round) {
        const double noted = writeAll(bytes, true, &known);
        const double plain = writeAll(bytes, false, &unnoted);
        if (noted < 0 || plain < 0) {
            std::fprintf(stderr, "cannot write the files\n");
            return 1;
        }
        std::printf("round %d: noted %7.1f ms, not noted %7.1f ms\n", round + 1, noted * 1e3, plain * 1e3);
        withNote = std::min(withNote, noted);
        without = std::min(without, plain);
    }
    const double megabytes = double(kFiles) * kFileBytes / (1024.0 * 1024.0);
    std::printf("%d files of %lld MB: noted %.1f ms, not noted %.1f ms (best of %d)\n", kFiles,
                kFileBytes / (1024 * 1024), withNote * 1e3, without * 1e3, rounds);
    std::printf("the note costs %.2f ms a megabyte; ratio %.2f\n", (withNote - without) * 1e3 / megabytes,
                withNote / without);
    std::printf("noted files known afterwards without a read: %d of %d\n", known, kFiles * rounds);
    return 0;
}
