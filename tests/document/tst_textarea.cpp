/*
 * Checks when a text area reports that its text fits its box, when it centres text vertically, and
 * that a document leaves picture files unread. The expected height comes from contentHeight, which
 * lays out the same HTML without a text area, and pixelsAt200Dpi converts box sizes to the same
 * pixels so that the two can be compared.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etphotofuntextdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextFrame>

#include <cmath>

namespace {

// Liberation Sans stands in for Arial on every machine the tests run on.
const QString fitText = QStringLiteral("<p style=\"font-family:'Liberation Sans'; font-size:12pt\">Ein Text, der über "
                                       "mehrere Zeilen läuft, weil der Kasten schmal ist.</p>");

// Takes tenths of a millimetre and rounds to whole pixels: 600 is 60 mm or 472.44 pixels, which
// gives 472.
int pixelsAt200Dpi(int tenths)
{
    return qRound(tenths / 10000.0 * (200 / 0.0254));
}

// The height of the text laid out at 200 dpi without pages, lines wrapped at the width.
qreal contentHeight(const QString &html, int widthPixels)
{
    QImage device(1, 1, QImage::Format_RGB32);
    // 7874 dots per metre are 200 dpi, so point sizes resolve to the same pixels as the wrap
    // width.
    device.setDotsPerMeterX(7874);
    device.setDotsPerMeterY(7874);
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setTextWidth(widthPixels);
    document.setHtml(html);
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    // Comes after setHtml, which rebuilds the root frame; the default margin would otherwise count
    // towards the height.
    format.setMargin(0);
    document.rootFrame()->setFrameFormat(format);
    return document.size().height();
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void fitsExactlyAtTheBoundary();
    void emptyTextsAlwaysFit_data();
    void emptyTextsAlwaysFit();
    void onlySpineTextsAreCentred();
    void resourcesAreNeverLoaded();
};

void TestTextFit::fitsExactlyAtTheBoundary()
{
    const int width = 600;
    const qreal height = contentHeight(fitText, pixelsAt200Dpi(width));
    // 12 pt are 33.3 pixels at 200 dpi, so a height above 100 shows that the text really wrapped.
    QVERIFY(height > 3 * 12 * 200 / 72.0);
    int tenths = 1;
    // Stops at the lowest box whose rounded height reaches the text: for 101 pixels that is 128,
    // since 127 still rounds to 100.
    while (pixelsAt200Dpi(tenths) < height)
        ++tenths;
    TestTextArea fits(nullptr, QRect(0, 0, width, tenths), fitText);
    QVERIFY(fits.isQualityOk());
    TestTextArea tooLow(nullptr, QRect(0, 0, width, tenths - 1), fitText);
    QVERIFY(pixelsAt200Dpi(tenths - 1) < height);
    QVERIFY(!tooLow.isQualityOk());

    // The answer is kept between questions, but not past a change of the box.
    fits.setPosition(QRect(0, 0, width, tenths - 1));
    QVERIFY(!fits.isQualityOk());
    tooLow.setPosition(QRect(0, 0, width, tenths));
    QVERIFY(tooLow.isQualityOk());
}

void TestTextFit::emptyTextsAlwaysFit_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("nothing") << QString();
    QTest::newRow("tags only") << QStringLiteral("<html><body><p style=\"font-size:72pt\"></p></body></html>");
}

void TestTextFit::emptyTextsAlwaysFit()
{
    QFETCH(QString, html);
    // The box is a single pixel high, so even one empty line at 72 pt would overflow if it
    // counted.
    TestTextArea area(nullptr, QRect(0, 0, 1, 1), html);
    QVERIFY(area.isQualityOk());
}

void TestTextFit::onlySpineTextsAreCentred()
{
    TestTextArea area(nullptr, QRect(0, 0, 100, 100), fitText);
    QVERIFY(!area.centersVertically());
    area.setSpineText(true);
    QVERIFY(area.centersVertically());
}

void TestTextFit::resourcesAreNeverLoaded()
{
    QTemporaryDir folder;
    QImage big(400, 4000, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString picture = folder.filePath(QStringLiteral("tall.png"));
    // The file has to exist, or the small height below would prove nothing.
    QVERIFY(big.save(picture));
    const QString html = QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(picture).toString());
    // A tall picture read from the file would not fit a box of 100 x 100.
    ETPhotoFunTextDocument document;
    document.setHtml(html);
    QVERIFY(document.size().height() < 100);
}

LUMO_TEST(TestTextFit)
#include "tst_textarea.moc"
