#include "folderlists.h"
#include "leftsidestart.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "shippedmainwindow.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "app/etrootapplication.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductgroupbuilder.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "ui/etamountlineedit.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etprogrammode.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"
#include "browse/eteditwindoweasycorrect.h"
#include "wizard/etorderfotocontroller.h"
#include "wizard/etorderproxyview.h"

#include <QBuffer>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>

namespace {

QPushButton *fotoSmokeButton(const QWidget *root, const QString &name)
{
    for (QPushButton *button : root->findChildren<QPushButton *>(name)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// Whether the row's cell, as last drawn on the screen (not drawn anew for the question), is
// mostly of the colour.
bool fotoSmokeShowsColour(QAbstractItemView *view, int row, const QColor &colour)
{
    QWidget *window = view->window();
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    const QPoint at = view->viewport()->mapTo(window, cell.topLeft());
    const QImage shown =
        window->screen()->grabWindow(window->winId(), at.x(), at.y(), cell.width(), cell.height()).toImage();
    if (shown.isNull())
        return false;
    qsizetype near = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 60)
                ++near;
        }
    }
    return near * 4 > qsizetype(shown.width()) * shown.height();
}

} // namespace

// The road of the photo prints in the real main window: the start page's photo button,
// pictures of a folder selected in the left panel and added, the lines in the print list,
// a new quantity, and on to the order summary.
class TestOrderFotoSmoke : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void picturesFromTheLeftPanelBecomePrints();
    void damagedPictureIsToldOnce();
    void pictureThatCameBackIsShownAgain();

private:
    QTemporaryDir m_dir;
};

LUMO_TEST(TestOrderFotoSmoke)

void TestOrderFotoSmoke::initTestCase()
{
    QVERIFY(ShippedMainWindow::start());
}

void TestOrderFotoSmoke::cleanupTestCase()
{
    ETOrderGroup::instance()->removeAll();
    ShippedMainWindow::stop();
}

void TestOrderFotoSmoke::picturesFromTheLeftPanelBecomePrints()
{
    // The whole road leaves the terminal quiet.
    const LumoTest::WarningWatch warnings;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        QImage pixels(1800, 1200, QImage::Format_RGB32);
        pixels.fill(QColor(90, 140, 200));
        QVERIFY(pixels.save(m_dir.filePath(QLatin1String(name)), "JPEG"));
    }
    ETApplicationController *application = ETApplicationController::instance();
    ETProgramMode *prints = application->mode(ModeOrder);
    auto *controller = qobject_cast<ETOrderFotoController *>(prints->controller());
    QVERIFY(controller);
    ETOrderProxyView *list = controller->view();
    QVERIFY(list);
    QVERIFY(prints->rightPage()->isAncestorOf(list));

    // The start page's photo button (on its prints tab) opens the photo-print mode.
    QVERIFY(application->raiseHomePage());
    ETPushButton *photos = ShippedMainWindow::startPageButton(QStringLiteral("Fotos bestellen"));
    QVERIFY(photos);
    photos->click();
    QCOMPARE(application->currentModeId(), int(ModeOrder));
    QTRY_VERIFY(list->isVisible());

    // Two of the folder's pictures selected in the left panel and added.
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    leftSide->loadDirectory(m_dir.path());
    QVERIFY(LumoTest::waitForFolder(*leftSide->currentDirectoryList()));
    QAbstractItemView *thumbnails = leftSide->thumbnailView();
    QCOMPARE(thumbnails->model()->rowCount(), 3);
    thumbnails->selectionModel()->select(thumbnails->model()->index(0, 0), QItemSelectionModel::Select);
    thumbnails->selectionModel()->select(thumbnails->model()->index(2, 0), QItemSelectionModel::Select);
    QPushButton *add = fotoSmokeButton(ETRoot::mainWindow(), QStringLiteral("addButton"));
    QVERIFY(add);
    QVERIFY(add->isEnabled());
    add->click();

    ETOrder *order = ETOrderGroup::instance()->findOrderForProductType(1);
    QVERIFY(order);
    QCOMPARE(order->count(), 2);
    QCOMPARE(list->model()->rowCount(), 2);
    QStringList names;
    for (ETOrderItem *line : list->orderModel()->rows())
        names << line->item()->visibleDescription();
    QCOMPARE(names, (QStringList{"a.jpg", "c.jpg"}));

    // The last new line is selected; a new quantity reaches it alone.
    auto *amount = prints->rightPage()->findChild<ETAmountLineEdit *>(QStringLiteral("amountEditor"));
    QVERIFY(amount);
    amount->setValue(4);
    QCOMPARE(order->orderItems().at(0)->amount(), 1u);
    QCOMPARE(order->orderItems().at(1)->amount(), 4u);
    QCOMPARE(order->totalAmount(), 5);

    // On to the order summary, whose print block counts the five prints of the format.
    QPushButton *toOrder = fotoSmokeButton(prints->rightPage(), QStringLiteral("toOrderButton"));
    QVERIFY(toOrder);
    toOrder->click();
    QCOMPARE(application->currentModeId(), int(ModeOrderFinish));
    auto *summary = ETRoot::mainWindow()->findChild<QTextBrowser *>(QStringLiteral("orderSummary"));
    QVERIFY(summary);
    const QString format = order->orderItems().first()->product()->visibleName();
    QVERIFY2(summary->toPlainText().contains(format), qPrintable(summary->toPlainText()));
    QVERIFY(summary->toPlainText().contains(QStringLiteral("5 x")));
    QVERIFY(application->raiseHomePage());
    QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().join(QLatin1Char('\n'))));
}


// A folder with damaged pictures: each is named once on the terminal, however many readers,
// thumbnails and caches try it on the way into the basket.
void TestOrderFotoSmoke::damagedPictureIsToldOnce()
{
    QTemporaryDir folder;
    QImage pixels(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y, qRgb((x * 7) ^ (y * 3), (x * y) & 0xFF, (x + 3 * y) & 0xFF));
    }
    QVERIFY(pixels.save(folder.filePath(QStringLiteral("heil.jpg")), "JPEG"));
    QByteArray scrambled;
    {
        QBuffer buffer(&scrambled);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(pixels.save(&buffer, "JPEG"));
    }
    // The picture garbled in its headers and in its data, and a file that only has the name.
    QByteArray headers;
    {
        QImage flat(1800, 1200, QImage::Format_RGB32);
        flat.fill(QColor(90, 140, 200));
        QBuffer buffer(&headers);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(flat.save(&buffer, "JPEG"));
    }
    for (qsizetype i = 600; i < headers.size(); ++i)
        headers[i] = char((i * 7) & 0xFF);
    for (qsizetype i = scrambled.indexOf("\xFF\xDA") + 40; i < scrambled.size() - 2; ++i)
        scrambled[i] = char((i * 7) & 0xFF);
    const QStringList damaged{folder.filePath(QStringLiteral("verrauscht.jpg")), folder.filePath(QStringLiteral("kopf.jpg")),
                              folder.filePath(QStringLiteral("leer.jpg"))};
    QVERIFY(LumoTest::writeFile(damaged.at(0), scrambled));
    QVERIFY(LumoTest::writeFile(damaged.at(1), headers));
    QVERIFY(LumoTest::writeFile(damaged.at(2), QByteArray(3000, 'x')));

    const LumoTest::WarningWatch warnings;
    ETApplicationController *application = ETApplicationController::instance();
    QVERIFY(application->raiseHomePage());
    ETPushButton *photos = ShippedMainWindow::startPageButton(QStringLiteral("Fotos bestellen"));
    QVERIFY(photos);
    photos->click();
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    leftSide->loadDirectory(folder.path());
    QVERIFY(LumoTest::waitForFolder(*leftSide->currentDirectoryList()));
    QAbstractItemView *thumbnails = leftSide->thumbnailView();
    QTRY_COMPARE(thumbnails->model()->rowCount(), 4);
    for (const QString &file : damaged) {
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
        QVERIFY(photo);
        QTRY_VERIFY2(photo->isBroken(), qPrintable(file));
    }
    // The customer is told in a box which pictures stay out.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    thumbnails->selectAll();
    QPushButton *add = fotoSmokeButton(ETRoot::mainWindow(), QStringLiteral("addButton"));
    QVERIFY(add && add->isEnabled());
    add->click();
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    const QString box = ETRequesterController::recordedBoxes().constFirst().text;
    for (const QString &file : damaged)
        QVERIFY2(box.contains(QFileInfo(file).fileName()), qPrintable(box));
    QPushButton *toOrder = fotoSmokeButton(application->mode(ModeOrder)->rightPage(), QStringLiteral("toOrderButton"));
    QVERIFY(toOrder);
    toOrder->click();
    QVERIFY(application->raiseHomePage());
    ETOrderGroup::instance()->removeAll();

    const QStringList lines = warnings.lines();
    QCOMPARE(lines.size(), damaged.size());
    for (const QString &file : damaged)
        QCOMPARE(lines.filter(file).size(), 1);
}

// A print whose file went away while the customer corrected it shows the broken mark; once
// the file is back, the card shows the picture when the order view is next drawn, and the
// picture list's thumbnail follows without being touched.
void TestOrderFotoSmoke::pictureThatCameBackIsShownAgain()
{
    QTemporaryDir folder;
    const QColor green(40, 170, 60);
    QImage pixels(900, 600, QImage::Format_RGB32);
    pixels.fill(green);
    const QString file = folder.filePath(QStringLiteral("foto_01.jpg"));
    const QString aside = folder.filePath(QStringLiteral("foto_01.aside"));
    QVERIFY(pixels.save(file, "JPEG"));

    ETApplicationController *application = ETApplicationController::instance();
    QVERIFY(application->raiseHomePage());
    ShippedMainWindow::startPageButton(QStringLiteral("Fotos bestellen"))->click();
    QCOMPARE(application->currentModeId(), int(ModeOrder));
    auto *controller = qobject_cast<ETOrderFotoController *>(application->mode(ModeOrder)->controller());
    ETOrderProxyView *cards = controller->view();
    QTRY_VERIFY(cards->isVisible());
    ETLeftSideController *leftSide = ETLeftSideController::instance();
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    leftSide->loadDirectory(folder.path());
    QVERIFY(LumoTest::waitForFolder(*leftSide->currentDirectoryList()));
    QAbstractItemView *thumbnails = leftSide->thumbnailView();
    QTRY_COMPARE(thumbnails->model()->rowCount(), 1);
    thumbnails->selectionModel()->select(thumbnails->model()->index(0, 0), QItemSelectionModel::Select);
    fotoSmokeButton(ETRoot::mainWindow(), QStringLiteral("addButton"))->click();
    QCOMPARE(cards->model()->rowCount(), 1);
    thumbnails->clearSelection();
    cards->clearSelection();
    QTRY_VERIFY(fotoSmokeShowsColour(cards, 0, green));
    QTRY_VERIFY(fotoSmokeShowsColour(thumbnails, 0, green));

    // The correction: the file goes away while the window is open, and the change cannot be
    // made from it.
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    ETRequesterController::clearRecordedBoxes();
    ETEditWindowEasyCorrect::setScriptForTests([&file, &aside](ETEditWindowEasyCorrect &window) {
        if (!QFile::rename(file, aside))
            return false;
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Graustufen"))
                button->click();
        }
        return true;
    });
    cards->edit(cards->model()->index(0, 0));
    ETEditWindowEasyCorrect::setScriptForTests({});
    QVERIFY(QFileInfo::exists(aside));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("konnte nicht gelesen werden")));
    QVERIFY(photo->isBroken());
    cards->clearSelection();
    QTRY_VERIFY(!fotoSmokeShowsColour(cards, 0, green));
    QTRY_VERIFY(!fotoSmokeShowsColour(thumbnails, 0, green));

    // The file back; a click on the empty order view draws it again.
    QVERIFY(QFile::rename(aside, file));
    const QRect card = cards->visualRect(cards->model()->index(0, 0));
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, card.bottomRight() + QPoint(40, 40));
    QTRY_VERIFY(fotoSmokeShowsColour(cards, 0, green));
    QTRY_VERIFY(fotoSmokeShowsColour(thumbnails, 0, green));
    QVERIFY(!photo->isBroken());
    ETOrderGroup::instance()->removeAll();
    QVERIFY(application->raiseHomePage());
}

#include "tst_orderfotosmoke.moc"
