/*
 * Runs one end-to-end test through the real singletons: it writes three pictures to a temporary
 * folder, makes that the home directory, links mode 5 to the order controller of key account 1,
 * then builds the panel and clicks its add button. The result is read back from the order group,
 * not from the panel. Settings and mode must be in place before the panel is built.
 */
#include "leftsidestart.h"
#include "lumotest.h"
#include "orderfixture.h"
#include "../items/photofixture.h"

#include "app/etapplicationcontroller.h"
#include "core/etconfiggeneral.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "ui/etleftsidecontroller.h"
#include "ui/etleftsidefactory.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etordercontroller.h"

#include <QPushButton>
#include <QTabWidget>

// The road from the picture panel into a print order: pictures selected in the folder list
// and added in the photo-print mode become order lines of the basket's print order.
class TestLeftSideOrder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void selectedPicturesBecomePrints();
};

// Qt Test calls this after each test function, even a failed one, so the shared singletons and
// settings don't carry over.
void TestLeftSideOrder::cleanup()
{
    ETLeftSideController::resetForTests();
    ETApplicationController::resetForTests();
    PhotoFixture::resetSettings();
    PhotoFixture::restart();
}

void TestLeftSideOrder::selectedPicturesBecomePrints()
{
    OrderFixture fixture;
    QVERIFY(fixture.isValid());
    PhotoFixture::restart();
    QTemporaryDir folder;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        PhotoFixture::writePicture(folder, QLatin1String(name), PhotoFixture::markedPicture({30, 20}, Qt::gray));
    ETConfigGeneral::instance()->picturesHomeDirectory = folder.path();

    ETOrderController *prints = ETOrderGroup::instance()->orderController(1);
    // Product and amount are set before the click because the expected lines below rely on them.
    prints->setDefaultProduct(fixture.product(QStringLiteral("A")));
    prints->setDefaultAmount(2);
    ETApplicationController *application = ETApplicationController::instance();
    application->mode(5)->setController(prints);
    QVERIFY(application->changeTo(5));

    ETLeftSideFactory factory;
    // Created without a parent, so the pointer owns the panel and destroys it before the factory
    // and the folder.
    std::unique_ptr<QTabWidget> panel(factory.createImageTabs(nullptr));
    // Rows 0 and 2 are only indexed after this wait.
    QVERIFY(LumoTest::waitForLeftSideStartFolder());
    QAbstractItemView *view = ETLeftSideController::instance()->thumbnailView();
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    // Select without Clear adds to the selection, so row 0 stays selected and b.jpg in row 1 is
    // left out.
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select);
    ETRequesterController::setBatchMode(true);
    panel->findChild<QPushButton *>(QStringLiteral("addButton"))->click();
    ETRequesterController::setBatchMode(false);

    ETOrder *order = ETOrderGroup::instance()->orderForKeyAccount(1);
    QVERIFY(order);
    QCOMPARE(order->count(), 2);
    // Two lines of the default amount 2 give 4.
    QCOMPARE(order->totalAmount(), 4);
    QStringList names;
    for (ETOrderItem *line : order->orderItems())
        names << line->item()->visibleDescription();
    QCOMPARE(names, QStringList({"a.jpg", "c.jpg"}));
    QCOMPARE(order->orderItems().first()->product(), fixture.product(QStringLiteral("A")));
    // A failed check returns earlier and skips this line.
    application->mode(5)->setController(nullptr);
}

LUMO_TEST(TestLeftSideOrder)
#include "tst_leftsideorder.moc"
