/*
 * Writes small package files into a fresh fixture, loads them through the template registry and
 * compares the packages and templates that come out. init() builds the folders and switches user
 * reports to batch mode, cleanup() undoes both, so files and templates do not pass from one test
 * to the next. An expected warning has to be announced before the load, because the files are read
 * inside it. The tests on lifetime follow templates through QPointer, since a reload keeps
 * replaced templates alive and a reset of the registry frees them.
 */
#include "hostilexml.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "photofunfixture.h"

#include "core/etuserreport.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofunpackage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateconfig.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QFile>
#include <QPointer>

#include <sys/stat.h>

#include <memory>

// Package files in the shipped and per-user "categories" folders: both roots, colour
// variants, content chains and their numbers, names, reloading, and hostile files and names.
class TestPackages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void packageNames_data();
    void packageNames();
    void rootThemeIsTheDefaultTheme();
    void multicolorTemplateIsFollowedByItsVariants();
    void contentsBecomeChains();
    void contentNumbersRunAcrossPackages();
    void samePackageNameReplacesTheOlderPackage();
    void reloadAddsNoDuplicates();
    void reloadKeepsReplacedTemplatesUntilReset();
    void templateFreedElsewhereLeavesTheRegistry();
    void perUserFileReplacesTheShippedOne();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void packageMakesAtMostItsBudget();
    void hostileNamesStayInTheirFolder_data();
    void hostileNamesStayInTheirFolder();
    void linkOutOfTheFolderIsRefused();

private:
    // Built anew by init() for each test function and data row. Destroying it resets the registry,
    // so template pointers taken in a test are dead after cleanup().
    std::unique_ptr<PhotoFunFixture> m_fixture;
};

LUMO_TEST(TestPackages)

namespace {

const QByteArray oneTemplate = "<template name='eins'/>";

// Keeps the order of the list, so comparing the result checks the order of loading as well as the
// names.
QStringList templateNames(const ETPhotoFunTemplateList &list)
{
    QStringList names;
    for (const ETPhotoFunTemplate *t : list)
        names << t->name();
    return names;
}

QByteArray contents(const QByteArray &body)
{
    return "<?xml version='1.0' encoding='UTF-8'?><contents>" + body + "</contents>";
}

} // namespace

void TestPackages::init()
{
    m_fixture = std::make_unique<PhotoFunFixture>();
    QVERIFY(m_fixture->isValid());
    // Malformed files would otherwise raise a box.
    ETUserReport::setBatchMode(true);
}

void TestPackages::cleanup()
{
    // Qt Test calls this after a failed test too, which is why batch mode is switched off here and
    // not at the end of the tests.
    ETUserReport::setBatchMode(false);
    m_fixture.reset();
}

void TestPackages::packageNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("templates");

    QTest::newRow("package attribute") << PhotoFunFixture::templates(oneTemplate, "package='Rosen'")
                                       << QStringLiteral("Rosen") << true << 1;
    QTest::newRow("no package attribute: the file name") << PhotoFunFixture::templates(oneTemplate)
                                                         << QStringLiteral("paket.xml") << true << 1;
    // A well-formed file with an unknown root counts as loaded but gives no templates, and its
    // package attribute is not used: the name stays the file name.
    QTest::newRow("another root reads nothing") << QByteArray("<vorlagen package='x'><template/></vorlagen>")
                                                << QStringLiteral("paket.xml") << true << 0;
    // The name "Rosen" could be read before the text breaks off, yet the package goes by its file
    // name, as a file that fails to parse contributes nothing of its content.
    QTest::newRow("malformed") << QByteArray("<templates package='Rosen'><template") << QStringLiteral("paket.xml")
                               << false << 0;
}

void TestPackages::packageNames()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(bool, loaded);
    QFETCH(int, templates);
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/paket.xml"), file));
    // Qt Test also fails the test if an announced message does not come, so this checks that the
    // malformed file is reported.
    if (!loaded)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error parsing .*paket.xml")));
    ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    QCOMPARE(registry->packages().keys(), QStringList{name});
    const ETPhotoFunPackage *package = registry->packages().value(name);
    QCOMPARE(package->isLoaded(), loaded);
    QCOMPARE(package->file(), m_fixture->shippedPath(QStringLiteral("categories/paket.xml")));
    QCOMPARE(package->templates().size(), templates);
    QCOMPARE(registry->size(), templates);

    // Without a file name there is nothing to read: the package is not loaded and shows a
    // placeholder as its display name.
    const ETPhotoFunPackage nameless{QString()};
    QCOMPARE(nameless.displayName(), QStringLiteral("Paket ohne Namen"));
    QVERIFY(!nameless.isLoaded());
}

void TestPackages::rootThemeIsTheDefaultTheme()
{
    // An empty root theme counts as none and gives "normal". A theme on the template itself goes
    // before the root's, so a2 has "eigen" alone. b1 takes "winter" from the root of its own file.
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/a.xml"),
                                    PhotoFunFixture::templates("<template name='a1'/><template name='a2' theme='eigen'/>",
                                                               "theme=''")));
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/b.xml"),
                                    PhotoFunFixture::templates("<template name='b1'/>", "theme='winter'")));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    QCOMPARE(registry->findTemplate(QStringLiteral("a1"))->themes(), QStringList{QStringLiteral("normal")});
    QCOMPARE(registry->findTemplate(QStringLiteral("a2"))->themes(), QStringList{QStringLiteral("eigen")});
    QCOMPARE(registry->findTemplate(QStringLiteral("b1"))->themes(), QStringList{QStringLiteral("winter")});
}

void TestPackages::multicolorTemplateIsFollowedByItsVariants()
{
    QVERIFY(m_fixture->writeShipped(
        QStringLiteral("categories/bunt.xml"),
        PhotoFunFixture::templates("<template name='vorher'/><template name='Punkte' multicolor='1'/>"
                                   "<template name='nachher'/>")));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    const ETPhotoFunTemplateList list = registry->packages().first()->templates();
    // Three elements, plus 36 colour variants of the multicolor one. In the list "vorher" is at 0,
    // the base at 1, its variants at 2 to 37 and "nachher" at 38, so code that walks the list
    // finds the variants directly behind their base.
    QCOMPARE(list.size(), 3 + 36);
    QCOMPARE(registry->templates(), list.templates());
    const ETPhotoFunTemplate *base = list.at(1);
    QCOMPARE(base->config(), nullptr);
    for (int i = 0; i < 36; ++i) {
        const ETPhotoFunTemplate *variant = list.at(2 + i);
        QCOMPARE(variant->name(), QStringLiteral("Punkte"));
        QCOMPARE(variant->baseTemplate(), base);
        // The addresses are compared: a variant points into the shared colour grid and holds no
        // copy, and the variants follow the order of that grid. The base itself has no
        // configuration, which tells the two apart.
        QCOMPARE(variant->config(), &ETPhotoFunTemplateConfig::colorGrid().at(i));
    }
    QCOMPARE(*list.at(2)->config(), ETPhotoFunTemplateConfig(0, 0));
    QCOMPARE(*list.at(37)->config(), ETPhotoFunTemplateConfig(330, 2));
    QCOMPARE(list.at(38)->name(), QStringLiteral("nachher"));
}

void TestPackages::contentsBecomeChains()
{
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/inhalt.xml"), contents(R"(
        <content theme_id="reise">
         <category>Meer</category>
         <bookversion pathprefix="strand" orientation="landscape">
          <booktypes><booktype>ALB6</booktype><booktype>ALB15</booktype></booktypes>
          <thumbnail filename="strand.png"/>
          <description>Am Strand</description>
          <templates>
           <template align="cover" referenceid="Cover_Strand"><imagename>s1.png</imagename><pdfname>s1.pdf</pdfname>
            <priceclass>11</priceclass>
            <layout><total width="2970" height="2100"/><imagearea left="0" top="0" right="99" bottom="99"/></layout>
           </template>
           <template align="Cover" stayonpage="TRUE" type="content-2" islocked="no"/>
           <template align="left" repeat="everywhere" imagesize="DoublePage"/>
          </templates>
         </bookversion>
         <bookversion category="Hintergrund"><templates><template/></templates></bookversion>
         <bookversion><thumbnail/><templates><template/></templates></bookversion>
        </content>)")));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    // Templates made from contents are entered in the registry but not in the package's own list,
    // so they are reached through the registry here. The five are the three of the first
    // bookversion and one from each of the other two.
    QVERIFY(registry->packages().first()->templates().isEmpty());
    QCOMPARE(registry->size(), 5);

    ETPhotoFunTemplate *first = registry->at(0);
    ETPhotoFunTemplate *second = registry->at(1);
    ETPhotoFunTemplate *third = registry->at(2);
    QCOMPARE(first->nextTemplate(), second);
    QCOMPARE(second->nextTemplate(), third);
    QCOMPARE(third->firstTemplate(), first);
    // The middle page stays on its page: three templates cover two pages.
    QCOMPARE(first->numberOfPages(), 2);

    // The content's category becomes the sub-category, because the category proper is the fixed
    // "Themeninhalt". The description serves as both the name and the content description.
    QCOMPARE(first->type(), 4);
    QCOMPARE(first->category(), QStringLiteral("Themeninhalt"));
    QCOMPARE(first->name(), QStringLiteral("Am Strand"));
    QCOMPARE(first->contentDescription(), QStringLiteral("Am Strand"));
    QCOMPARE(first->themes(), QStringList{QStringLiteral("reise")});
    QCOMPARE(first->subCategory(), QStringLiteral("Meer"));
    QCOMPARE(first->fileName(), QStringLiteral("strand.png"));
    // The number behind "ALB" is the product type: ALB6 gives 6 and ALB15 gives 15.
    QCOMPARE(first->bookTypes(), QList<ETProductType>({ETProductType(6), ETProductType(15)}));
    QCOMPARE(first->contentNumber(), 101);
    QVERIFY(!first->fromTemplatePackage());
    QCOMPARE(first->selectionCategory(), 0);
    QCOMPARE(first->orientation(), 2);
    QCOMPARE(first->align(), 4);
    // The element states no page type. align="cover" yields 0xf4f, while the second template,
    // whose align value is not recognised, gets 16.
    QCOMPARE(first->pageType(), 0xf4f);
    QCOMPARE(first->backgroundType(), 4);
    // A template is locked unless its element says otherwise: this one has no islocked attribute,
    // the second has islocked="no".
    QVERIFY(first->isLocked());
    // Reference ids are stored in lower case, so "Cover_Strand" has to be looked up as
    // "cover_strand".
    QCOMPARE(first->referenceId(), QStringLiteral("cover_strand"));
    QCOMPARE(first->imageName(), QStringLiteral("s1.png"));
    QCOMPARE(first->pdfName(), QStringLiteral("s1.pdf"));
    QCOMPARE(first->imagePathPrefix(), QStringLiteral("strand"));
    QCOMPARE(first->priceClass().toString(), QStringLiteral("11"));
    QCOMPARE(first->totalSize(), QSize(2970, 2100));
    QCOMPARE(first->areaDefinitions().size(), 1);
    // The key joins name, total width and height, theme, image name and pdf name with commas.
    // Changing one of these values gives the template another key.
    QCOMPARE(first->key(), QStringLiteral("Am Strand,2970,2100,reise,s1.png,s1.pdf"));

    // "Cover" in another case is no cover.
    QCOMPARE(second->align(), 7);
    QCOMPARE(second->pageType(), 16);
    QCOMPARE(second->backgroundType(), 64);
    QVERIFY(!second->isLocked());
    // Unlike the align value, "TRUE" is accepted in capitals.
    QVERIFY(second->stayOnPage());
    // A missing priceclass element gives "00", not an empty price class.
    QCOMPARE(second->priceClass().toString(), QStringLiteral("00"));
    QCOMPARE(third->align(), 1);
    QCOMPARE(third->repeat(), 2);
    QCOMPARE(third->imageSize(), 1);
    QCOMPARE(second->imageSize(), 0);

    // Bookversions without thumbnail, or with one lacking its name; orientation by category.
    QCOMPARE(registry->at(3)->fileName(), QStringLiteral("unbekannt.png"));
    // Neither of the last two bookversions states an orientation. The category "Hintergrund" gives
    // 63 and no category gives 1, whereas "landscape" gave 2 above.
    QCOMPARE(registry->at(3)->orientation(), 63);
    QCOMPARE(registry->at(4)->fileName(), QString());
    QCOMPARE(registry->at(4)->orientation(), 1);
    QCOMPARE(registry->at(4)->themes(), QStringList{QStringLiteral("reise")});
}

void TestPackages::contentNumbersRunAcrossPackages()
{
    // Two contents in a.xml and one in b.xml. The third gets 103, so the counter runs on from file
    // to file in the order they are read. Without a theme_id the theme is "normal".
    const QByteArray content = "<content><bookversion><templates><template/></templates></bookversion></content>";
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/a.xml"), contents(content + content)));
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/b.xml"), contents(content)));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    QCOMPARE(registry->size(), 3);
    QCOMPARE(registry->at(0)->contentNumber(), 101);
    QCOMPARE(registry->at(1)->contentNumber(), 102);
    QCOMPARE(registry->at(2)->contentNumber(), 103);
    QCOMPARE(registry->at(0)->themes(), QStringList{QStringLiteral("normal")});
}

void TestPackages::samePackageNameReplacesTheOlderPackage()
{
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/a.xml"),
                                    PhotoFunFixture::templates("<template name='alt'/>", "package='Rosen'")));
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/b.xml"),
                                    PhotoFunFixture::templates("<template name='neu'/>", "package='Rosen'")));
    ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    QCOMPARE(registry->packages().size(), 1);
    // b.xml is read after a.xml, and the later file keeps the name they share.
    QCOMPARE(templateNames(registry->packages().value(QStringLiteral("Rosen"))->templates()),
             QStringList{QStringLiteral("neu")});
    // The templates of the replaced package stay, the older ones first.
    QCOMPARE(templateNames(*registry), QStringList({QStringLiteral("alt"), QStringLiteral("neu")}));

    // Constructing a package is enough to enter it: it takes the name "Rosen" from its file, and
    // the package that held the name until then is deleted. The QPointer turns null at that
    // moment, so the check does not touch freed memory.
    QPointer<ETPhotoFunPackage> replaced = registry->packages().value(QStringLiteral("Rosen"));
    auto *another = new ETPhotoFunPackage(QStringLiteral("a.xml"));
    QVERIFY(replaced.isNull());
    QCOMPARE(registry->packages().value(QStringLiteral("Rosen")), another);
    // A deleted package takes itself out of the registry's map, so no dangling entry is left under
    // its name.
    delete another;
    QVERIFY(registry->packages().isEmpty());
}

void TestPackages::reloadAddsNoDuplicates()
{
    // The package's name differs from its file name: by name alone it would load again.
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/rosen.xml"),
                                    PhotoFunFixture::templates("<template name='r'/><template name='m' multicolor='1'/>",
                                                               "package='Rosen'")));
    ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    // "r", "m" and the 36 colour variants of "m".
    QCOMPARE(registry->size(), 38);
    const QList<ETPhotoFunTemplate *> before = registry->templates();

    // The warning names the file, not the package "Rosen". One announcement covers one message, so
    // it is repeated before the second load below.
    QTest::ignoreMessage(QtWarningMsg, "Package rosen.xml bereits geladen");
    // With false, what is loaded stays and new files are added; with true, further down, the list
    // is built again from nothing.
    registry->loadPackages(false);
    // The lists hold pointers, so equality means the very same objects and not merely templates
    // with equal names.
    QCOMPARE(registry->templates(), before);

    // A file that came later is read; the known one is not.
    QVERIFY(PhotoFunFixture::writeUser(QStringLiteral("categories/neu.xml"),
                                       PhotoFunFixture::templates("<template name='neu'/>")));
    QTest::ignoreMessage(QtWarningMsg, "Package rosen.xml bereits geladen");
    registry->loadPackages(false);
    QCOMPARE(registry->size(), 39);
    // A late file is appended, so the positions 0 to 37 of the templates already loaded do not
    // shift.
    QCOMPARE(registry->at(38)->name(), QStringLiteral("neu"));

    // Starting over reads every file once.
    registry->loadPackages(true);
    QCOMPARE(registry->size(), 39);
    QCOMPARE(registry->packages().keys(), QStringList({QStringLiteral("Rosen"), QStringLiteral("neu.xml")}));
}

void TestPackages::reloadKeepsReplacedTemplatesUntilReset()
{
    QVERIFY(m_fixture->writeShipped(
        QStringLiteral("categories/rosen.xml"),
        PhotoFunFixture::templates("<template name='r'/><template name='m' multicolor='1'/>")));
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/inhalt.xml"),
                                    contents("<content><bookversion><templates><template/><template/></templates>"
                                             "</bookversion></content>")));
    ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    // QPointer becomes null when its object is destroyed. That lets the test ask later whether a
    // template still lives without reading freed memory.
    QList<QPointer<ETPhotoFunTemplate>> before;
    for (ETPhotoFunTemplate *t : *registry)
        before << t;
    // 38 from rosen.xml (two elements and 36 variants) and the two linked templates of inhalt.xml,
    // so content templates are covered by the same rule.
    QCOMPARE(before.size(), 40);

    // A document opened before the reload still points at the old templates: they stay
    // alive, out of the list, and the list holds the new ones.
    const QPointer<ETPhotoFunTemplate> oldRose = registry->findTemplate(QStringLiteral("r"));
    registry->loadPackages(true);
    QCOMPARE(registry->size(), 40);
    for (const QPointer<ETPhotoFunTemplate> &old : std::as_const(before)) {
        QVERIFY(old);
        QVERIFY(!registry->contains(old));
    }
    QCOMPARE(oldRose->name(), QStringLiteral("r"));
    // The lookup by name finds the new generation, although the old "r" is still alive under the
    // same name.
    const QPointer<ETPhotoFunTemplate> newRose = registry->findTemplate(QStringLiteral("r"));
    QVERIFY(newRose && newRose != oldRose);

    // A second reload keeps both generations.
    registry->loadPackages(true);
    QVERIFY(oldRose && newRose);

    // Going, the registry frees every template it ever held, each once.
    ETPhotoFunTemplateRegistry::resetForTests();
    // Every template of the first generation has to be gone, although it left the list two reloads
    // ago.
    for (const QPointer<ETPhotoFunTemplate> &old : std::as_const(before))
        QVERIFY(old.isNull());
    QVERIFY(newRose.isNull());
}

void TestPackages::templateFreedElsewhereLeavesTheRegistry()
{
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/rosen.xml"),
                                    PhotoFunFixture::templates("<template name='r'/><template name='s'/>")));
    ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();

    // One in the list, one replaced by a reload, one entered twice: freed by their own
    // owner, none is named or freed by the registry again.
    delete registry->findTemplate(QStringLiteral("s"));
    QCOMPARE(templateNames(*registry), QStringList{QStringLiteral("r")});
    // After the reload this template is out of the list but still held by the registry. Deleting
    // it has to remove it from there too, or the reset at the end would free it a second time.
    ETPhotoFunTemplate *replaced = registry->findTemplate(QStringLiteral("r"));
    registry->loadPackages(true);
    delete replaced;
    QCOMPARE(templateNames(*registry), QStringList({QStringLiteral("r"), QStringLiteral("s")}));
    // A template made by hand is not in the registry until it is appended, and append() accepts
    // the same pointer twice: two loaded ones and two entries make 4. The delete removes both
    // entries at once, which leaves 2.
    auto *twice = new ETPhotoFunTemplate;
    registry->append(twice);
    registry->append(twice);
    QCOMPARE(registry->size(), 4);
    delete twice;
    QCOMPARE(registry->size(), 2);

    // Entered twice and left to the registry: freed once when it goes.
    const QPointer<ETPhotoFunTemplate> kept = new ETPhotoFunTemplate;
    registry->append(kept);
    registry->append(kept);
    ETPhotoFunTemplateRegistry::resetForTests();
    QVERIFY(kept.isNull());
}

void TestPackages::perUserFileReplacesTheShippedOne()
{
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/b.xml"),
                                    PhotoFunFixture::templates("<template name='geliefert'/>")));
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/c.xml"),
                                    PhotoFunFixture::templates("<template name='c'/>")));
    QVERIFY(PhotoFunFixture::writeUser(QStringLiteral("categories/b.xml"),
                                       PhotoFunFixture::templates("<template name='eigen'/>")));
    QVERIFY(PhotoFunFixture::writeUser(QStringLiteral("categories/a.XML"),
                                       PhotoFunFixture::templates("<template name='a'/>")));
    // The file name decides what is read: "a.XML" counts in spite of its capitals, while "d.txt"
    // is passed over although its content is a valid package.
    QVERIFY(PhotoFunFixture::writeUser(QStringLiteral("categories/d.txt"),
                                       PhotoFunFixture::templates("<template name='d'/>")));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    // The files of both folders are merged and sorted by name: a.XML, b.xml, c.xml. The
    // replacement is per file name, so the shipped c.xml is still read and the shipped b.xml is
    // not read at all.
    QCOMPARE(templateNames(*registry), QStringList({QStringLiteral("a"), QStringLiteral("eigen"), QStringLiteral("c")}));
    QCOMPARE(registry->packages().value(QStringLiteral("b.xml"))->file(),
             PhotoFunFixture::userPath(QStringLiteral("categories/b.xml")));
}

void TestPackages::hostileFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("warning");

    QTest::newRow("truncated") << QByteArray("<templates><template name='x'/><templ") << "Error parsing";
    // Forty nested elements inside the root exceed the limit of 32 levels.
    QByteArray deep = PhotoFunFixture::templates(QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40));
    QTest::newRow("nested too deep") << deep << "tiefer als 32 Ebenen";
    QTest::newRow("too many elements") << PhotoFunFixture::templates(QByteArray("<a/>").repeated(250001))
                                       << "mehr als 250000 Elemente";
    // Qt's stream reader compares each attribute with all before it: this one element would
    // keep it busy for minutes, so it is measured before any parser sees it.
    QByteArray wide = "<templates><template";
    for (int i = 0; i < 200000; ++i)
        wide += " a" + QByteArray::number(i) + "='1'";
    QTest::newRow("wide element") << wide + "/></templates>" << "more than 1000 attributes in one element";
    // The blanks alone reach 8388608 bytes and the surrounding tags push the file past the limit.
    // It has no elements inside the root, so no other limit can be the one that refuses it.
    QByteArray huge = PhotoFunFixture::templates(QByteArray(8 * 1024 * 1024, ' '));
    QTest::newRow("too large") << huge << "größer als 8388608 Bytes";
    // Each entity repeats the one before it ten times: a is 10 characters, b 100, c 1000, d 10000
    // and e 100000. The file is refused for declaring entities at all, before their size matters.
    QTest::newRow("entity bomb") << QByteArray("<?xml version='1.0'?><!DOCTYPE t [<!ENTITY a 'aaaaaaaaaa'>"
                                               "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                                               "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
                                               "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
                                               "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>]>"
                                               "<templates><template name='&e;'/></templates>")
                                 << "the document type declares entities";
    // The default would give each of the 1000 elements a name of 1000 characters: a million
    // characters from a file of about 12000 bytes. The element and attribute limits do not catch
    // this, so the declaration itself is refused.
    QTest::newRow("attribute defaults")
        << QByteArray("<?xml version='1.0'?><!DOCTYPE templates [<!ATTLIST template name CDATA '" + QByteArray(1000, 'x')
                      + "'>]><templates>" + QByteArray("<template/>").repeated(1000) + "</templates>")
        << "the document type declares markup";
    // The parser would read these in the encoding the declaration names.
    const QByteArray defaults = "<?xml version='1.0'?><!DOCTYPE templates [<!ATTLIST template name CDATA '"
                                + QByteArray(1000, 'x') + "'>]><templates>"
                                + QByteArray("<template></template>").repeated(10) + "</templates>";
    for (const char *encoding : {"UTF-16LE", "UTF-16BE", "UTF-32"}) {
        QTest::addRow("attribute defaults behind a declaration naming %s", encoding)
            << HostileXml::declaredIn(encoding, defaults)
            << QStringLiteral("the declaration names the encoding %1 but is not written in it").arg(QLatin1String(encoding));
    }
    // The expected warning is the one for the plain text, so the encoding must not hide the
    // declaration from the check.
    QTest::newRow("attribute defaults in UTF-7") << HostileXml::inUtf7(defaults) << "the document type declares markup";
}

void TestPackages::hostileFilesAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, warning);
    // "boese.xml" sorts before "gut.xml", so the refused file comes first and must not stop the
    // loading of the next one.
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/boese.xml"), file));
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/gut.xml"),
                                    PhotoFunFixture::templates("<template name='gut'/>")));
    // The warning texts are escaped and matched anywhere in the message, so the rows need only the
    // part that tells the reason.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    // The bad file gives an empty package; the good one is read all the same.
    QCOMPARE(templateNames(*registry), QStringList{QStringLiteral("gut")});
    // The package is still entered under its file name, so a caller has to ask isLoaded() and not
    // just whether the entry exists.
    QVERIFY(!registry->packages().value(QStringLiteral("boese.xml"))->isLoaded());
}

void TestPackages::packageMakesAtMostItsBudget()
{
    // 300 multicolor templates would make 300 x 37 templates.
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/viel.xml"),
                                    PhotoFunFixture::templates(QByteArray("<template multicolor='1'/>").repeated(300))));
    // Five templates too many in a single chain, so the limit is reached in the middle of a
    // bookversion. The empty content behind it shows that what follows raises no second warning.
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/viele-inhalte.xml"),
                                    contents(QByteArray("<content><bookversion><templates>")
                                             + QByteArray("<template/>").repeated(ETPhotoFunPackage::MaxTemplates + 5)
                                             + "</templates></bookversion></content><content/>")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("viel.xml: mehr als 10000 Templates")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("viele-inhalte.xml: mehr als 10000 Templates")));
    // Each announcement above takes one message, and this turns a further one into a failure: a
    // package reports its limit once and not for every template it leaves out.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("mehr als")));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    // The limit counts per package, so two full packages give twice the number. 270 groups of 37
    // make 9990, which means the 271st group is cut after its base and nine variants to end at
    // exactly 10000.
    QCOMPARE(registry->size(), 2 * ETPhotoFunPackage::MaxTemplates);
    QCOMPARE(registry->packages().value(QStringLiteral("viel.xml"))->templates().size(), ETPhotoFunPackage::MaxTemplates);
}

void TestPackages::hostileNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("thumbnail");

    QTest::newRow("plain") << QStringLiteral("bild.png") << false << QStringLiteral("thumbnails/bild.png");
    QTest::newRow("sub-folder") << QStringLiteral("unter/bild.png") << false << QStringLiteral("thumbnails/unter/bild.png");
    // A leading "../funproducts/" is dropped, and the rest is looked up in the usual folder.
    QTest::newRow("older packages' prefix") << QStringLiteral("../funproducts/bild.png") << false
                                            << QStringLiteral("thumbnails/bild.png");
    // Backslashes count as separators, so the same prefix is recognised in this spelling.
    QTest::newRow("backslashes") << QStringLiteral("..\\funproducts\\unter\\bild.png") << false
                                 << QStringLiteral("thumbnails/unter/bild.png");
    QTest::newRow("up and out") << QStringLiteral("../../geheim.png") << true << QString();
    // With the separators converted this is unter/../../geheim.png, which ends one level above the
    // folder.
    QTest::newRow("up with backslashes") << QStringLiteral("unter\\..\\..\\geheim.png") << true << QString();
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << true << QString();
    // The prefix is dropped once. What is left, ../funproducts/x.png, still leads upwards and is
    // refused.
    QTest::newRow("prefix twice") << QStringLiteral("../funproducts/../funproducts/x.png") << true << QString();
}

void TestPackages::hostileNamesStayInTheirFolder()
{
    QFETCH(QString, fileName);
    QFETCH(bool, refused);
    QFETCH(QString, thumbnail);
    // toHtmlEscaped() leaves single quotes alone and the attribute is enclosed in them, so a name
    // in the table must not contain one.
    const QString element = QStringLiteral("<template name='t' filename='%1'/>").arg(fileName.toHtmlEscaped());
    QVERIFY(m_fixture->writeShipped(QStringLiteral("categories/p.xml"), PhotoFunFixture::templates(element.toUtf8())));
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("p.xml, Template \"t\": Dateiname .* verlässt")));
    // The pattern matches any warning that has text. The accepted names must therefore load
    // silently, and a refused name may be reported once, even though its paths are asked for
    // several times below.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const ETPhotoFunTemplateRegistry *registry = PhotoFunFixture::loadRegistry();
    const ETPhotoFunTemplate *t = registry->findTemplate(QStringLiteral("t"));
    QVERIFY(t);
    if (refused) {
        // The template itself stays in the registry. A refused name leaves it with empty paths and
        // a null image, which callers have to expect.
        QVERIFY(t->templateFileInfo().filePath().isEmpty());
        QVERIFY(t->imageFileInfo().filePath().isEmpty());
        QVERIFY(t->backgroundImage().isNull());
        return;
    }
    // Missing files resolve to the shipped folder; the per-user one is asked first.
    QCOMPARE(t->imageFileInfo().filePath(), m_fixture->shippedPath(thumbnail));
    // The picture is written after the load and the registry is not loaded again, so the next call
    // has to look at the disk anew and not return the path it gave before.
    QVERIFY(PhotoFunFixture::writePicture(PhotoFunFixture::userPath(thumbnail), QSize(4, 4), Qt::red));
    QCOMPARE(t->imageFileInfo().filePath(), PhotoFunFixture::userPath(thumbnail));
}

void TestPackages::linkOutOfTheFolderIsRefused()
{
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("geheim.png"));
    QVERIFY(PhotoFunFixture::writePicture(secret, QSize(4, 4), Qt::blue));
    QDir().mkpath(m_fixture->shippedPath(QStringLiteral("templates")));
    QVERIFY(QFile::link(secret, m_fixture->shippedPath(QStringLiteral("templates/link.png"))));
    // The link is the folder here and "geheim.png" inside it is an ordinary file, so checking only
    // the last part of the path would miss it.
    QVERIFY(QFile::link(outside.path(), m_fixture->shippedPath(QStringLiteral("templates/ordner"))));
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("templates/echt.png")), QSize(4, 4),
                                          Qt::green));
    QVERIFY(QFile::link(m_fixture->shippedPath(QStringLiteral("templates/echt.png")),
                        m_fixture->shippedPath(QStringLiteral("templates/innen.png"))));
    // Opening a FIFO for reading blocks until somebody writes to it, so the test would hang here
    // if the type were not checked first.
    QVERIFY(::mkfifo(QFile::encodeName(m_fixture->shippedPath(QStringLiteral("templates/fifo.png"))).constData(), 0600)
            == 0);

    const QString templates = m_fixture->shippedPath(QStringLiteral("templates"));
    QVERIFY(ETPhotoFunFiles::resolveIn(templates, QStringLiteral("link.png")).filePath().isEmpty());
    QVERIFY(ETPhotoFunFiles::resolveIn(templates, QStringLiteral("ordner/geheim.png")).filePath().isEmpty());
    QVERIFY(ETPhotoFunFiles::resolveIn(templates, QStringLiteral("fifo.png")).filePath().isEmpty());
    // The name stays inside its folder, but /dev/zero is a device that can be read without end.
    QVERIFY(ETPhotoFunFiles::resolveIn(QStringLiteral("/dev"), QStringLiteral("zero")).filePath().isEmpty());
    // A link that stays within the folder is accepted, and the result is the path of the link and
    // not that of its target.
    QCOMPARE(ETPhotoFunFiles::resolveIn(templates, QStringLiteral("innen.png")).filePath(),
             m_fixture->shippedPath(QStringLiteral("templates/innen.png")));

    // A template outside the registry resolves its file name under the same rules. The green pixel
    // shows that the picture was read through the link.
    ETPhotoFunTemplate t;
    t.setFileName(QStringLiteral("link.png"));
    QVERIFY(t.backgroundImage().isNull());
    t.setFileName(QStringLiteral("innen.png"));
    QCOMPARE(t.backgroundImage().pixelColor(0, 0), QColor(Qt::green));

    // A FIFO or a link to a device among the package files is never opened.
    QDir().mkpath(m_fixture->shippedPath(QStringLiteral("categories")));
    QVERIFY(::mkfifo(QFile::encodeName(m_fixture->shippedPath(QStringLiteral("categories/fifo.xml"))).constData(), 0600)
            == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_fixture->shippedPath(QStringLiteral("categories/null.xml"))));
    // Neither entry is listed, so loading does not come to the point of opening them.
    QVERIFY(ETPhotoFunFiles::listXmlFiles(QStringLiteral("categories")).isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("fifo.xml: keine reguläre Datei")));
    // readXml() refuses the FIFO by itself when handed its path directly, so it does not depend on
    // the filtering in listXmlFiles().
    QVERIFY(ETPhotoFunFiles::readXml(QFileInfo(m_fixture->shippedPath(QStringLiteral("categories/fifo.xml")))).isNull());
    QVERIFY(PhotoFunFixture::loadRegistry()->isEmpty());
}

#include "tst_packages.moc"
