/*
 * Checks the picture button, the quality light and the button-building base of the GUI factory
 * through their outside behaviour: grabbed pixels, emitted signals, the application's override
 * cursor and bound actions. Each picture is one flat colour, so a single pixel tells which one was
 * drawn. The first test class points the resource lookup at its own temporary directory before
 * each test and resets it afterwards. Hover is simulated by sending enter and leave events
 * directly, without a real pointer. The second class builds dialogs and windows through a factory
 * and clicks what it gets back.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etplatformindependent.h"
#include "ui/etfactory.h"
#include "ui/etpushbutton.h"
#include "ui/etqualitylight.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// One flat colour at a fixed size of 24 by 16, so that one pixel identifies the picture and the
// button's size hint can be compared with known numbers.
QImage filled(const QColor &color)
{
    // A new QImage has uninitialised pixels, so fill() has to come before anything reads or saves
    // it.
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The colour the button paints in the middle of its face.
QColor paintedColor(ETPushButton &button)
{
    // (12, 8) is the middle of a 24 by 16 face, so the button has to be resized to its size hint
    // first. grab() renders the widget without it being shown.
    return button.grab().toImage().pixelColor(12, 8);
}

// sendEvent() delivers before it returns, so hover state, signals and cursor can be checked on the
// next line.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// BitmapCursor stands for "no override cursor": a comparison with the pointing hand then fails
// normally instead of following a null pointer.
Qt::CursorShape overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;
}

} // namespace

class TestPushButton : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs init() and cleanup() around each test function and around each data row.
    void init();
    void cleanup();
    void missingPicturesFallBackToNormal_data();
    void missingPicturesFallBackToNormal();
    void checkedButtonShowsDownWhileHovered();
    void statePicturesMadeOnFirstNeed();
    void hoverPushesAndPopsOneCursor();
    void disablingUnderMouseRestoresCursor();
    void destroyingUnderMouseRestoresCursor();
    void followsBoundAction();
    void rebindingDropsOldAction();
    void qualityLightShowsLevels();

private:
    // Lives as long as the test object, so files written by one test or row are still there for
    // the next unless they are removed.
    QTemporaryDir m_resources;
};

void TestPushButton::init()
{
    // A failure in init() makes QTest skip the test function, so no test runs on an unusable
    // directory.
    QVERIFY(m_resources.isValid());
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(m_resources.path());
    ETPlatformIndependent::setResourceDirectoryCopy(m_resources.path());
}

void TestPushButton::cleanup()
{
    // Override cursors form a stack and one restore takes off one entry. The loop empties it,
    // because the tests take "no override cursor" as their starting point.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    ETPlatformIndependent::resetForTests();
}

// The normal picture is green, the down picture red and the over picture blue. Where a row leaves
// one out, green is expected in its place: "normal,down" hovers green but still presses red.
void TestPushButton::missingPicturesFallBackToNormal_data()
{
    QTest::addColumn<QString>("present");
    QTest::addColumn<QColor>("hovered");
    QTest::addColumn<QColor>("pressed");
    QTest::newRow("all three") << "normal,down,over" << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("no over picture") << "normal,down" << QColor(Qt::green) << QColor(Qt::red);
    QTest::newRow("no down picture") << "normal,over" << QColor(Qt::blue) << QColor(Qt::green);
}

void TestPushButton::missingPicturesFallBackToNormal()
{
    QFETCH(QString, present);
    QFETCH(QColor, hovered);
    QFETCH(QColor, pressed);
    const QMap<QString, QColor> colors{{"normal", Qt::green}, {"down", Qt::red}, {"over", Qt::blue}};
    const QString folder = m_resources.path() + QStringLiteral("/icons/head/buttons/");
    // The directory is shared by the rows. Without this removal the "over" file of the first row
    // would still be found in the second, where it has to be missing.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // "normal,down" is split into two kinds and saved as x_normal.png and x_down.png; the button
    // is later given only the common part, "x".
    for (const QString &kind : present.split(QLatin1Char(',')))
        QVERIFY(filled(colors.value(kind)).save(folder + QStringLiteral("x_%1.png").arg(kind)));

    ETPushButton button;
    button.setImageName(QStringLiteral("x"));
    QCOMPARE(button.sizeHint(), QSize(24, 16));
    button.resize(button.sizeHint());
    QCOMPARE(paintedColor(button), QColor(Qt::green));
    enter(&button);
    QCOMPARE(paintedColor(button), hovered);
    // Hover ends before the press, so the pressed colour is tested on its own and not mixed with
    // the over picture.
    leave(&button);
    button.setDown(true);
    QCOMPARE(paintedColor(button), pressed);
    button.setDown(false);
    // No row supplies a picture for the disabled state, so the normal green is expected in each of
    // them.
    button.setEnabled(false);
    QCOMPARE(paintedColor(button), QColor(Qt::green));
}

// Down and over both apply here: the button is checked and under the mouse. Red has to win over
// blue.
void TestPushButton::checkedButtonShowsDownWhileHovered()
{
    ETPushButtonImages images;
    images.setNormal(filled(Qt::green));
    images.setDown(filled(Qt::red));
    images.setOver(filled(Qt::blue));
    ETPushButton button;
    button.setImages(images);
    button.setCheckable(true);
    button.resize(button.sizeHint());
    button.setChecked(true);
    enter(&button);
    // Makes sure the enter event was taken in; otherwise red would appear without any contest
    // between the two states.
    QVERIFY(button.isHovered());
    QCOMPARE(paintedColor(button), QColor(Qt::red));
}

// The function handed to setImages() supplies the missing pictures later. It has to run at the
// first need of one of them and then not again.
void TestPushButton::statePicturesMadeOnFirstNeed()
{
    ETPushButtonImages images;
    images.setNormal(filled(Qt::green));
    // Declared before the button, whose completion function refers to it, so it outlives the
    // button.
    int completions = 0;
    ETPushButton button;
    button.setImages(images, [&completions](ETPushButtonImages &pictures) {
        ++completions;
        pictures.setOver(filled(Qt::blue));
        pictures.setDown(filled(Qt::red));
    });
    button.resize(button.sizeHint());
    QCOMPARE(button.sizeHint(), QSize(24, 16));
    // The normal face needs no other picture.
    QCOMPARE(paintedColor(button), QColor(Qt::green));
    // Neither the size hint nor the normal face may trigger the completion, as both can be had
    // from the normal picture.
    QCOMPARE(completions, 0);
    enter(&button);
    QCOMPARE(paintedColor(button), QColor(Qt::blue));
    // The button is still hovered, so this also shows down winning over over.
    button.setDown(true);
    QCOMPARE(paintedColor(button), QColor(Qt::red));
    QCOMPARE(button.images().over.pixelColor(0, 0), QColor(Qt::blue));
    // Hovering, pressing and images() each needed a completed picture, yet the function ran once.
    QCOMPARE(completions, 1);

    // Asked for, the pictures are complete without being drawn.
    ETPushButton asked;
    asked.setImages(images, [](ETPushButtonImages &pictures) { pictures.setDown(filled(Qt::red)); });
    QCOMPARE(asked.images().down.pixelColor(0, 0), QColor(Qt::red));
    // The completion sets only the down picture, so over falls back to the green normal one.
    QCOMPARE(asked.images().over.pixelColor(0, 0), QColor(Qt::green));
}

void TestPushButton::hoverPushesAndPopsOneCursor()
{
    ETPushButton button;
    button.setId(7);
    QSignalSpy over(&button, &ETPushButton::mouseOver);
    QSignalSpy out(&button, &ETPushButton::mouseOut);
    enter(&button);
    QCOMPARE(overrideShape(), Qt::PointingHandCursor);
    QCOMPARE(over.size(), 1);
    // The signal carries the id given by setId(), which lets one receiver tell several buttons
    // apart.
    QCOMPARE(over.first().first().toInt(), 7);
    leave(&button);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(out.size(), 1);
    // A second leave without an enter takes nothing back.
    leave(&button);
    QCOMPARE(out.size(), 1);
}

void TestPushButton::disablingUnderMouseRestoresCursor()
{
    ETPushButtonImages images;
    images.setNormal(filled(Qt::green));
    images.setOver(filled(Qt::blue));
    ETPushButton button;
    button.setImages(images);
    button.resize(button.sizeHint());
    QSignalSpy out(&button, &ETPushButton::mouseOut);
    enter(&button);
    button.setEnabled(false);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!button.isHovered());
    // Disabling ends the hover and takes the cursor back without announcing it: mouseOut is not
    // emitted, unlike after a real leave.
    QCOMPARE(out.size(), 0);
    button.setEnabled(true);
    // Enabling again does not bring the hover back. The over picture waits for a new enter event.
    QCOMPARE(paintedColor(button), QColor(Qt::green));
    // Disabled through the widget base as well.
    enter(&button);
    // QWidget::setEnabled() is not virtual, so a call through the base reaches the base's own
    // function. The cursor has to come back on this path too.
    static_cast<QWidget &>(button).setEnabled(false);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Entering a disabled button changes nothing.
    enter(&button);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPushButton::destroyingUnderMouseRestoresCursor()
{
    // On the heap, so that the button can be destroyed while it is hovered and the cursor checked
    // afterwards.
    auto *button = new ETPushButton;
    enter(button);
    QVERIFY(QGuiApplication::overrideCursor());
    delete button;
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPushButton::followsBoundAction()
{
    QAction action(QStringLiteral("Speichern"));
    action.setToolTip(QStringLiteral("Projekt speichern"));
    action.setEnabled(false);
    // The action is disabled before it is bound, so the button has to take over the current state
    // and not just later changes.
    ETPushButton plain(nullptr, &action);
    QVERIFY(!plain.isEnabled());
    QCOMPARE(plain.text(), QStringLiteral("Speichern"));
    QCOMPARE(plain.toolTip(), QStringLiteral("Projekt speichern"));

    ETPushButton picture;
    ETPushButtonImages images;
    images.setNormal(filled(Qt::green));
    // The pictures are set before the action. Such a button follows the enabled state but shows no
    // text, even when the action's text changes later.
    picture.setImages(images);
    picture.setAction(&action);
    action.setEnabled(true);
    QVERIFY(plain.isEnabled());
    QVERIFY(picture.isEnabled());
    action.setText(QStringLiteral("Sichern"));
    QCOMPARE(plain.text(), QStringLiteral("Sichern"));
    QVERIFY(picture.text().isEmpty());

    QSignalSpy triggered(&action, &QAction::triggered);
    plain.click();
    picture.click();
    // One trigger for each click: both buttons drive the same action.
    QCOMPARE(triggered.size(), 2);
}

void TestPushButton::rebindingDropsOldAction()
{
    QAction first(QStringLiteral("Eins"));
    QAction second(QStringLiteral("Zwei"));
    ETPushButton button(nullptr, &first);
    button.setAction(&second);
    // The first action must also leave the widget's own action list, not just stop being
    // triggered.
    QCOMPARE(button.actions(), QList<QAction *>{&second});
    QSignalSpy firstTriggered(&first, &QAction::triggered);
    QSignalSpy secondTriggered(&second, &QAction::triggered);
    button.click();
    QCOMPARE(firstTriggered.size(), 0);
    QCOMPARE(secondTriggered.size(), 1);
    // A change in the dropped action must no longer reach the button.
    first.setEnabled(false);
    QVERIFY(button.isEnabled());
}

void TestPushButton::qualityLightShowsLevels()
{
    const QString folder = m_resources.path() + QStringLiteral("/icons/quality/");
    QDir().mkpath(folder);
    // Index 0 belongs to level -1, the disabled picture, so a level is found at level + 1: level 3
    // is saved as 3.png in colors[4], cyan.
    const QColor colors[] = {Qt::gray, Qt::red, Qt::magenta, Qt::yellow, Qt::cyan, Qt::green};
    QVERIFY(filled(colors[0]).save(folder + QStringLiteral("disabled.png")));
    for (int level = 0; level <= 4; ++level)
        QVERIFY(filled(colors[level + 1]).save(folder + QStringLiteral("%1.png").arg(level)));

    ETQualityLight light;
    QCOMPARE(light.level(), -1);
    QCOMPARE(light.pixmap().toImage().pixelColor(0, 0), QColor(Qt::gray));
    // The order goes up and down and ends at -1, so the light also has to return to the disabled
    // picture after showing a level.
    for (int level : {3, 0, 4, -1}) {
        light.displayQuality(level);
        QCOMPARE(light.level(), level);
        QCOMPARE(light.pixmap().toImage().pixelColor(0, 0), colors[level + 1]);
    }
}

// The building operations of the GUI factory base.
class TestFactoryBase : public QObject
{
    Q_OBJECT
private slots:
    void okIsDefaultCancelRejects();
    void connectedButtonWithoutReceiver();
    void controllerButtonNeedsController();
    void checkableGroupIsExclusive();
    void actionButtonKeepsItsSize();
    void gradientFromAppearanceRoles();
};

void TestFactoryBase::okIsDefaultCancelRejects()
{
    ETFactory factory("test", nullptr);
    QDialog dialog;
    auto *layout = new QHBoxLayout(&dialog);
    QPushButton *ok = factory.createOkButton(&dialog);
    QPushButton *cancel = factory.createCancelButton(&dialog);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
    QVERIFY(ok->isDefault());

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The key goes to the dialog, not to the button; it reaches OK only because OK is the default
    // button.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(accepted.size(), 1);

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    // Accepting has hidden the dialog, so it is shown again before Cancel is tried.
    dialog.show();
    cancel->click();
    QCOMPARE(rejected.size(), 1);
}

void TestFactoryBase::connectedButtonWithoutReceiver()
{
    ETFactory factory("test", nullptr);
    QPushButton *button = factory.createConnectedButton(QStringLiteral("Los"), nullptr, nullptr, nullptr);
    QVERIFY(button->shortcut().isEmpty());
    // Nothing is connected, so there is nothing to disconnect.
    QVERIFY(!QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr));
    button->click();
    // Built without a parent, so nothing else deletes it.
    delete button;

    QDialog dialog;
    QPushButton *withShortcut = factory.createConnectedButton(QStringLiteral("Schließen"), &dialog, &dialog,
                                                              SLOT(reject()), QKeySequence(Qt::Key_F5));
    QCOMPARE(withShortcut->shortcut(), QKeySequence(Qt::Key_F5));
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    withShortcut->click();
    QCOMPARE(rejected.size(), 1);
}

void TestFactoryBase::controllerButtonNeedsController()
{
    ETFactory without("test", nullptr);
    // The expected warning has to arrive: QTest fails the test if an ignored message never comes.
    QTest::ignoreMessage(QtWarningMsg, "Kann keinen Button bauen, weil kein Controller definiert wurde");
    QVERIFY(!without.createControllerButton(QStringLiteral("Los"), nullptr, SLOT(reject())));

    QDialog dialog;
    // The controller given to the factory is the receiver of the slot, so the click rejects this
    // dialog.
    ETFactory with("test", &dialog);
    QPushButton *button = with.createControllerButton(QStringLiteral("Los"), &dialog, SLOT(reject()));
    QVERIFY(button);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    button->click();
    QCOMPARE(rejected.size(), 1);
}

void TestFactoryBase::checkableGroupIsExclusive()
{
    ETFactory factory("test", nullptr);
    std::unique_ptr<QButtonGroup> group(factory.createButtonGroup());
    QWidget parent;
    QList<QPushButton *> buttons;
    for (int i = 0; i < 3; ++i)
        buttons << factory.createCheckableButton(QString::number(i), &parent, nullptr, nullptr, group.get());
    // std::as_const keeps the range loop from detaching the list. After each click exactly the
    // clicked button may be checked, the one before having been released by the group.
    for (QPushButton *clicked : std::as_const(buttons)) {
        clicked->click();
        for (QPushButton *button : std::as_const(buttons))
            QCOMPARE(button->isChecked(), button == clicked);
    }
}

void TestFactoryBase::actionButtonKeepsItsSize()
{
    ETFactory factory("test", nullptr);
    QAction action(QStringLiteral("Drehen"));
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QWidget *button = factory.createActionButton(&window, &action);
    QVERIFY(qobject_cast<ETPushButton *>(button));
    layout->addWidget(button);
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window is far larger than the button needs, so a button that let the layout stretch it
    // would fail here.
    QCOMPARE(button->size(), button->sizeHint());
}

void TestFactoryBase::gradientFromAppearanceRoles()
{
    ETPlatformIndependent::resetForTests();
    // The colours are read from the shipped resources. This class has no init() or cleanup(), so
    // the test resets the lookup itself before and after.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    QWidget widget;
    ETFactory::setGradientBackground(&widget, QPointF(0, 0), QPointF(0, 40));
    QVERIFY(widget.autoFillBackground());
    // The Inactive group is asked for by name, so a gradient set for the active group alone would
    // not pass.
    const QBrush brush = widget.palette().brush(QPalette::Inactive, QPalette::Window);
    // gradient() is null for a plain brush, so this check has to come before the stops are read.
    QVERIFY(brush.gradient());
    const QGradientStops stops = brush.gradient()->stops();
    QCOMPARE(stops.first().second, ETFactory::appearanceColor(13));
    QCOMPARE(stops.last().second, ETFactory::appearanceColor(14));
    ETPlatformIndependent::resetForTests();
}

LUMO_TEST(TestPushButton)
LUMO_TEST(TestFactoryBase)
#include "tst_pushbutton.moc"
