// A folder of many pictures named in Latin-1 ordered as prints, as the customer does it: the
// picture list takes the folder's listing, "Alles auswählen" selects every picture and
// "Hinzufügen" puts them into the photo-print list. Measured: the time each step holds the
// window's thread (until its events are handled and the lists are laid out), and the longest
// stall of the window's thread while the thumbnails come (a 1 ms timer notes the largest gap
// between its ticks). The pictures are small: what is measured is the lists, not the decoding.
//
//   cmake --build build --target addtoorder_bench && build/bench/addtoorder_bench [pictures]

#include "benchsetup.h"

#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagelist.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "platform/jpegcodec/etjpegencoder.h"
#include "wizard/etorderproxy.h"
#include "wizard/etorderproxyview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

// The pictures as hard links to one small JPEG, named "K\xe4se<n>.jpg" in Latin-1.
bool addBenchPictures(const QString &folder, int count)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 60));
    ETJpegEncoder encoder;
    const QString first = folder + QStringLiteral("/picture.bin");
    if (!benchWriteFile(first, encoder.encode(picture)) || !QDir().mkpath(folder + QStringLiteral("/pictures")))
        return false;
    for (int n = 0; n < count; ++n) {
        const QByteArray path = QFile::encodeName(folder) + "/pictures/K\xe4se" + QByteArray::number(n) + ".jpg";
        if (::link(QFile::encodeName(first).constData(), path.constData()) != 0)
            return false;
    }
    return true;
}

// Runs the step and the events it causes until the event loop is idle; the milliseconds.
double addBenchStep(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHomeBelow(home.path());
    setBenchOffscreenUnlessSet();
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20000;
    QTemporaryDir work;
    if (!work.isValid() || !addBenchPictures(work.path(), count)) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    // The prints of the photo-print mode, as the program starts it.
    constexpr int printTypes = 33;
    ETProductAbstract *product = ETProductRegistry::instance()->defaultImageProduct(printTypes);
    if (!product) {
        std::fprintf(stderr, "no print product in the shipped resources\n");
        return 1;
    }

    ETImageListModel pictures(ETImageListModel::DragEnabled);
    ETImageListView pictureView(nullptr, 0);
    pictureView.setModel(&pictures);
    pictureView.resize(380, 700);
    pictureView.show();
    auto *prints = new ETOrderProxy(ETOrderGroup::instance()->ordersForProductTypes(printTypes), ETOrderProxy::AcceptsDrops);
    prints->setCurrentProduct(product);
    prints->setCurrentAmount(1);
    ETOrderProxyView printView(prints);
    prints->setParent(&printView);
    printView.resize(900, 700);
    printView.show();

    double longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticks.start();

    // The listing is read away from the window's thread; its answer is the window's part.
    QElapsedTimer listed;
    listed.start();
    pictures.loadDirectory(work.path() + QStringLiteral("/pictures"));
    QEventLoop read;
    QObject::connect(&pictures, &ETImageListModel::directoryLoaded, &read, &QEventLoop::quit);
    if (pictures.isLoading())
        read.exec();
    const double listing = listed.nsecsElapsed() / 1e6;
    // The last stretch, which ends with the list shown, has seen no tick yet.
    const double listStall = std::max(longestStall, sinceTick.nsecsElapsed() / 1e6);

    const double select = addBenchStep([&] {
        QItemSelectionModel *selection = pictureView.selectionModel();
        selection->select(pictures.selectAll(), QItemSelectionModel::ClearAndSelect);
        pictureView.reset();
        selection->select(pictures.selectAll(), QItemSelectionModel::ClearAndSelect);
    });
    const double add = addBenchStep([&] {
        const ETImageList chosen = pictures.imagesAt(pictureView.selectionModel()->selectedIndexes());
        prints->add(chosen.toOrderableItemList(), nullptr);
    });
    sinceTick.restart();
    longestStall = 0;
    // The thumbnails of both lists come meanwhile.
    QEventLoop settle;
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();

    std::printf("%d pictures named in Latin-1\n", count);
    std::printf("listing read and taken:        %9.1f ms (longest stall meanwhile %.1f ms)\n", listing, listStall);
    std::printf("\"Alles auswählen\":             %9.1f ms\n", select);
    std::printf("\"Hinzufügen\" (%d lines):   %9.1f ms\n", prints->rowCount(), add);
    std::printf("longest stall in the 3 s after: %9.1f ms\n", longestStall);
    ETOrderGroup::instance()->removeAll();
    return 0;
}
