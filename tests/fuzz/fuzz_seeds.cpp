// Writes the seed corpora of the fuzz targets into <folder>/xml and <folder>/zip: the hostile
// documents and archives of the readers' tests, and a few honest ones.

#include "hostilexml.h"
#include "zipwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool writeSeed(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray zipSeed(const QList<ZipWriter::Entry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.zip"));
    if (!ZipWriter::write(path, entries))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ZipWriter::Entry patched(const QByteArray &name, int method, qint64 declaredSize, bool encrypted)
{
    ZipWriter::Entry entry{name, "data of the entry"};
    entry.method = method;
    entry.declaredSize = declaredSize;
    entry.encrypted = encrypted;
    return entry;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QString base = QString::fromLocal8Bit(argv[1]);
    const QString xml = base + QStringLiteral("/xml/");
    const QString zip = base + QStringLiteral("/zip/");
    if (!QDir().mkpath(xml) || !QDir().mkpath(zip))
        return 1;

    const QList<std::pair<const char *, QByteArray>> documents = {
        {"entity-amplification", HostileXml::entityAmplification(400, 1000)},
        {"billion-laughs", HostileXml::billionLaughs()},
        {"external-entity", HostileXml::externalEntity("file:///etc/passwd")},
        {"parameter-entity", HostileXml::parameterEntity("file:///etc/passwd")},
        {"deep", HostileXml::nested(300)},
        {"wide", HostileXml::attributes(1100)},
        {"elements", HostileXml::elements(2000)},
        {"project", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE project>\n<project version=\"2\">\n"
                    " <page nr=\"1\"><!-- <a b=c> --><area k='v=1 \"x\" > y'><text><![CDATA[<b c=d>]]> &amp; "
                    "&#228;</text></area></page>\n<?pi x?></project>\n"},
        {"external-dtd", "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>kept</r>"},
        {"xinclude", "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"/etc/passwd\"/></r>"},
        {"malformed", "<settings>\n<name>broken\n<switches upper=\"YES\"/>\n</settings>"},
    };
    for (const auto &[name, bytes] : documents) {
        if (!writeSeed(xml + QLatin1String(name) + QStringLiteral(".xml"), bytes))
            return 1;
    }

    using Entry = ZipWriter::Entry;
    const QByteArray honest = zipSeed({{"a/", {}, Entry::Folder},
                                       {"a/b/c.txt", "deep"},
                                       {"gr\x81\xE1" "e.txt", "cp437"},
                                       {QStringLiteral("Bücher/€uro.txt").toUtf8(), "utf8", Entry::File, true}});
    QByteArray truncated = honest;
    truncated.chop(30);
    QByteArray brokenDirectory = honest;
    brokenDirectory[brokenDirectory.lastIndexOf(QByteArray("PK\x01\x02", 4)) + 2] = 'X';
    const QList<std::pair<const char *, QByteArray>> archives = {
        {"honest", honest},
        {"truncated", truncated},
        {"broken-directory", brokenDirectory},
        {"zip64-claims", ZipWriter::emptyArchiveClaiming(300000)},
        {"parent", zipSeed({{"ok.txt", "ok"}, {"../evil.txt", "evil"}})},
        {"absolute", zipSeed({{"/tmp/evil.txt", "evil"}})},
        {"symlink", zipSeed({{"link", "/etc/passwd", Entry::Symlink}})},
        {"bad-crc", zipSeed({{"evil.txt", "evil", Entry::BadCrc}})},
        {"bzip2", zipSeed({patched("bz.txt", 12, -1, false)})},
        {"encrypted", zipSeed({patched("e.txt", -1, -1, true)})},
        {"declared-short", zipSeed({patched("s.txt", -1, 3, false)})},
        {"declared-long", zipSeed({patched("l.txt", -1, 5000, false)})},
        {"folder-with-data", zipSeed({{"data-folder", "data", Entry::FolderWithData}})},
        {"staging-name", zipSeed({{".lumo-unzip-Ab12Cd/x.txt", "x"}})},
        {"bomb", zipSeed({{"bomb.bin", QByteArray(32 << 20, '\0')}})},
        {"duplicates", zipSeed({{"a.txt", "1"}, {"a.txt", "2"}, {"a/", {}, Entry::Folder}})},
    };
    for (const auto &[name, bytes] : archives) {
        if (bytes.isEmpty() || !writeSeed(zip + QLatin1String(name) + QStringLiteral(".zip"), bytes))
            return 1;
    }
    return 0;
}
