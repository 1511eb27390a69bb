/*
 * Tests the import of .pbf photo books by building such files and loading them into a book. The
 * pbf helpers compose XML in the file's own units, write() scrambles the document and stores it as
 * Buch.pbf, and import() loads it through the book, while some tests call ETProjectFile directly.
 * Results are read from the pages, from warnings and from the message boxes that
 * ETRequesterController records. Those boxes and the flags of the one ETItemFotoBookLoaderPBF
 * instance lie outside the fixture, so init() and cleanup() clear the boxes. Pictures have to be
 * written before the load starts.
 */
#include "configtesthelpers.h"
#include "hostilexml.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"

#include "core/etxmlconfig.h"
#include "document/etitemfotobookloaderpbf.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etprojectfile.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"
#include "ui/etrequestercontroller.h"

#include <QRegularExpression>

namespace {

// The stored form of the older editor: the document XORed with the key.
QByteArray pbfScrambled(const QByteArray &xml)
{
    // XOR is its own inverse, so the same loop would turn a stored file back into XML. The nine
    // key bytes repeat: byte 9 meets key byte 0 again, byte 10 key byte 1. Empty input stays
    // empty.
    QByteArray data = xml;
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(data[i] ^ ETXmlScrambleKey[i % 9]);
    return data;
}

QString pbfBox(double cx, double cy, double w, double h)
{
    // Boxes are given by centre and size, in units ten times as large as those of the pages. A
    // centre of 50 and a width of 40 put the left edge at 50 - 20 = 30, which is 300 on the page.
    return QStringLiteral("client_h_center=\"%1\" client_v_center=\"%2\" client_h_size=\"%3\" client_v_size=\"%4\"")
        .arg(cx)
        .arg(cy)
        .arg(w)
        .arg(h);
}

QString pbfLabel(const QString &text, const QString &font = QString(), double cx = 50)
{
    // One arg() call fills all three places, so a percent sign with a digit inside a text is not
    // taken for a marker. Nothing is escaped here: text has to be valid inside an attribute, and
    // font has to be a whole element or empty.
    return QStringLiteral("<label_def %1 angle=\"0\"><text value=\"%2\"/>%3</label_def>")
        .arg(pbfBox(cx, 50, 40, 20), text, font);
}

QString pbfSpread(const QString &left, const QString &right)
{
    // The halves are 297 wide, with centres at 297 / 2 = 148.5 and 297 + 148.5 = 445.5. Boxes
    // inside a half are still measured from the left edge of the spread, so a label centred at 50
    // in the right half lies 247 to the left of that half's edge.
    return QStringLiteral("<page_def client_h_size=\"594\" client_v_size=\"210\" tag=\"7\">"
                          "<print_def client_h_center=\"148.5\" client_v_center=\"105\" client_h_size=\"297\" "
                          "client_v_size=\"210\" tag=\"1\">%1</print_def>"
                          "<print_def client_h_center=\"445.5\" client_v_center=\"105\" client_h_size=\"297\" "
                          "client_v_size=\"210\" tag=\"2\">%2</print_def></page_def>")
        .arg(left, right);
}

QList<ETPhotoFunText *> pbfTexts(const ETPhotoFunPage *page)
{
    QList<ETPhotoFunText *> texts;
    for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::TextType))
        texts.append(qobject_cast<ETPhotoFunText *>(area));
    return texts;
}

ETPhotoFunImage *pbfFrame(const ETPhotoFunPage *page)
{
    return qobject_cast<ETPhotoFunImage *>(page->areas().nextImageArea(nullptr));
}

} // namespace

class TestPbfImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void spreadsAndPageIndexes();
    void bookPages_data();
    void bookPages();
    void bookSizes_data();
    void bookSizes();
    void refused_data();
    void refused();
    void fontsAndColours();
    void texts();
    void thousandsOfLabelsOnOnePage();
    void flagsAndSummary();
    void pictureNames();
    void coversAndBackgrounds();

private:
    QString write(const QString &body, const QString &rootAttributes = QStringLiteral("product_id=\"Photobooks.A4\""));
    ETPhotoFunModelFotoBook *import(const QString &body);

    std::unique_ptr<ProjectFixture> m_fixture;
};

void TestPbfImport::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
    // The books as the program ships them: every size of these files has two cover rows.
    QVERIFY(m_fixture->useShippedBooks());
    ETRequesterController::clearRecordedBoxes();
}

void TestPbfImport::cleanup()
{
    m_fixture.reset();
    ETRequesterController::clearRecordedBoxes();
}

QString TestPbfImport::write(const QString &body, const QString &rootAttributes)
{
    // The name is fixed, so a second call within one test replaces the first file. The tests put
    // their pictures into Buch-Dateien beside it.
    const QString path = m_fixture->path(QStringLiteral("Buch.pbf"));
    LumoTest::writeFile(path, pbfScrambled(QStringLiteral("<photobook_def %1>%2</photobook_def>")
                                               .arg(rootAttributes, body)
                                               .toUtf8()));
    return path;
}

ETPhotoFunModelFotoBook *TestPbfImport::import(const QString &body)
{
    // Through the document, as the program opens such a file.
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    // Has to come before load(), which is given no path of its own. A failed load returns null,
    // and callers check for that before they touch a page.
    book->setFileInfo(QFileInfo(write(body)));
    if (!book->load())
        return nullptr;
    return book;
}

void TestPbfImport::spreadsAndPageIndexes()
{
    QString body = QStringLiteral("<document_elements/>");
    for (int spread = 0; spread < 3; ++spread)
        body += pbfSpread(pbfLabel(QStringLiteral("L%1").arg(spread)), pbfLabel(QStringLiteral("R%1").arg(spread)));
    ETPhotoFunModelFotoBook *book = import(body);
    QVERIFY(book);
    QCOMPARE(book->productType().code(), 6);
    // The first spread on the covers, the next ones from the first inner page on.
    const QList<int> indexes{0, 1, 2, 3, 4, 5};
    const QStringList labels{"L0", "R0", "L1", "R1", "L2", "R2"};
    for (int i = 0; i < indexes.size(); ++i) {
        const QList<ETPhotoFunText *> texts = pbfTexts(book->pages().at(indexes.at(i)));
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first()->text().contains(labels.at(i)), qPrintable(texts.first()->text()));
    }
    // A label's box is taken off the page's place in its spread and the spread's extra width.
    const ETPhotoFunPage *right = book->pages().at(1);
    // Counted in page units: 5940 is the spread width of 594 times ten, and offset is how much
    // wider two real pages are. With pages 2970 wide it is 0, and the label's left edge of 500 -
    // 200 = 300 only loses the page's place in the spread.
    const int offset = 2 * right->size().width() - 5940;
    QCOMPARE(pbfTexts(right).first()->positionRect(),
             QRect(500 - 200 - right->pageBundle().position(right).x() + offset, 400, 400, 200));
}

// A book as the older editor stored it, for every kind such a file can describe, read with
// the shipped formats, products and templates: the cover spread, then spreads of two inner
// pages, each page with a picture, a label and a background. Spread k holds the inner pages
// 2k - 1 and 2k, everything of a page on it, the last one kept; the spreads past the
// product's largest book are named once.
void TestPbfImport::bookPages_data()
{
    QTest::addColumn<QString>("productId");
    QTest::addColumn<int>("spreads");
    QTest::addColumn<QSize>("pageSize");
    QTest::addColumn<int>("bookPages");
    QTest::addColumn<QString>("notTaken");
    QTest::newRow("clamp book") << "Photobooks.A4" << 13 << QSize(2970, 2100) << 34 << QString();
    QTest::newRow("square clamp book") << "Photobooks.Sqr21" << 13 << QSize(2100, 2100) << 34 << QString();
    QTest::newRow("foil-cover book") << "Photobooks.Booklet" << 15 << QSize(1480, 1050) << 38 << QString();
    // 22 spreads hold 44 inner pages, 6 more than the largest book of 38 takes, which gives the
    // range 39 to 44 in the message.
    QTest::newRow("pages past the largest book")
        << "Photobooks.Booklet" << 22 << QSize(1480, 1050) << 38
        << "Die Seiten 39 bis 44 der Datei wurden nicht übernommen: das Fotobuch hat höchstens 38 Seiten.";
}

void TestPbfImport::bookPages()
{
    QFETCH(QString, productId);
    QFETCH(int, spreads);
    QFETCH(QSize, pageSize);
    QFETCH(int, bookPages);
    QFETCH(QString, notTaken);
    QVERIFY(m_fixture->useShippedProducts());
    QVERIFY(m_fixture->loadShippedTemplates());
    const QString folder = m_fixture->path(QStringLiteral("Buch-Dateien"));
    const int width = pageSize.width() / 10;
    // n is the number of the inner page, tag its side, and left the x of its left edge in the
    // spread, 0 or the page width. Writing the picture is a side effect, so building the body also
    // fills the folder the load reads from.
    auto page = [&](int n, int tag, int left) {
        const QString name = QStringLiteral("s%1.jpg").arg(n);
        ProjectFixture::writePicture(folder, name);
        // arg() fills the lowest marker still left, so the calls have to follow the numbering from
        // 1 to 9, and an inserted value must not bring a marker of its own. The photo is centred
        // at 20, 15 with a size of 40 by 30, so it fills its frame exactly.
        return QStringLiteral("<print_def %1 tag=\"%2\"><photo_def %3><file filename=\"C:\\bg\\%4.jpg\"/></photo_def>"
                              "<picture_def %5 angle=\"0\"><photo_def %6><file filename=\"%7\"/></photo_def>"
                              "</picture_def><label_def %8 angle=\"0\"><text value=\"Seite %9\"/></label_def>"
                              "</print_def>")
            .arg(pbfBox(left + width / 2.0, pageSize.height() / 20.0, width, pageSize.height() / 10.0))
            .arg(tag)
            .arg(pbfBox(1, 1, 1, 1))
            .arg(n % 2 == 1 ? 574 : 212)
            .arg(pbfBox(left + 50, 30, 40, 30), pbfBox(20, 15, 40, 30), name, pbfBox(left + 50, 80, 40, 10))
            .arg(n);
    };
    // The cover spread has its only page in the right half, centred at 1.5 page widths, and the
    // cover picture directly below page_def. It uses up no inner page, so the next spread starts
    // with page 1.
    QString body = QStringLiteral("<page_def client_h_size=\"%1\" client_v_size=\"%2\" tag=\"1\">"
                                  "<photo_def><file filename=\"Black_01.jpg\"/></photo_def>"
                                  "<print_def %3 tag=\"0\">%4</print_def></page_def>")
                       .arg(2 * width)
                       .arg(pageSize.height() / 10)
                       .arg(pbfBox(1.5 * width, pageSize.height() / 20.0, width, pageSize.height() / 10.0),
                            pbfLabel(QStringLiteral("Titel")));
    for (int k = 1; k <= spreads; ++k)
        body += QStringLiteral("<page_def client_h_size=\"%1\" client_v_size=\"%2\" tag=\"7\">%3%4</page_def>")
                    .arg(2 * width)
                    .arg(pageSize.height() / 10)
                    .arg(page(2 * k - 1, 1, 0), page(2 * k, 2, width));
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    const QString path = write(body, QStringLiteral("product_id=\"%1\"").arg(productId));
    book->setFileInfo(QFileInfo(path));
    QVERIFY(book->load());
    ETPhotoFunPageListModel *pages = book->pageListModel();
    QCOMPARE(pages->firstPage()->size(), pageSize);
    QCOMPARE(pages->normalPageCount(), bookPages);

    const QList<ETPhotoFunPage *> inner = pages->normalPages();
    // Compares the pages that the file fills and the book has room for: min(44, 38) = 38 for 22
    // spreads, min(26, 34) = 26 for 13. In the second case the book has 8 more pages than the file
    // describes.
    const int kept = std::min(2 * spreads, bookPages);
    for (int n = 1; n <= kept; ++n) {
        const ETPhotoFunPage *page = inner.at(n - 1);
        const QList<ETPhotoFunArea *> frames = page->areasOfType(ETPhotoFunArea::ImageType).toList();
        QCOMPARE(frames.size(), 1);
        const ETPhotoFunImage *frame = qobject_cast<ETPhotoFunImage *>(frames.first());
        QVERIFY(frame && frame->image());
        QCOMPARE(frame->image()->fileInfo().fileName(), QStringLiteral("s%1.jpg").arg(n));
        // The same rectangle holds for both sides because the page's left edge is taken off again:
        // 50 - 20 = 30 and 30 - 15 = 15 give the corner 300, 150. The label starts at 80 - 5 = 75,
        // hence 750.
        QCOMPARE(frame->positionRect(), QRect(300, 150, 400, 300));
        const QList<ETPhotoFunText *> texts = pbfTexts(page);
        QCOMPARE(texts.size(), 1);
        // The angle bracket after the number keeps page 1 from being satisfied by the text of page
        // 10.
        QVERIFY2(texts.first()->text().contains(QStringLiteral("Seite %1<").arg(n)), qPrintable(texts.first()->text()));
        QCOMPARE(texts.first()->positionRect(), QRect(300, 750, 400, 100));
        const ETPhotoFunTemplate *background = page->background()->templateForType(1);
        QVERIFY(background);
        // The number in the background's file name comes back as the template's multicolorId. Odd
        // and even pages use different numbers, so swapped sides would show.
        QCOMPARE(background->multicolorId(), n % 2 == 1 ? 574 : 212);
    }
    QVERIFY(!ETItemFotoBookLoaderPBF::instance()->picturesOutsidePage());

    // Every label brings text, so the summary is shown; it names the pages only when some
    // had no room.
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("\n- Texte, die")), qPrintable(boxes.first().text));
    if (notTaken.isEmpty())
        QVERIFY2(!boxes.first().text.contains(QStringLiteral("übernommen")), qPrintable(boxes.first().text));
    else
        QVERIFY2(boxes.first().text.endsWith(QStringLiteral("werden\n\n") + notTaken), qPrintable(boxes.first().text));
}

void TestPbfImport::bookSizes_data()
{
    QTest::addColumn<QString>("productId");
    QTest::addColumn<int>("code");
    QTest::newRow("A4") << "Photobooks.A4" << 6;
    QTest::newRow("Booklet") << "Photobooks.Booklet" << 9;
    // An id that no book has and a missing id both end at code 9, the same as Booklet, and the
    // load still succeeds.
    QTest::newRow("unknown id") << "Photobooks.Riesig" << 9;
    QTest::newRow("no id") << "" << 9;
}

void TestPbfImport::bookSizes()
{
    QFETCH(QString, productId);
    QFETCH(int, code);
    ETPhotoFunModelFotoBook *book = m_fixture->emptyBook();
    // An empty id leaves the attribute out altogether instead of writing it with an empty value.
    // The body has no spreads, so the root alone decides the book.
    const QString path = write(QString(), productId.isEmpty() ? QString()
                                                              : QStringLiteral("product_id=\"%1\"").arg(productId));
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(path), book));
    QCOMPARE(book->productType().code(), code);
}

void TestPbfImport::refused_data()
{
    QTest::addColumn<QByteArray>("content");
    // bookPages() loads this same id after useShippedProducts(). That call is not made here, so
    // the size has no product and the load fails.
    QTest::newRow("book size without product")
        << pbfScrambled("<photobook_def product_id=\"Photobooks.Sqr21\"/>");
    QTest::newRow("wrong root") << pbfScrambled("<fotobook/>");
    QTest::newRow("plain XML") << QByteArray("<photobook_def product_id=\"Photobooks.A4\"/>");
    QTest::newRow("truncated") << pbfScrambled("<photobook_def><page_def>");
    QTest::newRow("empty") << QByteArray();
    QByteArray deep = "<photobook_def>";
    for (int i = 0; i < 300; ++i)
        deep += "<page_def>";
    QTest::newRow("deeper than the bound") << pbfScrambled(deep);
    // A book whose product only a default of the document type names: the parser would read
    // it in the encoding the declaration names.
    const QByteArray defaulted = "<!DOCTYPE photobook_def [<!ATTLIST photobook_def product_id CDATA "
                                 "\"Photobooks.A4\">]><photobook_def></photobook_def>";
    for (const char *encoding : {"UTF-16LE", "UTF-16BE", "UTF-32"})
        QTest::addRow("document type behind a declaration naming %s", encoding)
            << pbfScrambled(HostileXml::declaredIn(encoding, defaulted));
    QTest::newRow("document type in UTF-7") << pbfScrambled(HostileXml::inUtf7(defaulted));
}

void TestPbfImport::refused()
{
    QFETCH(QByteArray, content);
    const QString path = m_fixture->path(QStringLiteral("kaputt.pbf"));
    LumoTest::writeFile(path, content);
    ETPhotoFunModelFotoBook *book = m_fixture->book(8);
    // Taken from a book that already has pages, because a refused file has to leave the open book
    // as it was.
    const QString before = ProjectFixture::snapshot(book);
    QVERIFY(!ETProjectFile::instance()->load(QFileInfo(path), book));
    QCOMPARE(ProjectFixture::snapshot(book), before);
}

void TestPbfImport::fontsAndColours()
{
    // Values change on the way in: alignment 3 becomes centred and 2 right, size 12 becomes 10pt,
    // and the colour has its first and last bytes swapped, #0000FF to #FF0000. The XML parser
    // resolves the entities in the font name, so quote and bracket have to be escaped again for
    // the HTML.
    const QString font = QStringLiteral("<font alignment=\"3\" name=\"Liberation &quot;Sans&lt;\" size=\"12\" "
                                        "color=\"#0000FF\"/>");
    // Copied unchanged, the semicolons in size and colour would end their property early and let
    // the rest run on inside the style attribute.
    const QString bad = QStringLiteral("<font alignment=\"2\" name=\"x\" size=\"12pt;evil\" color=\"red;\"/>");
    ETPhotoFunModelFotoBook *book =
        import(pbfSpread(pbfLabel(QStringLiteral("a"), font), pbfLabel(QStringLiteral("b"), bad)));
    QVERIFY(book);
    const QString text = pbfTexts(book->pages().at(0)).first()->text();
    QVERIFY2(text.contains(QStringLiteral("<div align=\"center\"><span style=\"font-family:Liberation &quot;Sans&lt;; "
                                          "font-size:10pt; color:#FF0000\">a</span></div>")),
             qPrintable(text));
    // A size or colour that is no number is left out.
    const QString other = pbfTexts(book->pages().at(1)).first()->text();
    QVERIFY2(other.contains(QStringLiteral("<div align=\"right\"><span style=\"font-family:x; \">b</span></div>")),
             qPrintable(other));
}

void TestPbfImport::texts()
{
    const QString label = QStringLiteral("<label_def %1><text value=\"erst\"><paragraph value=\"eins\"/>"
                                         "<paragraph value=\"&lt;b&gt;zwei\\nSeite {lPageNo}{rPageNo}\"/></text>"
                                         "<text value=\"A &amp; B\\nC {lPageNo}\"/></label_def>")
                              .arg(pbfBox(50, 50, 40, 20));
    ETPhotoFunModelFotoBook *book = import(pbfSpread(label, QString()));
    QVERIFY(book);
    const QString text = pbfTexts(book->pages().at(0)).first()->text();
    // The last paragraph counts, so eins is gone, and the second text element continues in the
    // same label. The written backslash and n become a plain line break in the paragraph but a BR
    // tag in the text value. The page number markers vanish, and the escaped b tag stays visible
    // text.
    QVERIFY2(text.contains(QStringLiteral("&lt;b&gt;zwei\nSeite A &amp; B<BR />C </span>")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("eins")));
    QVERIFY(!text.contains(QStringLiteral("<b>")));
}

// A page takes labels up to the bound, stacked as placed and renumbered once when all is
// read; the rest of the page is skipped with one line, the facing page is read.
void TestPbfImport::thousandsOfLabelsOnOnePage()
{
    QString labels;
    for (int i = 0; i < 5000; ++i)
        labels += pbfLabel(QStringLiteral("L%1").arg(i));
    const CapturedWarnings warnings;
    ETPhotoFunModelFotoBook *book = import(pbfSpread(labels, pbfLabel(QStringLiteral("rechts"))));
    QVERIFY(book);
    const QList<ETPhotoFunText *> texts = pbfTexts(book->pages().at(0));
    QCOMPARE(texts.size(), ETItemFotoBookLoaderPBF::MaxAreasPerPage);
    QCOMPARE(pbfTexts(book->pages().at(1)).size(), 1);
    const QStringList lines = warnings.messages();
    // Counts all warnings of the import, so a separate line for each skipped label would soon
    // exceed it. The filter below then finds the single line about the bound.
    QVERIFY2(lines.size() <= 5, qPrintable(lines.join(QLatin1Char('\n'))));
    const QStringList bound =
        lines.filter(QStringLiteral("more than %1 areas").arg(ETItemFotoBookLoaderPBF::MaxAreasPerPage));
    QCOMPARE(bound.size(), 1);
    QVERIFY2(bound.first().contains(QStringLiteral("Buch.pbf")), qPrintable(bound.first()));
    // Stacked as placed: the last label taken on top.
    QVERIFY(texts.last()->text().contains(QStringLiteral("L%1").arg(ETItemFotoBookLoaderPBF::MaxAreasPerPage - 1)));
    QVERIFY(texts.last()->zPosition() > texts.first()->zPosition());
}

void TestPbfImport::flagsAndSummary()
{
    ProjectFixture::writePicture(m_fixture->path(QStringLiteral("Buch-Dateien")), QStringLiteral("bild.jpg"));
    // The file exists, so its type and not its absence is what keeps the picture from loading.
    LumoTest::writeFile(m_fixture->path(QStringLiteral("Buch-Dateien/bild.xyz")), "x");
    // The frame runs from 148.5 - 153.5 = -5 to 302 on a page that runs from 0 to 297, so it
    // sticks out by 5 on each side. The photo's centre of 153.5 is half of 307, the middle of the
    // frame.
    const QString wide = QStringLiteral("<picture_def %1 angle=\"10\"><photo_def %2><file filename=\"bild.jpg\"/>"
                                        "</photo_def></picture_def>")
                             .arg(pbfBox(148.5, 105, 307, 100), pbfBox(153.5, 50, 307, 100));
    const QString unsupported = QStringLiteral("<picture_def %1><photo_def %1><file filename=\"bild.xyz\"/>"
                                               "</photo_def></picture_def>")
                                    .arg(pbfBox(100, 100, 50, 50));
    ETPhotoFunModelFotoBook *book = import(pbfSpread(wide, unsupported));
    QVERIFY(book);
    ETPhotoFunImage *frame = pbfFrame(book->pages().at(0));
    QVERIFY(frame && frame->image());
    // Angles count the other way round in the file, so 10 there is -10 on the frame.
    QCOMPARE(frame->rotation(), -10);
    QVERIFY(!pbfFrame(book->pages().at(1))->image());
    // One loader serves all imports and its flags describe the latest load, so they are read
    // before the second import below, which resets them.
    ETItemFotoBookLoaderPBF *loader = ETItemFotoBookLoaderPBF::instance();
    QVERIFY(loader->unsupportedPictures());
    QVERIFY(loader->picturesOutsidePage());
    QVERIFY(!loader->textsMayBeCut());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Fotobuch laden"));
    QCOMPARE(boxes.first().text,
             QStringLiteral("Nicht alle Elemente des Fotobuchs konnten korrekt geladen werden.\nBitte prüfen Sie \n"
                            "\n- nicht unterstützte Bilddatei-Typen\n- Bilder, die außerhalb einer Seite liegen, "
                            "oder darüber hinausragen"));

    // Nothing to report: no box, the flags cleared.
    ETRequesterController::clearRecordedBoxes();
    QVERIFY(import(pbfSpread(QString(), QString())));
    QVERIFY(!loader->unsupportedPictures() && !loader->picturesOutsidePage());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestPbfImport::pictureNames()
{
    QTemporaryDir outside;
    const QString original = ProjectFixture::writePicture(outside.path(), QStringLiteral("original.jpg"));
    const QString inside = ProjectFixture::writePicture(m_fixture->path(QStringLiteral("Buch-Dateien")),
                                                        QStringLiteral("bild.jpg"));
    ProjectFixture::writePicture(outside.path(), QStringLiteral("bild.jpg"));
    auto frame = [](const QString &file) {
        return QStringLiteral("<picture_def %1><photo_def %1>%2</photo_def></picture_def>")
            .arg(pbfBox(100, 100, 50, 50), file);
    };
    // The first two names are reduced to bild.jpg and found in Buch-Dateien, even though the
    // second is the full path of an existing file elsewhere. No weg.jpg exists, so the original
    // name steps in: a full path to a picture works, a bare name is not found, and a device that
    // can be read without end gives no picture.
    const QStringList files{
        QStringLiteral("<file filename=\"..\\..\\bild.jpg\"/>"),
        QStringLiteral("<file filename=\"%1\"/>").arg(outside.filePath(QStringLiteral("bild.jpg"))),
        QStringLiteral("<file filename=\"weg.jpg\" original_filename=\"%1\"/>").arg(original),
        QStringLiteral("<file filename=\"weg.jpg\" original_filename=\"original.jpg\"/>"),
        QStringLiteral("<file filename=\"weg.jpg\" original_filename=\"/dev/zero\"/>"),
    };
    QString body;
    for (const QString &file : files)
        body += pbfSpread(frame(file), QString());
    ETPhotoFunModelFotoBook *book = import(body);
    QVERIFY(book);
    // Each spread fills two rows and has its frame on the left page, so entry i of files is found
    // at row 2 * i.
    const QList<int> pages{0, 2, 4, 6, 8};
    QCOMPARE(pbfFrame(book->pages().at(pages.at(0)))->image()->fileInfo().absoluteFilePath(), inside);
    QCOMPARE(pbfFrame(book->pages().at(pages.at(1)))->image()->fileInfo().absoluteFilePath(), inside);
    QCOMPARE(pbfFrame(book->pages().at(pages.at(2)))->image()->fileInfo().absoluteFilePath(), original);
    QVERIFY(!pbfFrame(book->pages().at(pages.at(3)))->image());
    QVERIFY(!pbfFrame(book->pages().at(pages.at(4)))->image());
}

void TestPbfImport::coversAndBackgrounds()
{
    ETPhotoFunTemplate *black = m_fixture->documents().addTemplate(QStringLiteral("Schwarzer Einband"));
    black->setName(QStringLiteral("Schwarzer Einband"));
    DocumentFixture::registerTemplate(black);
    ETPhotoFunTemplate *white = m_fixture->documents().addTemplate(QStringLiteral("Weiß"));
    DocumentFixture::registerTemplate(white);
    // The photo_def below page_def sets the cover colour, the one inside print_def the page
    // background. White_03.jpg is expected to give the template Schwarzer Einband, so the word in
    // the file name does not decide the colour. The background 999.jpg, a number given to neither
    // template here, ends up as Weiß.
    const QString body = QStringLiteral("<page_def client_h_size=\"594\" client_v_size=\"210\" tag=\"7\" extra=\"1\">"
                                        "<photo_def><file filename=\"C:\\Einband\\White_03.jpg\"/></photo_def>"
                                        "<print_def tag=\"1\"><photo_def %1><file filename=\"C:\\bg\\999.jpg\"/>"
                                        "</photo_def></print_def><unbekannt/></page_def>")
                             .arg(pbfBox(1, 1, 1, 1));
    // Has to be announced before the import, and Qt Test fails the test if the message never
    // comes. An unknown attribute or element is only reported, and the load goes on.
    QTest::ignoreMessage(QtWarningMsg,
                         "ETItemFotoBookLoaderPBF::loadPbfFotoPage: unexpected attribute of page_def (extra).");
    QTest::ignoreMessage(QtWarningMsg,
                         "ETItemFotoBookLoaderPBF::loadPbfFotoPage: unexpected subnode of page_def (unbekannt).");
    ETPhotoFunModelFotoBook *book = import(body);
    QVERIFY(book);
    ETPhotoFunPageListModel *pages = book->pageListModel();
    // The cover colour goes to the covers; the first spread's left page takes the background.
    bool coloured = false;
    // One cover with the template is enough, and a null cover is passed over.
    for (ETPhotoFunPage *cover : {pages->frontCover(), pages->backCover()})
        coloured = coloured || (cover && cover->background()->templates().contains(black));
    QVERIFY(coloured);
    QVERIFY(book->pages().at(0)->background()->templates().contains(white));
}

LUMO_TEST(TestPbfImport)
#include "tst_pbfimport.moc"
