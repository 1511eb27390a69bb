/*
 * Checks that a widget shown full screen hides the main window, and that ending this by its
 * button, by a close event or by a direct call brings the main window back and leaves no presented
 * widget. Controller and main window are shared by the tests, so cleanup(), which Qt Test runs
 * after each test function and data row, deletes the window. The tests hand over heap widgets
 * without deleting them: the controller has to.
 */
#include "lumotest.h"

#include "app/etapplicationfactory.h"
#include "app/etroot.h"
#include "browse/etfullscreencontroller.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

class TestFullScreen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void closeButtonBringsMainWindowBack();
    void closedByTheWindowManager_data();
    void closedByTheWindowManager();
    void finishWhileIdle();
};

void TestFullScreen::cleanup()
{
    // A failed check returns from its test at once, so this belongs here and not at the end of
    // each test.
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
    // The window was shown with a plain show(): it comes back maximized whatever its size was
    // before.
    QVERIFY(main->isMaximized());
    QVERIFY(!controller->presentedWidget());
    // Deletion may wait for the event loop, so the pointer is polled until it clears itself.
    QTRY_VERIFY(watched.isNull());
}

void TestFullScreen::closedByTheWindowManager_data()
{
    QTest::addColumn<bool>("withButton");
    QTest::newRow("with its close button") << true;
    QTest::newRow("without a button") << false;
}

void TestFullScreen::closedByTheWindowManager()
{
    QFETCH(bool, withButton);
    QMainWindow *main = ETRoot::mainWindow();
    main->show();
    auto *preview = new QWidget;
    QPushButton *close = withButton ? new QPushButton(QStringLiteral("Schließen"), preview) : nullptr;
    // QSignalSpy needs an object to watch. Without a close button it gets a stand-alone one that
    // the controller is not told of, whose count must stay 0.
    QSignalSpy clicked(close ? close : new QPushButton(preview), &QAbstractButton::clicked);
    QPointer<QWidget> watched(preview);
    ETFullScreenController *controller = ETFullScreenController::instance();
    controller->showWidgetFullScreen(preview, close);
    QVERIFY(main->isHidden());

    // What a window manager's close sends.
    QCloseEvent event;
    QCoreApplication::sendEvent(preview, &event);
    QTRY_VERIFY(main->isVisible());
    // Closing the window has to go through the button, exactly once, so that whatever hangs on its
    // click also runs.
    QCOMPARE(clicked.size(), withButton ? 1 : 0);
    QVERIFY(!controller->presentedWidget());
    QTRY_VERIFY(watched.isNull());
}

void TestFullScreen::finishWhileIdle()
{
    QMainWindow *main = ETRoot::mainWindow();
    // With nothing presented, finishing still has to show the hidden main window.
    main->hide();
    ETFullScreenController::instance()->finishFullScreen();
    QVERIFY(main->isVisible());
    QVERIFY(main->isMaximized());
    QVERIFY(!ETFullScreenController::instance()->presentedWidget());
}

LUMO_TEST(TestFullScreen)
#include "tst_fullscreen.moc"
