/*
 * Drives the batch photo book from an XML description in a folder to the finished order files. A
 * test writes pictures through the fixture, then a batchbook.xml naming them, lets the builder
 * singleton read it, and goes on with prepare, build or the whole run. Reading has to come first,
 * as the later steps work on what the singleton took in. Small rules such as page count and title
 * arrangement are checked through static functions. The last tests make a run fail late and
 * compare the folder before and after, which must match apart from files of others.
 */
#include "autobookfixture.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "app/lumoapplication.h"
#include "autobook/etautobookbuildersimple.h"
#include "core/etsafefile.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "items/etimage.h"
#include "order/etordergroup.h"
#include "templates/etphotofuntemplate.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <memory>

namespace {

// One picture seen from two sides: size and minutes shape the file that writePictures makes, while
// angle goes only into the description. The name serves both and ties them together.
struct BatchPicture
{
    // Needs an ending of four characters such as ".jpg", because writePictures cuts off exactly
    // that many.
    QString name;
    QSize size;
    int minutes; // after the fixture's start
    int angle;
};

// The description of one book with the pictures, written into the folder.
QByteArray batchDescription(const QList<BatchPicture> &pictures, const QByteArray &bookAttributes = QByteArray(),
                            const QByteArray &pageDefaults = QByteArray())
{
    // Size and minutes are not used here, so rows that only describe a picture may leave them
    // empty.
    QByteArray images;
    for (const BatchPicture &picture : pictures) {
        // The name goes into the XML unescaped, so it must not contain quotes, ampersands or angle
        // brackets.
        images += "<image><file src=\"" + picture.name.toUtf8() + "\"/><rotate angle=\"" +
                  QByteArray::number(picture.angle) + "\"/></image>";
    }
    // Dealer 4711, envelope 0815 and key account 2 are fixed; the tests look for them again in the
    // builder and in the order files. The titel.jpg named in the title is not written by any test,
    // and books are made without it.
    return "<?xml version=\"1.0\"?><BatchBook><order-section keyaccountid=\"2\"><dealer>4711</dealer>"
           "<envelope>0815</envelope><photobook " + bookAttributes + "><pagedefault " + pageDefaults +
           "/><title font=\"Arial\"><text>Sommer</text><image><file src=\"titel.jpg\"/></image></title><images>" +
           images + "</images></photobook></order-section></BatchBook>";
}

} // namespace

// The batch photo book inside the process: the description, the page count, the title and
// covers, and a whole run on the shipped A4 book that writes the order into the folder and
// shows nothing.
class TestBatchBook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageCountFromTheNeed_data();
    void pageCountFromTheNeed();
    void titleArrangement_data();
    void titleArrangement();
    void descriptionIsChecked_data();
    void descriptionIsChecked();
    void descriptionValues_data();
    void descriptionValues();
    void lastPhotoBookWins();
    void picturesInCaptureOrderFromTheFolderOnly();
    void missingCoverFallsBackToBlack();
    void bookWithTitlePicks();
    void wholeRunShowsNothing();
    void refusedRunTakesBackOnlyItsOwnFiles();
    void orderFilesGoInPlaceTogether_data();
    void orderFilesGoInPlaceTogether();

private:
    QList<ETImage *> writePictures(const QList<BatchPicture> &pictures);
    bool describe(const QByteArray &description);

    std::unique_ptr<AutoBookFixture> m_fixture;
};

void TestBatchBook::init()
{
    m_fixture = std::make_unique<AutoBookFixture>();
    // The builder is a singleton and would otherwise carry the description of an earlier test into
    // this one.
    ETAutoBookBuilderSimple::resetForTests();
}

// The order matters: the builder and the basket refer to pictures that go with the fixture, so the
// fixture is freed last.
void TestBatchBook::cleanup()
{
    ETAutoBookBuilderSimple::resetForTests();
    // The basket frees the book it took while its pictures still exist.
    ETOrderGroup::resetForTests();
    m_fixture.reset();
}

// Returns the photos in the order of the list given, so photos.at(i) belongs to pictures.at(i)
// whatever the capture times are. The angle is not applied to the file.
QList<ETImage *> TestBatchBook::writePictures(const QList<BatchPicture> &pictures)
{
    QList<ETImage *> photos;
    for (const BatchPicture &picture : pictures) {
        QString base = picture.name;
        base.chop(4);
        // Minutes become seconds after the common start: 30 gives 1800 seconds. This time alone
        // sets the capture order.
        photos << m_fixture->photo(base, AutoBookFixture::start().addSecs(60 * picture.minutes), picture.size);
    }
    return photos;
}

// Leaves the singleton ready for prepare or a run. Pictures can be written before or after, as
// long as they exist when prepare looks for them.
bool TestBatchBook::describe(const QByteArray &description)
{
    // Given a folder, the builder looks for a file of exactly this name in it. If writing fails,
    // nothing is read and the result is false.
    return LumoTest::writeFile(m_fixture->folder() + QStringLiteral("/batchbook.xml"), description)
        && ETAutoBookBuilderSimple::instance()->readOrderDescription(m_fixture->folder());
}

// The need is rounded up in steps of 8 from the minimum and then cut at the maximum. With 24 to
// 100 pages, 25 needed give 32 and 41 give 48; a need below 24 stays at 24.
void TestBatchBook::pageCountFromTheNeed_data()
{
    QTest::addColumn<int>("needed");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pages");
    QTest::newRow("24/100, 30 needed") << 30 << 24 << 100 << 32;
    // Rounding alone would give 40, so the cap has to come after it. The result is then too small
    // for the need, and the book has to cope with that.
    QTest::newRow("24/28, 40 needed: never beyond the maximum") << 40 << 24 << 28 << 28;
    QTest::newRow("the minimum suffices") << 10 << 24 << 100 << 24;
    QTest::newRow("one more than the minimum") << 25 << 24 << 100 << 32;
    QTest::newRow("steps of 8") << 41 << 24 << 100 << 48;
}

void TestBatchBook::pageCountFromTheNeed()
{
    QFETCH(int, needed);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pages);
    QCOMPARE(ETAutoBookBuilderSimple::pageCountFor(needed, minimum, maximum), pages);
}

// The list has one entry for each of the nine title frames, and the entry is the index of the pick
// shown there. With fewer than nine picks some are repeated: with four, pick 0 fills frames 0, 4
// and 8.
void TestBatchBook::titleArrangement_data()
{
    QTest::addColumn<int>("picks");
    QTest::addColumn<QList<int>>("areas");
    QTest::newRow("1") << 1 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("2") << 2 << QList<int>{0, 1, 0, 1, 0, 1, 0, 1, 0};
    QTest::newRow("4") << 4 << QList<int>{0, 3, 1, 2, 0, 2, 1, 3, 0};
    // Seven picks leave two frames over, so picks 1 and 5 appear twice and the others once.
    QTest::newRow("7") << 7 << QList<int>{0, 1, 2, 1, 3, 5, 4, 5, 6};
    QTest::newRow("9") << 9 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // No picks give an empty list rather than nine entries, because no index would be valid.
    QTest::newRow("none") << 0 << QList<int>{};
}

void TestBatchBook::titleArrangement()
{
    QFETCH(int, picks);
    QFETCH(QList<int>, areas);
    QCOMPARE(ETAutoBookBuilderSimple::titleArrangement(picks), areas);
}

// The error texts are compared with %1 still in them; the test puts in the path the builder
// reports. An empty error means that the description must be accepted.
void TestBatchBook::descriptionIsChecked_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<QString>("error");
    QTest::newRow("folder") << QByteArray("<BatchBook><order-section/></BatchBook>") << false << QString();
    QTest::newRow("the file itself") << QByteArray("<BatchBook><order-section/></BatchBook>") << true << QString();
    // The empty description is the sign for the test not to write a file at all.
    QTest::newRow("missing") << QByteArray() << false << QStringLiteral("input %1 file not found");
    QTest::newRow("another document") << QByteArray("<Order><order-section/></Order>") << false
                                      << QStringLiteral("error reading %1");
    // Well-formed XML with a matching root is not enough; a book outside an order section is
    // refused.
    QTest::newRow("without order section") << QByteArray("<BatchBook><photobook/></BatchBook>") << true
                                           << QStringLiteral("error reading %1");
    QTest::newRow("not XML") << QByteArray("BatchBook") << false << QStringLiteral("error reading %1");
}

void TestBatchBook::descriptionIsChecked()
{
    QFETCH(QByteArray, description);
    QFETCH(bool, asFile);
    QFETCH(QString, error);
    const QString file = m_fixture->folder() + QStringLiteral("/batchbook.xml");
    if (!description.isEmpty())
        QVERIFY(LumoTest::writeFile(file, description));
    ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
    // The same file is reached by its folder or by its own path, and both must lead to the same
    // descriptionPath.
    const bool read = builder->readOrderDescription(asFile ? file : m_fixture->folder());
    QCOMPARE(read, error.isEmpty());
    QCOMPARE(builder->isRequested(), read);
    // The empty text is kept away from arg(), which would print a warning about a missing place
    // marker.
    QCOMPARE(builder->errorText(), error.isEmpty() ? QString() : error.arg(builder->descriptionPath()));
    QCOMPARE(QFileInfo(builder->descriptionPath()).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
}

// The expected type code, layout and names are what prepare makes of the attributes. Left out,
// they give an A4 book with two pictures a page, white pages, the black clamp and one copy.
void TestBatchBook::descriptionValues_data()
{
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<QByteArray>("pageDefaults");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("bookType");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("cover");
    QTest::addColumn<int>("quantity");
    QTest::newRow("defaults") << QByteArray() << QByteArray() << "A4" << 6 << 2 << "Weiß" << "clamp-000000" << 1;
    // The cover colour becomes part of the clamp's name as a hex colour: Red gives clamp-ff0000
    // and Blue clamp-0000ff.
    QTest::newRow("A4 red, three a page, black pages")
        << QByteArray("type=\"A4 Upright\" covercolor=\"Red\" quantity=\"3\"")
        << QByteArray("layout=\"3PerPage\" bgcolor=\"Black\"") << "A4" << 6 << 3 << "Schwarz" << "clamp-ff0000" << 3;
    // The layout default depends on the type: without an attribute this book gets one picture a
    // page, the A4 book two.
    QTest::newRow("square, blue, grey") << QByteArray("type=\"A4 Square\" covercolor=\"Blue\"")
                                        << QByteArray("bgcolor=\"Grey\"") << "21x21cm" << 8 << 1 << "574"
                                        << "clamp-0000ff" << 1;
    QTest::newRow("quad is the square book") << QByteArray("type=\"Quad\"") << QByteArray() << "21x21cm" << 8 << 1
                                             << "Weiß" << "clamp-000000" << 1;
    // The booklet has a single cover name, so the colour asked for has no effect.
    QTest::newRow("booklet: always black") << QByteArray("type=\"Booklet\" covercolor=\"Red\"")
                                           << QByteArray("bgcolor=\"Pink\"") << "ALB13_26" << 13 << 1 << "Weiß"
                                           << "Scharz" << 1;
    QTest::newRow("A5 like the booklet") << QByteArray("type=\"A5\" covercolor=\"Blue\"") << QByteArray()
                                         << "ALB13_26" << 13 << 1 << "Weiß" << "Scharz" << 1;
    // An unknown type still answers with the A4 name before prepare, but its type code and layout
    // end up as 0. The unknown cover colour falls back to black.
    QTest::newRow("unknown type and layout") << QByteArray("type=\"A3\" covercolor=\"Green\"")
                                             << QByteArray("layout=\"9PerPage\"") << "A4" << 0 << 0 << "Weiß"
                                             << "clamp-000000" << 1;
}

void TestBatchBook::descriptionValues()
{
    QFETCH(QByteArray, book);
    QFETCH(QByteArray, pageDefaults);
    QFETCH(QString, typeName);
    QFETCH(int, bookType);
    QFETCH(int, layout);
    QFETCH(QString, background);
    QFETCH(QString, cover);
    QFETCH(int, quantity);
    writePictures({{QStringLiteral("a.jpg"), QSize(48, 32), 0, 0}});
    QVERIFY(describe(batchDescription({{QStringLiteral("a.jpg"), QSize(), 0, 0}}, book, pageDefaults)));
    ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
    // Asked before prepare on purpose: the type name has to be there as soon as the description is
    // read.
    QCOMPARE(builder->bookTypeName(), typeName);
    // An expected message has to be announced before the call that prints it, and QtTest fails the
    // test if it then does not come.
    if (layout == 0)
        QTest::ignoreMessage(QtWarningMsg, "Layout attribute is missing!");
    // A type without product has no batch layouts either: the run ends with an error, which
    // its end tells.
    const bool known = bookType == 6 || bookType == 8 || bookType == 13;
    const bool prepared = builder->prepare();
    // The values are compared even when prepare refused the book, so they must be filled in before
    // it gives up.
    QCOMPARE(builder->bookType().code(), bookType);
    QCOMPARE(builder->layout(), layout);
    QCOMPARE(builder->backgroundTemplateName(), background);
    QCOMPARE(builder->coverTemplateName(), cover);
    QCOMPARE(builder->quantity(), quantity);
    QCOMPARE(builder->keyAccountId(), 2);
    QCOMPARE(builder->dealer(), QStringLiteral("4711"));
    QCOMPARE(builder->envelope(), QStringLiteral("0815"));
    // The error names the type asked for and those there are.
    if (!known) {
        QVERIFY(!prepared);
        QCOMPARE(builder->errorText(), QStringLiteral("no batch layouts for the book type \"A3\"; the types are "
                                                      "A4 Upright, A4 Square, Quad, A5, Booklet"));
    }
}

// Two order sections with different values in every field show which one counts. Before prepare
// the type name comes from the first book; afterwards account, dealer, quantity, type and pictures
// all come from the second.
void TestBatchBook::lastPhotoBookWins()
{
    writePictures({{QStringLiteral("a.jpg"), QSize(48, 32), 0, 0}, {QStringLiteral("b.jpg"), QSize(48, 32), 1, 0}});
    QVERIFY(describe("<BatchBook><order-section keyaccountid=\"1\"><dealer>1</dealer>"
                     "<photobook type=\"A4 Square\" quantity=\"2\"><images><image><file src=\"a.jpg\"/></image></images>"
                     "</photobook></order-section><order-section keyaccountid=\"2\"><dealer>2</dealer>"
                     "<photobook type=\"A4 Upright\" quantity=\"5\"><images><image><file src=\"b.jpg\"/></image>"
                     "<image><file src=\"a.jpg\"/></image></images></photobook></order-section></BatchBook>"));
    ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
    // The first book's type names the product the run starts from.
    QCOMPARE(builder->bookTypeName(), QStringLiteral("21x21cm"));
    QVERIFY(builder->prepare());
    QCOMPARE(builder->keyAccountId(), 2);
    QCOMPARE(builder->dealer(), QStringLiteral("2"));
    QCOMPARE(builder->quantity(), 5);
    QCOMPARE(builder->bookType().code(), 6);
    QCOMPARE(builder->images().size(), 2);
}

// The description lists the pictures in another order than they were taken, at minutes 30, 5 and
// 10, so a builder that kept the listed order would fail.
void TestBatchBook::picturesInCaptureOrderFromTheFolderOnly()
{
    const QList<ETImage *> photos = writePictures({{QStringLiteral("spaet.jpg"), QSize(48, 32), 30, 0},
                                                   {QStringLiteral("frueh.jpg"), QSize(48, 32), 5, 90},
                                                   {QStringLiteral("mitte.jpg"), QSize(48, 32), 10, 0}});
    // A copy of a picture beside the folder is never taken: the name is looked up inside.
    const QString outside = QFileInfo(m_fixture->folder()).absolutePath() + QStringLiteral("/aussen.jpg");
    QVERIFY(QFile::copy(photos.first()->fileInfo().absoluteFilePath(), outside));
    // Paths in the description may come from another machine. Whatever stands before the file
    // name, be it a relative path or a Windows drive, the picture is found by its name in the
    // folder.
    QVERIFY(describe(batchDescription({{QStringLiteral("spaet.jpg"), {}, 0, 0},
                                       {QStringLiteral("sub/../frueh.jpg"), {}, 0, 90},
                                       {QStringLiteral("C:\\Bilder\\mitte.jpg"), {}, 0, 270}})));
    ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
    QVERIFY(builder->prepare());
    // By capture time: minute 5, minute 10, minute 30, which are the photos 1, 2 and 0 as written.
    QCOMPARE(builder->images(), (QList<ETImage *>{photos.at(1), photos.at(2), photos.at(0)}));
    QCOMPARE(builder->rotation(photos.at(1)), 90);
    QCOMPARE(builder->rotation(photos.at(2)), 270);
    QCOMPARE(builder->skippedImages(), 0);
    QCOMPARE(builder->usedImages(), 3);
    // Two a page: the smallest book.
    QCOMPARE(builder->imagesPerPage(), 2);
    QCOMPARE(builder->pageCount(), 26);

    ETAutoBookBuilderSimple::resetForTests();
    // The file does exist at this path, so the failure shows that the path is not followed. The
    // error repeats the name as the description gave it.
    QVERIFY(describe(batchDescription({{QStringLiteral("../aussen.jpg"), {}, 0, 0}})));
    QVERIFY(!ETAutoBookBuilderSimple::instance()->prepare());
    QVERIFY(ETAutoBookBuilderSimple::instance()->errorText().startsWith(
        QLatin1String("picture ../aussen.jpg not found")));
    QFile::remove(outside);
}

// The name asked for and the template used are separate things: coverTemplateName stays "Scharz",
// which names no template, while coverTemplate gives the one called "Schwarz".
void TestBatchBook::missingCoverFallsBackToBlack()
{
    writePictures({{QStringLiteral("a.jpg"), QSize(48, 32), 0, 0}});
    QVERIFY(describe(batchDescription({{QStringLiteral("a.jpg"), {}, 0, 0}}, "type=\"Booklet\"")));
    ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
    QVERIFY(builder->prepare());
    QCOMPARE(builder->coverTemplateName(), QStringLiteral("Scharz"));
    QVERIFY(builder->coverTemplate());
    QCOMPARE(builder->coverTemplate()->name(), QStringLiteral("Schwarz"));
}

void TestBatchBook::bookWithTitlePicks()
{
    // Four wide pictures and two upright ones (one of them wide but turned): the title is
    // wide and shows the four in the arrangement for four.
    const QList<BatchPicture> pictures{{QStringLiteral("p1.jpg"), QSize(48, 32), 1, 0},
                                       {QStringLiteral("p2.jpg"), QSize(32, 48), 2, 0},
                                       {QStringLiteral("p3.jpg"), QSize(48, 32), 3, 0},
                                       {QStringLiteral("p4.jpg"), QSize(48, 32), 4, 90},
                                       {QStringLiteral("p5.jpg"), QSize(48, 32), 5, 0},
                                       {QStringLiteral("p6.jpg"), QSize(48, 32), 6, 0}};
    // Picture p4 is wide as a file and becomes upright only through the angle of 90 in the
    // description, so the choice of the title has to take the rotation into account.
    const QList<ETImage *> photos = writePictures(pictures);
    QVERIFY(describe(batchDescription(pictures, QByteArray(), "layout=\"1PerPage\"")));
    ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
    QVERIFY(builder->build(ETProductType(QStringLiteral("A4"))));
    QVERIFY(builder->titleLandscape());
    // The wide pictures p1, p3, p5 and p6, still in capture order. The title arrangement refers to
    // positions in this list, not in the list of all photos.
    const QList<ETImage *> picks{photos.at(0), photos.at(2), photos.at(4), photos.at(5)};
    QCOMPARE(builder->titlePicks(), picks);
    const ETPhotoFunPageListModel *pages = AutoBookFixture::book()->pageListModel();
    const ETPhotoFunAreaList title =
        pages->frontCover()->areasOfType(ETPhotoFunArea::ImageType);
    QCOMPARE(title.size(), 9);
    const QList<int> arrangement{0, 3, 1, 2, 0, 2, 1, 3, 0};
    // Frame 1, for example, shows pick 3, which is p6; frame 4 shows pick 0 again, which is p1.
    for (int frame = 0; frame < 9; ++frame)
        QCOMPARE(title.at(frame)->image(), picks.at(arrangement.at(frame)));
    // One a page in capture order, on white pages with the red clamp cover behind the title.
    QCOMPARE(AutoBookFixture::book()->numberOfNormalPages(), 26);
    const QList<QList<ETImage *>> onPages = AutoBookFixture::pagePictures();
    for (int i = 0; i < 6; ++i)
        QCOMPARE(onPages.at(i), QList<ETImage *>{photos.at(i)});
    // Six pictures at one a page fill the first six pages, and the rest of the 26 stay empty.
    QVERIFY(onPages.at(6).isEmpty());
    QCOMPARE(pages->normalPages().first()->backgroundTemplates().first()->name(), QStringLiteral("Weiß"));
    QCOMPARE(pages->backCover()->backgroundTemplates().last()->name(),
             QStringLiteral("clamp-000000"));
    // The title is on the clamp's front cover, the second page; the back cover comes first.
    QCOMPARE(pages->frontCover()->pageType(), int(ETPhotoFunPageProperties::FrontCover));
    QCOMPARE(pages->backCover()->pageType(), int(ETPhotoFunPageProperties::BackCover));
    QCOMPARE(pages->frontCover(), pages->pageAt(1));
    QCOMPARE(pages->backCover(), pages->pageAt(0));
}

// Enough pictures are used to go beyond the largest book, so this run also covers the case where
// the page limit forces more pictures onto a page.
void TestBatchBook::wholeRunShowsNothing()
{
    QList<BatchPicture> pictures;
    // The number is padded to three digits (b000.jpg to b119.jpg), and the pictures are seven
    // minutes apart so that each has its own capture time.
    for (int i = 0; i < 120; ++i)
        pictures << BatchPicture{QStringLiteral("b%1.jpg").arg(i, 3, 10, QLatin1Char('0')), QSize(48, 32), i * 7, 0};
    writePictures(pictures);
    QVERIFY(describe(batchDescription(pictures)));
    // The mode and the recorded boxes are static and outlive a test, so the record is emptied
    // before the run; otherwise a box from an earlier test would count against this one.
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    const int result = LumoApplication::runBatchBook();
    // Switched back before the first check, because a failing QCOMPARE leaves the function at once
    // and the mode would stay on for the following tests.
    ETRequesterController::setBatchMode(false);
    QCOMPARE(result, 0);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), widget->metaObject()->className());
    const QDir folder(m_fixture->folder());
    for (const QString &file : {QStringLiteral("00000000.txt"), QStringLiteral("order.txt"),
                                QStringLiteral("Offline2.clt"), QStringLiteral("data.qpb")})
        QVERIFY2(folder.exists(file), qPrintable(file));
    // Offline2.clt has no content; that it exists is all that is asked of it.
    QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("Offline2.clt"))).size(), 0);
    QFile order(folder.filePath(QStringLiteral("order.txt")));
    QVERIFY(order.open(QIODevice::ReadOnly));
    const QByteArray text = order.readAll();
    // The customer number is the dealer number with a prefix, FT in order.txt and FC in
    // 00000000.txt, and the order number is the envelope. Lines end in CR LF.
    QVERIFY(text.contains("CUSTOMERID=FT4711\r\n"));
    QVERIFY(text.contains("ORDERID=0815\r\n"));
    QFile cd(folder.filePath(QStringLiteral("00000000.txt")));
    QVERIFY(cd.open(QIODevice::ReadOnly));
    QVERIFY(cd.readAll().contains("CUSTOMERID=FC4711\r\n"));
    // 120 pictures at two a page want 60 pages; the A4 book ends at 58.
    QCOMPARE(AutoBookFixture::book()->numberOfNormalPages(), 58);
    // At two a page 58 pages hold 116 pictures, so the sum reaches 120 only if some pages take
    // more than two. None may be dropped.
    int placed = 0;
    for (const QList<ETImage *> &page : AutoBookFixture::pagePictures())
        placed += int(page.size());
    QCOMPARE(placed, 120);
}

void TestBatchBook::refusedRunTakesBackOnlyItsOwnFiles()
{
    // Another program writes a picture into the folder while the run puts the book into the
    // basket; the run then cannot write its order text. What the run made goes again, the
    // other program's picture stays.
    const QList<BatchPicture> pictures{{QStringLiteral("a.jpg"), QSize(48, 32), 0, 0},
                                       {QStringLiteral("b.jpg"), QSize(48, 32), 1, 0}};
    writePictures(pictures);
    QVERIFY(describe(batchDescription(pictures)));
    const QDir folder(m_fixture->folder());
    // A folder called order.txt with something in it cannot be replaced by a file, so writing the
    // order text fails after the earlier steps have succeeded.
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("order.txt/besetzt"))));
    // Hidden and system entries are listed too, so that leftover temporary files with a leading
    // dot would be noticed.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = folder.entryList(everything);
    const QString written = folder.filePath(QStringLiteral("kunde-neu.jpg"));
    // The basket's signal serves as a hook into the middle of the run. The signal may come more
    // than once, hence the check whether the picture is there already.
    const QMetaObject::Connection otherProgram = connect(ETOrderGroup::instance(), &ETOrderGroup::newPrices, this, [&] {
        if (!QFileInfo::exists(written))
            LumoTest::writeFile(written, "ein Bild des Kunden");
    });
    ETRequesterController::setBatchMode(true);
    const int result = LumoApplication::runBatchBook();
    ETRequesterController::setBatchMode(false);
    // The lambda refers to local variables of this function, so the connection must end before any
    // check can leave it.
    disconnect(otherProgram);
    QCOMPARE(result, -1);
    QVERIFY(QFileInfo::exists(written));
    // The expected list is the folder as it was plus the one foreign file. Both lists are sorted
    // the same way, because the appended name stands at the end and not in its place.
    QStringList expected = before;
    expected.append(QStringLiteral("kunde-neu.jpg"));
    expected.sort();
    QStringList after = folder.entryList(everything);
    after.sort();
    QCOMPARE(after, expected);
}

// Each row stops the run at a different point of putting the three files in place, so the way back
// has to work from several half-finished states.
void TestBatchBook::orderFilesGoInPlaceTogether_data()
{
    QTest::addColumn<bool>("earlierOrder");
    QTest::addColumn<QString>("failingFile");
    // Which link or rename of that file fails: an earlier file is first kept aside under a
    // second name (0); the new one then takes a spare name (1) and is renamed over the earlier
    // one (2). A fresh one takes its name at once (0).
    QTest::addColumn<int>("step");
    QTest::newRow("earlier order, Offline2.clt kept aside") << true << "Offline2.clt" << 0;
    QTest::newRow("earlier order, order.txt kept aside") << true << "order.txt" << 0;
    // Step 2 lets two name changes of this file succeed, keeping the earlier one aside and giving
    // the new one its spare name, and fails the rename. Both the spare and the second name must be
    // gone afterwards.
    QTest::newRow("earlier order, Offline2.clt put in place") << true << "Offline2.clt" << 2;
    QTest::newRow("earlier order, 00000000.txt put in place") << true << "00000000.txt" << 2;
    QTest::newRow("earlier order, order.txt put in place") << true << "order.txt" << 2;
    // Without an earlier file there is nothing to keep aside, so the first name change is already
    // the one that puts the file in place. Going back then means removing, not restoring.
    QTest::newRow("fresh folder, 00000000.txt put in place") << false << "00000000.txt" << 0;
    QTest::newRow("fresh folder, order.txt put in place") << false << "order.txt" << 0;
}

// A run whose order files cannot all be put in place leaves the folder as it found it: the
// earlier order's three files byte for byte, none of this run's and no spare names, whichever
// of the three had been put in place before.
void TestBatchBook::orderFilesGoInPlaceTogether()
{
    QFETCH(bool, earlierOrder);
    QFETCH(QString, failingFile);
    QFETCH(int, step);
    const QList<BatchPicture> pictures{{QStringLiteral("a.jpg"), QSize(48, 32), 0, 0},
                                       {QStringLiteral("b.jpg"), QSize(48, 32), 1, 0}};
    writePictures(pictures);
    QVERIFY(describe(batchDescription(pictures)));
    const QDir folder(m_fixture->folder());
    if (earlierOrder) {
        // The contents differ from what a run writes: a new Offline2.clt is empty and the new
        // customer numbers end in 4711. A file wrongly left in place would show up in the
        // comparison.
        QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("Offline2.clt")), "earlier run, 21 bytes"));
        QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("00000000.txt")), "CUSTOMERID=FC0001\r\n"));
        QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("order.txt")), "CUSTOMERID=FT0001\r\n"));
        QVERIFY(LumoTest::writeFile(folder.filePath(QStringLiteral("data.qpb")), "<fotobook/>"));
    }
    // Takes the whole folder as a map from name to content, so one comparison finds changed,
    // missing and additional files alike. An entry that cannot be opened gets a marker, which
    // keeps it apart from an empty file.
    const auto contents = [&folder] {
        QMap<QString, QByteArray> found;
        const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        for (const QString &name : folder.entryList(everything)) {
            QFile file(folder.filePath(name));
            found.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
        return found;
    };
    // Taken after the pictures, the description and any earlier order are written, so they all
    // belong to the state that must come back.
    const QMap<QString, QByteArray> before = contents();
    ETSafeFile::Fault fault{folder.filePath(failingFile), -1, EIO};
    // The fault applies to this one path and lets as many of its links or renames succeed as the
    // step says before the next one fails with EIO.
    fault.nameChangesBeforeFailure = step;
    ETSafeFile::setFaultForTests(fault);
    // The fault is static too. The guard clears it on every way out of the function, including a
    // failed check, so that later tests can write their files.
    const auto noFault = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    ETRequesterController::setBatchMode(true);
    // The message ends in the system's text for EIO, which shows that the run failed at the fault
    // set above and not for some other reason.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("-Q: could not create %1: Input/output error").arg(failingFile)));
    const int result = LumoApplication::runBatchBook();
    ETRequesterController::setBatchMode(false);
    QCOMPARE(result, -1);
    QCOMPARE(contents(), before);
}

LUMO_TEST(TestBatchBook)
#include "tst_batchbook.moc"
