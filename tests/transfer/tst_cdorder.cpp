#include "lumotest.h"
#include "lumotestutil.h"
#include "filetreeutil.h"
#include "isoimagereader.h"
#include "keptorderrecords.h"
#include "orderserverprocess.h"

#include "../order/preparationfixture.h"

#include "browse/eteasycorrection.h"
#include "catalog/etcoupon.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "core/etdirectorychecksum.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "items/etimage.h"
#include "items/etitemfotobook.h"
#include "items/etitemregistry.h"
#include "order/etfotobookoptimizer.h"
#include "order/etoptimizejob.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etprogressevent.h"
#include "templates/etphotofuntemplate.h"
#include "transfer/etcdburner.h"
#include "transfer/etcdburnerrecdevisoonly.h"
#include "transfer/etcdburnhelper.h"
#include "transfer/etcddeclarationrecord.h"
#include "transfer/etcdfilesgenerator.h"
#include "transfer/etcdorderpreparation.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "transfer/etorderxmlbuilder.h"
#include "ui/etrequestercontroller.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <memory>

namespace {

// The pool's own files, without the folders (the CD content folder among them).
QMap<QString, QByteArray> cdOrderPoolFiles(const QDir &pool)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : pool.entryInfoList(QDir::Files | QDir::Hidden))
        files.insert(info.fileName(), FileTree::read(info.absoluteFilePath()));
    return files;
}

// The values of the order text's file lines (prints, pictures, DVD pictures, page PDFs).
QStringList cdOrderTextFiles(const QByteArray &text)
{
    static const QRegularExpression line(QStringLiteral("^(?:FILE|IFILE|ALPDF)\\d*=(.+)$"),
                                         QRegularExpression::MultilineOption);
    QStringList files;
    for (auto it = line.globalMatch(QString::fromUtf8(text).remove(QLatin1Char('\r'))); it.hasNext();)
        files << it.next().captured(1);
    return files;
}

// Cancels the preparation runner at its first progress event, as the burn screen's Cancel.
class CdOrderCancellingReceiver : public QObject
{
public:
    ETFotoBookOptimizer *preparation = nullptr;

    bool event(QEvent *event) override
    {
        if (event->type() != ETProgressEvent::EventType)
            return QObject::event(event);
        if (preparation)
            preparation->cancel();
        return true;
    }
};

} // namespace

// Both roads of the order CD with a small real basket, prepared by the preparation runner:
// the store CD imaged and read back, the mailed-in CD registered with a local order server.
class TestCDOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void storeCd();
    void storeCdOfACancelledPreparation();
    void storeCdBuiltTwice();
    void storeCdOfABookWithAPdfBackground();
    void storeCdNamesTheCustomersFiles();
    void mailedInCd();
    void mailedInCdRegistrationFails_data();
    void mailedInCdRegistrationFails();
    void partFiles();

private:
    // Two orders: prints of key account 1 and a book of key account 2.
    bool fillBasket();
    static void selectOrders();
    bool openSessions();

    std::unique_ptr<OrderServerProcess> m_server;
    std::unique_ptr<PreparationFixture> m_fixture;
    // The basket's book.
    ETPhotoFunModelFotoBook *m_book = nullptr;
    // Templates the book's pages use; they go after the basket.
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> m_templates;
};

void TestCDOrder::initTestCase()
{
    m_server = std::make_unique<OrderServerProcess>(QStringList{QStringLiteral("--keep-requests")});
    QVERIFY(m_server->isListening());
}

void TestCDOrder::cleanupTestCase()
{
    m_server.reset();
    for (int id : ETKeyAccountManager::instance()->keyAccountIds())
        ETKeyAccountManager::instance()->clearSessionId(id);
    QFile::remove(ETPlatformIndependent::userDataDirectory() + QStringLiteral("/ca-bundle.crt"));
    ETConfigNetwork::resetForTests();
    ETApplicationConfig::resetForTests();
    ETNetworking::resetForTests();
    // The fixture's key accounts go with it: later tests read their own configuration.
    ETKeyAccountManager::resetForTests();
}

void TestCDOrder::init()
{
    KeptOrderRecords::removeAll();
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    QVERIFY(m_fixture->prepareDocuments());
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    ETCDBurner::resetRegistryForTests(false);
    QVERIFY(fillBasket());
}

void TestCDOrder::cleanup()
{
    KeptOrderRecords::removeAll();
    m_server->showOutputIfFailed();
    ETRequesterController::setBatchMode(false);
    ETRequesterController::clearRecordedBoxes();
    ETCDBurner::resetRegistryForTests(false);
    m_fixture.reset();
    m_book = nullptr;
    m_templates.clear();
}

bool TestCDOrder::fillBasket()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(0);
    ETImage *a = m_fixture->photo(QStringLiteral("a.jpg"), PreparationFixture::cornerPicture(QSize(800, 1200)));
    ETImage *b = m_fixture->photo(QStringLiteral("b.jpg"), PreparationFixture::cornerPicture(QSize(1200, 800)));
    if (!a || !b)
        return false;
    if (!basket->addItem(a, m_fixture->product(QStringLiteral("10x15")), 2, -1)
        || !basket->addItem(b, m_fixture->product(QStringLiteral("20x30")), 1, -1))
        return false;
    ETPhotoFunModelFotoBook *bookModel = PreparationFixture::newBook(2);
    ETPhotoFunPage *page = bookModel->pages().at(3);
    auto *frame = new ETPhotoFunImage(page, QRect(100, 200, 800, 600), 0, true);
    page->addArea(frame, true);
    frame->setContent(b, 0, 0, 1.0, false);
    // A picture laid across the cover spread, as the book assistant lays it.
    bookModel->pageListModel()->frontCover()->setImageBackground(a, true, false);
    auto *book = new ETItemFotoBook(bookModel);
    m_book = bookModel;
    return basket->addItem(book, book->product(), 1, -1) && basket->nonEmptyOrders().size() == 2;
}

void TestCDOrder::selectOrders()
{
    // The wizard's order page selects what a CD that is mailed in carries.
    for (ETOrder *order : ETOrderGroup::instance()->nonEmptyOrders())
        order->setSelected(true);
}

bool TestCDOrder::openSessions()
{
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(m_server->controller());
    ETNetworking::resetForTests();
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");
    if (!OrderServerProcess::installCaBundle() || !m_server->control(QStringLiteral("reset")))
        return false;
    for (ETOrder *order : ETOrderGroup::instance()->nonEmptyOrders()) {
        ETNetworkingController runner(ETNetworkingFactory::createSessionActions(order->keyAccountId(), ETCoupon()));
        if (!runner.run())
            return false;
    }
    return true;
}

void TestCDOrder::storeCd()
{
    // Nothing selects orders on this road: the store receives the whole basket.
    ETFotoBookOptimizer preparation;
    ETCDOrderPreparation content(&preparation);
    QCOMPARE(content.orders(ETCDOrderContent::SelectedOrders).size(), 0);
    QCOMPARE(content.orders(ETCDOrderContent::AllOrders).size(), 2);
    const QDir pool = m_fixture->pool();
    ETCDFilesGeneratorOneOrderTxt generator(pool, &content);
    ETCDBurnHelper helper(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QVERIFY(generator.generate(&helper));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
    const QString folder = generator.directory().absolutePath();

    // The order text names both prints, and the book with its picture.
    const QByteArray orderText = FileTree::read(folder + QStringLiteral("/order.txt"));
    QCOMPARE(FileTree::read(folder + QStringLiteral("/00000000.txt")), orderText);
    QVERIFY(orderText.contains("CUSTOMERID=CC\r\n"));
    QVERIFY(!orderText.contains("\n\n") && !QByteArray(orderText).replace("\r\n", "").contains('\n'));
    const QString text = QString::fromUtf8(orderText);
    static const QRegularExpression print(QStringLiteral("\\[PHOTOPRODUCT\\]\r\n(?:[^\r\n]+\r\n)*?FILE=([^\r\n]+)"));
    QSet<QString> printFiles;
    for (auto it = print.globalMatch(text); it.hasNext();)
        printFiles.insert(it.next().captured(1));
    QCOMPARE(text.count(QStringLiteral("[PHOTOPRODUCT]")), 2);
    QCOMPARE(printFiles.size(), 2);
    const QString book = text.section(QStringLiteral("[FOTOBOOK]"), 1);
    QVERIFY2(book.contains(QRegularExpression(QStringLiteral("^FILE\\d*=\\S+"), QRegularExpression::MultilineOption)),
             orderText.constData());
    // The cover's picture lies behind the covers, on the cover.
    const QRegularExpressionMatch cover =
        QRegularExpression(QStringLiteral("\r\nALPAGE(\\d+)=0\r\nALWIDTH\\1=\\d+\r\nALLAYER\\1=1000\r\n")).match(book);
    QVERIFY2(cover.hasMatch(), orderText.constData());

    // Every file the order text names is on the CD with the bytes the preparation wrote,
    // and so is every other file the preparation wrote into the pool.
    const QMap<QString, QByteArray> prepared = cdOrderPoolFiles(pool);
    const QStringList named = cdOrderTextFiles(orderText);
    for (const QString &name : named)
        QVERIFY2(prepared.contains(name), qPrintable(name));
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it)
        QVERIFY2(FileTree::read(folder + QLatin1Char('/') + it.key()) == it.value(), qPrintable(it.key()));
    QStringList expected = prepared.keys();
    expected << QStringLiteral("00000000.txt") << QStringLiteral("order.txt") << QStringLiteral("order.html")
             << QStringLiteral("checksum.txt") << QStringLiteral("_debug.txt") << QStringLiteral("Offline2.clt")
             << QStringLiteral("zzz.pad");
    expected.sort();
    QCOMPARE(FileTree::entries(folder), expected);

    // The image read back by xorriso holds the same files.
    QTemporaryDir out;
    const QString image = out.filePath(QStringLiteral("store.iso"));
    QVERIFY(helper.buildIso(folder, image));
    QMap<QString, qint64> onDisc = IsoImageReader::listing(image, false);
    QCOMPARE(onDisc.size(), expected.size());
    for (const QString &name : std::as_const(expected))
        QCOMPARE(onDisc.value(QLatin1Char('/') + name), QFileInfo(folder + QLatin1Char('/') + name).size());
    const QString extracted = out.filePath(QStringLiteral("cd"));
    QVERIFY(IsoImageReader::extract(image, extracted));
    for (const QString &name : named)
        QVERIFY2(FileTree::read(extracted + QLatin1Char('/') + name) == prepared.value(name), qPrintable(name));

    // The store's check passes on the CD as read back, and its sum covers the information
    // files too: a changed one fails it.
    const auto storeCheck = [](const QString &cd) {
        QProcess check;
        check.start(LumoTest::lumoBinary(), {QStringLiteral("-c"), cd});
        return check.waitForFinished(LumoTest::busyMachineWaitMs) && check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -100;
    };
    QCOMPARE(storeCheck(extracted), 0);
    for (const QString &name : {QStringLiteral("_debug.txt"), QStringLiteral("Offline2.clt"), QStringLiteral("zzz.pad"),
                                QStringLiteral("order.txt"), *printFiles.cbegin()}) {
        const QString path = extracted + QLatin1Char('/') + name;
        const QByteArray original = FileTree::read(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(LumoTest::writeFile(path, original + "x"));
        QVERIFY2(storeCheck(extracted) != 0, qPrintable(name));
        QVERIFY(LumoTest::writeFile(path, original));
    }
    QCOMPARE(storeCheck(extracted), 0);

    // After the burn the content folder is gone and the jobs write anew; the pool stays.
    generator.cleanUp();
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(cdOrderPoolFiles(pool), prepared);
    for (const ETOptimizeJob *job : preparation.jobs())
        QVERIFY(!job->isPrepared());
}

void TestCDOrder::storeCdOfACancelledPreparation()
{
    // The run ends after the first job: the other products have no files, so the order text
    // would name what the CD does not hold.
    CdOrderCancellingReceiver receiver;
    ETFotoBookOptimizer preparation(&receiver);
    receiver.preparation = &preparation;
    ETCDOrderPreparation content(&preparation);
    ETCDFilesGeneratorOneOrderTxt generator(m_fixture->pool(), &content);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("lines without prepared files")));
    QVERIFY(!generator.generate(nullptr));
    QVERIFY(preparation.isCancelled());
    // The customer cancelled: no write failure is reported.
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
    const QDir folder = generator.directory();
    for (const QString &name : {QStringLiteral("00000000.txt"), QStringLiteral("order.txt"),
                                QStringLiteral("checksum.txt"), QStringLiteral("zzz.pad")})
        QVERIFY2(!folder.exists(name), qPrintable(name));
    generator.cleanUp();
    QVERIFY(!QFileInfo::exists(folder.absolutePath()));
}

void TestCDOrder::storeCdBuiltTwice()
{
    // The burn fails and the customer tries again: as the burn screen does, a fresh
    // preparation writes into the same pool, and the second CD holds what the first did.
    const QDir pool = m_fixture->pool();
    ETCDBurnHelper helper(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QTemporaryDir out;
    QMap<QString, QByteArray> prepared;
    QMap<QString, uint> modes;
    QMap<QString, qint64> firstImage;
    // The files of the first preparation as they are now.
    const auto firstFilesNow = [&pool, &modes](bool content) {
        QMap<QString, QByteArray> now;
        const QMap<QString, uint> allModes = FileTree::fileModes(pool.absolutePath());
        for (auto it = modes.cbegin(); it != modes.cend(); ++it)
            now.insert(it.key(), content ? FileTree::read(pool.filePath(it.key()))
                                         : QByteArray::number(allModes.value(it.key()), 8));
        return now;
    };
    QMap<QString, QByteArray> firstModes;
    for (int round = 1; round <= 2; ++round) {
        ETFotoBookOptimizer preparation;
        ETCDOrderPreparation content(&preparation);
        ETCDFilesGeneratorOneOrderTxt generator(pool, &content);
        QVERIFY(generator.generate(&helper));
        if (round == 1) {
            prepared = cdOrderPoolFiles(pool);
            modes = FileTree::fileModes(pool.absolutePath());
            firstModes = firstFilesNow(false);
        }
        const QString image = out.filePath(QStringLiteral("store%1.iso").arg(round));
        QVERIFY(helper.buildIso(generator.directory().absolutePath(), image));
        const QString extracted = out.filePath(QStringLiteral("cd%1").arg(round));
        QVERIFY(IsoImageReader::extract(image, extracted));
        QVERIFY(verifyDirectoryChecksum(extracted));
        const QByteArray orderText = FileTree::read(extracted + QStringLiteral("/order.txt"));
        for (const QString &name : cdOrderTextFiles(orderText)) {
            QVERIFY2(FileTree::read(extracted + QLatin1Char('/') + name) == FileTree::read(pool.filePath(name)),
                     qPrintable(name));
        }
        if (round == 1)
            firstImage = IsoImageReader::listing(image, false);
        QCOMPARE(IsoImageReader::listing(image, false).size(), firstImage.size());
        // The CD's folder held links to the pool's files: they stay readable and unchanged.
        generator.cleanUp();
        QCOMPARE(firstFilesNow(false), firstModes);
        if (round == 1)
            QCOMPARE(firstFilesNow(true), prepared);
    }
    for (auto it = modes.cbegin(); it != modes.cend(); ++it)
        QVERIFY2(it.value() & 0400, qPrintable(it.key()));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
}

void TestCDOrder::storeCdOfABookWithAPdfBackground()
{
    // The book's pages carry a background of the service's PDF content: the order text names
    // it by the service's content path, and it is not on the CD.
    auto *pdf = new ETPhotoFunTemplate;
    m_templates.emplace_back(pdf);
    pdf->setName(QStringLiteral("Muster"));
    pdf->setFileName(QStringLiteral("muster3.jpg"));
    pdf->setBackgroundType(1);
    pdf->setPdfName(QStringLiteral("muster.pdf"));
    pdf->setImagePathPrefix(QStringLiteral("bg"));
    QVERIFY(m_book);
    m_book->pages().at(3)->background()->addTemplate(pdf);
    m_book->pages().at(4)->background()->addTemplate(pdf);

    ETFotoBookOptimizer preparation;
    ETCDOrderPreparation content(&preparation);
    ETCDFilesGeneratorOneOrderTxt generator(m_fixture->pool(), &content);
    QVERIFY(generator.generate(nullptr));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
    const QString folder = generator.directory().absolutePath();
    const QByteArray orderText = FileTree::read(folder + QStringLiteral("/order.txt"));
    QVERIFY2(orderText.contains("ALPDF1=$CONTENT/00/bg/muster_left.pdf\r\n"), orderText.constData());
    QVERIFY2(orderText.contains("ALPDF2=$CONTENT/00/bg/muster_right.pdf\r\n"), orderText.constData());
    // The files the order text names of its own are on the CD.
    for (const QString &name : cdOrderTextFiles(orderText)) {
        if (!name.startsWith(QLatin1String("$CONTENT/")))
            QVERIFY2(QFileInfo(folder + QLatin1Char('/') + name).isFile(), qPrintable(name));
    }
    QVERIFY(QFileInfo(folder + QStringLiteral("/checksum.txt")).isFile());
    generator.cleanUp();
}

void TestCDOrder::storeCdNamesTheCustomersFiles()
{
    // Three prints, the first one turned and then made sepia in the correction window, each
    // change a picture of the program's made of the one before.
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->removeAll();
    const QStringList names{QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg")};
    QList<ETImage *> prints;
    for (const QString &name : names) {
        ETImage *photo = m_fixture->photo(name, PreparationFixture::cornerPicture(QSize(1200, 800)));
        QVERIFY(photo);
        prints << photo;
    }
    const auto corrected = [](ETImage *photo, const ETEasyCorrection &correction) {
        ETImage *changed =
            ETImage::createFromFile(ETImage::writeTemporaryPicture(correction.apply(photo->fullImage())), photo);
        if (changed)
            changed->setParent(ETItemRegistry::instance());
        return changed;
    };
    ETEasyCorrection turn;
    turn.quarterTurns = 1;
    ETEasyCorrection sepia;
    sepia.effect = ETEasyCorrection::Sepia;
    ETImage *turned = corrected(prints.first(), turn);
    QVERIFY(turned);
    prints.first() = corrected(turned, sepia);
    QVERIFY(prints.first());
    QVERIFY(prints.first()->visibleDescription() != names.first());
    for (ETImage *photo : std::as_const(prints))
        QVERIFY(basket->addItem(photo, m_fixture->product(QStringLiteral("10x15")), 1, -1));
    QCOMPARE(basket->count(), 3);

    ETFotoBookOptimizer preparation;
    ETCDOrderPreparation content(&preparation);
    ETCDFilesGeneratorOneOrderTxt generator(m_fixture->pool(), &content);
    ETCDBurnHelper helper(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QVERIFY(generator.generate(&helper));
    const QDir folder = generator.directory();
    const auto cleanUp = qScopeGuard([&] { generator.cleanUp(); });

    // The lab reads the customer's names, each beside the file printed from it.
    const QString orderText = QString::fromUtf8(FileTree::read(folder.filePath(QStringLiteral("order.txt"))));
    static const QRegularExpression print(QStringLiteral("\r\nFILE=([^\r\n]+)\r\nORGFILE=([^\r\n]*)\r\n"));
    QHash<QString, QString> customerName;
    for (auto it = print.globalMatch(orderText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        customerName.insert(match.captured(1), match.captured(2));
    }
    QCOMPARE(customerName.size(), 3);
    QStringList orgFiles = customerName.values();
    orgFiles.sort();
    QCOMPARE(orgFiles, names);

    // So does the declaration that names the same files.
    QStringList texts;
    for (ETOrder *order : basket->nonEmptyOrders()) {
        QDomDocument declaration;
        QVERIFY(declaration.setContent(ETOrderXMLBuilder().cdOrderDeclarationRequest(&preparation, order)));
        const QDomNodeList parts = declaration.elementsByTagName(QStringLiteral("part"));
        for (int i = 0; i < parts.size(); ++i) {
            const QDomElement part = parts.at(i).toElement();
            QCOMPARE(part.attribute(QStringLiteral("text")), customerName.value(part.attribute(QStringLiteral("filename"))));
            texts << part.attribute(QStringLiteral("text"));
        }
    }
    texts.sort();
    QCOMPARE(texts, names);

    // Every row of the overview links and shows the file on the CD that its print went out
    // as, in the basket's order.
    const QString html = QString::fromUtf8(FileTree::read(folder.filePath(QStringLiteral("order.html"))));
    static const QRegularExpression row(QStringLiteral("<tr><td>\\d+</td>.*?</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    QStringList linked;
    for (auto rows = row.globalMatch(html); rows.hasNext();) {
        QStringList targets;
        for (auto links = link.globalMatch(rows.next().captured()); links.hasNext();)
            targets << links.next().captured(1);
        QCOMPARE(targets.size(), 2);
        QCOMPARE(targets.first(), targets.last());
        QVERIFY2(QFileInfo(folder.filePath(targets.first())).isFile(), qPrintable(targets.first()));
        linked << customerName.value(targets.first());
    }
    QCOMPARE(linked, names);
}

void TestCDOrder::mailedInCd()
{
    QVERIFY(openSessions());
    selectOrders();
    ETFotoBookOptimizer preparation;
    ETCDOrderPreparation content(&preparation);
    const QDir pool = m_fixture->pool();
    ETCDFilesGeneratorManyOrderTxt generator(pool, &content);
    QVERIFY(generator.generate(nullptr));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
    QVERIFY(preparation.jobs().isEmpty());

    // One folder per order, named by the server after the customer and order numbers of its
    // order text, which lies beside the order's prepared files.
    const QDir folder = generator.directory();
    const QStringList orderFolders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(orderFolders.size(), 2);
    const QMap<QString, QByteArray> prepared = cdOrderPoolFiles(pool);
    QSet<QString> onCd;
    for (const QString &name : orderFolders) {
        const QByteArray text = FileTree::read(folder.filePath(name + QStringLiteral("/order.txt")));
        QVERIFY2(text.startsWith("[ORDER]\r\nCUSTOMERID=LU"), text.constData());
        const QString customer = QString::fromLatin1(text).section(QStringLiteral("CUSTOMERID=LU"), 1).section(QLatin1Char('\r'), 0, 0);
        const QString orderId = QString::fromLatin1(text).section(QStringLiteral("ORDERID="), 1).section(QLatin1Char('\r'), 0, 0);
        QCOMPARE(name, customer + QLatin1Char('_') + orderId);
        const QStringList files = QDir(folder.filePath(name)).entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() > 1);
        for (const QString &file : files) {
            if (file == QLatin1String("order.txt"))
                continue;
            QVERIFY2(prepared.contains(file), qPrintable(file));
            QCOMPARE(FileTree::read(folder.filePath(name + QLatin1Char('/') + file)), prepared.value(file));
            onCd.insert(file);
        }
    }
    // Each prepared file went with its order.
    QCOMPARE(onCd.size(), prepared.size());
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
             (QStringList{"Offline2.clt", "_debug.txt", "zzz.pad"}));

    // The image holds the order folders under the server's names, in both name trees.
    QTemporaryDir out;
    const QString image = out.filePath(QStringLiteral("mailed.iso"));
    ETCDBurnHelper helper(ETCDBurnerRecDevIsoOnly::isoOnlyBurner());
    QVERIFY(helper.buildIso(folder.absolutePath(), image));
    QMap<QString, qint64> expected;
    for (const QString &entry : FileTree::entries(folder.absolutePath())) {
        const QFileInfo info(folder.filePath(entry));
        expected.insert(QLatin1Char('/') + entry, info.isDir() ? -1 : info.size());
    }
    QCOMPARE(IsoImageReader::listing(image, false), expected);
    QCOMPARE(IsoImageReader::listing(image, true), expected);

    generator.cleanUp();
    QVERIFY(!QFileInfo::exists(folder.absolutePath()));
    QCOMPARE(cdOrderPoolFiles(pool), prepared);
}

void TestCDOrder::mailedInCdRegistrationFails_data()
{
    QTest::addColumn<QString>("injection");
    // Paid by card, with the server's certificate unchecked (-Y): the declaration would go out
    // without the card data.
    QTest::addColumn<bool>("unprotectedCard");
    // The server registered the order, but its answer cannot be used.
    QTest::addColumn<bool>("registered");
    QTest::newRow("server error") << "cdorderdeclaration_request:code=1000*1" << false << false;
    QTest::newRow("folder name climbs out") << "cdorderdeclaration_request:customerid=LU../x" << false << true;
    QTest::newRow("card data unprotected") << "" << true << false;
}

void TestCDOrder::mailedInCdRegistrationFails()
{
    QFETCH(QString, injection);
    QFETCH(bool, unprotectedCard);
    QFETCH(bool, registered);
    QVERIFY(openSessions());
    selectOrders();
    if (!injection.isEmpty())
        QVERIFY(m_server->control(QStringLiteral("inject ") + injection));
    ETOrderGroup *basket = ETOrderGroup::instance();
    const int deliveryType = basket->deliveryType();
    const auto restore = qScopeGuard([basket, deliveryType] {
        basket->setDeliveryType(deliveryType);
        ETApplicationConfig::instance()->validateServerCertificate = true;
    });
    if (unprotectedCard) {
        basket->setDeliveryType(1);
        ETApplicationConfig::instance()->validateServerCertificate = false;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("paid by card or debit is not sent")));
    }
    ETFotoBookOptimizer preparation;
    ETCDOrderPreparation content(&preparation);
    ETCDFilesGeneratorManyOrderTxt generator(m_fixture->pool(), &content);
    QVERIFY(!generator.generate(nullptr));
    // Both orders were prepared; the first keeps its key account's number and no order text,
    // the second is not registered.
    const QDir folder = generator.directory();
    const QStringList orderFolders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const int first = content.orders(ETCDOrderContent::SelectedOrders).first().keyAccountId;
    QCOMPARE(orderFolders.size(), 2);
    QCOMPARE(orderFolders.first(), QString::number(first));
    QCOMPARE(OrderServerProcess::requestNames(m_server->requests()).count(QStringLiteral("cdorderdeclaration_request")),
             unprotectedCard ? 0 : 1);
    QVERIFY(generator.failureTold());
    const QList<ETCDDeclarationRecord::Record> records = ETCDDeclarationRecord::all();
    if (!registered) {
        // The runner or the payment check told why; answered or never sent, the order is not
        // kept as one that may have arrived.
        QVERIFY(!QFileInfo::exists(folder.filePath(orderFolders.first() + QStringLiteral("/order.txt"))));
        QVERIFY(!ETRequesterController::recordedBoxes().isEmpty());
        if (unprotectedCard)
            QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("Zahlungsdaten")));
        QVERIFY(records.isEmpty());
        content.cdMade(false);
    } else {
        // The server holds the order: it is not offered to be sent again (a second order), and
        // with the CD not made the customer hears that it is registered, with its number and
        // what it holds; kept, no later road registers another without asking.
        QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().keyAccount, first);
        QCOMPARE(records.first().state, ETCDDeclarationRecord::State::Registered);
        QVERIFY(!records.first().orderNumber.isEmpty());
        QVERIFY(ETCDDeclarationRecord::keptCd(records.first()) != ETCDDeclarationRecord::KeptCd::Whole);
        content.cdMade(false);
        const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("Nr. %1").arg(records.first().orderNumber))
                     && boxes.first().text.contains(QStringLiteral("2 x 10x15"))
                     && boxes.first().text.contains(QStringLiteral("nicht erstellen")),
                 qPrintable(boxes.first().text));
        QCOMPARE(ETCDDeclarationRecord::all().size(), 1);
    }
    generator.cleanUp();
    QVERIFY(!QFileInfo::exists(folder.absolutePath()));
}

void TestCDOrder::partFiles()
{
    QTemporaryDir pool;
    QTemporaryDir elsewhere;
    QVERIFY(LumoTest::writeFile(pool.filePath(QStringLiteral("I.jpg")), "print"));
    QVERIFY(LumoTest::writeFile(elsewhere.filePath(QStringLiteral("dvd.jpg")), "original"));
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("dvd.jpg")), pool.filePath(QStringLiteral("link.jpg"))));
    QVERIFY(QDir(pool.path()).mkdir(QStringLiteral("folder")));
    const QString declaration = QStringLiteral(
        "<cdorderdeclaration_request><orderposition><parts>"
        "<part filename=\"I.jpg\"/><part filename=\"%1\"/><part filename=\"I.jpg\"/>"
        "<part filename=\"missing.jpg\"/><part filename=\"link.jpg\"/><part filename=\"folder\"/><part/>"
        "</parts></orderposition></cdorderdeclaration_request>")
                                    .arg(elsewhere.filePath(QStringLiteral("dvd.jpg")));
    // Bare names lie in the pool, absolute ones stay; each file once, only plain files.
    QCOMPARE(ETCDOrderPreparation::partFiles(declaration, pool.path()),
             (QStringList{pool.filePath(QStringLiteral("I.jpg")), elsewhere.filePath(QStringLiteral("dvd.jpg"))}));
    QCOMPARE(ETCDOrderPreparation::partFiles(QStringLiteral("<broken"), pool.path()), QStringList());
}

LUMO_TEST(TestCDOrder)
#include "tst_cdorder.moc"
