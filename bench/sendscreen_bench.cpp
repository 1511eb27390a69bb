// Sending an order of prints through the online wizard's send screen to the local order
// server: the prints are prepared (scaled, cut and written into the pool), then the upload
// thread sends the declaration, each prepared file and the order finish. The transmission
// is compared with curl posting the same prepared files to the same server ("curl -F
// uplid=… -F upload=@file", the connection kept): the ratio of the times, and the
// throughput of both. The upload thread runs without its fixed pause before each file; the
// time with the pauses (one second per file) is added up beside it. A first order warms the
// server and the caches; then the send screen and curl take turns, run after run, and the
// median, the fastest and the slowest of the times and the least and the most of the run-by-run
// ratios are printed. A round of either that takes more than three times the median of its
// rounds is a stall: a FAIL line says so and the exit status is 3.
//
//   cmake --build build --target sendscreen_bench && build/bench/sendscreen_bench [prints [runs]]
//
// By default 40 photos of about 2 MB each (prints of about as much) and 7 runs; 200 photos
// give the full order.

#include "benchorderserver.h"
#include "benchsetup.h"

#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemregistry.h"
#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etuploadevents.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"
#include "wizard/etwizardscreensendvianet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

void dropSendScreenBenchMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// A photo of noise over a colour gradient: JPEG cannot make it much smaller, so the photos
// and their prints keep a size near that of camera pictures.
QImage sendScreenBenchPicture(const QSize &size, int number)
{
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator random(quint32(number) + 1);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(96));
            line[x] = qRgb((x * 255 / size.width() + noise) & 255, (y * 255 / size.height() + noise) & 255,
                           (number * 37 + noise) & 255);
        }
    }
    return picture;
}

// Watches the send screen: when the first order data goes out, the preparation is over.
class SendScreenBenchWatch : public QObject
{
public:
    QElapsedTimer transmission;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (int(event->type()) == ETUploadOrderDataEvent::Type && !transmission.isValid())
            transmission.start();
        return false;
    }
};

// The seconds of one order: from the start to the final screen, and of its transmission.
struct SendScreenBenchRun
{
    double whole = 0;
    double transmission = 0;
};

// The online wizard without the customer's screens, which the benchmark does in code.
class SendScreenBenchFactory : public ETWizardFactoryApplication
{
public:
    void addUserScreens(ETOrderWizard *) override {}
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    setBenchHome(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config")));
    setBenchOffscreenUnlessSet();
    QApplication application(argc, argv);
    const int prints = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 40;
    const int runs = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 7;

    BenchOrderServer server;
    if (!home.isValid() || !server.start({QStringLiteral("--discard-uploads")})) {
        std::fprintf(stderr, "cannot start the order server\n");
        return 1;
    }
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    ETPlatformIndependent::setResourceDirectoryCopy(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    const QString caFile = server.trustTestCa();
    const QString controller = QStringLiteral("https://127.0.0.1:%1/zaro2.0/controller").arg(server.port);
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(controller);
    QTemporaryDir photos;
    QTemporaryDir pool;
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool.path()));

    std::printf("generating %d photos ...\n", prints);
    qint64 photoBytes = 0;
    QStringList files;
    for (int n = 0; n < prints; ++n) {
        const QString name = photos.filePath(QStringLiteral("%1.jpg").arg(n, 4, 10, QLatin1Char('0')));
        if (!sendScreenBenchPicture(QSize(2400, 1600), n).save(name, "JPEG", 85)) {
            std::fprintf(stderr, "could not write the photos\n");
            return 1;
        }
        photoBytes += QFileInfo(name).size();
        files.append(name);
    }

    qInstallMessageHandler(dropSendScreenBenchMessages);
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(0);
    basket->setDeliveryType(3);
    const int keyAccount = ETKeyAccountManager::instance()->defaultKeyAccount();
    ETProductAbstract *product = ETProductRegistry::instance()->productWithName(QStringLiteral("20x30 cm"), 1);
    if (!product) {
        qInstallMessageHandler(nullptr);
        std::fprintf(stderr, "the shipped product list has no 20x30 print\n");
        return 1;
    }
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    customer->setValue(QStringLiteral("firstname"), QStringLiteral("Erika"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("Muster"));
    ETNetworking::setUploadPauses(0, 0, 0);

    // One order through the send screen: false when it was not sent.
    SendScreenBenchRun last;
    const auto sendOnce = [&]() -> bool {
        basket->removeAll();
        for (const QString &file : std::as_const(files)) {
            if (!basket->addItem(ETItemRegistry::imageForFile(QFileInfo(file)), product, 1, -1)) {
                std::fprintf(stderr, "the basket refused a photo\n");
                return false;
            }
        }
        ETNetworkingController signOn(ETNetworkingFactory::createLoginActions(
            keyAccount, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
        signOn.setAskRetry(false);
        if (!signOn.run()) {
            std::fprintf(stderr, "the order server refused the sign-on\n");
            return false;
        }
        basket->setOrderSelected(keyAccount, true);

        // The customer is signed on above: the wizard starts at the send screen.
        SendScreenBenchFactory factory;
        std::unique_ptr<ETOrderWizard> wizard(factory.createOnlineWizard());
        wizard->setOrderBranch(true);
        ETWizardScreen *sendScreen = wizard->screenByName(ETWizardFactory::sendScreenName);
        ETWizardScreen *finalScreen = wizard->screenByName(ETWizardFactory::finalNetScreenName);
        SendScreenBenchWatch watch;
        sendScreen->installEventFilter(&watch);
        QElapsedTimer timer;
        timer.start();
        wizard->show();
        while (wizard->isVisible() && wizard->currentScreen() != finalScreen)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        last.whole = timer.nsecsElapsed() / 1e9;
        last.transmission = watch.transmission.isValid() ? watch.transmission.nsecsElapsed() / 1e9 : 0;
        const bool sent = wizard->isVisible() && wizard->failedOrders().isEmpty();
        if (!sent)
            std::fprintf(stderr, "the order was not sent\n");
        return sent;
    };

    // The first order warms the server, the pool and the caches; its prints are what curl
    // posts in every run.
    if (!sendOnce()) {
        qInstallMessageHandler(nullptr);
        return 1;
    }
    const double preparationSeconds = last.whole - last.transmission;
    QTemporaryDir curlFiles;
    const QStringList prepared = QDir(pool.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    qint64 preparedBytes = 0;
    QStringList curlPaths;
    for (const QString &name : prepared) {
        const QString path = curlFiles.filePath(name);
        if (!QFile::copy(pool.filePath(name), path)) {
            qInstallMessageHandler(nullptr);
            std::fprintf(stderr, "could not keep the prepared prints\n");
            return 1;
        }
        preparedBytes += QFileInfo(path).size();
        curlPaths.append(path);
    }

    // curl: the same prepared files, each as its own form post, under upload ids the server
    // expects for this run.
    const auto curlOnce = [&](int run) -> double {
        return benchCurlUploadSeconds(server, caFile, home.filePath(QStringLiteral("curl.config")),
                                      QStringLiteral("c%1_").arg(run), curlPaths);
    };

    // The two alternate, so that a busy moment of the machine meets both alike.
    BenchSpread sendTimes;
    BenchSpread curlTimes;
    BenchSpread ratios;
    for (int run = 0; run < runs; ++run) {
        if (!sendOnce()) {
            qInstallMessageHandler(nullptr);
            return 1;
        }
        const double curlSeconds = curlOnce(run);
        if (curlSeconds < 0) {
            qInstallMessageHandler(nullptr);
            return 1;
        }
        sendTimes.add(last.transmission);
        curlTimes.add(curlSeconds);
        ratios.add(last.transmission / curlSeconds);
    }
    qInstallMessageHandler(nullptr);

    const double megabytes = preparedBytes / (1024.0 * 1024.0);
    std::printf("%d photos (%.1f MB), %lld prepared prints (%.1f MB, %.2f MB each); %d runs, each the send screen "
                "then curl\n",
                prints, photoBytes / (1024.0 * 1024.0), static_cast<long long>(prepared.size()), megabytes,
                prepared.isEmpty() ? 0.0 : megabytes / prepared.size(), runs);
    std::printf("send screen: preparation %.2f s (first run); transmission median %.3f s (%.1f MB/s), slowest round "
                "%.3f (%.2f x the median), fastest %.3f, without the pauses; %.2f s with them (added up)\n",
                preparationSeconds, sendTimes.median(), megabytes / sendTimes.median(), sendTimes.max(),
                sendTimes.max() / sendTimes.median(), sendTimes.min(), sendTimes.median() + prepared.size() * 1.0);
    std::printf("curl -F:     median %.3f s (%.1f MB/s), slowest round %.3f (%.2f x the median), fastest %.3f\n",
                curlTimes.median(), megabytes / curlTimes.median(), curlTimes.max(),
                curlTimes.max() / curlTimes.median(), curlTimes.min());
    std::printf("ratio send screen / curl, run by run: median %.2f, min %.2f, max %.2f without the pauses; "
                "%.2f with them\n",
                ratios.median(), ratios.min(), ratios.max(),
                (sendTimes.median() + prepared.size() * 1.0) / curlTimes.median());
    const bool sendSteady = benchRoundsWithoutStall("send screen transmission", sendTimes);
    const bool curlSteady = benchRoundsWithoutStall("curl", curlTimes);
    return sendSteady && curlSteady ? 0 : benchStalledExitCode;
}
