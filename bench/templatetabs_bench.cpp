// Switching the product type with the layouts tab open: the layouts controller refills its
// model (and its image-count box) for the new product and the grid of 30 layouts is painted,
// against a bare QStandardItemModel refilled with the same cached thumbnails in a plain
// QListView. Prints the mean time per switch of each and the ratio.
//
//   cmake --build build --target templatetabs_bench && build/bench/templatetabs_bench [switches]

#include "benchsetup.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etphotofuntemplatelistview.h"
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int TabLayouts = 30;

// Thirty landscape layouts of one to four pictures.
QByteArray tabBenchPackage()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<templates package=\"Reiter\" theme=\"normal\">\n";
    for (int t = 0; t < TabLayouts; ++t) {
        xml += " <template name=\"Layout " + QByteArray::number(t) + "\" category=\"Layouts\" type=\"fotobook\""
               " pagetype=\"normalpage\" orientation=\"landscape\" autoThumb=\"layout\">\n"
               "  <total width=\"2970\" height=\"2100\"/>\n";
        const int pictures = 1 + t % 4;
        for (int p = 0; p < pictures; ++p) {
            const int left = 150 + p * (2700 / pictures);
            xml += "  <imagearea left=\"" + QByteArray::number(left) + "\" top=\"150\" right=\""
                + QByteArray::number(left + 2700 / pictures - 100) + "\" bottom=\"" + QByteArray::number(1950 - t * 10)
                + "\"/>\n";
        }
        xml += " </template>\n";
    }
    return xml + "</templates>\n";
}

double meanOf(int rounds, const std::function<void(int)> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round)
        work(round);
    return timer.nsecsElapsed() / 1e6 / rounds;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHome(home.path(), home.path());
    setBenchOffscreenUnlessSet();
    // Every registry query writes a debug line; the terminal would be what is measured.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    const int switches = argc > 1 ? qMax(2, QByteArray(argv[1]).toInt()) : 200;

    QTemporaryDir resources;
    QDir().mkpath(resources.filePath(QStringLiteral("photofun/categories")));
    QDir().mkpath(resources.filePath(QStringLiteral("icons/photofun")));
    for (const char *name : {"default.xml", "appearance.xml", "fotobook.xml", "icons/photofun/bookbackground.png"}) {
        QFile::copy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR "/") + QLatin1String(name),
                    resources.filePath(QLatin1String(name)));
    }
    QFile package(resources.filePath(QStringLiteral("photofun/categories/reiter.xml")));
    if (!package.open(QIODevice::WriteOnly) || package.write(tabBenchPackage()) < 0) {
        std::fprintf(stderr, "cannot write the template package\n");
        return 1;
    }
    package.close();
    ETPlatformIndependent::setResourceDirectory(resources.path());
    ETPlatformIndependent::setResourceDirectoryCopy(resources.path());
    ETPhotoFunTemplateRegistry::instance()->loadPackages(true);

    // A4 and A6 landscape books: thumbnails of 197 x 140 and 196 x 140.
    const ETProductType products[] = {ETProductType(6), ETProductType(9)};

    // The layouts tab as the left side builds it.
    auto *controller = ETPhotoFunTemplateSelectionControllerLayouts::instance();
    QComboBox box;
    ETPhotoFunTemplateListView view;
    view.resize(460, 1400);
    view.setModel(controller->model());
    controller->setSubCategoryBox(&box);
    controller->setTemplateType(4);
    controller->setProductType(products[1]);
    controller->setPageType(16);
    view.show();
    QApplication::processEvents();
    auto switchTab = [&](int round) {
        controller->setProductType(products[round % 2]);
        view.resizeIcons();
        // A view lays its items out after a reset only once the event loop runs: do that
        // here, then paint.
        view.doItemsLayout();
        view.viewport()->repaint();
    };
    // Previews and thumbnails of both sizes are made once, before the clock runs.
    switchTab(0);
    switchTab(1);
    // The grid must really show the thumbnails, or nothing was measured.
    const QImage shown = view.viewport()->grab().toImage();
    const QRect first = view.visualRect(controller->model()->index(0));
    if (!first.isValid() || shown.pixelColor(first.topLeft() + QPoint(first.width() / 4, first.height() / 2)) == Qt::white) {
        std::fprintf(stderr, "the layouts tab painted no thumbnail\n");
        return 1;
    }
    if (controller->model()->rowCount() != TabLayouts) {
        std::fprintf(stderr, "expected %d layouts, the tab shows %d\n", TabLayouts, controller->model()->rowCount());
        return 1;
    }
    const double tabMs = meanOf(switches, switchTab);

    // The same thumbnails in a bare model and view.
    QList<QImage> thumbnails[2];
    for (int p = 0; p < 2; ++p) {
        controller->setProductType(products[p]);
        for (ETPhotoFunTemplate *t : controller->model()->templates())
            thumbnails[p] << controller->model()->thumbnail(t);
    }
    QStandardItemModel bare;
    QListView bareView;
    bareView.setViewMode(QListView::IconMode);
    bareView.setSpacing(8);
    bareView.setMovement(QListView::Static);
    bareView.setResizeMode(QListView::Adjust);
    bareView.resize(460, 1400);
    bareView.setModel(&bare);
    bareView.show();
    QApplication::processEvents();
    auto refillBare = [&](int round) {
        const QList<QImage> &images = thumbnails[round % 2];
        bare.clear();
        for (const QImage &image : images) {
            auto *item = new QStandardItem;
            item->setData(image, Qt::DecorationRole);
            item->setData(image.size(), Qt::SizeHintRole);
            bare.appendRow(item);
        }
        bareView.setIconSize(images.first().size());
        bareView.doItemsLayout();
        bareView.viewport()->repaint();
    };
    refillBare(0);
    const double bareMs = meanOf(switches, refillBare);

    std::printf("%d switches of the product type, %d layouts shown\n", switches, TabLayouts);
    std::printf("layouts tab:             %8.3f ms per switch\n", tabMs);
    std::printf("bare QStandardItemModel: %8.3f ms per switch\n", bareMs);
    std::printf("ratio tab/bare:          %8.2f\n", tabMs / bareMs);
    return 0;
}
