/*
 * Checks the jobs that turn books, calendars, cards and gifts into print files, page PDFs and a
 * project copy, and the two records describing them: the order text and the XML declaration. A
 * test builds a document in memory, hands it to an item, lets the item's job write into the
 * fixture's pool and reads files and records back. The document has to be filled before the job is
 * requested, and the job run before its files are read. Order group, pool and requester are shared
 * instances, set up anew or put back by the tests that change them.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "preparationfixture.h"

#include "../items/photofixture.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofunarearenderer.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofunpicturelayout.h"
#include "document/etphotofuntext.h"
#include "document/etprojectfile.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemcalendar.h"
#include "items/etitemcard.h"
#include "items/etitemfotobook.h"
#include "items/etitemgift.h"
#include "items/etitemregistry.h"
#include "order/etoptimizejobarea.h"
#include "order/etoptimizejobcard.h"
#include "order/etoptimizejobfotobook.h"
#include "order/etoptimizejobgift.h"
#include "order/etoptimizejobqpbfile.h"
#include "order/etoptimizejobtextareas.h"
#include "order/etordergroup.h"
#include "templates/etphotofuntemplate.h"
#include "ui/etrequestercontroller.h"

#include <QDomDocument>
#include <QProcess>
#include <QSignalSpy>

namespace {

// Returns what an external tool prints. A program that cannot be started or needs more than 30
// seconds gives an empty string, so a missing tool fails the caller's content checks instead of
// passing silently.
QString productJobsRun(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A gift document whose catalogue product is given.
class ProductJobsGiftModel : public ETPhotoFunModelGift
{
public:
    // The product is not owned and has to outlive the document.
    explicit ProductJobsGiftModel(ETProductAbstract *product) : m_product(product) {}
    ETProductAbstract *product() const override { return m_product; }

private:
    ETProductAbstract *m_product;
};

// Puts a picture frame on a page with offset and zoom set explicitly, where setETImage() would
// work out a layout itself. Correction is off by default, which is why the records of such a frame
// carry the optimize flag with value 0.
ETPhotoFunImage *productJobsFrame(ETPhotoFunPage *page, const QRect &rect, ETImage *photo, const QPoint &offset,
                                  double zoom, bool correction = false)
{
    auto *frame = new ETPhotoFunImage(page, rect, 0, true);
    page->addArea(frame, true);
    frame->setContent(photo, offset.x(), offset.y(), zoom, correction);
    return frame;
}

// The parts of a book's or calendar's order position.
QDomElement productJobsParts(ETItemPrintFun &item, QDomDocument &document)
{
    // The position is attached to the caller's document, which has to live as long as the returned
    // element is read.
    QDomElement position = document.createElement(QStringLiteral("orderposition"));
    document.appendChild(position);
    // The cast is unchecked, so the helper suits just books and calendars, whose jobs are made up
    // of part jobs. Gifts and cards call buildZARO() instead.
    static_cast<ETOptimizeJobCompositum *>(item.optimizeJob())->buildPartsElement(document, position);
    return position;
}

// "type@position_page:attribute" of every part that has the attribute.
QStringList productJobsPartValues(const QDomElement &position, const QString &attribute)
{
    // Parts without the attribute are skipped, so the list can be shorter than the number of
    // parts. It keeps their order in the declaration; a December background, for example, reads
    // "bg@13:25" for the attribute background_id.
    QStringList values;
    for (QDomElement part = position.firstChildElement(QStringLiteral("parts")).firstChildElement(); !part.isNull();
         part = part.nextSiblingElement()) {
        if (part.hasAttribute(attribute))
            values << QStringLiteral("%1@%2:%3").arg(part.attribute(QStringLiteral("type")),
                                                      part.attribute(QStringLiteral("position_page")),
                                                      part.attribute(attribute));
    }
    return values;
}

// A colour background template of the kind the shipped packages give (a book template).
ETPhotoFunTemplate *productJobsColour(std::vector<std::unique_ptr<ETPhotoFunTemplate>> &templates, const QString &file)
{
    // The vector owns the template and the plain pointer is for use. Pages refer to templates
    // without owning them, so callers declare the vector before the item and let the item go
    // first.
    auto *made = new ETPhotoFunTemplate;
    templates.emplace_back(made);
    made->setName(QFileInfo(file).completeBaseName());
    made->setFileName(file);
    made->setType(ETPhotoFunTemplate::FotoBookKind);
    made->setBackgroundType(1);
    return made;
}

// The keys of an order-text block, one a line, joined by blanks.
QString productJobsKeys(const QString &text)
{
    // Values are dropped, so a test can compare which lines are written and in what order:
    // "FILE=I.jpg", "ALPAGE1=1" becomes "FILE ALPAGE1". The cut is at the first equals sign, so
    // one inside a value does no harm.
    QStringList keys;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        keys.append(line.section(QLatin1Char('='), 0, 0));
    return keys.join(QLatin1Char(' '));
}

} // namespace

class TestProductJobs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bookOrderRecords();
    void bookFilesReadBack();
    void readOnlyPoolFailsPagePdf();
    void unusablePoolIsToldByTheJob();
    void printRectangleFollowsOffset_data();
    void printRectangleFollowsOffset();
    void turnedPhotoStaysSquare_data();
    void turnedPhotoStaysSquare();
    void downscaleFactor_data();
    void downscaleFactor();
    void textEscaping_data();
    void textEscaping();
    void coverBackgroundFadedCopy();
    void calendarOrderText();
    void cardPrintsFirstPage();
    void cardPrintsEverySide();
    void giftStopsAtUnreadablePicture();
    void giftOrderRecords();
    void bookBackgroundRecords();
    void correctionFlagInOrderRecords_data();
    void correctionFlagInOrderRecords();
    void originalFilesKeepPictures();
    void contentTypes_data();
    void contentTypes();
    void backgroundSides_data();
    void backgroundSides();
    void clampTitlePosition();
    void textRoads_data();
    void textRoads();
    void calendarPagesInPlace();
    void projectCopyNamesWhatTravels();

private:
    // The caller takes over the book, normally by giving it to an ETItemFotoBook. Null if the
    // photo could not be made.
    ETPhotoFunModelFotoBook *sampleBook();

    std::unique_ptr<PreparationFixture> m_fixture;
};

void TestProductJobs::init()
{
    // A new fixture for each run matters because the tests expect fixed file names: the first
    // print is I.jpg and the next I_1.jpg, which holds only in a pool without earlier files.
    m_fixture = std::make_unique<PreparationFixture>();
    QVERIFY(m_fixture->isValid());
    QVERIFY(m_fixture->prepareDocuments());
    // Message boxes are recorded in a shared list, and the failure tests count them or look at the
    // first one.
    ETRequesterController::clearRecordedBoxes();
}

void TestProductJobs::cleanup()
{
    m_fixture.reset();
}

// Two normal pages side by side (2100 x 2970, bleed 30): a frame of 800 x 600 at (100, 200)
// holding an 800 x 600 picture at zoom 1, and a text at (100, 1000) of 1000 x 300 on the
// left page.
ETPhotoFunModelFotoBook *TestProductJobs::sampleBook()
{
    ETImage *photo = m_fixture->photo(QStringLiteral("frame.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    if (!photo)
        return nullptr;
    ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(2);
    // The list starts with back cover, spine and front cover, so index 3 is page 1 and index 4
    // page 2.
    ETPhotoFunPage *left = book->pages().at(3);
    productJobsFrame(left, QRect(100, 200, 800, 600), photo, QPoint(0, 0), 1.0);
    auto *text = new ETPhotoFunText(left, QRect(100, 1000, 1000, 300), 0, false);
    left->addArea(text, true);
    text->setText(QStringLiteral("Hallo Welt"));
    return book;
}

// Follows one book through its whole order: count the steps, run the job, compare the order text,
// then the declaration. Both records describe the same picture, text and page PDFs, while the
// project copy appears in the declaration alone.
void TestProductJobs::bookOrderRecords()
{
    // With source 1 the declaration names bare files, as the expected XML below has them. With 0
    // it would give absolute paths, as coverBackgroundFadedCopy() shows.
    ETOrderGroup::instance()->setInputSource(1);
    ETOrderGroup::instance()->setDeliveryType(0);
    ETItemFotoBook item(sampleBook());
    QVERIFY(item.model());

    ETOptimizeJob *job = item.optimizeJob();
    // Cover text page, frame, the two normal text pages, the project copy.
    QCOMPARE(job->steps(), 5);
    // The job reports progress once per step, so the number of signals has to match steps(); a
    // difference would leave a progress display short or overrun.
    QSignalSpy steps(job, &ETOptimizeJob::didSomeHeavyStuff);
    QVERIFY(job->run(false));
    QCOMPARE(steps.count(), 5);
    QVERIFY(job->isPrepared());
    QCOMPARE(job->needsWork(), 0);

    // The frame's print rectangle lies at (130, 230) on the page with its bleed: centre
    // (529, 529), width 800; the text's at (130, 1030): centre (629, 1179), 1000 x 300.
    const QString expected = QStringLiteral(
        "ALMAXPAGE=2\nALPAGENUMBER=0\nALPOSITIONING=2\n"
        "FILE=I.jpg\nALPAGE1=1\nALWIDTH1=80\nALLAYER1=3001\nALOPTIMIZE1=0\nALPOS_X1=52\nALPOS_Y1=52\nALROT1=0\n"
        "ALFREETEXT1=Hallo Welt\nALTEXTVISIBLE1=0\nALTEXTPAGE1=1\nALFREETEXTFONT1=1\nALFONTSIZE1=10\n"
        "ALTEXTALIGN1=L\nALFONTCOLOR1=0,0,0\nALTEXTPOS_X1=62\nALTEXTPOS_Y1=117\nALTEXTWIDTH1=100\n"
        "ALTEXTHEIGHT1=30\nALTEXTROT1=0\nALPDFPAGE1=1\nALPDF1=page.pdf\nALPDFLAYER1=5000\n"
        "ALPDFPAGE2=2\nALPDF2=page_1.pdf\nALPDFLAYER2=5000\n");
    // Page units are divided by ten and the remainder dropped. The frame covers 130 to 929, its
    // centre is (130 + 929) / 2 = 529, written as 52 and not 53; the text's centre 1179 becomes
    // 117 and the width 800 becomes 80.
    QCOMPARE(item.orderTextLines(), QStringList{expected});

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("order"));
    document.appendChild(root);
    item.writeOrderXml(document, root, 1, item.product(), 3);
    const QDir pool = m_fixture->pool();
    // File sizes depend on the encoders, so they are read from the pool after the run instead of
    // being fixed in the expected XML.
    auto size = [&pool](const QString &name) { return QString::number(QFileInfo(pool.filePath(name)).size()); };
    QDomDocument expectedDocument;
    QVERIFY(expectedDocument.setContent(
        QStringLiteral(
            "<order><orderposition quantity=\"1\" art_id=\"4015\" discount_level=\"0\" pos=\"3\" ignore_image_size=\"1\">"
            "<parts>"
            "<part order_part_id=\"0\" type=\"file\" position_page=\"1\" position_z=\"3001\" filename=\"I.jpg\" "
            "width=\"80\" filesize=\"%1\" optimize=\"0\" position_x=\"52\" position_y=\"52\" rotation=\"0\"/>"
            "<part order_part_id=\"1\" type=\"text\" position_page=\"1\" text=\"Hallo Welt\" visible=\"0\" "
            "font_family=\"Arial\" font_height=\"10\" alignment=\"L\" font_color=\"#000000\" font_style=\"b\" "
            "position_x=\"62\" position_y=\"117\" width=\"100\" height=\"30\" rotation=\"0\"/>"
            "<part order_part_id=\"2\" type=\"pdf\" position_page=\"1\" position_z=\"5000\" filename=\"page.pdf\" "
            "filesize=\"%2\"/>"
            "<part order_part_id=\"3\" type=\"pdf\" position_page=\"2\" position_z=\"5000\" filename=\"page_1.pdf\" "
            "filesize=\"%3\"/>"
            "<part order_part_id=\"4\" type=\"metafile\" position_page=\"0\" filename=\"data.qpb\" filesize=\"%4\"/>"
            "</parts><printfun max_page=\"2\" show_page_no=\"0\" positioning=\"2\"/></orderposition></order>")
            .arg(size(QStringLiteral("I.jpg")), size(QStringLiteral("page.pdf")), size(QStringLiteral("page_1.pdf")),
                 size(QStringLiteral("data.qpb")))));
    QCOMPARE(PreparationFixture::canonicalXml(root), PreparationFixture::canonicalXml(expectedDocument.documentElement()));

    // A second run finds everything prepared; a reset makes it do the work again.
    QVERIFY(job->run(false));
    QCOMPARE(steps.count(), 5);
    // Dropping the prepared state brings back the full five steps, not just those whose files are
    // missing.
    job->setPrepared(false);
    QCOMPARE(job->needsWork(), 5);
}

// Opens the files of the sample book with outside tools and with the program's own loader, to show
// that they are usable and not merely present.
void TestProductJobs::bookFilesReadBack()
{
    ETItemFotoBook item(sampleBook());
    QVERIFY(item.optimizeJob()->run(false));
    const QDir pool = m_fixture->pool();
    QStringList poolFiles = pool.entryList(QDir::Files);
    poolFiles.sort();
    // The exact list also proves that nothing else is left in the pool. Page 2 gets a PDF although
    // it has no text, while the cover without text gets none.
    QCOMPARE(poolFiles, QStringList({"I.jpg", "data.qpb", "page.pdf", "page_1.pdf"}));

    const QString pdf = pool.filePath(QStringLiteral("page.pdf"));
    QVERIFY(productJobsRun(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Hallo Welt")));
    // pdffonts prints two header lines and then a row per font, so three lines mean at least one
    // font.
    const QStringList fonts = productJobsRun(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(fonts.size() >= 3, qPrintable(fonts.join(QLatin1Char('\n'))));
    // In each row the first yes/no column tells whether the font is embedded and has to be yes;
    // the two after it may be either. The numbers at the end are the font's object id.
    for (const QString &font : fonts.mid(2))
        QVERIFY2(font.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))),
                 qPrintable(font));

    QImage print(pool.filePath(QStringLiteral("I.jpg")));
    QCOMPARE(print.size(), QSize(800, 600));
    // Four different corners would reveal a print that is mirrored, turned or cut.
    QCOMPARE(PreparationFixture::cornerColours(print), QStringList({"red", "green", "blue", "yellow"}));

    // The order copy names the prepared file and no local path; loaded back, its frame
    // holds the pool JPEG.
    const QString copy = pool.filePath(QStringLiteral("data.qpb"));
    QFile copyFile(copy);
    QVERIFY(copyFile.open(QIODevice::ReadOnly));
    const QByteArray xml = copyFile.readAll();
    QVERIFY(!xml.contains("xlink:href-master"));
    QVERIFY(!xml.contains(m_fixture->photoFolder().toUtf8()));
    // Loaded into a document of its own, without an item or a job, so nothing can come from the
    // book still in memory.
    ETPhotoFunModelFotoBook loaded;
    QVERIFY(ETProjectFile::instance()->load(QFileInfo(copy), &loaded));
    QList<ETImage *> pictures;
    for (const ETPhotoFunPage *page : loaded.pages()) {
        // Collecting from the whole book makes sure the picture is found exactly once, not again
        // on another page.
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType)) {
            if (area->image())
                pictures.append(area->image());
        }
    }
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.first()->fileInfo().absoluteFilePath(), QFileInfo(pool.filePath(QStringLiteral("I.jpg"))).absoluteFilePath());
    QCOMPARE(pictures.first()->imageSize(), QSize(800, 600));
}

// Runs a single page's job and then the whole book's against a pool that cannot be written to.
// Both have to fail and stay unprepared, so that a later run tries again.
void TestProductJobs::readOnlyPoolFailsPagePdf()
{
    ETItemFotoBook item(sampleBook());
    ETPhotoFunPage *left = item.model()->pages().at(3);
    QList<ETPhotoFunAbstractTextArea *> texts;
    for (ETPhotoFunArea *area : left->areasOfType(ETPhotoFunArea::TextType))
        texts.append(static_cast<ETPhotoFunAbstractTextArea *>(area));
    QCOMPARE(texts.size(), 1);
    // Built apart from the item's job, so that its own failure signal can be counted.
    ETOptimizeJobTextAreas pageJob(&item, texts, left, 0);
    // A pool that takes no file: write-protected, and, for a user whom protection does not
    // stop, below a file where no folder can be made.
    const QString blocker = m_fixture->pool().filePath(QStringLiteral("blocker"));
    QVERIFY(LumoTest::writeFile(blocker, "x"));
    // The path leads through a plain file, so the folder cannot be created whatever rights the
    // user has.
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(blocker + QStringLiteral("/pool")));
    QSignalSpy told(&pageJob, &ETOptimizeJob::failureReported);
    // The results are kept and the pool is put back before anything is checked. A failing QVERIFY
    // returns at once and would otherwise leave the shared pool pointing below the blocker.
    const bool prepared = pageJob.run(false);
    const bool whole = item.optimizeJob()->run(false);
    ETImageDiskHandlingPool::instance()->setWorkDir(m_fixture->pool());
    QVERIFY(!prepared);
    // The customer hears which file could not be made.
    QCOMPARE(told.count(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().value(0).text.contains(
        QStringLiteral("%1/pool/page.pdf konnte nicht geschrieben werden").arg(blocker)));
    QVERIFY(!pageJob.isPrepared());
    // A part that fails makes the whole book's run fail.
    QVERIFY(!whole);
    QVERIFY(!item.optimizeJob()->isPrepared());

    // Writable again, the next run prepares the book.
    QVERIFY(item.optimizeJob()->run(false));
    QVERIFY(item.optimizeJob()->isPrepared());
}

void TestProductJobs::unusablePoolIsToldByTheJob()
{
    // The project copy finds no place in the pool: the job names the copy it could not make.
    ETItemFotoBook item(sampleBook());
    // Built without the item's job, since the text pages of a whole book would fail as well and
    // add boxes of their own.
    ETOptimizeJobQpbFile job(item.model(), {}, {});
    const QString blocker = m_fixture->pool().filePath(QStringLiteral("blocker"));
    QVERIFY(LumoTest::writeFile(blocker, "x"));
    ETImageDiskHandlingPool::instance()->setWorkDir(QDir(blocker + QStringLiteral("/pool")));
    QSignalSpy told(&job, &ETOptimizeJob::failureReported);
    const bool prepared = job.run(false);
    ETImageDiskHandlingPool::instance()->setWorkDir(m_fixture->pool());
    QVERIFY(!prepared);
    // One failure gives one signal and one box; a second message for the same file would break the
    // count.
    QCOMPARE(told.count(), 1);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("%1/pool/data.qpb konnte nicht geschrieben werden").arg(blocker)),
             qPrintable(boxes.first().text));
}

// The expected rectangle is the part of the frame that the picture covers, in page units. It tells
// the lab where the print goes, so no empty border is sent along.
void TestProductJobs::printRectangleFollowsOffset_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("printRect");
    QTest::addColumn<int>("redWidth");
    // The picture's red corner mark is 160 pixels wide.
    QTest::newRow("picture fills the frame") << QPoint(0, 0) << QRect(100, 200, 800, 600) << 160;
    // The picture starts 100 left of and 50 above the frame. It ends before the frame does,
    // leaving 800 - 100 = 700 by 600 - 50 = 550 at the frame's corner, and of the corner mark 160
    // - 100 = 60 pixels remain.
    QTest::newRow("negative offset cuts top and left") << QPoint(-100, -50) << QRect(100, 200, 700, 550) << 60;
    // The picture starts inside the frame, so the print moves to 100 + 30 = 130 and 200 + 20 = 220
    // and loses the same amounts in size: 770 by 580. The corner mark stays whole.
    QTest::newRow("positive offset moves the print") << QPoint(30, 20) << QRect(130, 220, 770, 580) << 160;
}

void TestProductJobs::printRectangleFollowsOffset()
{
    QFETCH(QPoint, offset);
    QFETCH(QRect, printRect);
    QFETCH(int, redWidth);
    ETImage *photo = m_fixture->photo(QStringLiteral("offset.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    QVERIFY(photo);
    // Filled by renderArea() with the place of the print on the page, while the image it returns
    // holds the pixels.
    QRect rect;
    const QImage clipped =
        ETOptimizeJobArea::renderArea(photo, QRect(100, 200, 800, 600), offset, 1.0, false, false, &rect, nullptr);
    QCOMPARE(rect, printRect);
    QCOMPARE(clipped.size(), printRect.size());
    // The print starts where the picture starts: no white margin, the corner mark cut by
    // a negative offset only.
    int red = 0;
    // Counts the red pixels along row 5, which crosses the corner mark. The thresholds are wide
    // because the photo's colours need not come back exactly.
    for (int x = 0; x < clipped.width(); ++x) {
        const QColor c = clipped.pixelColor(x, 5);
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
            ++red;
    }
    QVERIFY(qAbs(red - redWidth) <= 2);
    QVERIFY(clipped.pixelColor(0, 0).red() > 180);
}

// The numbers are EXIF orientations. 6, 8 and 5 swap width and height, so a 400 x 300 file is
// shown as 300 x 400.
void TestProductJobs::turnedPhotoStaysSquare_data()
{
    QTest::addColumn<int>("exifOrientation");
    QTest::newRow("upright") << 1;
    QTest::newRow("turned a quarter clockwise") << 6;
    QTest::newRow("turned a quarter counter-clockwise") << 8;
    QTest::newRow("turned and mirrored") << 5;
}

// Follows a turned photo from loading through layout and page drawing to the print file. If one
// stage used the stored size and another the turned one, the square would come out as an oblong.
void TestProductJobs::turnedPhotoStaysSquare()
{
    QFETCH(int, exifOrientation);
    // A phone's photo, 400 x 300 as stored, with a black square of 100 in its middle.
    const QString file = QDir(m_fixture->photoFolder()).filePath(QStringLiteral("quadrat.jpg"));
    QVERIFY(LumoTest::writeFile(file, PhotoFixture::orientedJpeg(PhotoFixture::centredSquare(QSize(400, 300), 100),
                                                                 exifOrientation)));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    const QSize shown = photo->fullImage().size();
    // The size used for layout has to be that of the turned picture, not that of the stored
    // pixels.
    QCOMPARE(photo->imageSize(), shown);

    // Laid out in a square frame: covered, centred, in the picture's own proportions.
    ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(2);
    ETItemFotoBook item(book);
    ETPhotoFunPage *left = book->pages().at(3);
    auto *frame = new ETPhotoFunImage(left, QRect(600, 1000, 800, 800), 0, true);
    left->addArea(frame, true);
    // Here the frame works out zoom and offset itself, unlike in productJobsFrame(), because this
    // layout is what the test is about.
    frame->setETImage(photo, false, false);
    // To cover 800 x 800 the shorter side of 300 grows to 800, a zoom of about 2.67, and the
    // longer one to about 1067. The ratio stays at 4 to 3 apart from rounding.
    const QSize scaled = frame->scaledPictureSize();
    QVERIFY2(qAbs(double(scaled.width()) / scaled.height() - double(shown.width()) / shown.height()) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(scaled.width()).arg(scaled.height())));
    QVERIFY(ETPhotoFunPictureLayout::covers(frame->offset(), scaled, frame->size()));

    // On the page as the editor and the print pass draw it.
    QImage page(left->size() / 5, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The flags come from two enum types, hence the conversion to int. Drawing uncached and at
    // full resolution keeps a preview made earlier from standing in for the picture.
    const int flags = int(ETPhotoFunPageRenderer::WithoutDecoration) | ETPhotoFunAreaRenderer::FullResolution
                      | ETPhotoFunAreaRenderer::Uncached;
    ETPhotoFunPageRenderer::paintToImage(ETPhotoFunRenderOptions(), &page, left, {}, flags);
    const QRect drawn = PhotoFixture::darkBox(page);
    QVERIFY2(drawn.width() > 40 && qAbs(drawn.width() - drawn.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(drawn.width()).arg(drawn.height())));

    // In the print file of the frame: the frame's square, the square in its middle.
    QVERIFY(item.optimizeJob()->run(false));
    const QImage print(m_fixture->pool().filePath(QStringLiteral("I.jpg")));
    QVERIFY(!print.isNull());
    // The frame is square, so its print has to be square too, whatever resolution the job picks.
    QVERIFY2(qAbs(print.width() - print.height()) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(print.width()).arg(print.height())));
    const QRect printed = PhotoFixture::darkBox(print);
    QVERIFY2(printed.width() > 50 && qAbs(printed.width() - printed.height()) <= 2,
             qPrintable(QStringLiteral("%1 x %2").arg(printed.width()).arg(printed.height())));
    // The square sits in the middle of the photo and the layout is centred, so both centres meet
    // up to rounding.
    QVERIFY((printed.center() - print.rect().center()).manhattanLength() <= 4);
}

void TestProductJobs::downscaleFactor_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("d");
    QTest::addColumn<QSize>("result");
    // The shorter side of 600 is already below 1000, so the zoom of 0.5 changes nothing.
    QTest::newRow("small never scaled") << QSize(800, 600) << 0.5 << QSize(800, 600);
    QTest::newRow("zoom 1 never scaled") << QSize(4000, 3000) << 1.0 << QSize(4000, 3000);
    // Half of 4000 x 3000 still has a shorter side of 1500, so the zoom applies in full.
    QTest::newRow("to the zoom") << QSize(4000, 3000) << 0.5 << QSize(2000, 1500);
    // Half size would leave a shorter side of 600. The factor stops at 1000 / 1200, about 0.83,
    // which gives 1333 x 1000.
    QTest::newRow("shorter side 1000") << QSize(1600, 1200) << 0.5 << QSize(1333, 1000);
}

void TestProductJobs::downscaleFactor()
{
    QFETCH(QSize, size);
    QFETCH(double, d);
    QFETCH(QSize, result);
    const double f = ETOptimizeJobArea::downscaleFactor(size, d);
    // A factor of 1 or more means that the picture is left as it is; the job does not enlarge.
    const QSize scaled = f < 1.0 ? QSize(qRound(size.width() * f), qRound(size.height() * f)) : size;
    QCOMPARE(scaled, result);
}

void TestProductJobs::textEscaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Hallo" << "Hallo";
    // Without the C++ escapes the text is a, backslash, b, carriage return, line feed, c. The
    // backslash is doubled and the line end becomes the two characters backslash and n. Doubling
    // keeps a typed backslash apart from an escaped line break.
    QTest::newRow("backslash and line break") << "a\\b\r\nc" << "a\\\\b\\nc";
}

void TestProductJobs::textEscaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(ETOptimizeJobTextAreas::escapeText(text), escaped);
    // The escaped text stays one order-text line.
    QCOMPARE(ETOptimizeJob::orderLine(QStringLiteral("ALFREETEXT"), 1, escaped), QStringLiteral("ALFREETEXT1=") + escaped);
}

// Runs the front cover's background job without and with the faded copy. The copy is a second file
// with its own entry in both records, so names, page numbers and counters are checked for the
// pair.
void TestProductJobs::coverBackgroundFadedCopy()
{
    ETImage *photo = m_fixture->photo(QStringLiteral("cover.jpg"), PreparationFixture::cornerPicture(QSize(1200, 900)));
    QVERIFY(photo);
    ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(2);
    ETItemFotoBook item(book);
    ETPhotoFunPage *front = book->pages().at(2);
    // Setting the picture creates the background area that is fetched from the page next.
    front->setImageBackground(photo, false, false);
    auto *background = qobject_cast<ETPhotoFunImageBackground *>(front->areasOfType(ETPhotoFunArea::ImageBackgroundType).at(0));
    QVERIFY(background);
    for (int mode : {0, 1}) {
        // The last argument decides about the faded copy: 0 makes the print alone, 1 both files.
        ETOptimizeJobImageBackgroundArea job(&item, background, ETOptimizeJobArea::spreadKind(front), mode);
        QCOMPARE(job.hasFadedCopy(), mode == 1);
        QVERIFY(job.run(false));
        QImage print(job.poolFileInfo().absoluteFilePath());
        QVERIFY(!print.isNull());
        if (mode == 1) {
            QImage faded(job.fadedFileInfo().absoluteFilePath());
            // The copy has to match the print pixel for pixel in size, which also lets the same
            // corner be compared in both.
            QCOMPARE(faded.size(), print.size());
            // Saturation times 0.3: the red corner becomes a pale red.
            const QColor red = print.pixelColor(5, 5);
            const QColor pale = faded.pixelColor(5, 5);
            QVERIFY2(pale.hsvSaturation() < red.hsvSaturation() / 2, qPrintable(pale.name()));
            // Order text: the picture on the cover (page 0), then its faded copy as page 1.
            int counter = 1;
            const QString text = job.toOrderTxt(&counter, nullptr, nullptr);
            QVERIFY2(text.startsWith(QStringLiteral("FILE=%1\nALPAGE1=0\n").arg(job.poolFileInfo().fileName())),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("\nFILE2=%1\nALPAGE2=1\n").arg(job.fadedFileInfo().fileName())),
                     qPrintable(text));
            // The two blocks used the numbers 1 and 2, so the next job continues with 3. The first
            // file is written as plain FILE; numbers on that key start with FILE2.
            QCOMPARE(counter, 3);
            // The declaration carries both; a CD's names the files, an online one their paths.
            for (const int source : {1, 0}) {
                // The source is read when the declaration is built, so one job that has already
                // run can be asked for both forms.
                ETOrderGroup::instance()->setInputSource(source);
                QDomDocument document;
                QDomElement position = document.createElement(QStringLiteral("parts"));
                document.appendChild(position);
                job.buildZARO(document, position, nullptr);
                QStringList names;
                // Each part is reduced to page and file name, which makes order, page and name
                // visible in a single comparison.
                for (QDomElement part = position.firstChildElement(); !part.isNull(); part = part.nextSiblingElement())
                    names << part.attribute(QStringLiteral("position_page")) + QLatin1Char(':')
                            + part.attribute(QStringLiteral("filename"));
                auto name = [source](const QFileInfo &file) {
                    return source == 1 ? file.fileName() : file.absoluteFilePath();
                };
                QCOMPARE(names, QStringList({"0:" + name(job.poolFileInfo()), "1:" + name(job.fadedFileInfo())}));
            }
        }
    }
}

// Checks a calendar's numbering in the order text: month page 1 is written as page 2 and month
// page 2 as page 3. Unlike a book's, the text starts with the positioning and not with a highest
// page.
void TestProductJobs::calendarOrderText()
{
    ETImage *photo = m_fixture->photo(QStringLiteral("month.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    QVERIFY(photo);
    ETPhotoFunModelCalendar *calendar = PreparationFixture::newCalendar(2);
    // With this theme neither the order text nor the declaration may carry a content id, which is
    // checked for both below.
    calendar->setThemeId(QStringLiteral("normal"));
    // The month pages are numbered by the page list; the duplex calendar's production
    // numbering puts each one a page further on.
    QCOMPARE(calendar->pages().at(1)->pageNumber(), 1);
    QCOMPARE(calendar->pages().at(2)->pageNumber(), 2);
    productJobsFrame(calendar->pages().at(1), QRect(0, 0, 800, 600), photo, QPoint(0, 0), 1.0);
    // The same photo is used twice, yet each frame gets a print of its own, I.jpg and I_1.jpg.
    productJobsFrame(calendar->pages().at(2), QRect(0, 0, 800, 600), photo, QPoint(0, 0), 1.0);
    ETItemCalendar item(calendar);
    QVERIFY(item.optimizeJob()->run(false));
    const QString text = item.orderTextLines().value(0);
    QVERIFY2(text.startsWith(QStringLiteral("ALPOSITIONING=2\nFILE=I.jpg\nALPAGE1=2\nALWIDTH1=80\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nFILE2=I_1.jpg\nALPAGE2=3\nALWIDTH2=80\n")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("ALCONTENTID")));
    // An empty line would show that a block without content had been joined in.
    QVERIFY(!text.contains(QStringLiteral("\n\n")));

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("order"));
    document.appendChild(root);
    item.writeOrderXml(document, root, 1, item.product(), 0);
    const QDomElement printfun = root.firstChildElement().firstChildElement(QStringLiteral("printfun"));
    QCOMPARE(printfun.attribute(QStringLiteral("positioning")), QStringLiteral("2"));
    QVERIFY(!printfun.hasAttribute(QStringLiteral("content_id")));
}

// A plain card gives a single file for its front. The test adds no page itself and still expects
// one step.
void TestProductJobs::cardPrintsFirstPage()
{
    auto *model = new ETPhotoFunModelCard;
    // The product is looked up by the type's name, so the type has to be set before the item is
    // asked for its product.
    model->setProductType(ETProductType(QStringLiteral("Karte")));
    ETItemCard card(model);
    QVERIFY(card.product());
    auto *job = static_cast<ETOptimizeJobCard *>(card.optimizeJob());
    QCOMPARE(job->steps(), 1);
    QVERIFY(job->run(false));
    QCOMPARE(QImage(job->poolFile().absoluteFilePath()).size(), QSize(1500, 1050));
    // With one file the order text is a single line without a number, a page or a line break at
    // the end.
    QCOMPARE(card.orderTextLines(), QStringList{QStringLiteral("FILE=I.jpg")});
    QDomDocument document;
    QDomElement position = document.createElement(QStringLiteral("orderposition"));
    document.appendChild(position);
    // A start value other than 0 shows that a card numbers its parts itself: the part below still
    // has id 0.
    int counter = 9;
    job->buildZARO(document, position, &counter);
    const QDomElement part = position.firstChildElement(QStringLiteral("parts")).firstChildElement(QStringLiteral("part"));
    QCOMPARE(part.attribute(QStringLiteral("order_part_id")), QStringLiteral("0"));
    QCOMPARE(part.attribute(QStringLiteral("position_page")), QStringLiteral("1"));
    QCOMPARE(part.attribute(QStringLiteral("filesize")), QString::number(job->poolFile().size()));
    QVERIFY(part.nextSiblingElement().isNull());
}

// A folding card is printed on both sides: each page its own file, in page order.
void TestProductJobs::cardPrintsEverySide()
{
    auto *model = new ETPhotoFunModelCard;
    model->setProductType(ETProductType(QStringLiteral("Karte"), ETProductType::GiftCode));
    // The position -1 appends, so the first page is the outside and the second the inside.
    for (int side = 0; side < 2; ++side)
        QVERIFY(model->insertPage(-1, ETPhotoFunPageProperties::NormalPage, model->theme()));
    ETPhotoFunPage *inside = model->pages().at(1);
    ETImage *photo = m_fixture->photo(QStringLiteral("innen.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    QVERIFY(photo);
    // Only the inside gets a picture, so that swapped files or the same page printed twice would
    // be noticed.
    productJobsFrame(inside, QRect(0, 0, 800, 600), photo, QPoint(0, 0), 1.0);
    ETItemCard card(model);
    auto *job = static_cast<ETOptimizeJobCard *>(card.optimizeJob());
    QCOMPARE(job->steps(), 2);
    QVERIFY(job->run(false));
    QCOMPARE(job->files().size(), 2);
    const QImage outsidePrint(job->poolFile(0).absoluteFilePath());
    const QImage insidePrint(job->poolFile(1).absoluteFilePath());
    QCOMPARE(insidePrint.size(), QSize(1500, 1050));
    // The inside's picture is on the second file only.
    const QPoint inFrame(700, 500);
    // The point lies inside the frame but away from the coloured corners, where the sample picture
    // is grey. The margin of 12 allows for small shifts in encoding.
    QVERIFY(qAbs(insidePrint.pixelColor(inFrame).lightness() - QColor(Qt::gray).lightness()) < 12);
    QVERIFY(outsidePrint.pixelColor(inFrame).lightness() > 200);
    // The second file is numbered FILE2 while the first stays FILE, as with books and gifts.
    QCOMPARE(card.orderTextLines(), QStringList{QStringLiteral("FILE=I.jpg\nFILE2=I_1.jpg")});

    QDomDocument document;
    QDomElement position = document.createElement(QStringLiteral("orderposition"));
    document.appendChild(position);
    job->buildZARO(document, position, nullptr);
    QStringList parts;
    for (QDomElement part = position.firstChildElement(QStringLiteral("parts")).firstChildElement(); !part.isNull();
         part = part.nextSiblingElement()) {
        // Part id, page and file in one string. The id counts from 0 and the page from 1; the path
        // is cut off because the declaration may hold absolute file names.
        parts << part.attribute(QStringLiteral("order_part_id")) + QLatin1Char(':')
                + part.attribute(QStringLiteral("position_page")) + QLatin1Char(':')
                + QFileInfo(part.attribute(QStringLiteral("filename"))).fileName();
    }
    QCOMPARE(parts, (QStringList{"0:1:I.jpg", "1:2:I_1.jpg"}));
}

// One unreadable picture stops the whole gift. Neither record may then list anything, not even the
// picture that could be read, or an incomplete gift could go out.
void TestProductJobs::giftStopsAtUnreadablePicture()
{
    ETImage *broken = m_fixture->brokenPhoto(QStringLiteral("kaputt.jpg"));
    ETImage *good = m_fixture->photo(QStringLiteral("tasse.jpg"), PreparationFixture::cornerPicture(QSize(400, 300)));
    QVERIFY(broken && good);
    auto *model = new ProductJobsGiftModel(m_fixture->product(QStringLiteral("Karte")));
    ETPhotoFunPage *page = model->insertPage(-1, ETPhotoFunPageProperties::NormalPage, model->theme());
    QVERIFY(page);
    // The unreadable picture is on the page before the good one, so both situations are in one
    // document: a step that fails and one that could succeed.
    productJobsFrame(page, QRect(0, 0, 400, 300), broken, QPoint(0, 0), 1.0);
    productJobsFrame(page, QRect(500, 0, 400, 300), good, QPoint(0, 0), 1.0);
    ETItemGift gift(model);
    auto *job = static_cast<ETOptimizeJobGift *>(gift.optimizeJob());
    QCOMPARE(job->steps(), 2);
    // The message about the picture waits for an answer, so that answer has to be queued before
    // the run.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QVERIFY(!job->run(false));
    QVERIFY(!job->isPrepared());
    QVERIFY(job->toOrderTxt(nullptr, nullptr, nullptr).isEmpty());
    QDomDocument document;
    QDomElement position = document.createElement(QStringLiteral("orderposition"));
    document.appendChild(position);
    job->buildZARO(document, position, nullptr);
    QVERIFY(position.firstChildElement(QStringLiteral("parts")).firstChildElement().isNull());
}

// Checks that a gift's files keep the order of its frames and are numbered on their own in both
// records.
void TestProductJobs::giftOrderRecords()
{
    auto *model = new ProductJobsGiftModel(m_fixture->product(QStringLiteral("Karte")));
    ETPhotoFunPage *page = model->insertPage(-1, ETPhotoFunPageProperties::NormalPage, model->theme());
    QVERIFY(page);
    for (int i = 0; i < 3; ++i) {
        ETImage *photo = m_fixture->photo(QStringLiteral("g%1.jpg").arg(i), PreparationFixture::cornerPicture(QSize(400, 300)));
        QVERIFY(photo);
        productJobsFrame(page, QRect(i * 500, 0, 400, 300), photo, QPoint(0, 0), 1.0);
    }
    ETItemGift gift(model);
    ETOptimizeJob *job = gift.optimizeJob();
    // Even with true, the setting that lets a book's frames keep the photo files, the gift's
    // pictures are written into the pool as I.jpg, I_1.jpg and I_2.jpg.
    QVERIFY(job->run(true));
    QCOMPARE(job->toOrderTxt(nullptr, nullptr, nullptr), QStringLiteral("FILE=I.jpg\nFILE2=I_1.jpg\nFILE3=I_2.jpg"));
    for (const QString &name : {QStringLiteral("I.jpg"), QStringLiteral("I_1.jpg"), QStringLiteral("I_2.jpg")})
        QCOMPARE(QImage(m_fixture->pool().filePath(name)).size(), QSize(400, 300));
    QDomDocument document;
    QDomElement position = document.createElement(QStringLiteral("orderposition"));
    document.appendChild(position);
    // As with the card, the counter passed in does not shift the ids, which still run from 0 to 2.
    int counter = 4;
    job->buildZARO(document, position, &counter);
    QStringList ids;
    for (QDomElement part = position.firstChildElement(QStringLiteral("parts")).firstChildElement(); !part.isNull();
         part = part.nextSiblingElement()) {
        ids.append(part.attribute(QStringLiteral("order_part_id")));
        QCOMPARE(part.attribute(QStringLiteral("position_page")), QStringLiteral("1"));
        // A gift's pictures have no stacking order, in contrast to the parts of a book, which
        // carry position_z.
        QVERIFY(!part.hasAttribute(QStringLiteral("position_z")));
    }
    QCOMPARE(ids, QStringList({"0", "1", "2"}));
}

// Covers the two kinds of template background in a book. A colour is named by an id and a pattern
// by a PDF from the content folder; neither needs a file in the pool, so the records are read
// without running the job.
void TestProductJobs::bookBackgroundRecords()
{
    // Templates live as long as the test's registry allows: kept here, deleted at the end.
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> templates;
    // Templates with a PDF name are ordered by that file, those with an empty one by their
    // background id.
    auto make = [&templates](const QString &name, const QString &file, const QString &pdf) {
        auto *made = new ETPhotoFunTemplate;
        templates.emplace_back(made);
        made->setName(name);
        made->setFileName(file);
        made->setBackgroundType(1);
        made->setPdfName(pdf);
        made->setImagePathPrefix(QStringLiteral("bg"));
        return made;
    };
    ETPhotoFunTemplate *colour = make(QStringLiteral("Farbe"), QStringLiteral("farbe7.jpg"), QString());
    ETPhotoFunTemplate *other = make(QStringLiteral("Andere"), QStringLiteral("farbe9.jpg"), QString());
    ETPhotoFunTemplate *pdf = make(QStringLiteral("Muster"), QStringLiteral("muster3.jpg"), QStringLiteral("muster.pdf"));
    {
        // The inner block destroys item and book before the templates that their pages point to.
        ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(4);
        ETItemFotoBook item(book);
        const QList<ETPhotoFunPage *> pages = book->pages();
        // Pages 3 and 4 a spread of two colours; pages 5 and 6 one PDF background.
        pages.at(3)->background()->addTemplate(colour);
        pages.at(4)->background()->addTemplate(other);
        pages.at(5)->background()->addTemplate(pdf);
        pages.at(6)->background()->addTemplate(pdf);
        // The 2 stands for a spread whose pages differ, and the 7 matches the number in
        // farbe7.jpg. The facing page gives 29 from farbe9.jpg in the same way.
        QCOMPARE(ETOptimizeJobCompositum::backgroundId(colour, pages.at(3)), QStringLiteral("27"));
        // The template names a single muster.pdf; the side of the page is worked into the name, so
        // the left page asks for muster_left.pdf and the right one for muster_right.pdf.
        QCOMPARE(ETOptimizeJobCompositum::sidePdf(pdf, pages.at(5)), QStringLiteral("$CONTENT/00/bg/muster_left.pdf"));
        QCOMPARE(ETOptimizeJobCompositum::sidePdf(pdf, pages.at(6)), QStringLiteral("$CONTENT/00/bg/muster_right.pdf"));
        const QString text = item.orderTextLines().value(0);
        QVERIFY2(text.contains(QStringLiteral("\nALREARID1=27\nALREARID2=29\n")), qPrintable(text));
        // List positions 5 and 6 are the printed pages 3 and 4, because back cover, spine and
        // front cover come first. The ALPDF keys carry a running number, with the page in a line
        // of its own.
        QVERIFY2(text.contains(QStringLiteral("ALPDF1=$CONTENT/00/bg/muster_left.pdf\nALPDFPAGE1=3\nALPDFLAYER1=5\n"
                                              "ALPDF2=$CONTENT/00/bg/muster_right.pdf\nALPDFPAGE2=4\nALPDFLAYER2=5\n")),
                 qPrintable(text));

        QDomDocument document;
        QDomElement position = document.createElement(QStringLiteral("orderposition"));
        document.appendChild(position);
        static_cast<ETOptimizeJobFotoBook *>(item.optimizeJob())->buildPartsElement(document, position);
        QStringList kinds;
        for (QDomElement part = position.firstChildElement(QStringLiteral("parts")).firstChildElement(); !part.isNull();
             part = part.nextSiblingElement()) {
            // A colour part has an id and a pattern part a file name, so joining both attributes
            // shows whichever is set. The path is cut to its last section.
            kinds.append(QStringLiteral("%1@%2:%3").arg(part.attribute(QStringLiteral("type")),
                                                         part.attribute(QStringLiteral("position_page")),
                                                         part.attribute(QStringLiteral("background_id"))
                                                             + part.attribute(QStringLiteral("filename")).section(QLatin1Char('/'), -1)));
        }
        // Only the first four parts are compared; what follows them is not this test's concern.
        QCOMPARE(kinds.mid(0, 4), QStringList({"bg@1:27", "bg@2:29", "mask@3:muster_left.pdf", "mask@4:muster_right.pdf"}));
    }
}

// Pairs four kinds of picture job with correction on and off, eight rows in all. The keys are
// listed for the off case, and the test removes the flag's keys itself for the other.
void TestProductJobs::correctionFlagInOrderRecords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("correction");
    // The keys of the order text with the correction off.
    QTest::addColumn<QString>("keys");
    // Parts written (the faded cover copy follows the background's own part).
    QTest::addColumn<int>("parts");
    const QList<std::tuple<const char *, const char *, int>> kinds = {
        {"frame", "FILE ALPAGE1 ALWIDTH1 ALLAYER1 ALOPTIMIZE1 ALPOS_X1 ALPOS_Y1 ALROT1", 1},
        {"background", "FILE ALPAGE1 ALWIDTH1 ALLAYER1 ALOPTIMIZE1 ALPOS_X1 ALPOS_Y1 ALROT1", 1},
        // The cover's picture on the front cover (page 0), then its faded copy (page 1).
        {"faded cover",
         "FILE ALPAGE1 ALWIDTH1 ALLAYER1 ALOPTIMIZE1 ALTITLEPOS FILE2 ALPAGE2 ALWIDTH2 ALOPTIMIZE2 ALPOS_X2 ALPOS_Y2 ALROT2",
         2},
        // A gift's order text names its files only; the declaration carries the flag.
        {"gift", "FILE", 1},
    };
    for (const auto &[kind, keys, parts] : kinds) {
        for (const bool correction : {false, true}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, correction %2").arg(QLatin1String(kind), correction ? "on" : "off")))
                << QString::fromLatin1(kind) << correction << QString::fromLatin1(keys) << parts;
        }
    }
}

// Runs one picture job per row and compares its order text and declaration. A flag missing from
// one of them would let the lab treat the same picture differently depending on which record it
// reads.
void TestProductJobs::correctionFlagInOrderRecords()
{
    QFETCH(QString, kind);
    QFETCH(bool, correction);
    QFETCH(QString, keys);
    QFETCH(int, parts);
    ETImage *photo = m_fixture->photo(QStringLiteral("bild.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    QVERIFY(photo);
    QDomDocument document;
    QDomElement position = document.createElement(QStringLiteral("orderposition"));
    document.appendChild(position);
    // Separate counters, because the two records count differently: part ids start at 0, file
    // numbers at 1.
    int partCounter = 0;
    int fileCounter = 1;
    QString text;
    // A gift is checked through its item's job, as that job writes all of the gift's pictures. The
    // other kinds are built as single jobs, so that no text page or project copy adds lines.
    if (kind == QLatin1String("gift")) {
        auto *model = new ProductJobsGiftModel(m_fixture->product(QStringLiteral("Karte")));
        ETPhotoFunPage *page = model->insertPage(-1, ETPhotoFunPageProperties::NormalPage, model->theme());
        QVERIFY(page);
        productJobsFrame(page, QRect(0, 0, 400, 300), photo, QPoint(0, 0), 1.0, correction);
        ETItemGift gift(model);
        QVERIFY(gift.optimizeJob()->run(false));
        text = gift.optimizeJob()->toOrderTxt(nullptr, nullptr, nullptr);
        gift.optimizeJob()->buildZARO(document, position, &partCounter);
    } else {
        ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(2);
        ETItemFotoBook item(book);
        ETPhotoFunPage *left = book->pages().at(3);
        ETPhotoFunPage *front = book->pages().at(2);
        std::unique_ptr<ETOptimizeJob> job;
        if (kind == QLatin1String("frame")) {
            ETPhotoFunImage *frame = productJobsFrame(left, QRect(100, 200, 800, 600), photo, QPoint(0, 0), 1.0, correction);
            job = std::make_unique<ETOptimizeJobImageArea>(&item, frame, ETOptimizeJobArea::spreadKind(left), 0);
        } else {
            ETPhotoFunPage *page = kind == QLatin1String("background") ? left : front;
            // The last argument is passed on as the correction wish, which for frames goes through
            // productJobsFrame().
            page->setImageBackground(photo, false, correction);
            const ETPhotoFunAreaList backgrounds = page->areasOfType(ETPhotoFunArea::ImageBackgroundType);
            QCOMPARE(backgrounds.size(), 1);
            auto *background = qobject_cast<ETPhotoFunImageBackground *>(backgrounds.at(0));
            QVERIFY(background);
            // A cover in "cover_is_1" numbering gets the faded copy, listed as page 1.
            job = std::make_unique<ETOptimizeJobImageBackgroundArea>(&item, background, ETOptimizeJobArea::spreadKind(page),
                                                                    page == front ? 1 : 0);
        }
        QVERIFY(job->run(false));
        text = job->toOrderTxt(&fileCounter, nullptr, nullptr);
        job->buildZARO(document, position, &partCounter);
    }

    // Read back: the flag is a line of every block and an attribute of every part, only
    // while the customer keeps the picture out of the lab's correction.
    if (correction)
        keys.remove(QRegularExpression(QStringLiteral(" ALOPTIMIZE\\d")));
    // The expression takes out the blank together with the key, and its digit matches the flag of
    // the faded copy as well. For the faded cover both ALOPTIMIZE1 and ALOPTIMIZE2 go.
    QCOMPARE(productJobsKeys(text), keys);
    // A gift's order text has no such key, so its value is checked just for the other kinds.
    if (!correction && keys.contains(QLatin1String("ALOPTIMIZE1")))
        QVERIFY2(text.contains(QStringLiteral("\nALOPTIMIZE1=0\n")), qPrintable(text));
    // Searches at any depth, because the gift puts its parts into a "parts" element while the
    // single jobs write straight into the element they are given.
    const QDomNodeList written = position.elementsByTagName(QStringLiteral("part"));
    QCOMPARE(written.count(), parts);
    for (int i = 0; i < written.count(); ++i) {
        const QDomElement part = written.at(i).toElement();
        // The attribute's absence is what asks for correction; there is no value written for the
        // on case.
        QCOMPARE(part.hasAttribute(QStringLiteral("optimize")), !correction);
        if (!correction)
            QCOMPARE(part.attribute(QStringLiteral("optimize")), QStringLiteral("0"));
    }
}

// With run(true) a frame refers to the customer's own photo file instead of a rendered print.
// Order text and project copy both have to use that name.
void TestProductJobs::originalFilesKeepPictures()
{
    ETItemFotoBook item(sampleBook());
    ETImage *background = m_fixture->photo(QStringLiteral("hinten.jpg"), PreparationFixture::cornerPicture(QSize(600, 800)));
    QVERIFY(background);
    item.model()->pages().at(4)->setImageBackground(background, false, false);
    // Built after the background was set: the job sees it.
    QVERIFY(item.optimizeJob()->run(true));
    const QDir pool = m_fixture->pool();
    // The frame keeps the photo's own file; the background is still rendered.
    QVERIFY(!pool.exists(QStringLiteral("I_1.jpg")));
    // The background is the only rendered picture, so it gets the first name. The frame would have
    // taken I_1.jpg had it been rendered too.
    QVERIFY(QImage(pool.filePath(QStringLiteral("I.jpg"))).width() > 0);
    const QString text = item.orderTextLines().value(0);
    // The background comes first in the text, which makes the frame the second file, listed under
    // its original name.
    QVERIFY2(text.contains(QStringLiteral("FILE2=frame.jpg\n")), qPrintable(text));
    QFile copy(pool.filePath(QStringLiteral("data.qpb")));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    const QByteArray xml = copy.readAll();
    // The project copy mixes both kinds of name, so that it can be opened with exactly the files
    // that go along.
    QVERIFY(xml.contains("\"frame.jpg\""));
    QVERIFY(xml.contains("\"I.jpg\""));
}

void TestProductJobs::contentTypes_data()
{
    QTest::addColumn<int>("contentType");
    QTest::addColumn<int>("pagePosition");
    QTest::addColumn<QString>("partType");
    QTest::addColumn<int>("layer");
    QTest::newRow("foreground mask") << 2 << 3 << "mask" << 6030;
    QTest::newRow("full page") << 4 << 3 << "content" << 6020;
    QTest::newRow("content 0") << 16 << 3 << "content" << 20;
    // The same content counts as cover at page position 0 and as plain content further in. The
    // layer is 2000 both times, as contentLayer() takes no page.
    QTest::newRow("content 1 on the cover") << 32 << 0 << "cover" << 2000;
    QTest::newRow("content 1 inside") << 32 << 2 << "content" << 2000;
    QTest::newRow("background mask") << 512 << 1 << "layer" << 10;
    // The layer -1 goes with a content type that a book does not use, which the mask check in the
    // test confirms.
    QTest::newRow("greeting card") << 8 << 1 << "content" << -1;
}

// Type and layer come from static functions, so no book is needed. The numbers are bit values,
// which is why the mask is tested with a bitwise and.
void TestProductJobs::contentTypes()
{
    QFETCH(int, contentType);
    QFETCH(int, pagePosition);
    QFETCH(QString, partType);
    QFETCH(int, layer);
    QCOMPARE(ETOptimizeJobFotoBook::contentPartType(contentType, pagePosition), partType);
    QCOMPARE(ETOptimizeJobFotoBook::contentLayer(contentType), layer);
    // Greeting-card content is never part of a book.
    QCOMPARE(bool(ETOptimizeJobFotoBook::ContentMask & contentType), contentType != 8 && contentType != 1);
}

void TestProductJobs::backgroundSides_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // The left page's template is never centred.
    QTest::addColumn<bool>("doNotCenter");
    QTest::addColumn<QString>("leftId");
    QTest::addColumn<QString>("rightId");
    // A spread whose pages differ is centred ("2"); one whose pages agree, or whose template
    // is never centred, is told page by page: "1" left, "3" right.
    QTest::newRow("pages differ") << "sand4.jpg" << "weiss3.jpg" << false << "24" << "23";
    // The first digit gives the side, 1 or 3, and the second matches the number in sand4.jpg,
    // hence 14 and 34.
    QTest::newRow("pages agree") << "sand4.jpg" << "sand4.jpg" << false << "14" << "34";
    // The question is decided page by page: the left template refuses centring and gives 14, while
    // the right one still counts as centred and gives 23.
    QTest::newRow("never centred") << "sand4.jpg" << "weiss3.jpg" << true << "14" << "23";
}

// Sets a cover and one spread and expects the same background ids from order text and declaration.
// The cover's three pages share page number 0 and have to come out as one entry.
void TestProductJobs::backgroundSides()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, doNotCenter);
    QFETCH(QString, leftId);
    QFETCH(QString, rightId);
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> templates;
    ETPhotoFunTemplate *leftTemplate = productJobsColour(templates, left);
    // For agreeing pages both sides get the same template object, not a second one made from the
    // same file.
    ETPhotoFunTemplate *rightTemplate = left == right ? leftTemplate : productJobsColour(templates, right);
    // Set on the left template alone, so the right page's answer shows whether the setting spreads
    // to its neighbour. In the row with agreeing pages it is off.
    leftTemplate->setDoNotCenter(doNotCenter);
    ETPhotoFunTemplate *clamp = productJobsColour(templates, QStringLiteral("clamp.jpg"));
    // Replaces the name derived from the file. This template gives the id 21 for the cover,
    // although clamp.jpg holds no number.
    clamp->setName(QStringLiteral("clamp-000000"));
    ETPhotoFunTemplate *white = productJobsColour(templates, QStringLiteral("weiss3.jpg"));
    {
        ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(2);
        ETItemFotoBook item(book);
        const QList<ETPhotoFunPage *> pages = book->pages();
        // The cover: back and front the clamp colour, the spine white; pages 1 and 2 a spread.
        pages.at(0)->background()->addTemplate(clamp);
        pages.at(1)->background()->addTemplate(white);
        pages.at(2)->background()->addTemplate(clamp);
        pages.at(3)->background()->addTemplate(leftTemplate);
        pages.at(4)->background()->addTemplate(rightTemplate);
        // Both roads, the order text and the declaration, give the same ids.
        const QString text = item.orderTextLines().value(0);
        // The number in an ALREARID key is the page itself and not a running count. The spine's
        // white would show as an id ending in 3 if it were taken for the cover.
        const QString expected = QStringLiteral("\nALREARID0=21\nALREARID1=%1\nALREARID2=%2\n").arg(leftId, rightId);
        QVERIFY2(text.contains(expected), qPrintable(text));
        QDomDocument document;
        QCOMPARE(productJobsPartValues(productJobsParts(item, document), QStringLiteral("background_id")),
                 QStringList({"bg@0:21", "bg@1:" + leftId, "bg@2:" + rightId}));
    }
}

// A title position is asked from the front cover, not from the first inner page. The two pages are
// laid out the opposite way round, so reading the wrong one gives a different value.
void TestProductJobs::clampTitlePosition()
{
    // A clamp book: the title frame above the title on the front cover, the first inner page
    // with its text above its picture.
    ETImage *photo = m_fixture->photo(QStringLiteral("titel.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    QVERIFY(photo);
    ETPhotoFunModelFotoBook *book = PreparationFixture::newClampBook(2);
    ETItemFotoBook item(book);
    QCOMPARE(book->productType().binding(), 1);
    // A clamp book has no spine in its page list, so the front cover is at index 1 and the first
    // inner page at index 2, one less than in newBook().
    ETPhotoFunPage *front = book->pages().at(1);
    QCOMPARE(front->pageType(), int(ETPhotoFunPageProperties::FrontCover));
    productJobsFrame(front, QRect(200, 200, 800, 600), photo, QPoint(0, 0), 1.0);
    // The picture ends at 200 + 600 = 800 and the title starts at 1000, so the picture lies above
    // the title.
    auto *title = new ETPhotoFunText(front, QRect(200, 1000, 1000, 200), 0, false);
    front->addArea(title, true);
    title->setPlainText(QStringLiteral("Sommer"));
    ETPhotoFunPage *first = book->pages().at(2);
    auto *caption = new ETPhotoFunText(first, QRect(200, 100, 1000, 200), 0, false);
    first->addArea(caption, true);
    caption->setPlainText(QStringLiteral("Anfang"));
    productJobsFrame(first, QRect(200, 600, 800, 600), photo, QPoint(0, 0), 1.0);
    // Confirms the trap: on the inner page the text ends at 300 and the picture starts at 600.
    QVERIFY(!first->isImageAboveText());
    QVERIFY(item.optimizeJob()->run(false));

    const QString text = item.orderTextLines().value(0);
    // Both records have to agree on 1, the value for a picture above the title.
    QVERIFY2(text.contains(QStringLiteral("\nALTITLEPOS=1\n")), qPrintable(text));
    QDomDocument document;
    const QDomElement printfun = productJobsParts(item, document).firstChildElement(QStringLiteral("printfun"));
    QCOMPARE(printfun.attribute(QStringLiteral("title_position")), QStringLiteral("1"));
}

void TestProductJobs::textRoads_data()
{
    QTest::addColumn<QString>("product");
    // What the customer typed into the text editor.
    QTest::addColumn<QString>("typed");
    // The order text's value; empty: no text lines at all.
    QTest::addColumn<QString>("orderValue");
    // The declaration's text; empty: no text part.
    QTest::addColumn<QString>("partText");
    // Characters that mean something in XML or HTML, or lie outside ASCII. Neither record may
    // drop, decode or escape them twice.
    const QString markup = QStringLiteral("Grüße aus Köln, übermaß & ‹Spaß> <b>");
    const QString lines = QStringLiteral("Zeile 1\nC:\\Bilder");
    // The rows are the same for both products, because books and calendars have to treat texts
    // alike: six cases each, twelve rows.
    for (const QString &product : {QStringLiteral("book"), QStringLiteral("calendar")}) {
        const QByteArray name = product.toLatin1();
        QTest::newRow(name + ", markup characters") << product << markup << markup << markup;
        // The order text shows the line break as backslash and n and doubles the typed backslash.
        // The declaration keeps the real line break and the single backslash.
        QTest::newRow(name + ", two lines and a backslash")
            << product << lines << QStringLiteral("Zeile 1\\nC:\\\\Bilder") << lines;
        // The empty document of a new text, as the assistant leaves the spine.
        QTest::newRow(name + ", empty") << product << QString() << QString() << QString();
        QTest::newRow(name + ", white space") << product << QStringLiteral("  \n ") << QString() << QString();
        // A placeholder the customer left untouched counts as no text; otherwise it would be
        // printed.
        QTest::newRow(name + ", template placeholder") << product << QStringLiteral("Ihr Text") << QString() << QString();
        QTest::newRow(name + ", layout placeholder")
            << product << ETPhotoFunAbstractTextArea::layoutPlaceholder() << QString() << QString();
    }
}

// Sends one typed text down both roads and through the page PDF. A text that does not count must
// leave no trace in any of the three, not even an empty page file.
void TestProductJobs::textRoads()
{
    QFETCH(QString, product);
    QFETCH(QString, typed);
    QFETCH(QString, orderValue);
    QFETCH(QString, partText);
    std::unique_ptr<ETItemPrintFun> item;
    ETPhotoFunPage *page = nullptr;
    if (product == QLatin1String("book")) {
        ETPhotoFunModelFotoBook *book = PreparationFixture::newBook(2);
        item = std::make_unique<ETItemFotoBook>(book);
        page = book->pages().at(3);
    } else {
        ETPhotoFunModelCalendar *calendar = PreparationFixture::newCalendar(2);
        item = std::make_unique<ETItemCalendar>(calendar);
        page = calendar->pages().at(1);
    }
    // The area belongs to page 1 of the book or to the first month, and is the only text in the
    // document, so everything found below comes from it.
    auto *text = new ETPhotoFunText(page, QRect(100, 100, 1600, 400), 0, false);
    page->addArea(text, true);
    // Typed as the editor keeps it: rich text.
    text->setPlainText(typed);
    // Confirms that the area holds HTML. This is what makes the rows meaningful: the records need
    // the plain text, so the markup has to be taken off and the typed "<b>" kept.
    QVERIFY(text->text().contains(QLatin1String("<html")));
    QVERIFY(item->optimizeJob()->run(false));

    // The order text: the plain text, escaped for one line, or no text and no page PDF.
    const QString orderText = item->orderTextLines().value(0);
    const QStringList pdfs = m_fixture->pool().entryList({QStringLiteral("page*.pdf")}, QDir::Files);
    if (orderValue.isEmpty()) {
        QVERIFY2(!orderText.contains(QLatin1String("ALFREETEXT")), qPrintable(orderText));
        // A page PDF would appear as the value of an ALPDF key, such as "=page.pdf".
        QVERIFY2(!orderText.contains(QLatin1String("=page")), qPrintable(orderText));
        QVERIFY2(pdfs.isEmpty(), qPrintable(pdfs.join(QLatin1Char(' '))));
    } else {
        QVERIFY2(orderText.contains(QStringLiteral("\nALFREETEXT1=%1\n").arg(orderValue)), qPrintable(orderText));
        // A page PDF shows the text as typed.
        QString shown;
        for (const QString &pdf : pdfs)
            shown += productJobsRun(QStringLiteral("pdftotext"), {m_fixture->pool().filePath(pdf), QStringLiteral("-")});
        // Only the start of the first line is looked for, since the PDF may break a long line.
        // Fourteen characters are exactly "Grüße aus Köln".
        QVERIFY2(shown.contains(typed.section(QLatin1Char('\n'), 0, 0).left(14)), qPrintable(shown));
    }

    // The declaration as the server reads it: the plain text, escaped once.
    QDomDocument document;
    productJobsParts(*item, document);
    QDomDocument received;
    // Writing the document out and parsing it again undoes one level of escaping. A text escaped
    // twice would come back with "&amp;" in place of the ampersand.
    QVERIFY(received.setContent(document.toString(1)));
    QStringList texts;
    QStringList types;
    for (QDomElement part = received.documentElement().firstChildElement(QStringLiteral("parts")).firstChildElement();
         !part.isNull(); part = part.nextSiblingElement()) {
        types << part.attribute(QStringLiteral("type"));
        if (part.attribute(QStringLiteral("type")) == QLatin1String("text"))
            texts << part.attribute(QStringLiteral("text"));
    }
    // Joining the texts also catches a second text part, which would make the result longer than
    // expected.
    QCOMPARE(texts.join(QString()), partText);
    // Text and page PDF belong together: with text there has to be a PDF part, without it there
    // must be none.
    QCOMPARE(types.contains(QStringLiteral("pdf")), !partText.isEmpty());
}

// Uses a full year with a back page to check that backgrounds land on the right month and that
// equal frames get equal positions.
void TestProductJobs::calendarPagesInPlace()
{
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> templates;
    ETPhotoFunTemplate *grey = productJobsColour(templates, QStringLiteral("grau30.jpg"));
    ETPhotoFunTemplate *december = productJobsColour(templates, QStringLiteral("dezember5.jpg"));
    // Twelve months and the calendar's back, which takes December's number.
    ETPhotoFunModelCalendar *calendar = PreparationFixture::newCalendar(12, true);
    calendar->setThemeId(QStringLiteral("normal"));
    ETItemCalendar item(calendar);
    const QList<ETPhotoFunPage *> pages = calendar->pages();
    ETPhotoFunPage *back = pages.last();
    QCOMPARE(back->pageType(), int(ETPhotoFunPageProperties::CalendarBack));
    // The shared number is what makes this case delicate: sorted by number alone, the back's grey
    // would land on December's place.
    QCOMPARE(back->pageNumber(), pages.at(12)->pageNumber());
    back->background()->addTemplate(grey);
    pages.at(12)->background()->addTemplate(december);
    // January and February show pictures of other proportions in the same frame: the one
    // fills it with a picture cut at both sides, the other exactly.
    ETImage *wide = m_fixture->photo(QStringLiteral("januar.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
    ETImage *exact = m_fixture->photo(QStringLiteral("februar.jpg"), PreparationFixture::cornerPicture(QSize(1800, 900)));
    QVERIFY(wide && exact);
    // At zoom 2.75 the picture measures 2200 x 1650. The offset centres it in the frame: (2200 -
    // 1800) / 2 = 200 and (1650 - 900) / 2 = 375 are cut off on opposite sides.
    productJobsFrame(pages.at(1), QRect(100, 50, 1800, 900), wide, QPoint(-200, -375), 2.75);
    // This picture has the frame's size, so nothing is cut and the frame alone decides its place.
    productJobsFrame(pages.at(2), QRect(100, 50, 1800, 900), exact, QPoint(0, 0), 1.0);
    QVERIFY(item.optimizeJob()->run(false));

    // December's place (position 13) holds December's background alone; the back is printed plain.
    const QString text = item.orderTextLines().value(0);
    // A second entry would be the grey of the back page.
    QCOMPARE(text.count(QLatin1String("ALREARID")), 1);
    // December is month 12 and stands one place further on, at 13. The id joins the 2 of a centred
    // background with the 5 of dezember5.jpg.
    QVERIFY2(text.contains(QStringLiteral("\nALREARID13=25\n")), qPrintable(text));
    QDomDocument document;
    const QDomElement position = productJobsParts(item, document);
    QCOMPARE(productJobsPartValues(position, QStringLiteral("background_id")), QStringList{QStringLiteral("bg@13:25")});

    // The same frame is placed alike on both months, whatever picture it holds.
    const QStringList places = productJobsPartValues(position, QStringLiteral("position_x"))
        + productJobsPartValues(position, QStringLiteral("position_y"))
        + productJobsPartValues(position, QStringLiteral("width"));
    // With the bleed of 30 the frame runs from 130 to 1929 and from 80 to 979. The centres are
    // 1029 and 529, written as 102 and 52, and the width 1800 becomes 180. January is place 2 and
    // February place 3.
    QCOMPARE(places, QStringList({"file@2:102", "file@3:102", "file@2:52", "file@3:52", "file@2:180", "file@3:180"}));
    QVERIFY2(text.contains(QStringLiteral("\nALPOS_X1=102\nALPOS_Y1=52\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nALPOS_X2=102\nALPOS_Y2=52\n")), qPrintable(text));
}

// Compares the project copy with the declaration: a picture named in the copy has to be among the
// files sent along, or else be a template's picture, which the receiver finds by its name.
void TestProductJobs::projectCopyNamesWhatTravels()
{
    // A template picture in the templates folder, as the packages install them.
    const QString templates = ETPlatformIndependent::resourceDirectory() + QStringLiteral("/photofun/templates");
    QVERIFY(QDir().mkpath(templates));
    QImage grey(60, 40, QImage::Format_RGB32);
    grey.fill(QColor(0xda, 0xda, 0xda));
    QVERIFY(grey.save(templates + QStringLiteral("/leer-dadada.png")));
    std::vector<std::unique_ptr<ETPhotoFunTemplate>> owned;
    // Created with the same file name as the picture just saved, so that the template can be
    // traced to a real file.
    ETPhotoFunTemplate *empty = productJobsColour(owned, QStringLiteral("leer-dadada.png"));
    QVERIFY(empty->templateFileInfo().isFile());

    // Two passes, first with the template alone and then with a photo added. The templates are
    // declared outside the loop, so they outlive both calendars.
    for (const bool withPictures : {false, true}) {
        ETPhotoFunModelCalendar *calendar = PreparationFixture::newCalendar(2, true);
        ETItemCalendar item(calendar);
        const QList<ETPhotoFunPage *> pages = calendar->pages();
        pages.at(1)->background()->addTemplate(empty);
        if (withPictures) {
            ETImage *photo = m_fixture->photo(QStringLiteral("monat.jpg"), PreparationFixture::cornerPicture(QSize(800, 600)));
            QVERIFY(photo);
            productJobsFrame(pages.at(1), QRect(100, 50, 800, 600), photo, QPoint(0, 0), 1.0);
            // A frame on the calendar's back, which is never printed: its picture does not travel.
            productJobsFrame(pages.last(), QRect(100, 50, 800, 600), photo, QPoint(0, 0), 1.0);
        }
        QVERIFY(item.optimizeJob()->run(false));
        QDomDocument declaration;
        const QDomElement position = productJobsParts(item, declaration);
        QStringList travelling;
        QString copyName;
        // An entry reads "type@page:filename". Section 1 to the end takes everything behind the
        // first colon, so a colon inside a path stays; the path itself is cut off afterwards.
        for (const QString &part : productJobsPartValues(position, QStringLiteral("filename"))) {
            travelling << QFileInfo(part.section(QLatin1Char(':'), 1)).fileName();
            if (part.startsWith(QLatin1String("metafile@")))
                copyName = travelling.last();
        }

        // The copy's name comes from the declaration's metafile part and is not assumed, because
        // both passes write into the same pool.
        QFile copy(m_fixture->pool().filePath(copyName));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QDomDocument project;
        QVERIFY(project.setContent(&copy));
        QStringList named;
        QStringList templatePictures;
        const QDomNodeList images = project.elementsByTagName(QStringLiteral("image"));
        for (int i = 0; i < images.size(); ++i) {
            const QDomElement image = images.at(i).toElement();
            const QString href = image.attribute(QStringLiteral("xlink:href"));
            // A slash would mean a path of the customer's machine, and the master attribute a link
            // back to the original photo. Neither makes sense where the copy is opened.
            QVERIFY2(!href.contains(QLatin1Char('/')) && !image.hasAttribute(QStringLiteral("xlink:href-master")),
                     qPrintable(href));
            // A template's picture is recognised by the element two levels up, which carries the
            // template's name. Anything else counts as a picture of the customer.
            if (image.parentNode().parentNode().toElement().hasAttribute(QStringLiteral("templatename")))
                templatePictures << href;
            else
                named << href;
        }
        // Template pictures go by the name the template gives them; every other picture travels.
        QCOMPARE(templatePictures, QStringList{QStringLiteral("leer-dadada.png")});
        // One and not two in the second pass: the month's photo is named, the frame on the back is
        // left out.
        QCOMPARE(named.size(), withPictures ? 1 : 0);
        for (const QString &href : std::as_const(named))
            QVERIFY2(travelling.contains(href), qPrintable(href));
    }
}

LUMO_TEST(TestProductJobs)
#include "tst_productjobs.moc"
