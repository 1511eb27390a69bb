/*
 * Tests saving and loading of project files through ETProjectFile, using files written as text by
 * the helpers below and books supplied by ProjectFixture. A typical test writes a small fotobook
 * root with svg page elements, loads it into an empty model and then checks page counts, areas and
 * pictures. Tests of saving compare file bytes or model snapshots, since a snapshot shows whether
 * two models hold the same content. Warnings that a load or save is expected to give are announced
 * with QTest::ignoreMessage beforehand, and an announced warning that does not come fails the
 * test.
 */
#include "hostilexml.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"
#include "unprivilegedcase.h"

#include "../items/photofixture.h"

#include "core/etplatformindependent.h"
#include "core/etversionconfig.h"
#include "document/etitemfotobookloader.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etprojectfile.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"
#include "ui/etrequestercontroller.h"

#include <QRegularExpression>

namespace {

// A file that cannot be opened gives an empty array, just like an empty file. Comparing two
// results therefore says something only when at least one of them is known to have content.
QByteArray projectFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file with its clip identifiers numbered from 1 in order of appearance.
QByteArray withoutClipIds(QByteArray bytes)
{
    // At least one digit must follow, so the attribute name in id="id7" is left alone while its
    // value and the reference url(#id7) both match. The pattern also matches inside page text, so
    // test texts should not contain such a sequence.
    static const QRegularExpression id(QStringLiteral("id[0-9]+"));
    QString text = QString::fromUtf8(bytes);
    QMap<QString, QString> names;
    QString result;
    qsizetype last = 0;
    auto it = id.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The size is read before the insertion, so the first name becomes clip1. A repeated
        // identifier keeps its first number: id7, id7, id9 turn into clip1, clip1, clip2, so a
        // reference still points to the same clip path afterwards.
        if (!names.contains(match.captured()))
            names.insert(match.captured(), QStringLiteral("clip%1").arg(names.size() + 1));
        // Copies the untouched text between the previous match and this one, then the new name.
        // Moving last to the end of the match keeps the old identifier out of the result.
        result += text.mid(last, match.capturedStart() - last) + names.value(match.captured());
        last = match.capturedEnd();
    }
    // The text after the last match has not been copied yet; without any match this is the whole
    // file.
    result += text.mid(last);
    return result.toUtf8();
}

// Neither argument is escaped, so callers pass ready XML. Without pages the root has no svg child,
// which agrees with totalpages="0" but not with a larger or absent count.
QByteArray projectRoot(const QString &attributes, const QString &pages = QString())
{
    // Both texts go in with one arg call, so a percent sign followed by a digit inside the
    // attributes is not taken as a place for the pages.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fotobook %1>%2</fotobook>\n")
        .arg(attributes, pages)
        .toUtf8();
}

// A page element holding one placeholder area at x.
QString pageWithArea(int x)
{
    // The tests read x back through positionRect().x(), which makes it a mark that tells which
    // element ended up on which page.
    return QStringLiteral("<svg><clipPath id=\"id1\"><rect/></clipPath><g clip-path=\"url(#id1)\">"
                          "<g transform=\"translate(%1,10)\" areatype=\"16\"><g transform=\"rotate(0,0,0)\">"
                          "<clipPath id=\"id2\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"100\"/></clipPath>"
                          "<g clip-path=\"url(#id2)\"><rect/></g></g></g></g></svg>")
        .arg(x);
}

// A page element holding one picture frame with that picture name.
QString pageWithPicture(const QString &name)
{
    // The reference holds only a file name without a folder. Which folder it is looked up in
    // depends on the project file's name and its imagedir attribute, and that is what the callers
    // test.
    return QStringLiteral("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><clipPath id=\"id1\"><rect/>"
                          "</clipPath><g clip-path=\"url(#id1)\"><g transform=\"translate(0,0)\" areatype=\"2\">"
                          "<g transform=\"rotate(0,0,0)\">"
                          "<clipPath id=\"id2\"><rect width=\"300\" height=\"200\"/></clipPath>"
                          "<g clip-path=\"url(#id2)\"><g transform=\"scale(1,1)\"><g transform=\"translate(0,0)\">"
                          "<image xlink:href=\"%1\"/></g></g></g></g></g></g></svg>")
        .arg(name);
}

// A page element holding an 800 x 800 picture frame that places the picture as written.
QString pageWithPlacedPicture(const QString &name, const QString &scale, const QPoint &translate,
                              const QString &sizeAttributes)
{
    // The translation lies inside the scaled group, so it counts in unscaled picture units:
    // translate(-50,0) under scale(2.66667) moves the picture by about -133 in the frame. The
    // scale is passed as text so that the file holds exactly the digits of the test row. Empty
    // size attributes give an image element without width and height.
    return QStringLiteral("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><clipPath id=\"id1\"><rect/>"
                          "</clipPath><g clip-path=\"url(#id1)\"><g transform=\"translate(0,0)\" areatype=\"2\">"
                          "<g transform=\"rotate(0,0,0)\">"
                          "<clipPath id=\"id2\"><rect width=\"800\" height=\"800\"/></clipPath>"
                          "<g clip-path=\"url(#id2)\"><g transform=\"scale(%2,%2)\"><g transform=\"translate(%3,%4)\">"
                          "<image xlink:href=\"%1\" %5/></g></g></g></g></g></g></svg>")
        .arg(name, scale)
        .arg(translate.x())
        .arg(translate.y())
        .arg(sizeAttributes);
}

// Searches in page order, then area order, and skips areas without an image. The result is null
// when no picture was loaded, so callers check it or expect exactly that.
const ETImage *projectFirstPicture(const ETPhotoFunModel *model)
{
    for (const ETPhotoFunPage *page : model->pages()) {
        for (const ETPhotoFunArea *area : page->areas()) {
            if (area->image())
                return area->image();
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, apart from init, cleanup and the slots ending in
// _data, which supply the rows for the test of the same name. The tests share only m_fixture,
// which is new for each test and each row, so files and books of one case do not reach the next.
class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    // Called by Qt Test before each test function and before each data row.
    void init();
    void cleanup();
    void savedLoadedSaved();
    void rootAttributes();
    void rootDefaults();
    void calendarStartDate();
    void themes();
    void programVersion_data();
    void programVersion();
    void refusedFilesLeaveTheModel_data();
    void refusedFilesLeaveTheModel();
    void pageElementCount();
    void sideFolders();
    void placementOfTurnedPhotosFromOlderFiles_data();
    void placementOfTurnedPhotosFromOlderFiles();
    void imageDirConfined_data();
    void imageDirConfined();
    void backupAndFailedWrites();
    void suffixDispatch_data();
    void suffixDispatch();
    void modelLoadGoesThroughTheProjectFile();
    void pageCounts();
    void uninstalledTemplatesAreKept();

private:
    // Provides the paths and books a test works with. It exists only between init and cleanup, so
    // a pointer to one of its books must not be kept beyond a test.
    std::unique_ptr<ProjectFixture> m_fixture;
};

void TestProjectFile::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
}

void TestProjectFile::cleanup()
{
    // Releasing the fixture here, rather than when the next init replaces it, also covers the last
    // test. Qt Test calls cleanup even when a check has failed.
    m_fixture.reset();
}

// Takes a book with several kinds of area through save, load, save and load. Comparing the two
// files shows what loading loses; comparing the snapshots also shows what saving leaves out,
// because something missing from both files would not make them differ.
void TestProjectFile::savedLoadedSaved()
{
    const QString side = m_fixture->path(QStringLiteral("Reise_qpb-Dateien"));
    const QString photo = ProjectFixture::writePicture(side, QStringLiteral("strand.jpg"), QSize(600, 400));
    const QString other = ProjectFixture::writePicture(side, QStringLiteral("berg.jpg"), QSize(400, 600));
    // The original lies in a folder of its own, away from the project and its side folder, so its
    // link has to be stored separately from the name of the picture shown.
    QTemporaryDir originals;
    const QString original = ProjectFixture::writePicture(originals.path(), QStringLiteral("berg-original.jpg"));

    ETPhotoFunModelFotoBook *book = m_fixture->book(4);
    ETPhotoFunTemplate *blue = m_fixture->documents().addTemplate(QStringLiteral("blau"));
    DocumentFixture::registerTemplate(blue);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *left = pages->pageAt(3);
    ETPhotoFunPage *right = pages->pageAt(4);
    left->setTemplate(blue, 0);

    // The areas use unlike positions, angles and flags, some of them negative, so that a swapped
    // or dropped value does not compare equal by chance.
    auto *frame = new ETPhotoFunImage(left, QRect(100, 200, 900, 600), 12, true);
    left->addArea(frame, true);
    frame->setContent(ETItemRegistry::imageForFile(QFileInfo(photo)), -30, -20, 1.25, true);
    frame->setBorderWidth(8);
    frame->setBorderColor(QColor(0x12, 0x34, 0x56));

    auto *turned = new ETPhotoFunImage(left, QRect(1100, 200, 500, 700), -90, true);
    left->addArea(turned, true);
    ETImage *mountain = ETItemRegistry::imageForFile(QFileInfo(other));
    mountain->setOriginalImage(ETItemRegistry::imageForFile(QFileInfo(original)));
    turned->setContent(mountain, 0, -50, 2.0, false);

    // This frame gets no content, so the file must also be able to carry a picture frame without a
    // picture.
    left->addArea(new ETPhotoFunImage(left, QRect(100, 1000, 400, 400), 0, true), true);

    auto *text = new ETPhotoFunText(left, QRect(100, 2000, 1500, 300), 5, false);
    left->addArea(text, true);
    // The text contains entities of its own, which must survive being stored inside XML. Resolved
    // once too often, "&lt; 5 &amp;" would come back as "< 5 &" and the last check of this test
    // would fail.
    text->setText(QStringLiteral("<p>Preis &lt; 5 &amp; mehr</p>"));

    auto *dummy = new ETPhotoFunDummy(right, QRect(300, 300, 800, 800), 45, true);
    right->addArea(dummy, true);
    dummy->setEditable(false);

    ETCalendariumParameters parameters;
    parameters.setFontName(QStringLiteral("Liberation Serif"));
    parameters.setFontSize(2);
    right->addArea(new ETPhotoFunCalendarium(right, QRect(100, 1500, 1800, 1000), 0, parameters), true);

    auto *background = new ETPhotoFunImageBackground(right, false, true);
    right->addArea(background, true);
    background->setContent(ETItemRegistry::imageForFile(QFileInfo(photo)), -40, -60, 4.0, true);

    const QString first = m_fixture->path(QStringLiteral("Reise.qpb"));
    // The last argument is the folder name written as imagedir. It names the folder the pictures
    // were written to above, so loading finds them there.
    QVERIFY(ETProjectFile::instance()->save(QFileInfo(first), book, nullptr, QStringLiteral("Reise_qpb-Dateien")));

    ETPhotoFunModelFotoBook *loaded = m_fixture->emptyBook();
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(first), loaded));
    const QString second = m_fixture->path(QStringLiteral("Reise2.qpb"));
    // The same folder is passed although the file is now Reise2.qpb, whose own side folder would
    // be Reise2_qpb-Dateien. That keeps the imagedir attribute equal in both files and lets the
    // second load find the pictures again.
    QVERIFY(ETProjectFile::instance()->save(QFileInfo(second), loaded, nullptr, QStringLiteral("Reise_qpb-Dateien")));

    // The clip identifiers go on counting; everything else is the same.
    QVERIFY(projectFileBytes(first) != projectFileBytes(second));
    // Renumbering by first appearance keeps the link between each clip path and its uses, so a
    // reference to the wrong clip would still show up as a difference.
    QCOMPARE(withoutClipIds(projectFileBytes(second)), withoutClipIds(projectFileBytes(first)));
    QCOMPARE(ProjectFixture::snapshot(loaded), ProjectFixture::snapshot(book));

    ETPhotoFunModelFotoBook *again = m_fixture->emptyBook();
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(second), again));
    QCOMPARE(ProjectFixture::snapshot(again), ProjectFixture::snapshot(loaded));
    // The text with its markup characters and the original's link came back.
    QVERIFY(ProjectFixture::snapshot(again).contains(QStringLiteral("original berg-original.jpg")));
    QVERIFY(ProjectFixture::snapshot(again).contains(QStringLiteral("&lt; 5 &amp;")));
}

// Checks the attributes as saved, without loading the file again, so a mistake made alike in
// writing and reading cannot hide here.
void TestProjectFile::rootAttributes()
{
    ETPhotoFunModelFotoBook *book = m_fixture->book(8);
    const QString file = m_fixture->path(QStringLiteral("attribute.qpb"));
    // The folder name is written as passed; this test creates no folder x.
    QVERIFY(ETProjectFile::instance()->save(QFileInfo(file), book, nullptr, QStringLiteral("x")));
    const QDomElement root = LumoTest::parseElement(QString::fromUtf8(projectFileBytes(file)));
    QCOMPARE(root.tagName(), QStringLiteral("fotobook"));
    QCOMPARE(root.attribute(QStringLiteral("version")), QStringLiteral("1.0"));
    QCOMPARE(root.attribute(QStringLiteral("covercolor")), QStringLiteral("000000"));
    QCOMPARE(root.attribute(QStringLiteral("productname")), QStringLiteral("ALB15"));
    QCOMPARE(root.attribute(QStringLiteral("producttype")), QStringLiteral("15"));
    // The total counts the pages beyond the normal ones too: 8 normal pages and 3 more give 11,
    // and the file has one svg element for each of them.
    QCOMPARE(root.attribute(QStringLiteral("totalpages")), QStringLiteral("11"));
    QCOMPARE(root.attribute(QStringLiteral("normalpages")), QStringLiteral("8"));
    QCOMPARE(root.attribute(QStringLiteral("theme")), QStringLiteral("normal"));
    QCOMPARE(root.attribute(QStringLiteral("imagedir")), QStringLiteral("x"));
    // QDomElement::attribute gives an empty string both for an absent attribute and for an empty
    // one, so either form passes for a photo book.
    QCOMPARE(root.attribute(QStringLiteral("startdatecalendarium")), QString());
    QCOMPARE(root.attribute(QStringLiteral("programversion")),
             QString::number(ETVersionConfig::instance()->versionNumber()));
    QCOMPARE(root.elementsByTagName(QStringLiteral("svg")).size(), 11);
    // Compares the first page element with the first page of the model, which ties the order of
    // elements to the order of pages.
    QCOMPARE(root.firstChildElement().attribute(QStringLiteral("type")),
             QString::number(book->pages().first()->pageType()));
}

// A root without any attributes still loads: the product falls back to ALB9_30, the theme to
// normal and the expected number of page elements to 30, of which the file has none.
void TestProjectFile::rootDefaults()
{
    const QString file = m_fixture->path(QStringLiteral("leer.qpb"));
    LumoTest::writeFile(file, projectRoot(QString()));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    // Has to be registered before the load that gives the warning. The numbers in the pattern
    // check the default count as well.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("falsche Anzahl an <svg> tags. 0, erwartet: 30")));
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), book));
    QCOMPARE(book->productType().name(), QStringLiteral("ALB9_30"));
    QCOMPARE(book->themeId(), QStringLiteral("normal"));
    QCOMPARE(book->numberOfNormalPages(), 26);
}

// The start date is read as day.month.year, so 01.03.2027 means 1 March and not 3 January. A file
// without it gives 1 January of the current year.
void TestProjectFile::calendarStartDate()
{
    ETPhotoFunModelCalendar *calendar = m_fixture->documents().calendar(0);
    const QString file = m_fixture->path(QStringLiteral("jahr.qpc"));
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"CAL7\" totalpages=\"0\"")));
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), calendar));
    QCOMPARE(calendar->startDate(), QDate(QDate::currentDate().year(), 1, 1));

    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"CAL7\" totalpages=\"0\" "
                                                         "startdatecalendarium=\"01.03.2027\"")));
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), calendar));
    QCOMPARE(calendar->startDate(), QDate(2027, 3, 1));
    // The pages come from the calendar product, not from the file: totalpages is 0 here and the
    // model still has pages.
    QVERIFY(calendar->numberOfPages() > 0);
}

// An expired theme and an unknown theme both load and both keep their identifier; only the expired
// one brings up a message box.
void TestProjectFile::themes()
{
    // The theme list reads this file from the resource directory, so it must be written before the
    // list is reset and loaded again. The expiry begins with the year 2000, so the theme has run
    // out on any present date.
    LumoTest::writeFile(ETPlatformIndependent::resourceDirectory() + QStringLiteral("/photofun/themes/alt.xml"),
                        "<themes><theme id=\"alt\" producttype=\"PRODUCT_FOTOBOOK\" expiry=\"200001010000\">"
                        "<description>Alt</description></theme></themes>");
    ETThemeList::resetForTests();
    ETThemeList::instance()->load();
    const QString file = m_fixture->path(QStringLiteral("thema.qpb"));

    // An expired theme is named to the user; the book loads.
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" totalpages=\"0\" theme=\"alt\"")));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), book));
    QCOMPARE(book->themeId(), QStringLiteral("alt"));
    // Boxes are recorded, so the test can count them and read their text without anyone answering.
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("alt")));

    // A theme this program does not know is no expired one; its name is kept for saving.
    ETRequesterController::clearRecordedBoxes();
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" totalpages=\"0\" theme=\"fremd\"")));
    ETPhotoFunModelFotoBook *other = m_fixture->emptyBook();
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), other));
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(other->themeId(), QStringLiteral("fremd"));
}

// The limit depends on the running program's own version number, so the rows around it are
// computed and need no change when that number rises.
void TestProjectFile::programVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("loads");
    const qint64 own = ETVersionConfig::instance()->versionNumber();
    QTest::newRow("same") << QString::number(own) << true;
    QTest::newRow("older") << QString::number(own - 1) << true;
    QTest::newRow("one newer") << QString::number(own + 1) << false;
    // This is 1000 times 4294967296 plus 1. Cut down to 32 bits it would become 1 and pass for a
    // very old version, so the comparison must keep the full value.
    QTest::newRow("beyond 32 bits") << QStringLiteral("4294967296001") << false;
    // With 23 digits this does not fit into 64 bits, and a plain conversion fails just as it does
    // for the word in the next row. The two need different results: too large a number is refused,
    // while a text that is no number does not stop the load.
    QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999999") << false;
    QTest::newRow("no number") << QStringLiteral("neu") << true;
}

void TestProjectFile::programVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, loads);
    const QString file = m_fixture->path(QStringLiteral("version.qpb"));
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"24\" totalpages=\"0\" "
                                                         "programversion=\"%1\"")
                                              .arg(version)));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    QCOMPARE(ETProjectFile::instance()->load(QFileInfo(file), book), loads);
    // 24 normal pages and 3 more make 27. After a refused file the empty book still has no pages.
    QCOMPARE(book->numberOfPages(), loads ? 27 : 0);
}

// Each row is a file whose load must return false, whether the product is not accepted, the XML is
// broken or the document would grow too large.
void TestProjectFile::refusedFilesLeaveTheModel_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("unknown product") << projectRoot(QStringLiteral("productname=\"ALB7\""));
    QTest::newRow("no product of a known type") << projectRoot(QStringLiteral("productname=\"ALB17_26\""));
    QTest::newRow("truncated") << QByteArray("<fotobook productname=\"ALB15\"><svg>");
    // The first eight bytes of any PNG picture, as when a picture has been given a project file's
    // suffix.
    QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("empty") << QByteArray();
    QByteArray deep = "<fotobook productname=\"ALB15\">";
    // Each turn opens one more level, so the innermost element lies 300 levels below the root.
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    QTest::newRow("deeper than the bound") << deep;
    // The parser adds a declared default to each element that lacks the attribute. Here 1000
    // characters are added to 1000 elements, so a file of about 5 KB would grow to about a million
    // characters of attribute values.
    QTest::newRow("attribute defaults")
        << QByteArray("<!DOCTYPE fotobook [<!ATTLIST g x CDATA \"" + QByteArray(1000, 'x')
                      + "\">]>\n<fotobook productname=\"ALB15\">" + QByteArray("<g/>").repeated(1000) + "</fotobook>");
    // Project files are read as UTF-8; a declaration that names UTF-8 first and then UTF-16
    // or UTF-32 must not make the parser read them otherwise.
    QByteArray defaults = "<!DOCTYPE fotobook [<!ATTLIST fotobook";
    // Declares the attributes a0 to a1999 on the root, each with its own number as default, so a
    // single empty element would receive 2000 attributes.
    for (int i = 0; i < 2000; ++i)
        defaults += " a" + QByteArray::number(i) + " CDATA \"" + QByteArray::number(i) + "\"";
    defaults += ">]>\n<fotobook productname=\"ALB15\"></fotobook>";
    // One row for each encoding; addRow puts the encoding into the row's name so that a failure
    // shows which one it was.
    for (const char *encoding : {"UTF-16LE", "UTF-32"})
        QTest::addRow("defaults behind UTF-8, then %s", encoding) << HostileXml::declaredIn(encoding, defaults, "UTF-8");
}

void TestProjectFile::refusedFilesLeaveTheModel()
{
    QFETCH(QByteArray, content);
    const QString file = m_fixture->path(QStringLiteral("kaputt.qpb"));
    LumoTest::writeFile(file, content);
    // The book already has pages, unlike the empty ones used elsewhere. A load that cleared or
    // changed the model before finding the error would therefore show in the snapshot.
    ETPhotoFunModelFotoBook *book = m_fixture->book(8);
    const QString before = ProjectFixture::snapshot(book);
    QVERIFY(!ETProjectFile::instance()->load(QFileInfo(file), book));
    QCOMPARE(ProjectFixture::snapshot(book), before);
}

void TestProjectFile::pageElementCount()
{
    // Fewer elements than pages: the pages without one are emptied. More: the rest is ignored.
    const QString file = m_fixture->path(QStringLiteral("anzahl.qpb"));
    QString pages;
    // The areas lie at x 10, 11 and 12, so the x of 12 found on page index 2 shows that the third
    // element went to the third page.
    for (int i = 0; i < 3; ++i)
        pages += pageWithArea(10 + i);
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"24\" totalpages=\"27\""),
                                          pages));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("falsche Anzahl an <svg> tags. 3, erwartet: 27")));
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), book));
    QCOMPARE(book->pages().at(2)->areas().size(), 1);
    QCOMPARE(book->pages().at(2)->areas().first()->positionRect().x(), 12);
    QVERIFY(book->pages().at(3)->areas().hasNoContent());

    pages.clear();
    for (int i = 0; i < 40; ++i)
        pages += pageWithArea(i);
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"24\" totalpages=\"2\""),
                                          pages));
    ETPhotoFunModelFotoBook *second = m_fixture->emptyBook();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("falsche Anzahl an <svg> tags. 40, erwartet: 2")));
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), second));
    // With totalpages="2" only the first two of the 40 elements are used: index 1 has its area,
    // while index 2 stays empty although the file has an element for it. The book still has all
    // its pages.
    QCOMPARE(second->pages().at(1)->areas().size(), 1);
    QVERIFY(second->pages().at(2)->areas().hasNoContent());

    // A page count far beyond the product's pages is bounded by the page list.
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"2000000000\" "
                                                         "totalpages=\"2147483647\""),
                                          pages));
    ETPhotoFunModelFotoBook *third = m_fixture->emptyBook();
    // The pattern leaves out the numbers because only the limit on the page count matters here.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("falsche Anzahl")));
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), third));
    // 2000000000 normal pages become 96, the most this product takes. The total in the file is the
    // largest signed 32-bit number, so adding to it as an int would overflow.
    QCOMPARE(third->numberOfNormalPages(), 96);
}

void TestProjectFile::sideFolders()
{
    // Only the dot before the last suffix becomes an underscore, while earlier dots stay:
    // Reise.alt.pbf gives Reise.alt_pbf-Dateien. Since the suffix is part of the name, Reise.qpb
    // and Reise.qpc in one folder have separate side folders.
    QCOMPARE(ETProjectFile::sideFolderPath(QFileInfo(m_fixture->path(QStringLiteral("Reise.qpb")))),
             m_fixture->path(QStringLiteral("Reise_qpb-Dateien")));
    QCOMPARE(ETProjectFile::sideFolderPath(QFileInfo(m_fixture->path(QStringLiteral("Reise.alt.pbf")))),
             m_fixture->path(QStringLiteral("Reise.alt_pbf-Dateien")));

    // Only the older folder holds the picture: it is found there.
    const QString file = m_fixture->path(QStringLiteral("Reise.qpb"));
    // The file has no imagedir, so the folder is derived from the file name alone.
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"24\" totalpages=\"1\""),
                                          pageWithPicture(QStringLiteral("bild.jpg"))));
    const QString old = ProjectFixture::writePicture(m_fixture->path(QStringLiteral("Reise-Dateien")),
                                                     QStringLiteral("bild.jpg"));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), book));
    QCOMPARE(projectFirstPicture(book)->fileInfo().absoluteFilePath(), old);

    // Once the new folder exists, the older one is not looked at.
    QDir().mkpath(m_fixture->path(QStringLiteral("Reise_qpb-Dateien")));
    ETPhotoFunModelFotoBook *second = m_fixture->emptyBook();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("createImageArea konnte Datei .*qpb-Dateien/bild.jpg")));
    // A picture that is not found does not make the load fail; it is reported as a warning and the
    // book comes without it.
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), second));
    QVERIFY(!projectFirstPicture(second));
}

void TestProjectFile::placementOfTurnedPhotosFromOlderFiles_data()
{
    // The expected offset is the picture's corner inside the frame in frame units, that is, the
    // translation times the scale, after any move onto the shown size.
    QTest::addColumn<QString>("sizeAttributes");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QPoint>("translate");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("offset");
    // A photo stored 400 x 300 and shown 300 x 400 (EXIF orientation 6) in a square frame of
    // 800. Older files wrote it with its stored size, placed as that size: the placement
    // moves onto the shown size with its zoom and centre, covering the frame.
    QTest::newRow("older file, fitted") << QStringLiteral("width=\"400\" height=\"300\"")
                                        << QStringLiteral("2.66667") << QPoint(-50, 0) << 2.66667 << QPoint(0, -134);
    // At zoom 4 the written placement starts at -600,-300 and measures 1600 x 1200, so its centre
    // is at 200,300. The shown size measures 1200 x 1600, and half of that taken from the centre
    // gives -400,-500.
    QTest::newRow("older file, zoomed in off centre")
        << QStringLiteral("width=\"400\" height=\"300\"") << QStringLiteral("4") << QPoint(-150, -75) << 4.0
        << QPoint(-400, -500);
    // The size in the file equals the shown size, so nothing is moved: -50 times 2.66667 is about
    // -133.
    QTest::newRow("file with the shown size") << QStringLiteral("width=\"300\" height=\"400\"")
                                              << QStringLiteral("2.66667") << QPoint(0, -50) << 2.66667
                                              << QPoint(0, -133);
    // Without a valid size the file tells nothing about it: taken as written.
    QTest::newRow("no size") << QString() << QStringLiteral("2.66667") << QPoint(-50, 0) << 2.66667 << QPoint(-133, 0);
    QTest::newRow("size 0 by 0") << QStringLiteral("width=\"0\" height=\"0\"") << QStringLiteral("2.66667")
                                 << QPoint(-50, 0) << 2.66667 << QPoint(-133, 0);
}

void TestProjectFile::placementOfTurnedPhotosFromOlderFiles()
{
    QFETCH(QString, sizeAttributes);
    QFETCH(QString, scale);
    QFETCH(QPoint, translate);
    QFETCH(double, zoom);
    QFETCH(QPoint, offset);
    const QString side = m_fixture->path(QStringLiteral("Reise_qpb-Dateien"));
    QVERIFY(QDir().mkpath(side));
    // The pixels are stored as 400 x 300 and the orientation is only noted in the file, so the
    // size as shown becomes 300 x 400 once the loader applies it.
    QVERIFY(LumoTest::writeFile(QDir(side).filePath(QStringLiteral("hoch.jpg")),
                                PhotoFixture::orientedJpeg(PhotoFixture::markedPicture({400, 300}, Qt::white), 6)));
    const QString file = m_fixture->path(QStringLiteral("Reise.qpb"));
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"24\" totalpages=\"1\""),
                                          pageWithPlacedPicture(QStringLiteral("hoch.jpg"), scale, translate,
                                                                sizeAttributes)));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), book));
    ETPhotoFunImage *frame = nullptr;
    // The file places a single picture frame, so keeping the last match is enough. The check after
    // the loop catches both a missing frame and a frame without a picture.
    for (const ETPhotoFunPage *page : book->pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
            frame = qobject_cast<ETPhotoFunImage *>(area);
    }
    QVERIFY(frame && frame->image());
    // Makes sure the orientation was applied. Otherwise the offsets below would be compared for a
    // picture of the wrong size.
    QCOMPARE(frame->image()->imageSize(), QSize(300, 400));
    QCOMPARE(frame->zoom(), zoom);
    QCOMPARE(frame->offset(), offset);
}

// An imagedir is followed only when it names an existing folder within the project folder. In the
// other rows the load falls back to the side folder derived from the file name.
void TestProjectFile::imageDirConfined_data()
{
    QTest::addColumn<QString>("imageDir");
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("own folder") << "bilder" << "bilder";
    QTest::newRow("the project folder") << "." << ".";
    QTest::newRow("parent") << "../fremd" << "Reise_qpb-Dateien";
    QTest::newRow("absolute") << "ABSOLUTE" << "Reise_qpb-Dateien";
    // The name itself looks like a plain subfolder; only following the link shows that it leads
    // out of the project folder.
    QTest::newRow("link out") << "link" << "Reise_qpb-Dateien";
    QTest::newRow("missing") << "weg" << "Reise_qpb-Dateien";
    QTest::newRow("undefined") << "undefined" << "Reise_qpb-Dateien";
}

void TestProjectFile::imageDirConfined()
{
    QFETCH(QString, imageDir);
    QFETCH(QString, expectedFolder);
    const QDir project(m_fixture->path(QStringLiteral("projekt")));
    QDir().mkpath(project.path());
    QTemporaryDir outside;
    // Each candidate folder gets a picture of the same name, the ones outside the project
    // included. A load from the wrong folder would thus succeed, and only the picture's path gives
    // it away.
    for (const QString &folder : {project.filePath(QStringLiteral("bilder")), project.path(),
                                  project.filePath(QStringLiteral("Reise_qpb-Dateien")),
                                  m_fixture->path(QStringLiteral("fremd")), outside.path()})
        ProjectFixture::writePicture(folder, QStringLiteral("bild.jpg"));
    QFile::link(outside.path(), project.filePath(QStringLiteral("link")));
    // The temporary folder's path is known only once the test runs, so the data row holds a word
    // that is replaced here.
    imageDir.replace(QStringLiteral("ABSOLUTE"), outside.path());

    const QString file = project.filePath(QStringLiteral("Reise.qpb"));
    LumoTest::writeFile(file,
                        projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"24\" totalpages=\"1\" "
                                                   "imagedir=\"%1\"")
                                        .arg(imageDir),
                                    pageWithPicture(QStringLiteral("bild.jpg"))));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(file), book));
    QVERIFY(projectFirstPicture(book));
    // cleanPath takes out the "./" that arises when the expected folder is ".", since the path of
    // the loaded picture does not contain it.
    QCOMPARE(projectFirstPicture(book)->fileInfo().absoluteFilePath(),
             QDir::cleanPath(project.filePath(expectedFolder + QStringLiteral("/bild.jpg"))));
}

// Saving over a file keeps its previous content under the same name with a tilde added. A save
// that cannot write returns false and leaves the earlier file as it was.
void TestProjectFile::backupAndFailedWrites()
{
    // The last part of this test relies on a folder's permission bits, which on Unix do not hold
    // back the root user.
    LUMO_RUN_UNPRIVILEGED();
    ETPhotoFunModelFotoBook *book = m_fixture->book(8);
    const QString file = m_fixture->path(QStringLiteral("Reise.qpb"));
    QVERIFY(ETProjectFile::instance()->save(QFileInfo(file), book, nullptr, QStringLiteral("eins")));
    const QByteArray first = projectFileBytes(file);
    // The two saves differ only in the folder name passed, so "eins" or "zwei" in the bytes shows
    // which save a file came from.
    QVERIFY(ETProjectFile::instance()->save(QFileInfo(file), book, nullptr, QStringLiteral("zwei")));
    QCOMPARE(projectFileBytes(file + QLatin1Char('~')), first);
    QVERIFY(projectFileBytes(file).contains("imagedir=\"zwei\""));

    // A folder that cannot take the file: false, and nothing else is touched.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot write")));
    // The folder weg does not exist, and saving does not create it.
    QVERIFY(!ETProjectFile::instance()->save(QFileInfo(m_fixture->path(QStringLiteral("weg/Reise.qpb"))), book,
                                             nullptr, QStringLiteral("drei")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot write")));
    // Reise.qpb~ is the backup written above, a regular file, so it cannot serve as a folder in a
    // path.
    QVERIFY(!ETProjectFile::instance()->save(QFileInfo(m_fixture->path(QStringLiteral("Reise.qpb~/x.qpb"))), book,
                                             nullptr, QStringLiteral("drei")));
    QVERIFY(projectFileBytes(file).contains("imagedir=\"zwei\""));

    const QString readOnly = m_fixture->path(QStringLiteral("schreibgeschuetzt"));
    QDir().mkpath(readOnly);
    // Reading and entering stay allowed, but no entry can be created in the folder.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString target = readOnly + QStringLiteral("/Reise.qpb");
    // Tries the write directly instead of asking for the user's rights. If it succeeds, the
    // permissions have no effect here and the check below could not hold.
    if (QFile(target).open(QIODevice::WriteOnly)) {
        QFile::remove(target);
        // Has to come before QSKIP, which leaves the function at once.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("The user may write into read-only folders");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot write")));
    QVERIFY(!ETProjectFile::instance()->save(QFileInfo(target), book, nullptr, QStringLiteral("vier")));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The complete suffix decides, that is, everything after the first dot, without regard to case.
// Reise.alt.pbf has the complete suffix "alt.pbf", not "pbf", and is therefore read as a project
// file.
void TestProjectFile::suffixDispatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asProject");
    QTest::newRow("qpb") << "Reise.qpb" << true;
    QTest::newRow("qpc") << "Reise.qpc" << true;
    QTest::newRow("QPG in capitals") << "Reise.QPG" << true;
    QTest::newRow("complete suffix alt.pbf") << "Reise.alt.pbf" << true;
    QTest::newRow("complete suffix alt.txt") << "Reise.alt.txt" << true;
    QTest::newRow("pbf") << "Reise.pbf" << false;
    QTest::newRow("PbF in any case") << "Reise.PbF" << false;
    QTest::newRow("txt") << "Reise.TXT" << false;
}

void TestProjectFile::suffixDispatch()
{
    QFETCH(QString, name);
    QFETCH(bool, asProject);
    const QString file = m_fixture->path(name);
    // The content is the same valid project in each row, so a different result can come only from
    // the file name.
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"24\" totalpages=\"1\""),
                                          pageWithArea(5)));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    QCOMPARE(ETProjectFile::instance()->load(QFileInfo(file), book), asProject);
    // A file not taken as a project must also leave the empty book without pages.
    QCOMPARE(book->numberOfPages() > 0, asProject);
}

void TestProjectFile::modelLoadGoesThroughTheProjectFile()
{
    const QString file = m_fixture->path(QStringLiteral("Modell.qpb"));
    // 32 normal pages, so the count checked below can be told apart from the 24 used in most other
    // files here.
    LumoTest::writeFile(file, projectRoot(QStringLiteral("productname=\"ALB15\" normalpages=\"32\" totalpages=\"1\""),
                                          pageWithArea(7)));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    book->setFileInfo(QFileInfo(file));
    QVERIFY(book->load());
    QCOMPARE(book->numberOfNormalPages(), 32);
    QCOMPARE(book->pages().first()->areas().size(), 1);

    book->setFileInfo(QFileInfo(m_fixture->path(QStringLiteral("fehlt.qpb"))));
    QVERIFY(!book->load());
    // Loading a file that does not exist fails and keeps the pages from the load before.
    QCOMPARE(book->numberOfNormalPages(), 32);
}

void TestProjectFile::pageCounts()
{
    // Steps of 8 between 24 and 96 pages; the real change is answered.
    ETPhotoFunModelFotoBook *book = m_fixture->book(24);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    // 28 lies between two steps and is raised to 32, so the answer is 8 and not the requested 4.
    // Likewise 500 is cut to 96, which adds 64 to the 32 pages, and asking for 96 again changes
    // nothing.
    QCOMPARE(pages->setNormalPageCount(28, false), 8);
    QCOMPARE(book->numberOfNormalPages(), 32);
    QCOMPARE(pages->setNormalPageCount(500, false), 64);
    QCOMPARE(pages->setNormalPageCount(96, false), 0);
    QVERIFY(!pages->addMissingPages());

    // Pages with content go only with the user's consent.
    ETPhotoFunPage *last = pages->lastNormalPages(1).first();
    auto *text = new ETPhotoFunText(last, QRect(0, 0, 100, 100), 0, false);
    last->addArea(text, true);
    text->setText(QStringLiteral("Inhalt"));
    // The answer must be waiting before the call that asks the question. The page with text is
    // among the last eight, so going from 96 to 88 would remove it.
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QCOMPARE(pages->setNormalPageCount(88, false), 0);
    QCOMPARE(book->numberOfNormalPages(), 96);
    // With true as second argument the pages go although no answer is queued.
    QCOMPARE(pages->setNormalPageCount(88, true), -8);
    QCOMPARE(book->numberOfNormalPages(), 88);
    QCOMPARE(pages->lastNonEmptyIndex(), book->numberOfPages() - 1);

    // The editor's page-count change stays on its spread, or on the last one left.
    ETPhotoFunControllerFotoBook *editor = ETPhotoFunControllerFotoBook::instance();
    // The fixture releases the book as it is handed to the editor, which holds it until the
    // document is replaced at the end of this test.
    editor->setModel(m_fixture->documents().release(book));
    editor->gotoDoublePage(editor->doublePageModel()->doublePageCount() - 1);
    // From 88 to 24 pages the answer is -64. The editor stood on the last spread, which no longer
    // exists, so it moves to the last one left.
    QCOMPARE(editor->changePageCount(24, true), -64);
    QCOMPARE(book->numberOfNormalPages(), 24);
    QCOMPARE(editor->currentDoublePage(), editor->doublePageModel()->doublePageCount() - 1);
    editor->gotoDoublePage(2);
    // Adding pages behind the current spread does not move the editor: it was on spread 2 and
    // stays there.
    QCOMPARE(editor->changePageCount(32, true), 8);
    QCOMPARE(editor->currentDoublePage(), 2);
    QCOMPARE(pages->frontCover(), book->pages().at(2));
    QCOMPARE(pages->backCover(), book->pages().at(0));
    // The editor is one shared instance that outlives the test, so it gets an empty book for
    // whatever runs next. This comes after the last use of book and pages.
    DocumentFixture::replaceEditorDocument(editor, new ETPhotoFunModelFotoBook);
}

// Saves a page with two linked templates, loads it while they are unknown, saves that book again
// and loads it with the templates back. The design must survive the round in which the program
// could not show it.
void TestProjectFile::uninstalledTemplatesAreKept()
{
    // A theme content's page: a background and a layer above it, linked as one content.
    ETPhotoFunTemplate *ground =
        m_fixture->documents().addTemplate(QStringLiteral("thema-grund"), ETPhotoFunBackground::ContentBackground);
    ETPhotoFunTemplate *layer =
        m_fixture->documents().addTemplate(QStringLiteral("thema-ebene"), ETPhotoFunBackground::Content1);
    ground->setStayOnPage(true);
    ground->setNextTemplate(layer);
    DocumentFixture::registerTemplate(ground);
    DocumentFixture::registerTemplate(layer);
    ETPhotoFunModelFotoBook *book = m_fixture->book(4);
    ETPhotoFunPage *page = book->pageListModel()->pageAt(3);
    // Both templates are set on the same page and both remain, because each belongs to a different
    // background type.
    page->setTemplate(ground, 0);
    page->setTemplate(layer, 0);
    auto *text = new ETPhotoFunText(page, QRect(100, 100, 800, 200), 0, false);
    page->addArea(text, true);
    text->setText(QStringLiteral("Titel"));
    const QString designed = m_fixture->path(QStringLiteral("Thema.qpb"));
    QVERIFY(book->save(QFileInfo(designed)));

    // The package is gone: the page keeps the names, and saving writes them back.
    ETPhotoFunTemplateRegistry::forgetTemplate(ground);
    ETPhotoFunTemplateRegistry::forgetTemplate(layer);
    ETPhotoFunModelFotoBook *without = m_fixture->emptyBook();
    without->setFileInfo(QFileInfo(designed));
    QVERIFY(without->load());
    const ETPhotoFunBackground *kept = without->pageListModel()->pageAt(3)->background();
    QVERIFY(kept->templates().isEmpty());
    // The outer parentheses are needed because QCOMPARE is a macro and would otherwise split its
    // arguments at the commas inside the braces.
    QCOMPARE(kept->missingTemplates(), (QMap<int, QString>{{ETPhotoFunBackground::ContentBackground, ground->key()},
                                                            {ETPhotoFunBackground::Content1, layer->key()}}));
    const QString resaved = m_fixture->path(QStringLiteral("Ohne Paket.qpb"));
    QVERIFY(without->save(QFileInfo(resaved)));
    // Looks at the file itself, since a name kept only in the model would be lost with the next
    // load.
    for (const ETPhotoFunTemplate *photoFunTemplate : {ground, layer})
        QVERIFY(projectFileBytes(resaved).contains(
            QStringLiteral("templatename=\"%1\"").arg(photoFunTemplate->key()).toUtf8()));

    // The package is back: so is the design.
    DocumentFixture::registerTemplate(ground);
    DocumentFixture::registerTemplate(layer);
    ETPhotoFunModelFotoBook *again = m_fixture->emptyBook();
    again->setFileInfo(QFileInfo(resaved));
    QVERIFY(again->load());
    const ETPhotoFunBackground *back = again->pageListModel()->pageAt(3)->background();
    // Compares pointers: the names in the file must lead back to the very objects that were
    // registered again, each under its own background type.
    QCOMPARE(back->templateForType(ETPhotoFunBackground::ContentBackground), ground);
    QCOMPARE(back->templateForType(ETPhotoFunBackground::Content1), layer);
    QVERIFY(back->missingTemplates().isEmpty());
    // The book read from the second file equals the one first designed, its text included,
    // although it passed through a book that did not know the templates.
    QCOMPARE(ProjectFixture::snapshot(again), ProjectFixture::snapshot(book));
}

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file, and
// its generated code needs to see that definition.
LUMO_TEST(TestProjectFile)
#include "tst_projectfile.moc"
