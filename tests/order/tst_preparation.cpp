/*
 * Checks how a basket of orders is turned into the picture files, the order text and the order XML
 * that go to the lab. A test fills the basket, a shared singleton, with lines from its own
 * fixture; an ETFotoBookOptimizer turns the orders into jobs and runs them, writing into the
 * fixture's pool folder. Smaller rules are checked on static helpers or on a single job. Results
 * are compared with golden files, with the files in the pool and with the message boxes recorded
 * during the run, so a test that expects a box queues its answer before it starts the run. The
 * later tests put a window in place and check that pictures are read, cut and encoded away from
 * its thread, and that a cancel there ends the run with no picture kept.
 */
#include "filetreeutil.h"
#include "fulldisk.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "preparationfixture.h"
#include "windowfilelooks.h"

#include "catalog/etproductabstract.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etthreadcount.h"
#include "core/etversionconfig.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"
#include "items/etimage.h"
#include "items/etimagecachethread.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimagemetadata.h"
#include "items/etitemcalendar.h"
#include "items/etitemcard.h"
#include "items/etitemfotobook.h"
#include "items/etitemgift.h"
#include "items/etitemregistry.h"
#include "items/etwindowpicturewait.h"
#include "items/imageeffects.h"
#include "order/etcustomer.h"
#include "order/etdvdoptions.h"
#include "order/etfotobookoptimizer.h"
#include "order/etimagedvdjob.h"
#include "order/etoptimizejobarea.h"
#include "order/etoptimizejobimages.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "order/etordertxtbuilder.h"
#include "order/etprogressevent.h"
#include "ui/etrequestercontroller.h"

#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// A gift document whose catalogue product is given.
class PreparationGiftModel : public ETPhotoFunModelGift
{
public:
    // The pointer is kept as given and not deleted here, so the product has to outlive the model.
    // The whole-basket test passes one that the fixture supplies.
    explicit PreparationGiftModel(ETProductAbstract *product) : m_product(product) {}
    ETProductAbstract *product() const override { return m_product; }

private:
    ETProductAbstract *m_product;
};

// Counts progress events and cancels the runner at the first one when asked to.
class PreparationProgressReceiver : public QObject
{
public:
    ETFotoBookOptimizer *optimizer = nullptr;
    bool cancelAtFirst = false;
    int events = 0;

    // Takes progress events for itself and hands the others to QObject. The count goes up before
    // the cancel, so a run that is cancelled at its first event leaves events at 1.
    bool event(QEvent *event) override
    {
        if (event->type() != ETProgressEvent::EventType)
            return QObject::event(event);
        ++events;
        // Called from inside the run that sent the event. The job that has just reported stays
        // prepared, and the runner stops before the next one, which cancelAfterFirstProgressEvent
        // relies on.
        if (cancelAtFirst && optimizer)
            optimizer->cancel();
        return true;
    }
};

// Returns what the program wrote to standard output. A program that cannot be started, or that
// takes longer than 30 seconds, gives an empty string, so a caller's search for a text in it fails
// rather than hangs. The exit code and the error output are not looked at.
QString preparationRun(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened gives an empty array. Callers have to catch that before they
// compare: the text tests check for it directly, and for the XML the parse of an empty document
// fails.
QByteArray preparationGolden(const QString &name)
{
    QFile file(QStringLiteral(LUMO_TEST_DATA_DIR "/order/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts one line into the basket and returns it with its crop type set: 1 keeps the picture whole,
// 2 cuts to 3:2 and 3 cuts to 4:3. Returns null when the basket refuses the line.
ETOrderItem *preparationLine(ETProductAbstract *product, ETImage *photo, unsigned quantity, int cropType)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    if (!basket->addItem(photo, product, quantity, -1))
        return nullptr;
    // The basket sorts lines into one order per key account, so the new line is looked for in the
    // order of the product's own account. It is found as the last entry, which holds only as long
    // as nothing else is added in between.
    ETOrder *order = basket->orderForKeyAccount(product->keyAccountId());
    ETOrderItem *line = order->orderItems().last();
    line->setCropping(cropType);
    return line;
}

} // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot whose name ends in
// _data fills the table for the test of the same name, which then runs once per row. Files, basket
// and recorded boxes have to start afresh for each row, which init and cleanup see to.
class TestPreparation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void orderLine_data();
    void orderLine();
    void evenMeasures_data();
    void evenMeasures();
    void partElementWithoutPositions();

    void portraitPrintKeepsCorners();
    void printJpegReadBack();
    void portraitPrintMatchesTurnedWork_data();
    void portraitPrintMatchesTurnedWork();
    void cropToRatio_data();
    void cropToRatio();

    void printsAndDvdGolden();
    void unreadablePictureStopsRun();
    void poolThatMakesNoFileIsAWriteFailure();
    void fullDiskIsNamedForAPrint_data();
    void fullDiskIsNamedForAPrint();
    void cancelAfterFirstProgressEvent();
    void emptyOrderAddsNothing();
    void dvdSortKeepsBasketOrderOnEqualKeys();
    void dvdStyleNumberFollowsTheName_data();
    void dvdStyleNumberFollowsTheName();
    void orderTextFileHasCrLf();
    void wholeBasketGolden();
    void photoSharedWithABookStaysOrderable();
    void heldPictureIsWaitedForAwayFromTheWindow();
    void cancelWhileAPictureIsHeld_data();
    void cancelWhileAPictureIsHeld();
    void noThreadForADecodeStopsTheRun();
    void theWaitNamesThePictureThatKeepsItNow();
    void picturesAreCutAndEncodedAwayFromTheWindow_data();
    void picturesAreCutAndEncodedAwayFromTheWindow();
    void cancelWhileAPictureIsEncoded_data();
    void cancelWhileAPictureIsEncoded();

private:
    // Helpers stand under plain private and not among the slots, since QtTest would otherwise run
    // them as tests of their own.
    void setUpPrintBasket();
    ETOrder *onePictureOrder(const QString &name, bool book);

    // Made anew in init and dropped in cleanup, so the photos, products and pool folder a test
    // gets from it must not be used beyond that test or data row.
    std::unique_ptr<PreparationFixture> m_fixture;
};

// Runs before each test and each data row. The recorded boxes are cleared as well, because tests
// compare their exact number and a box from an earlier test would be counted with them.
void TestPreparation::init()
{
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    ETRequesterController::clearRecordedBoxes();
}

void TestPreparation::cleanup()
{
    m_fixture.reset();
}

void TestPreparation::orderLine_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("no index") << "FILE" << 0 << "x" << "FILE=x";
    QTest::newRow("index 1") << "FILE" << 1 << "x" << "FILE1=x";
    QTest::newRow("index 3") << "ALBORDERWIDTH" << 3 << "2" << "ALBORDERWIDTH3=2";
    QTest::newRow("negative index") << "ALPAGE" << -1 << "4" << "ALPAGE=4";
    // The carriage return, the line feed and the tab vanish without a space in their place, which
    // joins "Ferien" and "am". The ordinary space before "Meer" stays.
    QTest::newRow("line breaks dropped") << "DVDTITLE" << 0 << "Ferien\r\nam Meer\t!" << "DVDTITLE=Ferienam Meer!";
}

void TestPreparation::orderLine()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QString, line);
    QCOMPARE(ETOptimizeJob::orderLine(key, index, value), line);
}

// The rows fit a tenth rounded to the nearest whole number and then lowered to an even one: 149
// gives 14.9, 15, then 14; 150 gives 15, then 14; 155 gives 15.5, 16 and stays 16.
void TestPreparation::evenMeasures_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("even");
    QTest::newRow("149") << 149 << 14;
    QTest::newRow("150") << 150 << 14;
    QTest::newRow("155") << 155 << 16;
    QTest::newRow("160") << 160 << 16;
    QTest::newRow("0") << 0 << 0;
}

void TestPreparation::evenMeasures()
{
    QFETCH(int, width);
    QFETCH(int, even);
    // The corner lies away from the origin so that a result that mixed the position into the
    // measure would show. Width and height are equal, which lets one column of expected values
    // serve both functions.
    const QRect rect(5, 7, width, width);
    QCOMPARE(ETOptimizeJob::evenWidth10(rect), even);
    QCOMPARE(ETOptimizeJob::evenHeight10(rect), even);
    // The centre is truncated toward zero.
    QCOMPARE(ETOptimizeJob::centerX10(QRect(0, 0, 40, 40)), 1);
    // This rectangle runs from -40 to -11, so QRect puts its centre at -25. A tenth of that is
    // -2.5, which becomes -2; rounding down would give -3. The case before it has its centre at 19
    // and gives 1.
    QCOMPARE(ETOptimizeJob::centerY10(QRect(-40, -40, 30, 30)), -2);
}

// Checks that a negative position leaves the attribute out, and that the counter supplies the
// part's number before it is raised: 7 goes into the element and 8 is left for the next part.
void TestPreparation::partElementWithoutPositions()
{
    QDomDocument document;
    QDomElement parts = document.createElement(QStringLiteral("parts"));
    document.appendChild(parts);
    int counter = 7;
    QDomElement part = ETOptimizeJob::addPartElement(document, parts, &counter, QStringLiteral("file"), -1, -1);
    QCOMPARE(part.attributes().count(), 2);
    QCOMPARE(part.attribute(QStringLiteral("order_part_id")), QStringLiteral("7"));
    QCOMPARE(counter, 8);
    // Zero is a real position and has to be written. Only the negative values of the call before
    // stand for no position.
    part = ETOptimizeJob::addPartElement(document, parts, &counter, QStringLiteral("pdf"), 0, 5000);
    QCOMPARE(part.attribute(QStringLiteral("position_page")), QStringLiteral("0"));
    QCOMPARE(part.attribute(QStringLiteral("position_z")), QStringLiteral("5000"));
}

void TestPreparation::portraitPrintKeepsCorners()
{
    // 3000 x 4000 portrait, cut to 3:2, printed 10 x 15 (height 1800): turned, cut to
    // 3998 x 2664, scaled to height 1800, last column dropped, turned back.
    const QImage picture = PreparationFixture::cornerPicture(QSize(3000, 4000));
    ETImageMetaData metadata;
    // The arguments are the picture, the crop type, the print height, the user's quarter turns and
    // a place for the metadata, which may be null. At height 1800 the cut of 3998 x 2664 becomes
    // 2701 wide, and without its last column 2700.
    const QImage print = ETOptimizeJobImages::renderPrint(picture, 2, 1800, 0, &metadata);
    QCOMPARE(print.size(), QSize(1800, 2700));
    // The colours come in the order top left, top right, bottom left, bottom right. Comparing them
    // shows a turn or a mirroring that the size alone would not: a half turn also keeps 1800 x
    // 2700.
    QCOMPARE(PreparationFixture::cornerColours(print),
             QStringList({"red", "green", "blue", "yellow"}));
    QCOMPARE(metadata.orientation(), 5);
    QCOMPARE(metadata.size(), QSize(1800, 2700));

    // One quarter turn asked for by the user: red ends top right.
    const QImage turned = ETOptimizeJobImages::renderPrint(picture, 2, 1800, 1, nullptr);
    QCOMPARE(turned.size(), QSize(2700, 1800));
    QCOMPARE(PreparationFixture::cornerColours(turned), QStringList({"blue", "red", "yellow", "green"}));

    // Small pictures are never scaled up; the minimum height is 1000.
    const QImage small = ETOptimizeJobImages::renderPrint(QImage(600, 400, QImage::Format_RGB32), 1, 1800, 0, nullptr);
    // The height of 400 is below both the 1800 asked for and the minimum of 1000, so no scaling
    // takes place, and the last column is not dropped either.
    QCOMPARE(small.size(), QSize(600, 400));
    const QImage low = ETOptimizeJobImages::renderPrint(QImage(3000, 2000, QImage::Format_RGB32), 1, 200, 0, nullptr);
    // The height of 200 is raised to 1000. The picture of 3000 x 2000 then scales to 1500 x 1000,
    // and dropping the last column after the scaling leaves 1499.
    QCOMPARE(low.size(), QSize(1499, 1000));
}

// Writes one print through a job of its own, without the runner, and reads the file back by two
// ways: the exiv2 tool for the header and tags, and QImage for the pixels. The tool has to be
// installed, since without it preparationRun returns nothing and the checks fail.
void TestPreparation::printJpegReadBack()
{
    ETImage *photo = m_fixture->photo(QStringLiteral("portrait.jpg"), PreparationFixture::cornerPicture(QSize(3000, 4000)));
    QVERIFY(photo);
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(1);
    ETOptimizeJobImages job(order, photo);
    // Crop type 2 makes the size checked below: 3000 x 4000 cut to 3:2 and scaled to height 1800
    // ends as 1800 x 2700, as renderPrint gives it for the same picture.
    job.addEntry(1, m_fixture->product(QStringLiteral("10x15")), true, 2, 0);
    QVERIFY(job.run(false));
    QVERIFY(job.isPrepared());
    const QString path = job.poolFilePath();
    QCOMPARE(QFileInfo(path).dir().absolutePath(), m_fixture->pool().absolutePath());
    // The first picture in an empty pool gets the plain name. Later ones are numbered, such as
    // I_1.jpg, so this check also needs the pool to be new.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("I.jpg"));
    QVERIFY(preparationRun(QStringLiteral("exiv2"), {QStringLiteral("-ps"), path}).contains(QStringLiteral("1800 x 2700")));
    const QString tags = preparationRun(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path});
    // In exiv2's listing the 1 is the number of values the tag holds, not the orientation. "left,
    // top" is the tool's wording for orientation 5, the same number renderPrint hands back in the
    // metadata.
    QVERIFY2(tags.contains(QRegularExpression(QStringLiteral("Exif.Image.Orientation\\s+\\S+\\s+1\\s+left, top"))),
             qPrintable(tags));
    QImage written(path);
    QCOMPARE(written.size(), QSize(1800, 2700));
    QCOMPARE(PreparationFixture::cornerColours(written), QStringList({"red", "green", "blue", "yellow"}));
}

void TestPreparation::portraitPrintMatchesTurnedWork_data()
{
    QTest::addColumn<int>("cropType");
    QTest::addColumn<int>("quarterTurns");
    QTest::newRow("3:2 upright") << 2 << 0;
    QTest::newRow("4:3 one turn") << 3 << 1;
    QTest::newRow("whole two turns") << 1 << 2;
    QTest::newRow("3:2 three turns") << 2 << 3;
}

// Compares renderPrint with a slow version built step by step, so that a quicker way of making a
// portrait print can be changed without altering what is printed. The sizes must match exactly and
// the pixels within a small tolerance.
void TestPreparation::portraitPrintMatchesTurnedWork()
{
    QFETCH(int, cropType);
    QFETCH(int, quarterTurns);
    // A portrait picture whose every pixel differs from its neighbours' in both directions.
    QImage picture(1200, 1700, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        // Each channel changes with a different mix of x and y, so a shift by one pixel, a swapped
        // axis or a mirrored side shows up as a large difference. A flat picture would hide all
        // three.
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    }
    // The work as described for the print: turned landscape, cut, scaled to the height,
    // last column dropped, turned back.
    QImage expected = rotateImageClockwise(picture);
    if (cropType == 2)
        expected = ETOptimizeJobImages::cropToRatio(expected, 1.5);
    else if (cropType == 3)
        expected = ETOptimizeJobImages::cropToRatio(expected, 4.0 / 3.0);
    // The cut leaves more than 1000 rows with each of the crop types in the table, so the picture
    // is really made smaller here and the dropped column belongs to the result.
    expected = expected.scaledToHeight(1000, Qt::SmoothTransformation);
    expected = expected.copy(0, 0, expected.width() - 1, expected.height());
    // The picture already stands one clockwise turn from upright, so three further turns bring it
    // back, and each turn the user asks for takes one away: 0 asked gives 3, 1 gives 0, 2 gives 1
    // and 3 gives 2.
    for (int turn = 0; turn < (quarterTurns + 3) % 4; ++turn)
        expected = rotateImageClockwise(expected);

    const QImage print = ETOptimizeJobImages::renderPrint(picture, cropType, 1000, quarterTurns, nullptr);
    // Has to come before the pixel loop, which walks the bounds of one picture and reads both.
    // With different sizes it would read outside the other.
    QCOMPARE(print.size(), expected.size());
    // Adds up the differences in the green channel only. The limit below equals the number of
    // pixels, so it allows one level per pixel on average, not one level at each pixel.
    qint64 difference = 0;
    const QImage a = print.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            difference += qAbs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)));
    }
    // Scaling along the other axis may round a level differently, never more.
    QVERIFY2(difference <= qint64(a.width()) * a.height(), qPrintable(QString::number(difference)));
}

// A cut takes the largest area of the wanted ratio and then one pixel off each side. For 4000 x
// 3000 at 1.5 the height becomes 2666, and the frame leaves 3998 x 2664. For 3000 x 1000 the width
// becomes 1500, which leaves 1498 x 998. A picture that has the ratio already is returned whole,
// without the frame being taken off.
void TestPreparation::cropToRatio_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("result");
    QTest::newRow("height cut") << QSize(4000, 3000) << 1.5 << QSize(3998, 2664);
    QTest::newRow("width cut") << QSize(3000, 1000) << 1.5 << QSize(1498, 998);
    QTest::newRow("exact ratio kept whole") << QSize(1500, 1000) << 1.5 << QSize(1500, 1000);
    QTest::newRow("4:3 of 3:2") << QSize(1500, 1000) << 4.0 / 3.0 << QSize(1331, 998);
}

void TestPreparation::cropToRatio()
{
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    QFETCH(QSize, result);
    QCOMPARE(ETOptimizeJobImages::cropToRatio(QImage(size, QImage::Format_RGB32), ratio).size(), result);
}

// Fills the basket with everything the two golden tests have in common: customer, DVD options,
// three print lines and the image DVD. Their golden files depend on each value here, so a change
// means changing both. A check that fails in here returns only from this function; the test is
// recorded as failed, but its caller goes on.
void TestPreparation::setUpPrintBasket()
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(1);
    basket->setDeliveryType(0);
    basket->setSubjectOfFotoIndex(QStringLiteral("Urlaub am Meer"));
    ETDVDOptions *options = basket->dvdOptions();
    options->setTitle(QStringLiteral("Ferien 2026"));
    options->setSortOrder(ETDVDOptions::ByFileName);
    ETCustomer *customer = ETCustomer::instance();
    // This value, the coupon and the phone hold what a format of one KEY=value per line cannot
    // take as it stands: a line break inside a name, surplus spaces, and a value made of nothing
    // but a line break. The golden text fixes what becomes of them.
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("Muster\r\nmann"));
    customer->setValue(QStringLiteral("firstname"), QStringLiteral("Erika"));
    customer->setValue(QStringLiteral("email"), QStringLiteral("erika@example.org"));
    customer->setValue(QStringLiteral("street"), QStringLiteral("Hauptstr. 1"));
    customer->setValue(QStringLiteral("zip"), QStringLiteral("12345"));
    customer->setValue(QStringLiteral("city"), QStringLiteral("Köln"));
    customer->setValue(QStringLiteral("country"), QStringLiteral("Deutschland"));
    customer->setValue(QStringLiteral("pseudo_coupon"), QStringLiteral("  SOMMER   24 "));
    customer->setValue(QStringLiteral("phone"), QStringLiteral("\r\n"));
    ETConfigGeneral::instance()->softwareSource = QStringLiteral("web");
    ETConfigGeneral::instance()->distributionChannel = QStringLiteral("shop");

    // The picture b is given first to the registry so that file order and basket order differ
    // from creation order; the show is sorted by file name.
    ETImage *b = m_fixture->photo(QStringLiteral("b.jpg"), PreparationFixture::cornerPicture(QSize(1200, 800)));
    ETImage *a = m_fixture->photo(QStringLiteral("a.jpg"), PreparationFixture::cornerPicture(QSize(800, 1200)));
    QVERIFY(a && b);
    // The two lines for a use the same crop type and end up in one job with one file, although
    // their products differ. The line for b gets the second file.
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), a, 2, 2));
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), b, 3, 3));
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("20x30")), a, 1, 2));
    // Adds the DVD's job, which the runner places after the print jobs.
    basket->setImageDVD(true);
}

void TestPreparation::printsAndDvdGolden()
{
    setUpPrintBasket();
    ETOrderGroup *basket = ETOrderGroup::instance();
    ETFotoBookOptimizer optimizer;
    ETOrder *order = basket->orderForKeyAccount(1);
    // The number returned counts the order's print lines, not the jobs. Both are 3 here by
    // coincidence: the three lines give two print jobs, and the DVD's job, which is not counted in
    // the return value, is the third.
    QCOMPARE(optimizer.addOrder(order), 3);
    QCOMPARE(optimizer.jobs().size(), 3);
    // The DVD job has to come last, as its show is put together from the print jobs in front of
    // it.
    QVERIFY(optimizer.jobs().last()->inherits("ETImageDvDJob"));
    QVERIFY(optimizer.run(false));

    // The prints as written: a.jpg (800 x 1200) has the 3:2 ratio already and stays whole;
    // b.jpg (1200 x 800) cut to 4:3 inside a one-pixel frame. Neither reaches the print
    // height, so neither is scaled; both carry EXIF orientation 5.
    const QList<QPair<QString, QString>> prints = {{QStringLiteral("I.jpg"), QStringLiteral("800 x 1200")},
                                                   {QStringLiteral("I_1.jpg"), QStringLiteral("1064 x 798")}};
    for (const auto &[name, size] : prints) {
        const QString file = m_fixture->pool().filePath(name);
        QVERIFY2(preparationRun(QStringLiteral("exiv2"), {QStringLiteral("-ps"), file}).contains(size), qPrintable(name));
        QVERIFY(preparationRun(QStringLiteral("exiv2"), {QStringLiteral("-pa"), file})
                    .contains(QRegularExpression(QStringLiteral("Exif.Image.Orientation\\s+\\S+\\s+1\\s+left, top"))));
    }

    ETOrderTxtBuilder builder;
    // A fixed time, since the moment of the run would otherwise go into the text and it could not
    // be compared with a stored file.
    builder.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
    builder.append(optimizer.orderTxt());
    const QString text = builder.build(0, QString(), QStringLiteral("CC"), QString());
    const QString path = m_fixture->pool().filePath(QStringLiteral("00000000.txt"));
    QVERIFY(ETOrderTxtBuilder::writeFile(text, path));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QByteArray expected = preparationGolden(QStringLiteral("prints-dvd.order.txt"));
    QVERIFY(!expected.isEmpty());
    const QString softwareId = QStringLiteral("%1.%2-%3").arg(ETApplicationConfig::instance()->clientId(),
                                                             ETVersionConfig::instance()->twoDigitVersion(),
                                                             ETVersionConfig::instance()->buildDateString());
    // The golden file holds placeholders where the text depends on the build, so that a new
    // program version does not call for a new golden file. They are filled in from the same
    // configuration objects the program itself uses.
    expected.replace("@SOFTWAREID@", softwareId.toUtf8());
    expected.replace("@SOFTWARENAME@", ETApplicationConfig::instance()->programName().toUtf8());
    QCOMPARE(QString::fromUtf8(written.readAll()), QString::fromUtf8(expected));

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("order"));
    document.appendChild(root);
    optimizer.buildZARO(document, root);
    QByteArray expectedXml = preparationGolden(QStringLiteral("prints-dvd.zaro.xml"));
    expectedXml.replace("@POOL@", m_fixture->pool().absolutePath().toUtf8());
    for (const QString &name : {QStringLiteral("I.jpg"), QStringLiteral("I_1.jpg")}) {
        // The number of bytes depends on the JPEG coder, so the golden file has a placeholder with
        // the file's name in it. The size is read from the file just written and must not be zero,
        // or an empty print would agree with itself.
        const qint64 size = QFileInfo(m_fixture->pool().filePath(name)).size();
        QVERIFY(size > 0);
        expectedXml.replace("@SIZE:" + name.toUtf8() + "@", QByteArray::number(size));
    }
    QDomDocument expectedDocument;
    QVERIFY(expectedDocument.setContent(expectedXml));
    // Both sides pass through the same canonical form, because the order of an element's
    // attributes carries no meaning in XML and QDomDocument does not promise to keep it.
    QCOMPARE(PreparationFixture::canonicalXml(root), PreparationFixture::canonicalXml(expectedDocument.documentElement()));
}

// A picture that cannot be read ends the whole run at its job. The broken one is put in first, so
// the good one behind it staying unprepared shows that the runner did not simply skip the failure
// and go on.
void TestPreparation::unreadablePictureStopsRun()
{
    ETImage *broken = m_fixture->brokenPhoto(QStringLiteral("kaputt.jpg"));
    ETImage *good = m_fixture->photo(QStringLiteral("gut.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(broken && good);
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), broken, 1, 1));
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), good, 1, 1));
    ETFotoBookOptimizer optimizer;
    QCOMPARE(optimizer.addOrder(ETOrderGroup::instance()->orderForKeyAccount(1)), 2);
    // Answers the box the failure brings up. Each run that is expected to fail needs an answer
    // queued beforehand, which is why the second run below queues another.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QVERIFY(!optimizer.run(false));
    QVERIFY(!optimizer.jobs().at(0)->isPrepared());
    QVERIFY(!optimizer.jobs().at(1)->isPrepared());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("kaputt.jpg")));
    // Told: whoever runs the preparation adds nothing.
    QVERIFY(optimizer.failureReported());

    // The next run tries the failed picture again instead of shipping a missing file.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QVERIFY(!optimizer.run(false));
    // The count is 2 because the recorded boxes are not cleared between the runs: each of the two
    // failures has told the customer once.
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 2);
    QVERIFY(!optimizer.jobs().at(1)->isPrepared());
}

void TestPreparation::fullDiskIsNamedForAPrint_data()
{
    LumoTest::FullDisk::addKindRows();
}

void TestPreparation::fullDiskIsNamedForAPrint()
{
    // The print was committed empty, or the customer heard that the picture was unreadable.
    QFETCH(LumoTest::FullDisk::Kind, kind);
    // Holds the place where the small disk is set up. It is declared before the disk so that it is
    // destroyed after it, once nothing uses the folder any more.
    QTemporaryDir dir;
    const QString pool = dir.filePath(QStringLiteral("pool"));
    LumoTest::FullDisk disk(kind, pool);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool));
    ETImage *photo = m_fixture->photo(QStringLiteral("urlaub.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(photo);
    ETOptimizeJobImages job(ETOrderGroup::instance()->orderForKeyAccount(1), photo);
    job.addEntry(1, m_fixture->product(QStringLiteral("10x15")), true, 2, 0);
    // Filled up only after the photo and the job exist, so that the write of the print is the one
    // step that meets the full disk.
    QVERIFY(disk.makeFull());
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    const bool prepared = job.run(false);
    // Put back before the results are checked, because a failing check leaves the function at once
    // and the pool, which is shared, would go on pointing at a folder that disappears with the
    // temporary directory.
    ETImageDiskHandlingPool::instance()->setWorkDir(m_fixture->pool());
    QVERIFY(!prepared);
    QVERIFY(!job.isPrepared());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    // The box has to give the full disk as the cause. The next check makes sure it does not blame
    // the picture for not being readable as well.
    QVERIFY2(boxes.first().text.contains(QStringLiteral("weil der Datenträger voll ist")), qPrintable(boxes.first().text));
    QVERIFY(!boxes.first().text.contains(QStringLiteral("nicht gelesen")));
    // QFileInfo gives a size of 0 for a file that does not exist too, so this accepts an absent
    // file as well as an empty one. What it rules out is a partly written print under the final
    // name.
    QCOMPARE(QFileInfo(job.poolFilePath()).size(), 0);
}

void TestPreparation::poolThatMakesNoFileIsAWriteFailure()
{
    // No print file could be made in the pool: the picture was called unreadable.
    QTemporaryDir dir;
    // An ordinary file is put where the pool's parent folder would have to be. Making a folder
    // below it fails with ENOTDIR for any user, including root, whom missing permissions would not
    // stop.
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("datei")), "x"));
    const QString pool = dir.filePath(QStringLiteral("datei/pool"));
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(pool));
    ETImage *photo = m_fixture->photo(QStringLiteral("urlaub.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(photo);
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), photo, 1, 1));
    ETFotoBookOptimizer optimizer;
    QCOMPARE(optimizer.addOrder(ETOrderGroup::instance()->orderForKeyAccount(1)), 1);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    const bool prepared = optimizer.run(false);
    ETImageDiskHandlingPool::instance()->setWorkDir(m_fixture->pool());
    QVERIFY(!prepared);
    QVERIFY(optimizer.failureReported());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    // The system's own words: the pool's folder is a file.
    QCOMPARE(boxes.first().text, QStringLiteral("<qt>Die Datei %1/I.jpg konnte nicht geschrieben werden.<br>Das System "
                                                "meldet: %2</qt>")
                                     .arg(pool, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
}

// Cancels between two jobs. The run still returns true, since no job failed or was broken off, and
// the cancel shows only in isCancelled and in the jobs left unprepared. A cancel in the middle of
// a job makes run return false, as cancelWhileAPictureIsHeld shows.
void TestPreparation::cancelAfterFirstProgressEvent()
{
    for (const QString &name : {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")}) {
        ETImage *photo = m_fixture->photo(name, PreparationFixture::cornerPicture(QSize(300, 200)));
        QVERIFY(photo);
        QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), photo, 1, 1));
    }
    PreparationProgressReceiver receiver;
    receiver.cancelAtFirst = true;
    ETFotoBookOptimizer *optimizer = ETFotoBookOptimizer::create(&receiver);
    receiver.optimizer = optimizer;
    QCOMPARE(optimizer->addOrder(ETOrderGroup::instance()->orderForKeyAccount(1)), 3);
    QVERIFY(optimizer->run(false));
    QVERIFY(optimizer->isCancelled());
    QCOMPARE(receiver.events, 1);
    QVERIFY(optimizer->jobs().at(0)->isPrepared());
    QVERIFY(!optimizer->jobs().at(1)->isPrepared());
    QVERIFY(!optimizer->jobs().at(2)->isPrepared());

    // The next run does the rest; reset makes every job fresh again.
    receiver.cancelAtFirst = false;
    QVERIFY(optimizer->run(false));
    // One event from the first run and two from this one. A job that is already prepared is passed
    // over and reports nothing, and the earlier cancel no longer counts once a new run begins.
    QCOMPARE(receiver.events, 3);
    optimizer->resetJobs();
    for (ETOptimizeJob *job : optimizer->jobs())
        QVERIFY(!job->isPrepared());
    optimizer->clearJobs();
    QVERIFY(optimizer->jobs().isEmpty());
    delete optimizer;
}

// An order without lines is no error: no job is made, the run has nothing to do and succeeds, and
// there is no order text to append.
void TestPreparation::emptyOrderAddsNothing()
{
    ETFotoBookOptimizer optimizer;
    QCOMPARE(optimizer.addOrder(ETOrderGroup::instance()->orderForKeyAccount(1)), 0);
    QVERIFY(optimizer.jobs().isEmpty());
    QVERIFY(optimizer.run(false));
    QVERIFY(optimizer.orderTxt().isEmpty());
}

// Checks both sort orders of the DVD's show. Four of the five pictures share one capture time, so
// their places depend on the sort keeping the order in which they were added.
void TestPreparation::dvdSortKeepsBasketOrderOnEqualKeys()
{
    ETDVDOptions options;
    ETImageDvDJob dvd(&options);
    QList<ETOptimizeJobImages *> jobs;
    const QDateTime same(QDate(2026, 7, 1), QTime(12, 0));
    const QStringList names = {QStringLiteral("9.jpg"), QStringLiteral("10.jpg"), QStringLiteral("x.jpg"),
                               QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    for (const QString &name : names) {
        ETImage *photo = m_fixture->photo(name, QImage(20, 20, QImage::Format_RGB32));
        QVERIFY(photo);
        // Only x.jpg gets an earlier time, by one day. It was added third and has to move to the
        // front, which shows that sorting took place at all.
        photo->setCaptureTime(name == QStringLiteral("x.jpg") ? same.addDays(-1) : same);
        auto *job = new ETOptimizeJobImages(nullptr, photo);
        job->addEntry(1, m_fixture->product(QStringLiteral("10x15")), true, 1, 0);
        jobs.append(job);
        dvd.addImagesJob(job);
        // Added a second time on purpose. The DVD has to ignore a job it already has, so five
        // names give five entries and not ten.
        dvd.addImagesJob(job);
    }
    QCOMPARE(dvd.imagesJobs().size(), 5);
    auto showNames = [&dvd]() {
        QStringList show;
        for (const ETOptimizeJobImages *job : dvd.imagesJobs())
            show.append(job->imageFileName());
        return show;
    };
    QVERIFY(dvd.run(false));
    QCOMPARE(showNames(), QStringList({"x.jpg", "9.jpg", "10.jpg", "a.jpg", "b.jpg"}));
    options.setSortOrder(ETDVDOptions::ByFileName);
    // Marked as not prepared so that the next run does its work again and sorts by the option just
    // changed.
    dvd.setPrepared(false);
    QVERIFY(dvd.run(false));
    // Names are compared as text and not as numbers, so "10.jpg" comes before "9.jpg" because 1
    // sorts before 9.
    QCOMPARE(showNames(), QStringList({"10.jpg", "9.jpg", "a.jpg", "b.jpg", "x.jpg"}));
    // The DVD job refers to the print jobs without owning them, so they are deleted here.
    qDeleteAll(jobs);
}

// The numbers are not positions in the list of style names: Beach stands first and has 2, Chillout
// stands third and has 9. Any name that is not in the list gives 0, and capital letters count.
void TestPreparation::dvdStyleNumberFollowsTheName_data()
{
    QTest::addColumn<bool>("keepDefault");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("number");
    QTest::newRow("default") << true << "Chillout" << 9;
    QTest::newRow("Beach") << false << "Beach" << 2;
    QTest::newRow("Diashow") << false << "Diashow" << 4;
    QTest::newRow("Wedding") << false << "Wedding" << 10;
    QTest::newRow("small letters are another name") << false << "wedding" << 0;
    QTest::newRow("unknown") << false << "Techno" << 0;
    QTest::newRow("empty") << false << "" << 0;
}

void TestPreparation::dvdStyleNumberFollowsTheName()
{
    QFETCH(bool, keepDefault);
    QFETCH(QString, style);
    QFETCH(int, number);
    ETDVDOptions options;
    QCOMPARE(options.title(), QStringLiteral("Meine Bilder"));
    QCOMPARE(options.secondsPerImage(), 5);
    QCOMPARE(options.sortOrder(), int(ETDVDOptions::ByCaptureDate));
    QCOMPARE(options.style(), QStringLiteral("Chillout"));
    if (!keepDefault)
        options.setStyle(style);
    // The name is kept exactly as it was set, even when it is unknown. Only its number falls back
    // to 0.
    QCOMPARE(options.style(), style);
    QCOMPARE(options.styleNumber(), number);
    QCOMPARE(ETDVDOptions::styleNumberOf(options.style()), number);
    QCOMPARE(ETDVDOptions::styleNames(), QStringList({"Beach", "Birthday", "Chillout", "Diashow", "Fotoalbum",
                                                      "Paparazzi", "RandomCut", "SimpleCut", "Wedding"}));

    // The order text and the order position name the lab's number and the style's music.
    ETImageDvDJob dvd(&options);
    const QString text = dvd.toOrderTxt(nullptr, nullptr, nullptr);
    // The line breaks on both sides make the whole line count. Without the closing one, an
    // expected 1 would also be found in a line that ends in 10.
    QVERIFY2(text.contains(QStringLiteral("\nDVDSTYLE=%1\n").arg(number)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nMFILE1=$CONTENT/01/IDVD1/%1.mp3\n").arg(options.style().toLower())),
             qPrintable(text));
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("order"));
    document.appendChild(root);
    int position = 0;
    dvd.buildZARO(document, root, &position);
    QCOMPARE(root.firstChildElement().firstChildElement(QStringLiteral("printfun")).attribute(QStringLiteral("style")),
             QString::number(number));
}

// Checks the line ends and the encoding of the written file. A lone line feed becomes CR LF, an
// existing CR LF is not doubled, the empty line is kept and the umlaut is written as UTF-8 in two
// bytes.
void TestPreparation::orderTextFileHasCrLf()
{
    const QString path = m_fixture->pool().filePath(QStringLiteral("order.txt"));
    QVERIFY(ETOrderTxtBuilder::writeFile(QStringLiteral("[MAIN]\nA=ä\r\n\nB=1\n"), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[MAIN]\r\nA=\xc3\xa4\r\n\r\nB=1\r\n"));
    QString error;
    // No folder can be made under /proc, not even by root, so this write fails wherever the tests
    // run on Linux. The error text is an optional last argument, which the other calls leave out.
    QVERIFY(!ETOrderTxtBuilder::writeFile(QStringLiteral("x"), QStringLiteral("/proc/lumo-no/order.txt"), &error));
    QVERIFY(!error.isEmpty());
}

void TestPreparation::wholeBasketGolden()
{
    // Comes before the first book or calendar is made, as it sets up what the documents need.
    QVERIFY(m_fixture->prepareDocuments());
    setUpPrintBasket();
    ETOrderGroup *basket = ETOrderGroup::instance();

    // A book with a picture and a text, a calendar with a picture on a month page, a card
    // and a gift with one picture.
    ETImage *framed = m_fixture->photo(QStringLiteral("frame.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    QVERIFY(framed);
    ETPhotoFunModelFotoBook *bookModel = PreparationFixture::newBook(2);
    ETPhotoFunPage *left = bookModel->pages().at(3);
    auto *frame = new ETPhotoFunImage(left, QRect(100, 200, 800, 600), 0, true);
    left->addArea(frame, true);
    // Offset 0, 0 and zoom 1.0 show the picture of 800 x 600 whole in a frame of the same size.
    // The 400 x 300 frames below reach the same with zoom 0.5. The last argument tells whether the
    // lab may correct the picture.
    frame->setContent(framed, 0, 0, 1.0, false);
    auto *text = new ETPhotoFunText(left, QRect(100, 1000, 1000, 300), 0, false);
    left->addArea(text, true);
    text->setText(QStringLiteral("Hallo Welt"));
    auto *book = new ETItemFotoBook(bookModel);
    QVERIFY(basket->addItem(book, book->product(), 1, -1));

    ETPhotoFunModelCalendar *calendarModel = PreparationFixture::newCalendar(2);
    calendarModel->setThemeId(QStringLiteral("normal"));
    auto *monthFrame = new ETPhotoFunImage(calendarModel->pages().at(1), QRect(0, 0, 400, 300), 0, true);
    calendarModel->pages().at(1)->addArea(monthFrame, true);
    // Left to the lab's correction, unlike the book's and the gift's pictures.
    monthFrame->setContent(framed, 0, 0, 0.5, true);
    auto *calendar = new ETItemCalendar(calendarModel);
    QVERIFY(calendar->product());
    QVERIFY(basket->addItem(calendar, calendar->product(), 2, -1));

    auto *cardModel = new ETPhotoFunModelCard;
    cardModel->setProductType(ETProductType(QStringLiteral("Karte")));
    auto *card = new ETItemCard(cardModel);
    QVERIFY(basket->addItem(card, card->product(), 10, -1));

    auto *giftModel = new PreparationGiftModel(m_fixture->product(QStringLiteral("Karte")));
    ETPhotoFunPage *giftPage = giftModel->insertPage(-1, ETPhotoFunPageProperties::NormalPage, giftModel->theme());
    auto *giftFrame = new ETPhotoFunImage(giftPage, QRect(0, 0, 400, 300), 0, true);
    giftPage->addArea(giftFrame, true);
    giftFrame->setContent(framed, 0, 0, 0.5, false);
    auto *gift = new ETItemGift(giftModel);
    QVERIFY(basket->addItem(gift, gift->product(), 1, -1));

    PreparationProgressReceiver receiver;
    ETFotoBookOptimizer optimizer(&receiver);
    int steps = 0;
    // The products belong to different key accounts and so lie in several orders. One runner takes
    // them all, and its jobs and order text then cover the entire basket.
    for (ETOrder *order : basket->nonEmptyOrders())
        steps += optimizer.addOrder(order);
    // Prints 3; book 5 (cover and two text pages, frame, copy); calendar 5 (front and two
    // month text pages, frame, copy); card 1; gift 1.
    QCOMPARE(steps, 15);
    QVERIFY(optimizer.run(false));
    // One progress event per job that ran: two print jobs and the DVD, the composites'
    // children (relayed), the card and the gift.
    QCOMPARE(receiver.events, 3 + 5 + 5 + 1 + 1);

    ETOrderTxtBuilder builder;
    builder.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
    builder.append(optimizer.orderTxt());
    const QString path = m_fixture->pool().filePath(QStringLiteral("order.txt"));
    QVERIFY(ETOrderTxtBuilder::writeFile(builder.build(0, QString(), QStringLiteral("CC"), QString()), path));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QByteArray expected = preparationGolden(QStringLiteral("whole-basket.order.txt"));
    QVERIFY(!expected.isEmpty());
    const QString softwareId = QStringLiteral("%1.%2-%3").arg(ETApplicationConfig::instance()->clientId(),
                                                             ETVersionConfig::instance()->twoDigitVersion(),
                                                             ETVersionConfig::instance()->buildDateString());
    expected.replace("@SOFTWAREID@", softwareId.toUtf8());
    expected.replace("@SOFTWARENAME@", ETApplicationConfig::instance()->programName().toUtf8());
    QCOMPARE(QString::fromUtf8(written.readAll()), QString::fromUtf8(expected));

    // The order positions as the order declaration writes them: the prints and the DVD from
    // the runner, then each designed product in basket order. File sizes vary with the JPEG
    // coder and are compared apart.
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("order"));
    document.appendChild(root);
    optimizer.buildZARO(document, root);
    // The runner has written the prints and the DVD already, so the designed products go on
    // counting from the number of elements that are there.
    int position = root.childNodes().count();
    // The list fixes the order of the positions to match the golden file. Each item is looked up
    // by its pointer in all the orders, since the basket may have put it under any account.
    for (ETOrderableItem *item : QList<ETOrderableItem *>{book, calendar, card, gift}) {
        ETOrderItem *line = nullptr;
        for (ETOrder *order : basket->nonEmptyOrders()) {
            for (ETOrderItem *candidate : order->orderItems()) {
                if (candidate->item() == item)
                    line = candidate;
            }
        }
        // Stops the test when an item is in no order, before the pointer is used.
        QVERIFY(line);
        line->buildZARO(document, root, position++);
    }
    const QDomNodeList parts = root.elementsByTagName(QStringLiteral("part"));
    for (int i = 0; i < parts.count(); ++i) {
        QDomElement part = parts.at(i).toElement();
        if (!part.hasAttribute(QStringLiteral("filesize")))
            continue;
        const QString name = part.attribute(QStringLiteral("filename")).section(QLatin1Char('/'), -1);
        // The size written in the XML is checked against the real file in the pool, whose name is
        // the last part of the path. After that it is replaced by a star, which the golden file
        // has in its place. Parts without a size are left as they are.
        QCOMPARE(part.attribute(QStringLiteral("filesize")), QString::number(QFileInfo(m_fixture->pool().filePath(name)).size()));
        part.setAttribute(QStringLiteral("filesize"), QStringLiteral("*"));
    }
    QByteArray expectedXml = preparationGolden(QStringLiteral("whole-basket.zaro.xml"));
    expectedXml.replace("@POOL@", m_fixture->pool().absolutePath().toUtf8());
    QDomDocument expectedDocument;
    QVERIFY(expectedDocument.setContent(expectedXml));
    QCOMPARE(PreparationFixture::canonicalXml(root), PreparationFixture::canonicalXml(expectedDocument.documentElement()));
}

// One photo object serves the basket line and the book together. Saving the book makes a copy in
// the book's own folder, and the test makes sure that removing this copy later does not take the
// picture away from the basket.
void TestPreparation::photoSharedWithABookStaysOrderable()
{
    QVERIFY(m_fixture->prepareDocuments());
    ETImage *photo = m_fixture->photo(QStringLiteral("p.jpg"), PreparationFixture::cornerPicture(QSize(900, 600)));
    QVERIFY(photo);
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), photo, 1, 1));

    // The same photo in a book that is saved, loses the picture and is saved again: the
    // book's copy of it goes.
    QTemporaryDir projects;
    const QString bookFile = projects.filePath(QStringLiteral("A.qpb"));
    std::unique_ptr<ETPhotoFunModelFotoBook> book(PreparationFixture::newBook(2));
    ETPhotoFunPage *page = book->pages().at(3);
    auto *frame = new ETPhotoFunImage(page, QRect(100, 200, 900, 600), 0, true);
    page->addArea(frame, true);
    frame->setContent(photo, 0, 0, 1.0, false);
    QVERIFY(book->save(QFileInfo(bookFile)));
    const QDir bookPictures(projects.filePath(QStringLiteral("A_qpb-Dateien")));
    QCOMPARE(bookPictures.entryList(QDir::Files).size(), 1);
    page->deleteArea(frame, true);
    // The first save has put the copy next to the book. This one, to the same file, finds that no
    // area uses the picture any more and clears the copy away.
    QVERIFY(book->save());
    QVERIFY(bookPictures.entryList(QDir::Files).isEmpty());

    // The basket line still reads its picture and is prepared from it.
    QVERIFY(!photo->isBroken());
    QVERIFY(!photo->fullImage().isNull());
    ETFotoBookOptimizer optimizer;
    QCOMPARE(optimizer.addOrder(ETOrderGroup::instance()->orderForKeyAccount(1)), 1);
    QVERIFY(optimizer.run(false));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(!QImage(m_fixture->pool().filePath(QStringLiteral("I.jpg"))).isNull());

    // Browsed again, the photo goes into a new book, which is saved and read back whole.
    ETImage *browsed = ETItemRegistry::imageForFile(QFileInfo(m_fixture->photoFolder() + QStringLiteral("/p.jpg")));
    // Compares pointers: the registry gives out one object per file, so browsing the folder again
    // leads back to the photo the basket holds. Any damage done to it by the first book would
    // therefore reach the second.
    QCOMPARE(browsed, photo);
    std::unique_ptr<ETPhotoFunModelFotoBook> other(PreparationFixture::newBook(2));
    ETPhotoFunPage *otherPage = other->pages().at(3);
    auto *otherFrame = new ETPhotoFunImage(otherPage, QRect(100, 200, 900, 600), 0, true);
    otherPage->addArea(otherFrame, true);
    otherFrame->setContent(browsed, 0, 0, 1.0, false);
    const QString otherFile = projects.filePath(QStringLiteral("B.qpb"));
    QVERIFY(other->save(QFileInfo(otherFile)));
    // Braces are needed here. With round brackets C++ would read the line as the declaration of a
    // function and no book would be loaded.
    ETPhotoFunModelFotoBook loaded{QFileInfo(otherFile)};
    const ETPhotoFunAreaList frames = loaded.pageListModel()->areas(ETPhotoFunArea::ImageType);
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first()->image());
    // Read from the second book's own file, so the colours show that the picture was saved there
    // complete and the right way up.
    QCOMPARE(PreparationFixture::cornerColours(frames.first()->image()->fullImage()),
             QStringList({"red", "green", "blue", "yellow"}));
}

// Makes the same print twice, first without a window and then with one while the photo's file does
// not answer. It must not be opened or even looked up on the window's thread, the customer must be
// told which picture is waited for, and the result must be the same to the byte.
void TestPreparation::heldPictureIsWaitedForAwayFromTheWindow()
{
    ETImage *photo = m_fixture->photo(QStringLiteral("gehalten.jpg"), PreparationFixture::cornerPicture(QSize(1200, 800)));
    QVERIFY(photo);
    ETOrderItem *line = preparationLine(m_fixture->product(QStringLiteral("10x15")), photo, 2, 3);
    QVERIFY(line);
    ETImage *second = m_fixture->photo(QStringLiteral("zweites.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(second);
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), second, 1, 1));
    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(1);

    // The print as a run without a window makes it, reading the file where it is asked.
    QByteArray direct;
    {
        ETFotoBookOptimizer optimizer;
        QCOMPARE(optimizer.addOrder(order), 2);
        QVERIFY(optimizer.run(false));
        direct = FileTree::read(optimizer.printJob(line)->poolFilePath());
        // FileTree::read marks an absent file with the text "<missing>". Without this check, two
        // absent prints would count as equal at the end.
        QVERIFY(!direct.isEmpty() && direct != "<missing>");
    }

    // With the image DVD, whose show goes by the capture times.
    ETOrderGroup::instance()->setImageDVD(true);
    ETOrderGroup::instance()->dvdOptions()->setSortOrder(ETDVDOptions::ByCaptureDate);
    const PreparationFixture::WithWindow window;
    // After this time without an answer the wait names the picture. It is made short for the test,
    // and the guard sets it back to 0 on every way out so that later tests are not affected.
    ETWindowPictureWait::setPatienceForTests(50);
    const auto patience = qScopeGuard([] { ETWindowPictureWait::setPatienceForTests(0); });
    HeldPictureFiles held(m_fixture->photoFolder());
    ETFotoBookOptimizer optimizer;
    QStringList notes;
    connect(&optimizer, &ETFotoBookOptimizer::waitNoteChanged, &optimizer,
            [&notes](const QString &note) { notes.append(note); });
    // Two print lines are counted, while the runner holds three jobs, because the DVD's job is not
    // part of the number returned.
    QCOMPARE(optimizer.addOrder(order), 2);
    QCOMPARE(optimizer.jobs().size(), 3);
    QVERIFY(optimizer.jobs().last()->inherits("ETImageDvDJob"));
    // The window's timers run while the file does not answer; this one lets it answer once
    // the picture was named. From then on the patience is one no read misses however busy the
    // machine, so that no other picture is named by the time its read takes.
    bool namedWhileHeld = false;
    {
        const HeldPictureFiles::Watch watch(held, [&] {
            // Both conditions are needed. Letting go before the note has appeared would mean that
            // the picture might never be named.
            if (!notes.isEmpty() && held.isHolding()) {
                namedWhileHeld = true;
                ETWindowPictureWait::setPatienceForTests(LumoTest::busyMachineWaitMs);
                held.release();
            }
        });
        const WindowFileLooks looks(m_fixture->photoFolder());
        QVERIFY(optimizer.run(false));
        // Covers the run alone: while it lasts, the window's thread must not even ask about a file
        // in the photo folder, since such a question can hang just as reading can.
        QCOMPARE(looks.paths(), QStringList());
    }

    QCOMPARE(held.openedOnWindow(), QStringList());
    QVERIFY(namedWhileHeld);
    QVERIFY(photo->customerFileName().contains(QStringLiteral("gehalten")));
    // Exactly two notes are expected: the one naming the picture, and an empty one that takes it
    // away once the file has answered.
    QCOMPARE(notes, (QStringList{ETWindowPictureWait::noAnswerText(photo->customerFileName()), QString()}));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(FileTree::read(optimizer.printJob(line)->poolFilePath()), direct);
}

// The order of one picture of that name: a print of it, or a book page that shows it whole.
// Null when it could not be made.
ETOrder *TestPreparation::onePictureOrder(const QString &name, bool book)
{
    // Only a book needs the documents set up, so a print is spared the work.
    if (book && !m_fixture->prepareDocuments())
        return nullptr;
    ETImage *photo = m_fixture->photo(name, PreparationFixture::cornerPicture(QSize(900, 600)));
    if (!photo)
        return nullptr;
    ETOrderGroup *basket = ETOrderGroup::instance();
    if (!book)
        return preparationLine(m_fixture->product(QStringLiteral("10x15")), photo, 1, 1) ? basket->orderForKeyAccount(1)
                                                                                        : nullptr;
    ETPhotoFunModelFotoBook *model = PreparationFixture::newBook(2);
    ETPhotoFunPage *page = model->pages().at(3);
    auto *frame = new ETPhotoFunImage(page, QRect(100, 200, 900, 600), 0, true);
    page->addArea(frame, true);
    // The picture of 900 x 600 fills the frame of the same size at zoom 1.0, so nothing of it is
    // cut off.
    frame->setContent(photo, 0, 0, 1.0, false);
    auto *item = new ETItemFotoBook(model);
    if (!item->product() || !basket->addItem(item, item->product(), 1, -1))
        return nullptr;
    // The test's print product belongs to key account 1, the book to key account 2.
    return basket->orderForKeyAccount(2);
}

void TestPreparation::cancelWhileAPictureIsHeld_data()
{
    QTest::addColumn<bool>("book");
    QTest::newRow("print") << false;
    QTest::newRow("book page") << true;
}

void TestPreparation::cancelWhileAPictureIsHeld()
{
    QFETCH(bool, book);
    ETOrder *order = onePictureOrder(QStringLiteral("gehalten.jpg"), book);
    QVERIFY(order);

    const PreparationFixture::WithWindow window;
    HeldPictureFiles held(m_fixture->photoFolder());
    ETFotoBookOptimizer optimizer;
    QVERIFY(optimizer.addOrder(order) > 0);
    // A book is a single job for the runner, even though it has pages and frames of its own to
    // prepare. Both rows can therefore look at the first job.
    QCOMPARE(optimizer.jobs().size(), 1);
    ETOptimizeJob *job = optimizer.jobs().first();
    // The customer cancels while the picture's file does not answer.
    {
        const HeldPictureFiles::Watch watch(held, [&] {
            if (held.isHolding())
                optimizer.cancel();
        });
        // False, unlike a cancel between two jobs: the job was broken off before its picture was
        // there. The checks below tell this apart from a real failure.
        QVERIFY(!optimizer.run(false));
    }

    // Ended at once: the file still does not answer. Cancelled, not failed: nobody is told of
    // an unreadable picture, and nothing is kept as made.
    QVERIFY(held.isHolding());
    QCOMPARE(held.openedOnWindow(), QStringList());
    QVERIFY(optimizer.isCancelled());
    QVERIFY(!optimizer.failureReported());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(!job->isPrepared());
    QCOMPARE(m_fixture->pool().entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());

    // Once the file answers, the next run makes what the cancelled one did not.
    held.release();
    QVERIFY(optimizer.run(false));
    QVERIFY(job->isPrepared());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(m_fixture->pool().entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 1);
}

// Where the system gives no thread to read a picture away from the window, the picture is not
// read on the window's thread instead (a share that does not answer would hold it): the run
// stops as a cancel stops it, keeping nothing as made, and the customer is told why once.
void TestPreparation::noThreadForADecodeStopsTheRun()
{
    // The larger picture is put in first and is the one the message has to name. The second must
    // stay unprepared too, as the run ends with the first.
    ETImage *first = m_fixture->photo(QStringLiteral("erstes.jpg"), PreparationFixture::cornerPicture(QSize(900, 600)));
    ETImage *second = m_fixture->photo(QStringLiteral("zweites.jpg"), PreparationFixture::cornerPicture(QSize(600, 400)));
    QVERIFY(first && second);
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), first, 1, 1));
    QVERIFY(preparationLine(m_fixture->product(QStringLiteral("10x15")), second, 1, 1));
    const PreparationFixture::WithWindow window;
    ETFotoBookOptimizer optimizer;
    QCOMPARE(optimizer.addOrder(ETOrderGroup::instance()->orderForKeyAccount(1)), 2);
    {
        HeldPictureFiles held(m_fixture->photoFolder());
        ETThreadCount::setNoThreadsForTests(true);
        // Threads are given back when the block ends, also after a failing check, and the held
        // files go with it. The second run below therefore finds ordinary conditions.
        const auto threads = qScopeGuard([] { ETThreadCount::setNoThreadsForTests(false); });
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
        QVERIFY(!optimizer.run(false));
        QCOMPARE(held.openedOnWindow(), QStringList());
    }
    QVERIFY(optimizer.isCancelled());
    QVERIFY(!optimizer.jobs().at(0)->isPrepared());
    QVERIFY(!optimizer.jobs().at(1)->isPrepared());
    QCOMPARE(m_fixture->pool().entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(first->customerFileName()), qPrintable(boxes.first().text));
    QVERIFY2(boxes.first().text.contains(QLatin1String("Thread")), qPrintable(boxes.first().text));

    // With threads the next run makes both.
    QVERIFY(optimizer.run(false));
    QVERIFY(optimizer.jobs().at(0)->isPrepared());
    QVERIFY(optimizer.jobs().at(1)->isPrepared());
    // Still 1, from the first run: the successful run adds no box.
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
}

// The image DVD's capture-time sort reads several pictures in one wait: the picture named is
// the one that keeps the wait now, not the first one that kept it, and no longer once it
// has answered. Each file answers only once it is named, so that no picture answers or keeps
// the wait by the time its read takes.
void TestPreparation::theWaitNamesThePictureThatKeepsItNow()
{
    ETDVDOptions options;
    QCOMPARE(options.sortOrder(), int(ETDVDOptions::ByCaptureDate));
    ETImageDvDJob dvd(&options);
    QList<ETOptimizeJobImages *> jobs;
    const QStringList files{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
    // What the wait shows while each keeps it.
    QStringList named;
    for (const QString &name : files) {
        ETImage *photo = m_fixture->photo(name, PreparationFixture::cornerPicture(QSize(60, 40)));
        QVERIFY(photo);
        named.append(ETWindowPictureWait::noAnswerText(photo->customerFileName()));
        auto *job = new ETOptimizeJobImages(nullptr, photo);
        job->addEntry(1, m_fixture->product(QStringLiteral("10x15")), true, 1, 0);
        jobs.append(job);
        // Adds the print jobs to the DVD without running them. Sorting by capture time then has to
        // read the times from all three files, which is what brings them into one wait.
        dvd.addImagesJob(job);
    }
    // Declared after the DVD job and the list, so it runs before either of them is destroyed, and
    // also when a check fails halfway.
    const auto cleanUp = qScopeGuard([&jobs] { qDeleteAll(jobs); });

    const PreparationFixture::WithWindow window;
    ETWindowPictureWait::setPatienceForTests(20);
    const auto patience = qScopeGuard([] { ETWindowPictureWait::setPatienceForTests(0); });
    HeldPictureFiles held(m_fixture->photoFolder());
    // No runner is used here, so the test makes the wait itself. It is in effect for as long as
    // the object exists, and the DVD job finds it without being given it.
    ETWindowPictureWait wait;
    QStringList notes;
    wait.setNoteHandler([&notes](const QString &note) { notes.append(note); });
    {
        // Read together, "a.jpg" is named first, being read longest; each answers once named.
        const HeldPictureFiles::Watch watch(held, [&] {
            if (notes.isEmpty())
                return;
            // The latest note decides which file may answer. An empty note means that no picture
            // is named at the moment; it is not in the list, gives -1 and releases nothing.
            const qsizetype file = named.indexOf(notes.last());
            if (file >= 0)
                held.release(files.at(file));
        });
        QVERIFY(dvd.run(false));
    }
    // Each name is followed by an empty note before the next one appears, so a picture that has
    // answered is no longer shown while the wait moves on to another.
    QCOMPARE(notes, (QStringList{named.at(0), QString(), named.at(1), QString(), named.at(2), QString()}));
    QCOMPARE(held.openedOnWindow(), QStringList());
    QVERIFY(!wait.isCancelled());
}

namespace {

// The threads the preparation's works ran on, told by the jobs' hook while it lives.
class WorkThreads
{
public:
    WorkThreads()
    {
        // The hook is called on whichever thread does the work, possibly on several at once, hence
        // the lock around the list. It keeps a pointer to this object, which is why copying is
        // ruled out.
        ETOptimizeJob::setWorkHookForTests([this] {
            const std::lock_guard lock(m_mutex);
            m_onWindow.append(QThread::currentThread() == QCoreApplication::instance()->thread());
        });
    }
    // Clears the hook, of which there is one for all jobs. Two of these objects must not be alive
    // together, because the first to go would also silence the other.
    ~WorkThreads() { ETOptimizeJob::setWorkHookForTests({}); }
    WorkThreads(const WorkThreads &) = delete;
    WorkThreads &operator=(const WorkThreads &) = delete;

    // For each work, in turn: whether it ran on the window's thread.
    QList<bool> onWindow() const
    {
        const std::lock_guard lock(m_mutex);
        return m_onWindow;
    }

private:
    // Mutable so that onWindow can lock it although it is const.
    mutable std::mutex m_mutex;
    QList<bool> m_onWindow;
};

// The contents of the pool's files that are not among `before`, in the order of their
// contents, and their names.
QList<QByteArray> preparationNewFiles(const QDir &pool, const QStringList &before, QStringList *names = nullptr)
{
    QList<QByteArray> contents;
    // Files are found by leaving out the names known before. The names collected follow the
    // folder's order while the contents are sorted afterwards, so the two lists do not match entry
    // by entry.
    for (const QString &name : pool.entryList(QDir::Files, QDir::Name)) {
        if (before.contains(name))
            continue;
        if (names)
            names->append(name);
        contents.append(FileTree::read(pool.filePath(name)));
    }
    // Sorted by content because the pool numbers its files, and a second run in the same pool gets
    // other names. Two runs can then be compared without regard to them.
    std::sort(contents.begin(), contents.end());
    return contents;
}

} // namespace

// A print, a book's frame that shows part of its picture, a cover's background with its faded
// copy and a gift's frame: made while the window waits, their pictures are cut and encoded
// on other threads, into the very files and order text a run without a window makes.
void TestPreparation::picturesAreCutAndEncodedAwayFromTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("print") << "print";
    QTest::newRow("part of a picture in a frame") << "frame";
    QTest::newRow("cover background and its faded copy") << "background";
    QTest::newRow("gift") << "gift";
}

// Runs the same job twice, first without a window on the calling thread and then under a wait with
// the work on other threads. The files and the order text of the first run are the measure for the
// second.
void TestPreparation::picturesAreCutAndEncodedAwayFromTheWindow()
{
    QFETCH(QString, kind);
    QVERIFY(m_fixture->prepareDocuments());
    ETImage *photo = m_fixture->photo(QStringLiteral("bild.jpg"), PreparationFixture::cornerPicture(QSize(2400, 1600)));
    QVERIFY(photo);
    ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(2);
    ETItemFotoBook item(book);
    ETPhotoFunPage *front = book->pages().at(2);
    ETPhotoFunPage *inner = book->pages().at(3);
    auto *frame = new ETPhotoFunImage(inner, QRect(100, 200, 1200, 800), 0, true);
    inner->addArea(frame, true);
    // Twice the zoom that shows it whole, shifted: the frame shows the picture's middle.
    frame->setContent(photo, -600, -400, 1.0, false);
    front->setImageBackground(photo, false, false);
    auto *background =
        qobject_cast<ETPhotoFunImageBackground *>(front->areasOfType(ETPhotoFunArea::ImageBackgroundType).at(0));
    // Guards the cast, which gives null when the area is not a picture background.
    QVERIFY(background);

    // Builds a new job for each run from the same values. Running one job twice would not do,
    // since it is prepared after the first time.
    const auto newJob = [&]() -> std::unique_ptr<ETOptimizeJob> {
        if (kind == QLatin1String("print")) {
            auto job = std::make_unique<ETOptimizeJobImages>(nullptr, photo);
            job->addEntry(1, m_fixture->product(QStringLiteral("10x15")), true, 2, 1);
            return job;
        }
        if (kind == QLatin1String("frame"))
            return std::make_unique<ETOptimizeJobImageArea>(&item, frame, ETOptimizeJobArea::spreadKind(inner), 0);
        if (kind == QLatin1String("background"))
            return std::make_unique<ETOptimizeJobImageBackgroundArea>(&item, background,
                                                                      ETOptimizeJobArea::spreadKind(front), 1);
        return std::make_unique<ETOptimizeJobImageArea>(&item, frame);
    };
    // The order text with the pool's numbered names as one.
    const auto orderText = [](ETOptimizeJob *job) {
        // The file counter starts at 1 on every call, so both texts number their files alike.
        int files = 1;
        return job->toOrderTxt(&files, nullptr, nullptr).replace(QRegularExpression(QStringLiteral("I_\\d+\\.jpg")),
                                                                  QStringLiteral("I.jpg"));
    };

    // Without a window the works run where they are asked.
    QList<QByteArray> batchFiles;
    QString batchText;
    {
        const WorkThreads threads;
        const std::unique_ptr<ETOptimizeJob> job = newJob();
        QVERIFY(job->run(false));
        batchFiles = preparationNewFiles(m_fixture->pool(), {});
        batchText = orderText(job.get());
        QVERIFY(!threads.onWindow().isEmpty());
        QVERIFY(!threads.onWindow().contains(false));
    }
    // A background leaves two files, itself and its faded copy. The other kinds leave one.
    QCOMPARE(batchFiles.size(), kind == QLatin1String("background") ? 2 : 1);

    // Taken after the run without a window, so that only what the second run adds is compared.
    const QStringList before = m_fixture->pool().entryList(QDir::Files);
    const PreparationFixture::WithWindow window;
    const WorkThreads threads;
    const std::unique_ptr<ETOptimizeJob> job = newJob();
    {
        ETWindowPictureWait wait;
        QVERIFY(wait.isInEffect());
        QVERIFY(job->run(false));
        QVERIFY(!wait.isCancelled());
    }
    // The list must not be empty, or the next check would pass without any work having been done.
    QVERIFY(!threads.onWindow().isEmpty());
    QVERIFY(!threads.onWindow().contains(true));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(preparationNewFiles(m_fixture->pool(), before), batchFiles);
    QCOMPARE(orderText(job.get()), batchText);
}

// The customer cancels while a picture is encoded: the run ends at once, and the work, once
// it ends, writes nothing, neither then nor afterwards.
void TestPreparation::cancelWhileAPictureIsEncoded_data()
{
    QTest::addColumn<bool>("book");
    QTest::newRow("print") << false;
    QTest::newRow("book page") << true;
}

// Holds the work at its start by means of the hook, lets the customer cancel meanwhile and
// releases the work only after the run has returned. This fixes the order of events without
// relying on time.
void TestPreparation::cancelWhileAPictureIsEncoded()
{
    QFETCH(bool, book);
    ETOrder *order = onePictureOrder(QStringLiteral("bild.jpg"), book);
    QVERIFY(order);

    const PreparationFixture::WithWindow window;
    ETFotoBookOptimizer optimizer;
    QVERIFY(optimizer.addOrder(order) > 0);
    QCOMPARE(optimizer.jobs().size(), 1);
    ETOptimizeJob *job = optimizer.jobs().first();
    // The work asks the window to cancel, and goes on only once the test lets it. One on the
    // window's thread is noted and never held, so that the test fails instead of hanging.
    QSemaphore gate;
    std::atomic_bool onWindow = false;
    // Opens the gate and removes the hook on every way out. A failing check would otherwise leave
    // a thread waiting for good. It is declared after the gate and so runs while the gate still
    // exists.
    const auto letGo = qScopeGuard([&gate] {
        gate.release(100);
        ETOptimizeJob::setWorkHookForTests({});
    });
    ETOptimizeJob::setWorkHookForTests([&] {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            onWindow = true;
            return;
        }
        // Queued, so that the cancel is carried out on the optimizer's own thread while run waits
        // there and handles its events. The work itself goes on to the gate at once.
        QMetaObject::invokeMethod(&optimizer, [&optimizer] { optimizer.cancel(); }, Qt::QueuedConnection);
        gate.acquire();
    });
    QVERIFY(!optimizer.run(false));
    QVERIFY(!onWindow);
    QVERIFY(optimizer.isCancelled());
    QVERIFY(!optimizer.failureReported());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QVERIFY(!job->isPrepared());
    QCOMPARE(m_fixture->pool().entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());

    // The work left behind ends without a file.
    ETOptimizeJob::setWorkHookForTests({});
    gate.release();
    // Waits until no decoding thread is left, handling events meanwhile. Looking into the pool any
    // earlier would prove nothing, as the work might still be about to write.
    QTRY_COMPARE_WITH_TIMEOUT(ETImageCacheThread::decodersAlive(), 0, 60000);
    // Hidden files are listed as well, so a temporary file left behind under a hidden name would
    // be noticed.
    QCOMPARE(m_fixture->pool().entryList(QDir::Files | QDir::Hidden), QStringList());

    // The next run makes what the cancelled one did not.
    QVERIFY(optimizer.run(false));
    QVERIFY(job->isPrepared());
    QCOMPARE(m_fixture->pool().entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 1);
}

// The class uses Q_OBJECT inside a .cpp file, so what moc makes of it has to be included below.
// Without it the meta-object through which QtTest finds the slots would be undefined when linking.
LUMO_TEST(TestPreparation)
#include "tst_preparation.moc"
