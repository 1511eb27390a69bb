#include "lumotest.h"
#include "lumotestutil.h"
#include "projectfixture.h"

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "document/etfotobookconverter.h"
#include "document/etfotobookgauge.h"
#include "document/etphotofundummy.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofuntext.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etrequestercontroller.h"

#include <QDomDocument>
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
    for (int pages = 56; pages <= 96; pages += 8) {
        QDomDocument document;
        document.setContent(QStringLiteral("<product visible_name=\"Heft %1\"><order_txt_lines><l>TYPE=ALB13_%1</l>"
                                           "</order_txt_lines><size pages=\"%1\"/><printfun_info type=\"ALB13_%1\"/>"
                                           "</product>")
                                .arg(pages));
        ETProductRegistry::instance()->addProduct(new ETProductFotoBook(1, document.documentElement()));
    }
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
    // Clamp to booklet makes full covers; the areas take the new page size.
    ETPhotoFunModelFotoBook *book = converterBook(*m_fixture, QStringLiteral("ALB6"), 24);
    ETPhotoFunPage *page = book->pageListModel()->pageAt(3);
    auto *area = new ETPhotoFunDummy(page, QRect(1000, 500, 600, 400), 0, true);
    page->addArea(area, true);
    const QPointF factors = ETProductType(QStringLiteral("ALB6")).sizeRatio(ETProductType(QStringLiteral("ALB13")));
    const QList<ETPhotoFunPage *> coversBefore = ETFotoBookConverter(book, ETProductType()).coverPages();
    QCOMPARE(coversBefore.size(), 2);

    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB13"))).convert());
    QCOMPARE(area->positionRect(), QRect(int(1000 * factors.x()), int(500 * factors.y()), int(600 * factors.x()),
                                         int(400 * factors.y())));
    for (ETPhotoFunPage *cover : coversBefore)
        QCOMPARE(cover->pageType(), int(ETPhotoFunPageProperties::FullCover));

    // And back: clamp covers, back first.
    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB6"))).convert());
    const QList<ETPhotoFunPage *> covers = ETFotoBookConverter(book, ETProductType()).coverPages();
    QCOMPARE(covers.first()->pageType(), int(ETPhotoFunPageProperties::BackCover));
    QCOMPARE(covers.last()->pageType(), int(ETPhotoFunPageProperties::FrontCover));
}

void TestFotoBookConverter::singleCoverPageKeepsItsCover()
{
    // The booklet has no covers: the rebuild is skipped with its warning.
    ETPhotoFunModelFotoBook *book = converterBook(*m_fixture, QStringLiteral("ALB13"), 24);
    QTest::ignoreMessage(QtWarningMsg, "ETFotoBookConverter::coverPages: Cover hat weniger als 2 Seiten???");
    QVERIFY(ETFotoBookConverter(book, ETProductType(QStringLiteral("ALB6"))).convert());
    QCOMPARE(book->productType().code(), 6);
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
