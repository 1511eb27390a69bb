// Loading template packages: the registry reading 50 generated packages of 40 templates
// each (a fifth of them multicolor, so each of those adds 36 colour variants), against the
// bare DOM parse of the same files. The two take turns round by round, so that a busy
// moment of the machine meets both alike; after a round of each to warm the caches, the
// median, the fastest and the slowest of each and of the round-by-round ratios are printed.
//
//   cmake --build build --target templates_bench && build/bench/templates_bench [packages]

#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int TemplatesPerPackage = 40;
constexpr int BenchRounds = 15;

// Layout templates with three picture slots and a text, every fifth one a multicolor
// background instead.
QByteArray benchPackage(int number)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<templates package=\"Paket "
        + QByteArray::number(number) + "\" theme=\"normal\">\n";
    for (int t = 0; t < TemplatesPerPackage; ++t) {
        const QByteArray name = "Vorlage " + QByteArray::number(number) + "-" + QByteArray::number(t);
        if (t % 5 == 0) {
            xml += " <template name=\"" + name + "\" category=\"Hintergrund\" subcategory=\"Multicolor\" type=\"fotobook\""
                   " pagetype=\"normalpage\" filename=\"muster" + QByteArray::number(t) + ".png\" autoThumb=\"background\""
                   " multicolor=\"1\"/>\n";
            continue;
        }
        xml += " <template name=\"" + name + "\" category=\"Layouts\" type=\"fotobook\" pagetype=\"normalpage\""
               " orientation=\"landscape\" autoThumb=\"layout\" priceclass=\"01\">\n"
               "  <description>Drei Bilder und ein Text</description>\n"
               "  <description lang=\"en\" name=\"Three pictures\">Three pictures and a text</description>\n"
               "  <total width=\"2970\" height=\"2100\"/>\n"
               "  <imagearea left=\"150\" top=\"150\" right=\"1434\" bottom=\"1949\"/>\n"
               "  <imagearea left=\"1535\" top=\"150\" right=\"2819\" bottom=\"999\"/>\n"
               "  <imagearea centerx=\"2177\" centery=\"1400\" width=\"1284\" height=\"700\" rotation=\"5\"/>\n"
               "  <textarea left=\"1535\" top=\"1800\" right=\"2819\" bottom=\"1949\" defaulttext=\"Ihr Text\"/>\n"
               " </template>\n";
    }
    xml += "</templates>\n";
    return xml;
}

} // namespace

int main(int argc, char **argv)
{
    // Only the generated packages are read: the per-user data directory is a fresh one.
    QTemporaryDir home;
    setBenchHome(home.path(), home.path());
    setBenchOffscreenUnlessSet();
    QGuiApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    const int packages = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 50;

    QTemporaryDir resources;
    const QString categories = resources.filePath(QStringLiteral("photofun/categories"));
    QDir().mkpath(categories);
    // The configuration a template reader consults (language, frame colours).
    for (const char *name : {"default.xml", "appearance.xml"}) {
        QFile::copy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR "/") + QLatin1String(name),
                    resources.filePath(QLatin1String(name)));
    }
    QStringList files;
    qint64 bytes = 0;
    for (int p = 0; p < packages; ++p) {
        const QString path = categories + QStringLiteral("/paket%1.xml").arg(p, 3, 10, QLatin1Char('0'));
        QFile file(path);
        const QByteArray xml = benchPackage(p);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        files << path;
        bytes += xml.size();
    }
    ETPlatformIndependent::setResourceDirectory(resources.path());
    ETPlatformIndependent::setResourceDirectoryCopy(resources.path());

    int templates = 0;
    const auto loadRegistry = [&templates] {
        ETPhotoFunTemplateRegistry::resetForTests();
        ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
        registry->loadPackages(true);
        templates = int(registry->size());
    };
    int elements = 0;
    const auto parseDom = [&files, &elements] {
        int roots = 0;
        for (const QString &path : files) {
            QFile file(path);
            QDomDocument document;
            if (file.open(QIODevice::ReadOnly) && document.setContent(file.readAll()))
                roots += document.documentElement().childNodes().size();
        }
        elements = roots;
    };

    loadRegistry();
    parseDom();
    BenchSpread registryTimes;
    BenchSpread domTimes;
    BenchSpread ratios;
    for (int round = 0; round < BenchRounds; ++round) {
        const double registryMs = benchBestMilliseconds(1, loadRegistry);
        const double domMs = benchBestMilliseconds(1, parseDom);
        registryTimes.add(registryMs);
        domTimes.add(domMs);
        ratios.add(registryMs / domMs);
    }

    std::printf("%d packages, %lld bytes, %d template elements -> %d templates (colour variants included); %d rounds, "
                "each the registry then the DOM\n",
                packages, static_cast<long long>(bytes), elements, templates, BenchRounds);
    std::printf("registry load:      median %8.2f ms, fastest %8.2f, slowest %8.2f\n", registryTimes.median(),
                registryTimes.min(), registryTimes.max());
    std::printf("bare QDomDocument:  median %8.2f ms, fastest %8.2f, slowest %8.2f\n", domTimes.median(),
                domTimes.min(), domTimes.max());
    std::printf("ratio registry/DOM, round by round: median %.2f, min %.2f, max %.2f\n", ratios.median(), ratios.min(),
                ratios.max());
    return 0;
}
