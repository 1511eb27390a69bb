#include "lumotest.h"
#include "lumotestutil.h"
#include "shippedmainwindow.h"

#include "app/etapplicationcontroller.h"
#include "app/etroot.h"
#include "app/etrootapplication.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductgroupbuilder.h"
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
#include "wizard/etorderfotocontroller.h"
#include "wizard/etorderproxyview.h"

#include <QMainWindow>
#include <QPushButton>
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
    leftSide->loadDirectory(m_dir.path());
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

#include "tst_orderfotosmoke.moc"
