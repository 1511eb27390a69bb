// The folder tree's reads and the picture list of a folder, as the picture panel meets them.
//
// Tree: a tree of 5 051 folders and 20 000 files (50 folders of 100 folders of 4 files) read
// whole, every folder once it appears, and the first read of one folder of 5 000 folders and
// 20 000 files, until its rows are in the tree. List: a folder of 20 000 files that are no
// pictures, of 2 000 and of 20 000 pictures, of 200 000 entries and of 20 000 pictures named
// in Latin-1, until the current folder's list holds them, with the window thread's longest
// stall meanwhile
// (a 1 ms timer notes the largest gap between its ticks). The pictures are a byte each: what
// is measured is the listing, not the decoding.
//
// Only what the tree and the list have offered for long is used, so that the same file builds
// against an older tree of the program to compare in turns.
//
//   cmake --build build --target foldertree_bench && build/bench/foldertree_bench [rounds [what]]
//
// `what`: only the measures whose name holds it ("tree", "list", "Latin-1").

#include "benchsetup.h"
#include "browse/etfoldermodel.h"
#include "browse/etimagelistmodel.h"
#include "core/etplatformindependent.h"
#include "items/etimagecache.h"
#include "items/etitemregistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTreeBenchWaitMs = 600000;

bool treeBenchFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    return fd >= 0 && ::write(fd, "x", 1) == 1 && ::close(fd) == 0;
}

bool treeBenchMakeTree(const QString &root)
{
    for (int outer = 0; outer < 50; ++outer) {
        for (int inner = 0; inner < 100; ++inner) {
            const QString folder = QStringLiteral("%1/o%2/i%3").arg(root).arg(outer).arg(inner);
            if (!QDir().mkpath(folder))
                return false;
            for (int file = 0; file < 4; ++file) {
                if (!treeBenchFile(QFile::encodeName(QStringLiteral("%1/f%2.txt").arg(folder).arg(file))))
                    return false;
            }
        }
    }
    return true;
}

bool treeBenchMakeWide(const QString &folder, int folders, int files, const char *suffix, bool latin1 = false)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < folders; ++i) {
        if (::mkdir(QFile::encodeName(QStringLiteral("%1/d%2").arg(folder).arg(i)).constData(), 0755) != 0)
            return false;
    }
    const QByteArray native = QFile::encodeName(folder);
    for (int i = 0; i < files; ++i) {
        const QByteArray name = native + (latin1 ? "/K\xe4se" : "/file") + QByteArray::number(i) + suffix;
        if (!treeBenchFile(name))
            return false;
    }
    return true;
}

// Removes the folder with all it holds: Qt's own removal passes over the names that are no
// valid UTF-8 (and the aliases of those in the data folder), and so leaves their folders.
bool treeBenchRemoveTree(const QString &root)
{
    const auto removeOne = [](const char *path, const struct stat *, int, FTW *) { return ::remove(path) == 0 ? 0 : -1; };
    return ::nftw(QFile::encodeName(root).constData(), removeOne, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

// Runs the event loop until done() holds; the milliseconds it took, -1 past the wait.
double treeBenchUntil(const std::function<void()> &start, const std::function<bool()> &done, double *longestStall)
{
    QEventLoop loop;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(1);
    double stall = 0;
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
        if (done())
            loop.quit();
    });
    QTimer::singleShot(kTreeBenchWaitMs, &loop, &QEventLoop::quit);
    total.start();
    sinceTick.start();
    ticks.start();
    start();
    // Whatever the start did on this thread is a stall as well.
    stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6);
    if (!done())
        loop.exec();
    if (longestStall)
        *longestStall = stall;
    return done() ? total.nsecsElapsed() / 1e6 : -1;
}

// Every folder of the tree read, each as soon as its parent's read shows it.
double treeBenchReadAll(const QString &root, int folders)
{
    ETFolderModel model;
    QSet<QString> answered;
    QObject::connect(&model, &ETFolderModel::folderRead, &model, [&](const QString &path, bool found) {
        if (!found || answered.contains(path) || !(path == root || path.startsWith(root + QLatin1Char('/'))))
            return;
        answered.insert(path);
        const QModelIndex parent = model.indexOf(path);
        for (int row = 0; row < model.rowCount(parent); ++row)
            model.read(model.filePath(model.index(row, 0, parent)));
    });
    return treeBenchUntil([&] { model.reveal(root); }, [&] { return answered.size() >= folders; }, nullptr);
}

double treeBenchFirstRead(const QString &folder, int rows)
{
    ETFolderModel model;
    return treeBenchUntil([&] { model.reveal(folder); },
                          [&] {
                              const QModelIndex index = model.indexOf(folder);
                              return index.isValid() && model.rowCount(index) >= rows;
                          },
                          nullptr);
}

double treeBenchList(const QString &folder, double *longestStall)
{
    ETImageCache::resetForTests();
    ETItemRegistry::resetForTests();
    ETImageListModel list(ETImageListModel::DragEnabled);
    // A tree of the program whose list reads its folder on the window's thread has it listed
    // when loadDirectory() returns.
#if __has_include("items/etfolderpicturesreader.h") || __has_include("browse/etfolderpicturesreader.h")
    const auto listed = [&list] { return !list.isLoading(); };
#else
    const auto listed = [] { return true; };
#endif
    return treeBenchUntil([&] { list.loadDirectory(folder); }, listed, longestStall);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHome(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")));
    setBenchOffscreenUnlessSet();
    QApplication application(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QTemporaryDir work;
    const auto removeWork = qScopeGuard([&work, &home] {
        if (!treeBenchRemoveTree(work.path()) || !treeBenchRemoveTree(home.path()))
            std::fprintf(stderr, "could not remove all of %s and %s\n", qPrintable(work.path()), qPrintable(home.path()));
    });
    const QString tree = work.filePath(QStringLiteral("tree"));
    const QString wide = work.filePath(QStringLiteral("wide"));
    const QString others = work.filePath(QStringLiteral("others"));
    const QString jpegs = work.filePath(QStringLiteral("jpegs"));
    const QString manyJpegs = work.filePath(QStringLiteral("manyJpegs"));
    const QString huge = work.filePath(QStringLiteral("huge"));
    const QString latin = work.filePath(QStringLiteral("latin"));

    struct Row
    {
        const char *what;
        // Makes the folder it reads.
        std::function<bool()> make;
        std::function<double(double *)> run;
        BenchSpread times;
        BenchSpread stalls;
    };
    std::vector<Row> rows;
    rows.push_back({"tree of 5051 folders, 20000 files, read whole", [&] { return treeBenchMakeTree(tree); },
                    [&](double *) { return treeBenchReadAll(tree, 5051); }});
    rows.push_back({"first read of 5000 folders, 20000 files", [&] { return treeBenchMakeWide(wide, 5000, 20000, ".txt"); },
                    [&](double *) { return treeBenchFirstRead(wide, 5000); }});
    rows.push_back({"list: 20000 files, no pictures", [&] { return treeBenchMakeWide(others, 0, 20000, ".txt"); },
                    [&](double *stall) { return treeBenchList(others, stall); }});
    rows.push_back({"list: 2000 pictures", [&] { return treeBenchMakeWide(jpegs, 0, 2000, ".jpg"); },
                    [&](double *stall) { return treeBenchList(jpegs, stall); }});
    rows.push_back({"list: 20000 pictures", [&] { return treeBenchMakeWide(manyJpegs, 0, 20000, ".jpg"); },
                    [&](double *stall) { return treeBenchList(manyJpegs, stall); }});
    rows.push_back({"list: 200000 entries", [&] { return treeBenchMakeWide(huge, 0, 200000, ".txt"); },
                    [&](double *stall) { return treeBenchList(huge, stall); }});
    rows.push_back({"list: 20000 pictures named in Latin-1", [&] { return treeBenchMakeWide(latin, 0, 20000, ".jpg", true); },
                    [&](double *stall) { return treeBenchList(latin, stall); }});
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&only](const Row &row) { return !QByteArray(row.what).contains(only); }),
               rows.end());
    std::printf("making the folders ...\n");
    for (Row &row : rows) {
        if (!row.make()) {
            std::fprintf(stderr, "could not make the folders\n");
            return 1;
        }
    }
    // Once before, so that every round finds the disk's caches warm.
    for (Row &row : rows) {
        double stall = 0;
        row.run(&stall);
    }
    for (int round = 0; round < rounds; ++round) {
        for (Row &row : rows) {
            double stall = 0;
            const double ms = row.run(&stall);
            if (ms < 0) {
                std::fprintf(stderr, "%s: did not finish\n", row.what);
                return 1;
            }
            row.times.add(ms);
            row.stalls.add(stall);
        }
    }
    std::printf("%-48s %12s %12s %16s\n", "", "median ms", "min ms", "longest stall ms");
    for (const Row &row : rows)
        std::printf("%-48s %12.1f %12.1f %16.1f\n", row.what, row.times.median(), row.times.min(), row.stalls.max());
    return 0;
}
