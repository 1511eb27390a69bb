#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "document/etfotobookconverter.h"
#include "document/etfotobookgauge.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QImage>

namespace {

ETPhotoFunModelFotoBook *converterBook(ProjectFixture &fixture, const QString &type, int normalPages)
{
    ETPhotoFunModelFotoBook *book = fixture.emptyBook();
    book->pageListModel()->setTemplate(
        ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Vorschau ") + type), false, nullptr);
    book->pageListModel()->setNormalPageCount(normalPages, true);
    return book;
}

// The covers of a book: each with its place in the page list, its page type and its
// templates.
QStringList converterCovers(const ETPhotoFunModel *book)
{
    QStringList lines;
    const QList<ETPhotoFunPage *> pages = book->pages();
    for (qsizetype row = 0; row < pages.size(); ++row) {
        const ETPhotoFunPage *page = pages.at(row);
        if (!page->isCover())
            continue;
        // Counted from the end when it follows the inner pages.
        const bool last = row > 0 && !pages.at(row - 1)->isCover();
        QString line = QStringLiteral("%1 type %2").arg(last ? row - pages.size() : row).arg(page->pageType());
        for (const ETPhotoFunTemplate *photoFunTemplate : page->background()->templates())
            line += QLatin1Char(' ') + photoFunTemplate->key();
        lines << line;
    }
    return lines;
}

// A new book of the type as the editor makes one, with that many normal pages.
ETPhotoFunModelFotoBook *converterNewBook(ProjectFixture &fixture, const ETProductType &type, int normalPages)
{
    ETPhotoFunModelFotoBook *book = fixture.emptyBook();
    book->setTemplate(ETPhotoFunTemplateRegistry::instance()->templateForProduct(
        ETProductRegistry::instance()->productForType(type)));
    book->setNormalPageCount(normalPages, false);
    return book;
}

// What a cover holds: its background templates, then each area with its place and content;
// a spine text by its words only, as the book's spine places it.
QStringList converterCoverContent(const ETPhotoFunPage *page)
{
    QStringList templates;
    for (const ETPhotoFunTemplate *photoFunTemplate : page->background()->templates())
        templates << photoFunTemplate->key();
    QStringList lines{templates.join(QLatin1Char('|'))};
    for (const ETPhotoFunArea *area : page->areas().sortedByZPosition()) {
        const auto *text = qobject_cast<const ETPhotoFunText *>(area);
        QString line = QString::number(area->areaType());
        if (!text || !text->isSpineText()) {
            const QRect rect = area->positionRect();
            line += QStringLiteral(" %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        }
        if (const ETImage *picture = area->image())
            line += QLatin1Char(' ') + picture->fileInfo().fileName();
        if (text)
            line += QLatin1Char(' ') + text->plainText().trimmed();
        lines << line;
    }
    return lines;
}

// The cover pages of a book in page-list order.
QList<ETPhotoFunPage *> converterCoverPages(const ETPhotoFunModel *book)
{
    QList<ETPhotoFunPage *> covers;
    for (ETPhotoFunPage *page : book->pages()) {
        if (page->isCover())
            covers << page;
    }
    return covers;
}

// Fills every cover as a customer would: a picture of its own in each picture frame, words
// of their own in each text frame, a red background.
void converterFillCovers(ETPhotoFunModel *book, const QString &folder)
{
    ETPhotoFunTemplate *red = ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("clamp-ff0000"));
    int n = 0;
    for (ETPhotoFunPage *page : converterCoverPages(book)) {
        page->setTemplate(red, 0);
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageType)) {
            const QString picture = ProjectFixture::writePicture(folder, QStringLiteral("umschlag%1.jpg").arg(++n));
            static_cast<ETPhotoFunImage *>(area)->setETImage(ETItemRegistry::imageForFile(QFileInfo(picture)), false,
                                                             false);
        }
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::TextType))
            static_cast<ETPhotoFunText *>(area)->setText(QStringLiteral("Urlaub 2026 (%1)").arg(++n));
    }
}

// The words on a page, and how many pictures it shows.
QStringList converterWords(const ETPhotoFunPage *page, int *pictures = nullptr)
{
    QStringList words;
    if (pictures)
        *pictures = 0;
    for (const ETPhotoFunArea *area : page->areas()) {
        if (area->image() && pictures)
            ++*pictures;
        if (const auto *text = qobject_cast<const ETPhotoFunText *>(area))
            words << text->plainText().trimmed();
    }
    words.removeAll(QString());
    return words;
}

QColor gaugePixel(const QImage &image, int y)
{
    return image.pixelColor(1, y);
}

} // namespace

class TestFotoBookConverter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusals();
    void bindingQuestion_data();
    void bindingQuestion();
    void declinedQuestionChangesNothing();
    void pageLimits();
    void coversAndScaling();
    void singleCoverPageKeepsItsCover();
    void everyConversionGivesTheTargetsCovers();
    void gauge_data();
    void gauge();

private:
    std::unique_ptr<ProjectFixture> m_fixture;
};

void TestFotoBookConverter::init()
{
    m_fixture = std::make_unique<ProjectFixture>();
    ETRequesterController::clearRecordedBoxes();
}

void TestFotoBookConverter::cleanup()
{
    m_fixture.reset();
    ETRequesterController::clearRecordedBoxes();
}

void TestFotoBookConverter::refusals()
{
    ETPhotoFunModelFotoBook *book = converterBook(*m_fixture, QStringLiteral("ALB15"), 24);
    const QString before = ProjectFixture::snapshot(book);
    QTest::ignoreMessage(QtWarningMsg, "ETFotoBookConverter::convert: die Orientierung der Bücher stimmt nicht "
                                       "überein. Es wird nicht konvertiert");
    QVERIFY(!ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB6"))).convert());
    // Asked to convert to its own type, as every automatic book does: nothing to do, no fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("stimmen überein")));
    QVERIFY(!ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB15"))).convert());
    QCOMPARE(ProjectFixture::snapshot(book), before);
}

void TestFotoBookConverter::bindingQuestion_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("innerPages");
    QTest::newRow("hardcover to clamp") << 2 << 1 << true << true;
    QTest::newRow("clamp to hardcover") << 1 << 2 << true << true;
    QTest::newRow("hardcover to softcover") << 2 << 4 << true << false;
    QTest::newRow("hardcover to booklet") << 2 << 256 << true << false;
    QTest::newRow("512 to softcover, not asked") << 512 << 4 << false << false;
    QTest::newRow("1024 to hardcover") << 1024 << 2 << true << false;
    QTest::newRow("other binding") << 8 << 2 << true << false;
}

void TestFotoBookConverter::bindingQuestion()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, asked);
    QFETCH(bool, innerPages);
    bool affected = false;
    QCOMPARE(ETFotoBookConverter::bindingQuestion(from, to, &affected), asked);
    if (asked)
        QCOMPARE(affected, innerPages);
}

void TestFotoBookConverter::declinedQuestionChangesNothing()
{
    // Clamp (ALB6) to booklet (ALB13), both landscape: the question names the inner pages and
    // the booklet's limit; declined, the book stays.
    ETPhotoFunModelFotoBook *book = converterBook(*m_fixture, QStringLiteral("ALB6"), 24);
    const QString before = ProjectFixture::snapshot(book);
    ETFotoBookConverter converter(book, ETProductType(QStringLiteral("ALB13")));
    converter.setInteractive(true);
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(!converter.convert());
    QCOMPARE(ProjectFixture::snapshot(book), before);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.contains(QStringLiteral("Innenseiten")));
    QVERIFY(boxes.first().text.contains(QStringLiteral("Fotoheft")));

    // Not asked for by the user: no question.
    ETRequesterController::clearRecordedBoxes();
    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB13"))).convert());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
    QCOMPARE(book->productType().code(), 13);
}

void TestFotoBookConverter::pageLimits()
{
    // Booklets of up to 96 pages; the clamp books end at 48.
    for (int pages = 56; pages <= 96; pages += 8)
        ProjectFixture::addBookProduct(QStringLiteral("ALB13"), pages);
    ETPhotoFunModelFotoBook *book = converterBook(*m_fixture, QStringLiteral("ALB13"), 72);
    QCOMPARE(book->numberOfNormalPages(), 72);
    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB6"))).convert());
    QCOMPARE(book->numberOfNormalPages(), 48);

    // A page with content is removed only with the user's consent when the user converts.
    ETPhotoFunModelFotoBook *full = converterBook(*m_fixture, QStringLiteral("ALB13"), 72);
    ETPhotoFunPage *last = full->pageListModel()->lastNormalPages(1).first();
    auto *text = new ETPhotoFunText(last, QRect(0, 0, 100, 100), 0, false);
    last->addArea(text, true);
    text->setText(QStringLiteral("Inhalt"));
    QVERIFY(last->hasContent());
    ETFotoBookConverter converter(full, ETProductType(QStringLiteral("ALB6")));
    converter.setInteractive(true);
    ETRequesterController::queueAnswer(ETRequesterController::Yes);
    ETRequesterController::queueAnswer(ETRequesterController::No);
    QVERIFY(!converter.convert());
    QCOMPARE(full->numberOfNormalPages(), 72);
    QCOMPARE(full->productType().code(), 13);
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 2);
}

void TestFotoBookConverter::coversAndScaling()
{
    // Clamp to booklet: the covers go, as a booklet has none, and the areas take the new page
    // size.
    ETPhotoFunModelFotoBook *book = converterBook(*m_fixture, QStringLiteral("ALB6"), 24);
    ETPhotoFunPage *page = book->pageListModel()->pageAt(3);
    auto *area = new ETPhotoFunDummy(page, QRect(1000, 500, 600, 400), 0, true);
    page->addArea(area, true);
    const QPointF factors = ETProductType(QStringLiteral("ALB6")).sizeRatio(ETProductType(QStringLiteral("ALB13")));
    QCOMPARE(ETFotoBookConverter(book, ETProductType()).coverPages().size(), 2);

    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB13"))).convert());
    QCOMPARE(area->positionRect(), QRect(int(1000 * factors.x()), int(500 * factors.y()), int(600 * factors.x()),
                                         int(400 * factors.y())));
    QCOMPARE(book->numberOfPages(), 24);
    QVERIFY(!book->pageListModel()->hasCover());
    QCOMPARE(book->pageListModel()->pageAt(2), page);

    // And back: the clamp book's covers where its type has them, the inner pages between.
    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB6"))).convert());
    QCOMPARE(book->numberOfPages(), 26);
    QCOMPARE(book->pages().first()->pageType(), int(ETPhotoFunPageProperties::FrontCover));
    QCOMPARE(book->pages().last()->pageType(), int(ETPhotoFunPageProperties::BackCover));
    QCOMPARE(book->pageListModel()->pageAt(3), page);
}

void TestFotoBookConverter::singleCoverPageKeepsItsCover()
{
    // A book left with one cover page has no cover to rebuild: it keeps that page, with the
    // warning.
    ETPhotoFunModelFotoBook *book = converterBook(*m_fixture, QStringLiteral("ALB6"), 24);
    book->pageListModel()->removePage(book->numberOfPages() - 1);
    ETPhotoFunPage *cover = book->pageListModel()->pageAt(0);
    QVERIFY(cover->isCover());
    QTest::ignoreMessage(QtWarningMsg, "ETFotoBookConverter::coverPages: Cover hat weniger als 2 Seiten???");
    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB13"))).convert());
    QCOMPARE(book->productType().code(), 13);
    QCOMPARE(book->pageListModel()->pageAt(0), cover);
    QCOMPARE(book->numberOfPages(), 25);
}

// Every binding a book of each shipped format can be converted to (the choices of the
// assistant and of the editor's binding box), with the customer's pictures, words and
// colour on every cover: the converted book has the covers of a new book of the target type
// in kind, number and place, in the editor and after saving and opening it again. A cover
// that stays keeps what the customer put on it; one the new binding designs anew (a clamp's
// binder, a material) has that design, with the pictures and words in its frames where it
// has frames for them; one the book did not have is the new book's. The inner pages stay.
void TestFotoBookConverter::everyConversionGivesTheTargetsCovers()
{
    QVERIFY(m_fixture->useShippedBooks());
    QVERIFY(m_fixture->useShippedProducts());
    QVERIFY(m_fixture->loadShippedTemplates());
    // The formats the program knows but ships no product of, each in three page counts from
    // the smallest of the shipped books of its size.
    const QStringList unsold{"ALB7", "ALB14", "ALB16", "ALB28", "ALB29", "ALB30", "ALB31", "ALB32"};
    for (const QString &name : unsold) {
        const int smallest = name == QLatin1String("ALB7") ? 24 : 26;
        for (int pages = smallest; pages <= smallest + 16; pages += 8)
            ProjectFixture::addBookProduct(name, pages);
        ProjectFixture::addPreviewTemplate(name, ETPhotoFunTemplate::FotoBookPreviewKind);
    }
    const QString pictures = m_fixture->path(QStringLiteral("fotos"));

    QStringList directions;
    QStringList coversKept;
    int project = 0;
    for (int code : {6, 7, 8, 9, 13, 14, 15, 16, 17, 28, 29, 30, 31, 32}) {
        const ETProductType source(code);
        for (const ETProductType &target : source.relatedTypes(0xffff)) {
            if (target == source)
                continue;
            const QString direction = QStringLiteral("%1 to %2").arg(source.name(), target.name());
            directions << direction;
            ETPhotoFunModelFotoBook *book = converterNewBook(*m_fixture, source, source.minPages());
            converterFillCovers(book, pictures);
            const QList<ETPhotoFunPage *> before = converterCoverPages(book);
            QList<QStringList> contentBefore;
            QList<QStringList> wordsBefore;
            QList<int> picturesBefore;
            for (const ETPhotoFunPage *cover : before) {
                contentBefore << converterCoverContent(cover);
                int shown = 0;
                wordsBefore << converterWords(cover, &shown);
                picturesBefore << shown;
            }
            ETPhotoFunPage *inner = book->pageListModel()->firstPage();
            auto *text = new ETPhotoFunText(inner, QRect(100, 100, 400, 200), 0, false);
            inner->addArea(text, true);
            text->setText(QStringLiteral("Seite eins"));

            QVERIFY2(ETFotoBookConverter(book, target).convert(), qPrintable(direction));
            const QList<int> types = target.pageTypes(book->numberOfNormalPages());
            QVERIFY2(DocumentFixture::pageTypes(book) == types, qPrintable(direction));
            QVERIFY2(book->pageListModel()->firstPage() == inner, qPrintable(direction));
            QVERIFY2(inner->areas().contains(text), qPrintable(direction));

            // Cover by cover: the book's first and last stay first and last, a spine both
            // have stays between them.
            const QList<ETPhotoFunPage *> after = converterCoverPages(book);
            const QStringList fresh = converterCovers(converterNewBook(*m_fixture, target, target.minPages()));
            const QStringList converted = converterCovers(book);
            QCOMPARE(converted.size(), fresh.size());
            const bool redesigned = ETFotoBookConverter::coversRedesigned(source.binding(), target.binding());
            for (qsizetype i = 0; i < after.size(); ++i) {
                const qsizetype from = i == 0 ? 0
                    : i + 1 == after.size()   ? before.size() - 1
                    : i + 1 < before.size()   ? i
                                              : -1;
                const bool stays = from >= 0 && from < before.size() && (i == 0 || from > 0);
                const QString place = QStringLiteral("%1, cover %2").arg(direction).arg(i);
                if (stays && (!redesigned || after.at(i)->isSpine())) {
                    QVERIFY2(converterCoverContent(after.at(i)) == contentBefore.at(from),
                             qPrintable(place + QLatin1Char('\n') + converterCoverContent(after.at(i)).join('\n')
                                        + QStringLiteral("\nbefore:\n") + contentBefore.at(from).join('\n')));
                    coversKept << place;
                    continue;
                }
                QVERIFY2(converted.at(i) == fresh.at(i),
                         qPrintable(place + QLatin1Char('\n') + converted.at(i) + QStringLiteral("\nexpected:\n")
                                    + fresh.at(i)));
                if (!stays)
                    continue;
                // Redesigned: the customer's words all stay; his pictures fill the new
                // design's frames.
                int shown = 0;
                const QStringList words = converterWords(after.at(i), &shown);
                for (const QString &word : wordsBefore.at(from))
                    QVERIFY2(words.contains(word), qPrintable(place + QStringLiteral(": ") + word));
                const qsizetype frames = after.at(i)->areasOfType(ETPhotoFunArea::ImageType).size();
                QVERIFY2(shown == std::min<qsizetype>(picturesBefore.at(from), frames), qPrintable(place));
            }

            QList<QStringList> contentConverted;
            for (const ETPhotoFunPage *cover : after)
                contentConverted << converterCoverContent(cover);
            const QString file = m_fixture->path(QStringLiteral("buch%1.qpb").arg(++project));
            QVERIFY2(book->save(QFileInfo(file)), qPrintable(direction));
            ETPhotoFunModelFotoBook reopened{QFileInfo(file)};
            // (A book whose count its type's steps do not reach comes back with the next count.)
            QVERIFY2(DocumentFixture::pageTypes(&reopened) == target.pageTypes(reopened.numberOfNormalPages()),
                     qPrintable(direction));
            const QList<ETPhotoFunPage *> reopenedCovers = converterCoverPages(&reopened);
            QCOMPARE(reopenedCovers.size(), contentConverted.size());
            for (qsizetype i = 0; i < reopenedCovers.size(); ++i)
                QVERIFY2(converterCoverContent(reopenedCovers.at(i)) == contentConverted.at(i),
                         qPrintable(QStringLiteral("%1, cover %2 reopened:\n").arg(direction).arg(i)
                                    + converterCoverContent(reopenedCovers.at(i)).join('\n')
                                    + QStringLiteral("\nsaved:\n") + contentConverted.at(i).join('\n')));
            const ETPhotoFunAreaList texts = reopened.pageListModel()->firstPage()->areasOfType(ETPhotoFunArea::TextType);
            QVERIFY2(texts.size() == 1 && static_cast<ETPhotoFunText *>(texts.first())->text().contains(
                         QStringLiteral("Seite eins")),
                     qPrintable(direction));
        }
    }
    // Clamp, hardcover, softcover and booklet of each size, the materials among themselves.
    QVERIFY2(directions.contains(QStringLiteral("ALB6 to ALB15")), qPrintable(directions.join(QLatin1Char(','))));
    QVERIFY(directions.contains(QStringLiteral("ALB15 to ALB6")));
    QVERIFY(directions.contains(QStringLiteral("ALB14 to ALB15")));
    QVERIFY(directions.contains(QStringLiteral("ALB28 to ALB6")));
    QVERIFY(directions.contains(QStringLiteral("ALB17 to ALB29")));
    QVERIFY(directions.contains(QStringLiteral("ALB30 to ALB31")));
    QVERIFY(directions.contains(QStringLiteral("ALB7 to ALB13")));
    // Between hard and soft covers every cover stays as the customer made it; between the XL
    // materials and the hardcover the spine does.
    QStringList expectedKept;
    for (const char *direction : {"ALB14 to ALB15", "ALB15 to ALB14", "ALB16 to ALB17", "ALB17 to ALB16"}) {
        for (int cover = 0; cover < 3; ++cover)
            expectedKept << QStringLiteral("%1, cover %2").arg(QLatin1String(direction)).arg(cover);
    }
    for (const char *direction :
         {"ALB30 to ALB31", "ALB30 to ALB32", "ALB31 to ALB30", "ALB31 to ALB32", "ALB32 to ALB30", "ALB32 to ALB31"})
        expectedKept << QLatin1String(direction) + QStringLiteral(", cover 1");
    expectedKept.sort();
    coversKept.sort();
    QCOMPARE(coversKept, expectedKept);
}

void TestFotoBookConverter::gauge_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");
    QTest::addColumn<int>("greenRows");
    QTest::newRow("half") << 0.5 << QColor(Qt::white) << QColor(Qt::green) << 100;
    QTest::newRow("twice") << 2.0 << QColor(Qt::red) << QColor(Qt::green) << 100;
    QTest::newRow("empty") << 0.0 << QColor(Qt::white) << QColor(Qt::white) << 0;
    QTest::newRow("infinite is full") << qInf() << QColor(Qt::green) << QColor(Qt::green) << 200;
    QTest::newRow("no number is full") << qQNaN() << QColor(Qt::green) << QColor(Qt::green) << 200;
    QTest::newRow("negative is full") << -3.0 << QColor(Qt::green) << QColor(Qt::green) << 200;
}

void TestFotoBookConverter::gauge()
{
    QFETCH(double, level);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);
    QFETCH(int, greenRows);
    ETFotoBookGauge gauge;
    gauge.resize(20, 200);
    QCOMPARE(gauge.width(), 20);
    gauge.setLevel(level);
    const QImage image = gauge.grab().toImage();
    QCOMPARE(gaugePixel(image, 5), top);
    QCOMPARE(gaugePixel(image, 195), bottom);
    int green = 0;
    for (int y = 1; y < 199; ++y)
        green += gaugePixel(image, y) == QColor(Qt::green) ? 1 : 0;
    // The frame takes the first and the last row.
    QCOMPARE(green, greenRows == 0 ? 0 : std::min(greenRows - 1, 198));
}

LUMO_TEST(TestFotoBookConverter)
#include "tst_fotobookconverter.moc"
