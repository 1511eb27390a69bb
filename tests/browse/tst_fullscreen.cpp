#include "lumotest.h"

#include "app/etapplicationfactory.h"
#include "app/etroot.h"
#include "browse/etfullscreencontroller.h"

#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

class TestFullScreen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void closeButtonBringsMainWindowBack();
    void finishWhileIdle();
};

void TestFullScreen::cleanup()
{
    ETApplicationFactory::deleteMainWindowForTests();
}

void TestFullScreen::closeButtonBringsMainWindowBack()
{
    QMainWindow *main = ETRoot::mainWindow();
    main->show();
    auto *preview = new QWidget;
    auto *close = new QPushButton(QStringLiteral("Schließen"), preview);
    QPointer<QWidget> watched(preview);
    ETFullScreenController *controller = ETFullScreenController::instance();
    controller->showWidgetFullScreen(preview, close);
    QCOMPARE(controller->presentedWidget(), preview);
    QVERIFY(preview->isFullScreen());
    QVERIFY(main->isHidden());

    close->click();
    QVERIFY(main->isVisible());
    QVERIFY(main->isMaximized());
    QVERIFY(!controller->presentedWidget());
    QTRY_VERIFY(watched.isNull());
}

void TestFullScreen::finishWhileIdle()
{
    QMainWindow *main = ETRoot::mainWindow();
    main->hide();
    ETFullScreenController::instance()->finishFullScreen();
    QVERIFY(main->isVisible());
    QVERIFY(main->isMaximized());
    QVERIFY(!ETFullScreenController::instance()->presentedWidget());
}

LUMO_TEST(TestFullScreen)
#include "tst_fullscreen.moc"
