// libFuzzer target: CUnzipper over arbitrary archives, extracted and committed as the program
// update does. Besides crashes it reports anything written outside the target folder.

#include "core/cunzipper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir *fuzzUnzipRoot()
{
    static QTemporaryDir root;
    return &root;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every refused entry logs a line; at thousands of runs a second that is all the fuzzer
    // would do.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return fuzzUnzipRoot()->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = fuzzUnzipRoot()->path();
    const QString archive = root + QStringLiteral("/in.zip");
    const QString outside = root + QStringLiteral("/out");
    const QString target = outside + QStringLiteral("/target");
    if (!QDir().mkpath(target))
        std::abort();
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    {
        CUnzipper unzipper;
        if (unzipper.openZip(archive) && unzipper.setOutputFolder(target) && unzipper.gotoFirstFileWithExt()) {
            do {
                unzipper.unzipCurrentFile();
            } while (unzipper.gotoNextFileWithExt());
            unzipper.commit();
        }
    }
    // Nothing beside the target, and no staging folder left in it. The staging name is matched
    // as the extractor writes it: ".lUmo-unzip-x" is a legal name an archive may hold.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (QDir(root).entryList(all) != QStringList({QStringLiteral("in.zip"), QStringLiteral("out")})
        || QDir(outside).entryList(all) != QStringList({QStringLiteral("target")})
        || !QDir(target).entryList({QStringLiteral(".lumo-unzip-*")}, all | QDir::CaseSensitive).isEmpty())
        std::abort();
    QDir(outside).removeRecursively();
    return 0;
}
