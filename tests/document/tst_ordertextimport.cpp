/*
 * Writes small order text files, loads them and checks the photo book that results. One test reads
 * the key map alone; the others go on to the loader, mostly through import(), and then look at
 * pages, frames, texts, backgrounds, recorded message boxes or warnings. Lengths in the files are
 * millimetres, in the book tenths of a millimetre, and a position in the file is the centre of its
 * area, so expected rectangles have to be worked out from both. The tests for hostile and refused
 * files check that the given book stays as it was. Message boxes are recorded outside the fixture
 * and need clearing before an import whose boxes are checked.
 */
#include "configtesthelpers.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"

#include "document/etitemfotobookloader.h"
#include "document/etordertextkeymap.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etprojectfile.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"
#include "templates/etphotofuntemplateconfig.h"
#include "ui/etrequestercontroller.h"

#include <QRegularExpression>

namespace {

// Leaves the reader inside (ALBUM), so keys appended after it come out of the key map with the
// prefix P.
const QByteArray albumHead = "[PRODUCT]\n[PHOTOPRODUCT]\n(ALBUM)\n";
const QString P = QStringLiteral("[PRODUCT].[PHOTOPRODUCT].(ALBUM).");

// The header ends its lines with CR LF and the album part with LF alone, so every file built here
// also checks that both line endings are read.
QByteArray orderText(const QByteArray &keys)
{
    return "; order text\r\n[MAIN]\r\nVERSION=3\r\n" + albumHead + keys;
}

// The frames keep the order in which the page gives its areas, and several tests rely on it when
// they pick frames by index.
QList<ETPhotoFunImage *> orderTextFrames(const ETPhotoFunPage *page)
{
    QList<ETPhotoFunImage *> frames;
    for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType))
        frames.append(qobject_cast<ETPhotoFunImage *>(area));
    return frames;
}

QList<ETPhotoFunText *> orderTextTexts(const ETPhotoFunPage *page)
{
    QList<ETPhotoFunText *> texts;
    for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::TextType))
        texts.append(qobject_cast<ETPhotoFunText *>(area));
    return texts;
}

// The one box naming what the book did not take, or none when nothing is to be named.
void orderTextNotTaken(const QString &notTaken)
{
    // A failing check here leaves this function but not the test that called it, so callers put it
    // last, where nothing after it depends on the result.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    if (notTaken.isEmpty()) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Fotobuch laden"));
    QCOMPARE(boxes.first().text, notTaken);
}

} // namespace

class TestOrderTextImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void hostileFiles_data();
    void hostileFiles();
    void refusedWithoutBook_data();
    void refusedWithoutBook();
    void photoGeometry();
    void pictureNamesStayInTheFolder();
    void texts();
    void bookWithoutCovers_data();
    void bookWithoutCovers();
    void legacyPagesOnInnerPages_data();
    void legacyPagesOnInnerPages();
    void coverPhotoBook();
    void clampBookTitle();
    void coversAndRearBackgrounds();
    void pagesAndNumbers();
    void crowdedPage();

private:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("auftrag.txt"));
    ETPhotoFunModelFotoBook *import(const QByteArray &keys);

    // Qt Test calls init() and cleanup() around every test function and every data row, so files
    // and books of one row don't reach the next.
    std::unique_ptr<ProjectFixture> m_fixture;
};

void TestOrderTextImport::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
}

void TestOrderTextImport::cleanup()
{
    m_fixture.reset();
}

QString TestOrderTextImport::write(const QByteArray &bytes, const QString &name)
{
    // The name also matters to the test of the crowded page, which expects to find "auftrag.txt"
    // in the warning.
    const QString path = m_fixture->path(name);
    LumoTest::writeFile(path, bytes);
    return path;
}

ETPhotoFunModelFotoBook *TestOrderTextImport::import(const QByteArray &keys)
{
    // Through the document, as the program opens such a file.
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    book->setFileInfo(QFileInfo(write(orderText(keys))));
    // A refused file gives null, so callers check the pointer before they use the book.
    if (!book->load())
        return nullptr;
    return book;
}

void TestOrderTextImport::keys_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("album prefix") << albumHead + "TYPE=ALB9" << P + "TYPE" << "ALB9";
    // Spaces go from around key and value, but only the key is put in upper case: the row with
    // "a=b" keeps its small letters.
    QTest::newRow("key in upper case, trimmed") << albumHead + "  alWidth1 =  100 " << P + "ALWIDTH1" << "100";
    // A second name in round brackets takes the place of (ALBUM) and isn't nested below it.
    QTest::newRow("subsection replaced")
        << albumHead + "(OTHER)\nTYPE=X" << "[PRODUCT].[PHOTOPRODUCT].(OTHER).TYPE" << "X";
    // [MAIN] drops both [PHOTOPRODUCT] and (ALBUM), whereas [PHOTOPRODUCT] directly after
    // [PRODUCT] is added to it. The reader thus has to tell top sections from those below them.
    QTest::newRow("top section resets") << albumHead + "[MAIN]\nTYPE=Y" << "[MAIN].TYPE" << "Y";
    QTest::newRow("comment skipped") << albumHead + ";TYPE=Z\nTYPE=W" << P + "TYPE" << "W";
    QTest::newRow("value keeps its '='") << albumHead + "ALFREETEXT1=a=b" << P + "ALFREETEXT1" << "a=b";
    // The two letters take two bytes each here; the next row writes the same word with one byte
    // each, which is invalid UTF-8 and readable only after the switch.
    QTest::newRow("UTF-8 before the switch") << albumHead + "A=Gr\xc3\xbc\xc3\x9f" << P + "A" << "Grüß";
    QTest::newRow("ISO 8859-1 after CHARACTERSET=1")
        << "[MAIN]\nCHARACTERSET=1\n" + albumHead + "A=Gr\xfc\xdf" << P + "A" << "Grüß";
    QTest::newRow("ISO 8859-2 after CHARACTERSET=3")
        << "[MAIN]\nCHARACTERSET=3\n" + albumHead + "A=\xb1\xe8\xbe" << P + "A" << "ąčž";
    // The switch works line by line as the file is read, so the later of two settings holds for
    // the lines that follow it.
    QTest::newRow("back to UTF-8 with 2")
        << "[MAIN]\nCHARACTERSET=1\nCHARACTERSET=2\n" + albumHead + "A=\xc3\xa4" << P + "A" << "ä";
    QTest::newRow("unknown set changes nothing")
        << "[MAIN]\nCHARACTERSET=9\n" + albumHead + "A=\xc3\xa4" << P + "A" << "ä";
}

void TestOrderTextImport::keys()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QMap<QString, QString> keys = ETOrderTextKeyMap::read(QFileInfo(write(text)));
    // value() gives an empty string for a missing key, so presence is checked first, and a failure
    // prints the keys that were found.
    QVERIFY2(keys.contains(key), qPrintable(QStringList(keys.keys()).join(QLatin1Char(' '))));
    QCOMPARE(keys.value(key), value);
}

void TestOrderTextImport::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("line beyond the bound") << "long line";
    QTest::newRow("too many keys") << "keys";
    QTest::newRow("file beyond the bound") << "big";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
    QTest::newRow("binary") << "binary";
}

void TestOrderTextImport::hostileFiles()
{
    QFETCH(QString, kind);
    QString path;
    if (kind == QLatin1String("long line")) {
        // The key and its equals sign add 12 bytes to MaxLineBytes, so the line is just over the
        // bound. TYPE stands before it: that it is missing afterwards shows that the whole file is
        // refused and not merely the long line.
        path = write(orderText("TYPE=ALB15_24\nALFREETEXT1=" + QByteArray(ETOrderTextKeyMap::MaxLineBytes, 'x')));
    } else if (kind == QLatin1String("keys")) {
        QByteArray keys = "TYPE=ALB15_24\n";
        // Counting up to and including MaxKeys gives MaxKeys + 1 keys, one more than allowed even
        // without TYPE and VERSION.
        for (int i = 0; i <= ETOrderTextKeyMap::MaxKeys; ++i)
            keys += "K" + QByteArray::number(i) + "=1\n";
        path = write(orderText(keys));
    } else if (kind == QLatin1String("big")) {
        // Empty lines break neither the bound on lines nor the one on keys, so the size of the
        // file is the only reason left for refusing it.
        path = write(orderText("TYPE=ALB15_24\n" + QByteArray(ETOrderTextKeyMap::MaxBytes, '\n')));
    } else if (kind == QLatin1String("device")) {
        // This device never reaches an end of file, so a reader that goes on until the end would
        // hang or run out of memory instead of failing the check.
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("folder")) {
        path = m_fixture->folder().path();
    } else {
        QByteArray noise;
        // 131 is odd, so every run of 256 steps yields each byte value once, null bytes and line
        // ends included. The noise is the same on each run, which makes a failure repeatable.
        for (int i = 0; i < 4096; ++i)
            noise += char((i * 131) % 256);
        path = write(noise);
    }
    QVERIFY(!ETOrderTextKeyMap::read(QFileInfo(path)).contains(P + "TYPE"));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    // The loader is called directly, without the document in between, and must refuse the file by
    // itself before it adds a page.
    QVERIFY(!ETItemFotoBookLoader::instance()->loadOrderFileFotoBook(QFileInfo(path), book));
    QCOMPARE(book->numberOfPages(), 0);
}

void TestOrderTextImport::refusedWithoutBook_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::newRow("no TYPE") << QByteArray("ALMAXPAGE=4\n");
    // (OTHER) replaces (ALBUM), so this type is stored under a different key and the album has
    // none.
    QTest::newRow("TYPE outside the album") << QByteArray("(OTHER)\nTYPE=ALB15_24\n");
    QTest::newRow("no book of the type") << QByteArray("TYPE=ALB17_26\n");
}

void TestOrderTextImport::refusedWithoutBook()
{
    QFETCH(QByteArray, keys);
    // The book starts out filled, and its state is compared before and after: a load that cleared
    // the book first and found the mistake later would fail here.
    ETPhotoFunModelFotoBook *book = m_fixture->book(8);
    const QString before = ProjectFixture::snapshot(book);
    QVERIFY(!ETProjectFile::instance()->load(QFileInfo(write(orderText(keys))), book));
    QCOMPARE(ProjectFixture::snapshot(book), before);
}

void TestOrderTextImport::photoGeometry()
{
    // The proportions of the pictures decide the heights of the frames: at a width of 1000, 300 by
    // 200 gives 1000 * 200 / 300, cut to 666, while the square picture gives 500 by 500.
    ProjectFixture::writePicture(m_fixture->folder().path(), QStringLiteral("quer.jpg"), QSize(300, 200));
    ProjectFixture::writePicture(m_fixture->folder().path(), QStringLiteral("zwei.jpg"), QSize(200, 200));
    // The first picture's name stands under FILE without a number, but its other keys carry the 1.
    // The fourth entry names page 30 of a book of 24 pages and must not turn up on the two pages
    // checked below.
    ETPhotoFunModelFotoBook *book = import("TYPE=ALB15_24\nALMAXPAGE=24\n"
                                           "FILE=quer.jpg\nALPAGE1=2\nALWIDTH1=100\nALPOS_X1=60\nALPOS_Y1=80\n"
                                           "ALROT1=15\n"
                                           "FILE2=zwei.jpg\nALPAGE2=1\nALWIDTH2=50\nALPOS_X2=260\nALPOS_Y2=30\n"
                                           "FILE3=fehlt.jpg\nALPAGE3=2\nALWIDTH3=40\nALPOS_X3=20\nALPOS_Y3=20\n"
                                           "ALPAGE4=30\nALWIDTH4=40\n");
    QVERIFY(book);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    // Legacy page 2 is inner page 2, page index 4: the left half of the older spread.
    const QList<ETPhotoFunImage *> left = orderTextFrames(pages->pageAt(4));
    QCOMPARE(left.size(), 2);
    // The centre lies at 60 mm, that is 600, and the width is 100 mm, that is 1000, so the left
    // edge is 600 - 500 + 1 = 101. The added one comes from QRect, whose right edge is left +
    // width - 1.
    QCOMPARE(left.at(0)->positionRect(), QRect(101, 467, 1000, 666));
    QCOMPARE(left.at(0)->rotation(), 15);
    QCOMPARE(left.at(0)->image()->fileInfo().fileName(), QStringLiteral("quer.jpg"));
    // A missing picture gives an empty, square frame.
    QCOMPARE(left.at(1)->positionRect(), QRect(1, 1, 400, 400));
    QVERIFY(!left.at(1)->image());
    // Legacy page 1 is inner page 1, page index 3: the right half, whose offset is taken off.
    const QList<ETPhotoFunImage *> right = orderTextFrames(pages->pageAt(3));
    QCOMPARE(right.size(), 1);
    const int pageWidth = pages->pageAt(3)->size().width();
    // The file measures from the left edge of the spread: the centre at 2600 less half the width
    // gives 2351, and taking off the width of the left page makes it a position on the right page.
    QCOMPARE(right.first()->positionRect(), QRect(2600 - 250 + 1 - pageWidth, 300 - 250 + 1, 500, 500));
    QCOMPARE(right.first()->image()->fileInfo().fileName(), QStringLiteral("zwei.jpg"));
}

void TestOrderTextImport::pictureNamesStayInTheFolder()
{
    QTemporaryDir outside;
    ProjectFixture::writePicture(outside.path(), QStringLiteral("geheim.jpg"));
    // The same file name exists inside and outside the folder. The full path of the result then
    // shows which one was taken, where a missing file would only have given an empty frame.
    const QString inside = ProjectFixture::writePicture(m_fixture->folder().path(), QStringLiteral("geheim.jpg"));
    // The names cover an absolute path, steps to parent folders and two with backslashes. The
    // backslash has to be treated as a separator on platforms where it is an ordinary character in
    // file names too.
    const QByteArray names[] = {outside.filePath(QStringLiteral("geheim.jpg")).toUtf8(), "../../geheim.jpg",
                                "C:\\Bilder\\geheim.jpg", "..\\geheim.jpg"};
    QByteArray keys = "TYPE=ALB15_24\nALMAXPAGE=4\n";
    int n = 1;
    for (const QByteArray &name : names) {
        const QByteArray s = QByteArray::number(n++);
        // The first picture needs FILE without a number, the following ones FILE2 to FILE4.
        keys += (s == "1" ? "FILE=" : "FILE" + s + "=") + name + "\nALPAGE" + s + "=2\nALWIDTH" + s + "=10\n";
    }
    // Nothing is left of ".." that could name a picture, so this entry has to give a frame without
    // one.
    keys += "FILE5=..\nALPAGE5=2\nALWIDTH5=10\n";
    ETPhotoFunModelFotoBook *book = import(keys);
    QVERIFY(book);
    const QList<ETPhotoFunImage *> frames = orderTextFrames(book->pages().at(4));
    QCOMPARE(frames.size(), 5);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(frames.at(i)->image()->fileInfo().absoluteFilePath(), inside);
    QVERIFY(!frames.at(4)->image());
}

void TestOrderTextImport::texts()
{
    // Texts 1 and 2 share page, place and size, and the missing turn of text 2 counts as the 0 of
    // text 1, so they become one area. Text 3 lies on the same spot but is turned by 90 degrees
    // and stays separate, which makes two areas out of three texts.
    ETPhotoFunModelFotoBook *book =
        import("TYPE=ALB15_24\nALMAXPAGE=24\n"
               "ALTEXTPAGE1=2\nALFREETEXT1=<b>Sonne</b> & Meer\\nZeile 2\nALTEXTWIDTH1=80\nALTEXTHEIGHT1=20\n"
               "ALTEXTPOS_X1=50\nALTEXTPOS_Y1=30\nALTEXTROT1=0\nALFREETEXTFONT1=2\nALFONTSIZE1=18\n"
               "ALTEXTALIGN1=Center\nALFONTCOLOR1=255,128,0\n"
               "ALTEXTPAGE2=2\nALFREETEXT2=zweiter\nALTEXTWIDTH2=80\nALTEXTHEIGHT2=20\n"
               "ALTEXTPOS_X2=50\nALTEXTPOS_Y2=30\n"
               "ALTEXTPAGE3=2\nALFREETEXT3=gedreht\nALTEXTWIDTH3=80\nALTEXTHEIGHT3=20\n"
               "ALTEXTPOS_X3=50\nALTEXTPOS_Y3=30\nALTEXTROT3=90\nALFONTCOLOR3=1,2\nALTEXTALIGN3=R\n");
    QVERIFY(book);
    const QList<ETPhotoFunText *> texts = orderTextTexts(book->pages().at(4));
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0)->positionRect(), QRect(101, 201, 800, 200));
    const QString merged = texts.at(0)->text();
    // The file holds a backslash followed by the letter n, which becomes a line break. Markup in
    // the text is escaped, so "<b>" shows up as typed and doesn't turn the text bold.
    QVERIFY2(merged.contains(QStringLiteral("&lt;b&gt;Sonne&lt;/b&gt; &amp; Meer<BR />Zeile 2")), qPrintable(merged));
    // The keys in numbers: font 2 gives Times New Roman, size 18 gives 18pt, and 255,128,0 gives
    // #ff8000.
    QVERIFY(merged.contains(QStringLiteral("<div align=\"center\"><span style=\"font-family:Times New Roman; "
                                           "font-size:18pt; color:#ff8000; \">")));
    // The second text of the same place and turn is appended, in its defaults.
    QVERIFY(merged.contains(QStringLiteral("<div align=\"left\"><span style=\"font-family:Arial; font-size:14pt; "
                                           "color:#000000; \">zweiter</span></div>")));
    QCOMPARE(texts.at(1)->rotation(), 90);
    // The alignment is understood as the single letter "R" here and as the full word "Center" in
    // the first text.
    QVERIFY(texts.at(1)->text().contains(QStringLiteral("<div align=\"right\">")));
    // "1,2" lacks the third part of a colour, so the text falls back to black instead of taking a
    // half-read value.
    QVERIFY(texts.at(1)->text().contains(QStringLiteral("color:#000000; ")));
}

void TestOrderTextImport::bookWithoutCovers_data()
{
    QTest::addColumn<QByteArray>("coverKeys");
    QTest::addColumn<int>("legacyPages");
    QTest::addColumn<QString>("notTaken");
    const QString cover =
        QStringLiteral("Die Seite 0 der Datei, ihr Einband, wurde nicht übernommen: das Fotobuch hat keinen Einband.");
    QTest::newRow("picture and text on the cover")
        << QByteArray("FILE=bild.jpg\nALPAGE1=0\nALWIDTH1=10\n"
                      "ALTEXTPAGE9=0\nALFREETEXT9=null\nALTEXTWIDTH9=10\nALTEXTHEIGHT9=10\n")
        << 3 << cover;
    QTest::newRow("text on the cover") << QByteArray("ALTEXTPAGE9=0\nALFREETEXT9=null\nALTEXTWIDTH9=10\n") << 3
                                       << cover;
    // A background and a colour for the cover are dropped without a message; only pictures and
    // texts on page 0 are worth telling the customer about.
    QTest::newRow("only a cover colour") << QByteArray("ALREARID0=x212\nALCOLOR=2\n") << 3 << QString();
    // Both messages share one box, separated by a line break: the cover first, then pages 49 and
    // 50, which lie past the 48 pages this book may have with the fixture's own products.
    QTest::newRow("cover and pages past the largest book")
        << QByteArray("FILE=bild.jpg\nALPAGE1=0\nALWIDTH1=10\n") << 50
        << cover + QStringLiteral("\nDie Seiten 49 bis 50 der Datei wurden nicht übernommen: das Fotobuch hat "
                                  "höchstens 48 Seiten.");
}

// A book without covers has no page for legacy page 0: its pictures and texts lie nowhere,
// least of all over those of legacy page 1, and the customer is told; legacy page n lies
// on inner page n.
void TestOrderTextImport::bookWithoutCovers()
{
    QFETCH(QByteArray, coverKeys);
    QFETCH(int, legacyPages);
    QFETCH(QString, notTaken);
    ProjectFixture::writePicture(m_fixture->folder().path(), QStringLiteral("bild.jpg"));
    // Boxes recorded by an earlier row would otherwise be counted here as well.
    ETRequesterController::clearRecordedBoxes();
    // FILE without a number and text 9 are left to the rows for the cover, while the pages use
    // pictures 2 and 3 and text 1, so no key is written twice.
    ETPhotoFunModelFotoBook *book = import("TYPE=ALB13_24\nALMAXPAGE=" + QByteArray::number(legacyPages) + "\n"
                                           + coverKeys
                                           + "FILE2=bild.jpg\nALPAGE2=1\nALWIDTH2=10\n"
                                             "FILE3=bild.jpg\nALPAGE3=3\nALWIDTH3=10\n"
                                             "ALTEXTPAGE1=1\nALFREETEXT1=eins\nALTEXTWIDTH1=10\nALTEXTHEIGHT1=10\n");
    QVERIFY(book);
    QCOMPARE(book->pages().first()->pageType(), 16);
    int frames = 0;
    int texts = 0;
    // Counting over the whole book catches a cover picture or text that landed on any page: with
    // one astray there would be three frames or two texts.
    for (const ETPhotoFunPage *page : book->pages()) {
        frames += int(orderTextFrames(page).size());
        texts += int(orderTextTexts(page).size());
    }
    QCOMPARE(frames, 2);
    QCOMPARE(texts, 1);
    QCOMPARE(orderTextFrames(book->pages().at(0)).size(), 1);
    const QList<ETPhotoFunText *> first = orderTextTexts(book->pages().at(0));
    QCOMPARE(first.size(), 1);
    QVERIFY(first.first()->text().contains(QStringLiteral("eins")));
    // Without covers legacy page 3 has index 2, that is n - 1, whereas in the books with covers
    // above legacy page n has index n + 2.
    QCOMPARE(orderTextFrames(book->pages().at(2)).size(), 1);

    orderTextNotTaken(notTaken);
}

// One hand-made order text per shipped kind, read with the shipped formats, products and
// templates: every legacy page's picture, text and background on the book's inner page n,
// every picture and text inside its page, the last page kept. A book with fewer pages grows
// to the file's count; pages past the product's largest book are named once.
void TestOrderTextImport::legacyPagesOnInnerPages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("legacyPages");
    QTest::addColumn<int>("bookPages");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("clamp");
    QTest::addColumn<QString>("notTaken");
    QTest::newRow("clamp book") << "ALB6_26" << 26 << 26 << 2970 << 100 << QString();
    QTest::newRow("foil-cover book") << "ALB9_30" << 30 << 30 << 1480 << 0 << QString();
    QTest::newRow("hardcover") << "ALB15_26" << 26 << 26 << 2970 << 0 << QString();
    QTest::newRow("short-cover book") << "ALB13_24" << 24 << 24 << 2100 << 0 << QString();
    // The book can end up larger than the file asks for: 30 legacy pages give 34 inner pages, and
    // the last four get nothing from the file.
    QTest::newRow("hardcover grows") << "ALB15_26" << 30 << 34 << 2970 << 0 << QString();
    // With the shipped products this type ends at 40 pages, not at the 48 of the fixture's own
    // products, so pages 41 to 44 are named in the plural. The next row, with a single page too
    // many, checks the singular.
    QTest::newRow("pages past the largest book")
        << "ALB13_24" << 44 << 40 << 2100 << 0
        << "Die Seiten 41 bis 44 der Datei wurden nicht übernommen: das Fotobuch hat höchstens 40 Seiten.";
    QTest::newRow("one page past the largest book")
        << "ALB9_30" << 39 << 38 << 1480 << 0
        << "Die Seite 39 der Datei wurde nicht übernommen: das Fotobuch hat höchstens 38 Seiten.";
}

void TestOrderTextImport::legacyPagesOnInnerPages()
{
    QFETCH(QString, type);
    QFETCH(int, legacyPages);
    QFETCH(int, bookPages);
    QFETCH(int, pageWidth);
    QFETCH(int, clamp);
    QFETCH(QString, notTaken);
    // Formats, products and templates have to be in place before the import, which looks them up
    // while it builds the book.
    QVERIFY(m_fixture->useShippedBooks());
    QVERIFY(m_fixture->useShippedProducts());
    QVERIFY(m_fixture->loadShippedTemplates());
    ETRequesterController::clearRecordedBoxes();
    // Each page: a picture 40 mm wide and a text 40 mm wide, 20 mm from the left edge of its
    // half of the spread (the odd pages stand on the right half, behind the clamp), and a
    // background that differs from its neighbours'.
    QByteArray keys = "TYPE=" + type.toUtf8() + "\nALMAXPAGE=" + QByteArray::number(legacyPages) + "\n";
    for (int n = 1; n <= legacyPages; ++n) {
        const QByteArray s = QByteArray::number(n);
        const QString name = QStringLiteral("s%1.jpg").arg(n);
        ProjectFixture::writePicture(m_fixture->folder().path(), name);
        // The centre of an area on page 1 of the clamp book lies at (2970 + 100) / 10 + 40 = 347
        // mm, on page 2 at 40 mm. Less half the width of 40 mm, both start 20 mm into their page.
        const QByteArray left = QByteArray::number((n % 2 == 1 ? (pageWidth + clamp) / 10 : 0) + 40);
        keys += (n == 1 ? "FILE=" : "FILE" + s + "=") + name.toUtf8() + "\nALPAGE" + s + "=" + s + "\nALWIDTH" + s
            + "=40\nALPOS_X" + s + "=" + left + "\nALPOS_Y" + s + "=50\n";
        keys += "ALTEXTPAGE" + s + "=" + s + "\nALFREETEXT" + s + "=Seite " + s
            + " \xc3\xa4\xc3\xb6\xc3\xbc & <x>\nALTEXTWIDTH" + s + "=40\nALTEXTHEIGHT" + s + "=10\nALTEXTPOS_X" + s
            + "=" + left + "\nALTEXTPOS_Y" + s + "=90\n";
        // The two backgrounds alternate, so a page that received its neighbour's keys would show
        // the wrong number.
        keys += "ALREARID" + s + "=" + (n % 2 == 1 ? "x574" : "x212") + "\n";
    }
    ETPhotoFunModelFotoBook *book = import(keys);
    QVERIFY(book);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    QCOMPARE(pages->normalPageCount(), bookPages);
    QCOMPARE(pages->firstPage()->size().width(), pageWidth);

    const QList<ETPhotoFunPage *> inner = pages->normalPages();
    // A book that grew has more pages than the file, a book at its largest has fewer, so just the
    // smaller count is compared page by page.
    const int kept = std::min(legacyPages, bookPages);
    // Nothing of the file anywhere else: the empty frames and texts of the layouts aside.
    int pictures = 0;
    int texts = 0;
    for (const ETPhotoFunPage *page : pages->pages()) {
        // Layouts bring empty frames of their own, so a frame counts only with a picture in it;
        // likewise a text counts only with the umlauts that the file's texts contain.
        for (const ETPhotoFunImage *frame : orderTextFrames(page))
            pictures += frame->image() ? 1 : 0;
        for (const ETPhotoFunText *text : orderTextTexts(page))
            texts += text->text().contains(QStringLiteral("äöü")) ? 1 : 0;
    }
    QCOMPARE(pictures, kept);
    QCOMPARE(texts, kept);
    for (int n = 1; n <= kept; ++n) {
        const ETPhotoFunPage *page = inner.at(n - 1);
        const QRect onPage(QPoint(0, 0), page->size());
        const QList<ETPhotoFunImage *> frames = orderTextFrames(page);
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames.first()->image());
        QCOMPARE(frames.first()->image()->fileInfo().fileName(), QStringLiteral("s%1.jpg").arg(n));
        // 20 mm is 200, plus the one from QRect. The same value on left and right pages shows that
        // the offset of the right half and the clamp was taken off.
        QCOMPARE(frames.first()->positionRect().x(), 201);
        QVERIFY(onPage.contains(frames.first()->positionRect()));
        const QList<ETPhotoFunText *> text = orderTextTexts(page);
        QCOMPARE(text.size(), 1);
        QVERIFY2(text.first()->text().contains(QStringLiteral("Seite %1 äöü &amp; &lt;x&gt;").arg(n)),
                 qPrintable(text.first()->text()));
        QCOMPARE(text.first()->positionRect().x(), 201);
        QVERIFY(onPage.contains(text.first()->positionRect()));
        const ETPhotoFunTemplate *background = page->background()->templateForType(1);
        QVERIFY(background);
        QCOMPARE(background->multicolorId(), n % 2 == 1 ? 574 : 212);
    }

    orderTextNotTaken(notTaken);
}

void TestOrderTextImport::coverPhotoBook()
{
    // "ALB6" books show the photo of legacy page 0 on the front cover's title layout.
    ETPhotoFunTemplate *title = m_fixture->documents().addEmptyTemplate(QStringLiteral("titlepage-A4"));
    title->setCategory(QStringLiteral("Layouts"));
    title->setPageType(0xffff);
    title->setTotalSize(QSize(2970, 2100));
    ETPhotoFunTemplateAreaDefinition slot;
    slot.setType(ETPhotoFunTemplateAreaDefinition::ImageType);
    slot.setRect(QRect(100, 100, 1000, 800));
    slot.setAlign(ETPhotoFunTemplateAreaDefinition::AlignAnywhere);
    title->addAreaDefinition(slot);
    DocumentFixture::registerTemplate(title);
    ProjectFixture::writePicture(m_fixture->folder().path(), QStringLiteral("titel.jpg"));
    // The file gives no position for the picture, so its place has to come from the slot of the
    // layout.
    ETPhotoFunModelFotoBook *book = import("TYPE=ALB6_24\nALMAXPAGE=2\nFILE=titel.jpg\nALPAGE1=0\nALWIDTH1=100\n");
    QVERIFY(book);
    ETPhotoFunPage *front = book->pageListModel()->frontCover();
    QVERIFY(front);
    const QList<ETPhotoFunImage *> frames = orderTextFrames(front);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first()->image()->fileInfo().fileName(), QStringLiteral("titel.jpg"));
    QCOMPARE(frames.first()->positionRect(), QRect(100, 100, 1000, 800));
}

// The shipped clamp book: the photo and the text of legacy page 0 make its title on the
// front cover; the first inner page holds legacy page 1 alone.
void TestOrderTextImport::clampBookTitle()
{
    QVERIFY(m_fixture->useShippedBooks());
    QVERIFY(m_fixture->loadShippedTemplates());
    ProjectFixture::writePicture(m_fixture->folder().path(), QStringLiteral("titel.jpg"));
    ProjectFixture::writePicture(m_fixture->folder().path(), QStringLiteral("eins.jpg"));
    // The 347 mm of picture 2 are the width of the left page, the clamp and 40 mm: 297 + 10 + 40.
    // The text of page 0 has neither place nor size, since the title layout decides about both.
    ETPhotoFunModelFotoBook *book = import("TYPE=ALB6_26\nALMAXPAGE=26\n"
                                           "FILE=titel.jpg\nALPAGE1=0\nALWIDTH1=100\n"
                                           "FILE2=eins.jpg\nALPAGE2=1\nALWIDTH2=40\nALPOS_X2=347\nALPOS_Y2=50\n"
                                           "ALTEXTPAGE1=0\nALFREETEXT1=Unser Jahr\n");
    QVERIFY(book);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    ETPhotoFunPage *front = pages->frontCover();
    QVERIFY(front);
    const QList<ETPhotoFunImage *> frames = orderTextFrames(front);
    // The count matters as much as the picture: an empty frame of the layout left beside the
    // filled one would make two.
    QCOMPARE(frames.size(), 1);
    QVERIFY(frames.first()->image());
    QCOMPARE(frames.first()->image()->fileInfo().fileName(), QStringLiteral("titel.jpg"));
    const QList<ETPhotoFunText *> titles = orderTextTexts(front);
    QCOMPARE(titles.size(), 1);
    QVERIFY2(titles.first()->text().contains(QStringLiteral("Unser Jahr")), qPrintable(titles.first()->text()));

    const ETPhotoFunPage *first = pages->firstPage();
    const QList<ETPhotoFunImage *> inner = orderTextFrames(first);
    QCOMPARE(inner.size(), 1);
    QVERIFY(inner.first()->image());
    QCOMPARE(inner.first()->image()->fileInfo().fileName(), QStringLiteral("eins.jpg"));
    QVERIFY(orderTextTexts(first).isEmpty());
}

void TestOrderTextImport::coversAndRearBackgrounds()
{
    // Both templates are created now, but white is registered only for the second import. The
    // first one can therefore show the cover colour chosen by ALCOLOR=2 on its own.
    ETPhotoFunTemplate *red = m_fixture->documents().addTemplate(QStringLiteral("clamp-ff0000"));
    ETPhotoFunTemplate *white = m_fixture->documents().addTemplate(QStringLiteral("Weiß"));
    for (ETPhotoFunTemplate *photoFunTemplate : {red, white}) {
        photoFunTemplate->setCategory(QStringLiteral("Hintergrund"));
        photoFunTemplate->setPageType(0xffff);
    }
    DocumentFixture::registerTemplate(red);
    ETPhotoFunModelFotoBook *covers = import("TYPE=ALB15_24\nALMAXPAGE=3\nALCOLOR=2\n");
    QVERIFY(covers);
    QVERIFY(covers->pageListModel()->frontCover()->background()->templates().contains(red));

    // Every legacy page without a background of its own is white, legacy page 2 a colouring
    // of white.
    DocumentFixture::registerTemplate(white);
    ETPhotoFunModelFotoBook *book = import("TYPE=ALB15_24\nALMAXPAGE=3\nALCOLOR=2\n"
                                           "ALREARID2=x999\nALREARHUE2=30\nALREARFADING2=1\n");
    QVERIFY(book);
    // The same ALCOLOR=2 as before, but with white available the front cover, which has no
    // background key of its own, takes white.
    QVERIFY(book->pageListModel()->frontCover()->background()->templates().contains(white));
    QVERIFY(book->pages().at(5)->background()->templates().contains(white));
    const ETPhotoFunTemplate *coloured = book->pages().at(4)->background()->templateForType(1);
    // The colouring has to be a template of its own. Page index 5 uses white itself, so changing
    // hue and fading on white would colour that page too.
    QVERIFY(coloured && coloured != white);
    QVERIFY(coloured->config());
    QCOMPARE(coloured->config()->hue(), 30);
    QCOMPARE(coloured->config()->fading(), 1);
}

void TestOrderTextImport::pagesAndNumbers()
{
    ETPhotoFunModelFotoBook *book = import("TYPE=ALB15_24\nALMAXPAGE=40\nALPAGENUMBER=1\n");
    QVERIFY(book);
    QCOMPARE(book->numberOfNormalPages(), 40);
    QVERIFY(book->pageNumbersVisible());
    // Beyond the product's largest book the pages end there.
    ETPhotoFunModelFotoBook *big = import("TYPE=ALB15_24\nALMAXPAGE=2000000000\nALPAGENUMBER=0\n");
    QVERIFY(big);
    QCOMPARE(big->numberOfNormalPages(), 96);
    QVERIFY(!big->pageNumbersVisible());
}

// A page takes areas up to the bound; the rest of that page is skipped with one line, the
// other pages are read.
void TestOrderTextImport::crowdedPage()
{
    QByteArray keys = "TYPE=ALB15_24\nALMAXPAGE=24\n";
    // Pictures 2 to 2501 make 2500 entries for page 2. They name no file, so they give empty
    // frames and no picture has to be read for them.
    for (int i = 2; i < 2502; ++i) {
        const QByteArray s = QByteArray::number(i);
        keys += "ALPAGE" + s + "=2\nALWIDTH" + s + "=10\nALPOS_X" + s + "=50\nALPOS_Y" + s + "=50\n";
    }
    // Each text stands 20 mm further to the right than the one before, because texts in the same
    // place would be merged into one area.
    for (int i = 1; i <= 10; ++i) {
        const QByteArray s = QByteArray::number(i);
        keys += "ALTEXTPAGE" + s + "=2\nALFREETEXT" + s + "=t" + s + "\nALTEXTWIDTH" + s + "=10\nALTEXTHEIGHT" + s
            + "=10\nALTEXTPOS_X" + s + "=" + QByteArray::number(20 * i) + "\n";
    }
    keys += "ALPAGE1=3\nALWIDTH1=10\n";
    // Capturing has to begin before the import, as the warnings are given while the file is read.
    const CapturedWarnings warnings;
    ETPhotoFunModelFotoBook *book = import(keys);
    QVERIFY(book);
    const ETPhotoFunPage *crowded = book->pages().at(4);
    QCOMPARE(crowded->areasOfType(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType).size(),
             ETItemFotoBookLoader::MaxAreasPerPage);
    // The pictures have used up the bound on their own, which leaves no room for even one of the
    // ten texts.
    QVERIFY(orderTextTexts(crowded).isEmpty());
    QCOMPARE(orderTextFrames(book->pages().at(5)).size(), 1);
    const QStringList lines = warnings.messages();
    // Hundreds of skipped entries may not produce a line each: a few lines are allowed in total,
    // and exactly one of them names the bound.
    QVERIFY2(lines.size() <= 5, qPrintable(lines.join(QLatin1Char('\n'))));
    const QStringList bound =
        lines.filter(QStringLiteral("more than %1 areas").arg(ETItemFotoBookLoader::MaxAreasPerPage));
    QCOMPARE(bound.size(), 1);
    QVERIFY2(bound.first().contains(QStringLiteral("auftrag.txt")), qPrintable(bound.first()));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the file generated
// by moc has to be included after it.
LUMO_TEST(TestOrderTextImport)
#include "tst_ordertextimport.moc"
