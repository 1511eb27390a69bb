/*
 * Checks that the DVD options dialog and an ETDVDOptions object agree in both directions: the
 * widgets show what the object holds, OK writes the widgets back and Cancel leaves the object
 * alone. Most tests build the dialog directly on a local options object and click its buttons
 * without a modal loop. The print mode test goes through the page's button instead, so its work on
 * the dialog has to be scheduled before the click that blocks. A fresh fixture is built before
 * each test row and torn down after it, together with the photos lent to the basket.
 */
#include "lumotest.h"
#include "../order/orderfixture.h"

#include "app/etapplicationcontroller.h"
#include "core/etplatformindependent.h"
#include "order/etdvdoptions.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etdvdoptionsdialog.h"
#include "wizard/etorderfotocontroller.h"
#include "wizard/etordermodefactory.h"
#include "wizard/etorderproxyview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One set of option values that a data row can carry and a test can copy. Rows fill it by
// position, so the member order is part of every row: {"Urlaub", 12, 1, "Wedding"} means 12
// seconds and sort order 1.
struct DvdOptionsValues {
    QString title;
    int seconds;
    int sortOrder;
    QString style;
};

DvdOptionsValues dvdOptionsValues(const ETDVDOptions &options)
{
    return {options.title(), options.secondsPerImage(), options.sortOrder(), options.style()};
}

void dvdOptionsSet(ETDVDOptions &options, const DvdOptionsValues &values)
{
    options.setTitle(values.title);
    options.setSecondsPerImage(values.seconds);
    options.setSortOrder(values.sortOrder);
    options.setStyle(values.style);
}

// Finds the button by its exact visible text, so a changed caption gives null here.
QPushButton *dvdOptionsCancelButton(ETDVDOptionsDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Abbrechen"))
            return button;
    }
    return nullptr;
}

// Once the modal dialog is up, does the work on it.
void dvdOptionsWhenShown(const std::function<void(ETDVDOptionsDialog *)> &work)
{
    // The timer lives on the heap because this function returns before the dialog exists. It has
    // no parent and deletes itself once the dialog has been found.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, work] {
        // Null while no modal widget is up, and also when the modal widget is of another class; in
        // both cases the next tick, 10 ms later, looks again.
        auto *dialog = qobject_cast<ETDVDOptionsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the work starts, so that events handled during the work cannot run it a
        // second time. The deletion is deferred because the timer is still emitting its signal.
        timer->stop();
        timer->deleteLater();
        work(dialog);
    });
    timer->start();
}

} // namespace

// Lets QVariant hold the struct, which addColumn and QFETCH need. It must stand at global scope,
// after the complete type and outside the unnamed namespace.
Q_DECLARE_METATYPE(DvdOptionsValues)

// The options dialog of the image DVD and the print mode's way to it.
class TestDvdOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pages();
    void showsTheOptions_data();
    void showsTheOptions();
    void okStoresAllValues_data();
    void okStoresAllValues();
    void cancelStoresNothing();
    void infoAddress_data();
    void infoAddress();
    void printModeButton_data();
    void printModeButton();

private:
    std::unique_ptr<OrderFixture> m_fixture;
    // Raw pointers to these photos go to the photo controller. Holding each one by unique_ptr
    // keeps its address unchanged when the vector grows.
    std::vector<std::unique_ptr<OrderTestPhoto>> m_photos;
};

void TestDvdOptionsDialog::init()
{
    ETApplicationController::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    m_fixture = std::make_unique<OrderFixture>();
    // A failure here makes Qt Test skip the test function for this row.
    QVERIFY(m_fixture->isValid());
}

void TestDvdOptionsDialog::cleanup()
{
    // The opener set by infoAddress refers to a local list that no longer exists, so it is
    // replaced before anything else runs.
    ETPlatformIndependent::setUrlOpenerForTests({});
    ETApplicationController::resetForTests();
    m_fixture.reset();
    // Objects given to deleteLater would otherwise wait for an event loop. They are destroyed now,
    // while the photos they may still point to are alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_photos.clear();
}

void TestDvdOptionsDialog::pages()
{
    ETDVDOptions options;
    ETDVDOptionsDialog dialog(&options);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vistrel DVD Einstellungen"));
    QCOMPARE(dialog.tabWidget()->count(), 2);
    QCOMPARE(dialog.tabWidget()->tabText(0), QStringLiteral("DVD"));
    QCOMPARE(dialog.tabWidget()->tabText(1), QStringLiteral("Sortierung"));
    QStringList styles;
    for (int i = 0; i < dialog.styleBox()->count(); ++i)
        styles << dialog.styleBox()->itemText(i);
    QCOMPARE(styles, QStringList({"Beach", "Birthday", "Chillout", "Diashow", "Fotoalbum", "Paparazzi", "RandomCut",
                                  "SimpleCut", "Wedding"}));
    QList<int> ids;
    for (QAbstractButton *button : dialog.sortButtons()->buttons())
        ids << dialog.sortButtons()->id(button);
    // The ids are the sort order values themselves, listed in the order in which the buttons
    // joined the group.
    QCOMPARE(ids, (QList<int>{2, 1, 0}));
    // The limits of the fields.
    QCOMPARE(dialog.secondsBox()->minimum(), 1);
    QCOMPARE(dialog.secondsBox()->maximum(), 60);
    QCOMPARE(dialog.titleEdit()->maxLength(), 32);
    dialog.titleEdit()->clear();
    // Typing takes the path of real key presses: of 40 characters the first 32 are kept and the
    // last 8 dropped.
    QTest::keyClicks(dialog.titleEdit(), QString(40, QLatin1Char('t')));
    QCOMPARE(dialog.titleEdit()->text().size(), 32);
}

void TestDvdOptionsDialog::showsTheOptions_data()
{
    QTest::addColumn<DvdOptionsValues>("options");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("checkedSort");

    QTest::newRow("defaults") << DvdOptionsValues{"Meine Bilder", 5, 2, "Chillout"} << 5 << "Chillout" << 2;
    QTest::newRow("by file name") << DvdOptionsValues{"Urlaub", 12, 1, "Wedding"} << 12 << "Wedding" << 1;
    // The spin box clamps to its range of 1 to 60, so 90 shows as 60 and, in the next row, 0 as 1.
    QTest::newRow("above the limit") << DvdOptionsValues{"x", 90, 0, "Beach"} << 60 << "Beach" << 0;
    QTest::newRow("below the limit") << DvdOptionsValues{"x", 0, 2, "Beach"} << 1 << "Beach" << 2;
    // Styles are matched with regard to case. "wedding" finds no entry, so the box has no current
    // item and its text is empty.
    QTest::newRow("style in small letters") << DvdOptionsValues{"x", 5, 2, "wedding"} << 5 << "" << 2;
    // No button has the id 7, so none is checked and checkedId() gives -1.
    QTest::newRow("no such sort order") << DvdOptionsValues{"x", 5, 7, "Diashow"} << 5 << "Diashow" << -1;
}

void TestDvdOptionsDialog::showsTheOptions()
{
    QFETCH(DvdOptionsValues, options);
    QFETCH(int, seconds);
    QFETCH(QString, style);
    QFETCH(int, checkedSort);
    ETDVDOptions edited;
    dvdOptionsSet(edited, options);
    // The options are set first and the dialog is never shown here, so the constructor alone must
    // fill the widgets.
    ETDVDOptionsDialog dialog(&edited);
    QCOMPARE(dialog.titleEdit()->text(), options.title);
    QCOMPARE(dialog.secondsBox()->value(), seconds);
    QCOMPARE(dialog.styleBox()->currentText(), style);
    QCOMPARE(dialog.sortButtons()->checkedId(), checkedSort);
}

void TestDvdOptionsDialog::okStoresAllValues_data()
{
    QTest::addColumn<DvdOptionsValues>("before");
    QTest::addColumn<DvdOptionsValues>("after");

    QTest::newRow("every field") << DvdOptionsValues{"Meine Bilder", 5, 2, "Chillout"}
                                 << DvdOptionsValues{"Sommer 2007", 8, 0, "Paparazzi"};
    // What the dialog could not show is stored as it showed it.
    QTest::newRow("seconds above the limit") << DvdOptionsValues{"Meine Bilder", 90, 2, "Chillout"}
                                             << DvdOptionsValues{"Meine Bilder", 60, 2, "Chillout"};
    // Nothing is edited in this row, yet OK turns 7 into -1 and "wedding" into an empty style, the
    // values read back from the widgets.
    QTest::newRow("unknown style and sort order") << DvdOptionsValues{"Meine Bilder", 5, 7, "wedding"}
                                                  << DvdOptionsValues{"Meine Bilder", 5, -1, ""};
}

void TestDvdOptionsDialog::okStoresAllValues()
{
    QFETCH(DvdOptionsValues, before);
    QFETCH(DvdOptionsValues, after);
    ETDVDOptions options;
    dvdOptionsSet(options, before);
    ETDVDOptionsDialog dialog(&options);
    const DvdOptionsValues shown = dvdOptionsValues(options);
    // The title decides whether a row edits anything. Rows with equal titles press OK on an
    // untouched dialog, so a new row that changes another field must change the title too.
    if (after.title != before.title) {
        dialog.titleEdit()->setText(after.title);
        dialog.secondsBox()->setValue(after.seconds);
        // The group returns null for an unknown id, so an editing row needs a sort order of 0, 1
        // or 2.
        dialog.sortButtons()->button(after.sortOrder)->click();
        dialog.styleBox()->setCurrentText(after.style);
        // Nothing is stored before OK.
        QCOMPARE(dvdOptionsValues(options).title, shown.title);
        QCOMPARE(options.style(), shown.style);
    }
    dialog.show();
    dialog.okButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(options.title(), after.title);
    QCOMPARE(options.secondsPerImage(), after.seconds);
    QCOMPARE(options.sortOrder(), after.sortOrder);
    QCOMPARE(options.style(), after.style);
}

void TestDvdOptionsDialog::cancelStoresNothing()
{
    ETDVDOptions options;
    // 90 lies above the spin box limit on purpose: finding 90 again after Cancel shows that not
    // even the clamped 60 was written.
    dvdOptionsSet(options, {"Urlaub", 90, 1, "Beach"});
    ETDVDOptionsDialog dialog(&options);
    dialog.titleEdit()->setText(QStringLiteral("anders"));
    dialog.secondsBox()->setValue(3);
    dialog.sortButtons()->button(0)->click();
    dialog.styleBox()->setCurrentText(QStringLiteral("Wedding"));
    dialog.show();
    QPushButton *cancel = dvdOptionsCancelButton(&dialog);
    QVERIFY(cancel);
    cancel->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(options.title(), QStringLiteral("Urlaub"));
    QCOMPARE(options.secondsPerImage(), 90);
    QCOMPARE(options.sortOrder(), 1);
    QCOMPARE(options.style(), QStringLiteral("Beach"));
}

void TestDvdOptionsDialog::infoAddress_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("web page") << QByteArray("https://example.com/dvd.html")
                              << QStringList{"https://example.com/dvd.html"};
    QTest::newRow("local file") << QByteArray("file:///etc/passwd") << QStringList{};
    QTest::newRow("script") << QByteArray("javascript:alert(1)") << QStringList{};
}

void TestDvdOptionsDialog::infoAddress()
{
    QFETCH(QByteArray, address);
    QFETCH(QStringList, opened);
    // The address is put into the XML attribute unescaped, so a row must not contain quotes,
    // ampersands or angle brackets. The reload has to follow the write and come before the dialog
    // is built.
    QVERIFY(m_fixture->resources().write(
        QStringLiteral("default.xml"),
        "<config><currency>EUR</currency><imageordering imagedvd=\"yes\" imagedvdurl=\"" + address
            + "\"/><keyaccount type=\"foto\">1</keyaccount></config>"));
    m_fixture->reload();
    QStringList urls;
    ETPlatformIndependent::setUrlOpenerForTests([&urls](const QUrl &url) {
        urls << url.toString();
        return true;
    });
    // An empty list means the address must be refused. The expected warning is announced before
    // the click, and Qt Test fails the row if it never comes.
    if (opened.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refused to open")));
    ETDVDOptions options;
    ETDVDOptionsDialog dialog(&options);
    auto *info = dialog.findChild<QPushButton *>(QStringLiteral("dvdInfo"));
    QVERIFY(info);
    QCOMPARE(info->text(), QStringLiteral("Im Internet"));
    info->click();
    QCOMPARE(urls, opened);
}

void TestDvdOptionsDialog::printModeButton_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("ordered");
    QTest::newRow("pictures, OK") << 2 << true << true;
    // Cancelling discards the new title but still orders the DVD, since only the pictures decide
    // that.
    QTest::newRow("pictures, cancelled") << 2 << false << true;
    QTest::newRow("no pictures") << 0 << true << false;
}

// "DVD Optionen..." opens the dialog on the basket's options; afterwards the DVD is ordered
// whenever the photo order holds pictures.
void TestDvdOptionsDialog::printModeButton()
{
    QFETCH(int, pictures);
    QFETCH(bool, ok);
    QFETCH(bool, ordered);
    ETOrderModeFactory factory(33);
    factory.build();
    // The test owns the page. Being declared after the factory, it is destroyed before it.
    std::unique_ptr<QWidget> page(ETApplicationController::instance()->mode(ModeOrder)->rightPage());
    ETOrderableItemList items;
    for (int i = 0; i < pictures; ++i) {
        m_photos.push_back(std::make_unique<OrderTestPhoto>());
        items.append(m_photos.back().get());
    }
    factory.fotoController()->addList(items);
    auto *button = page->findChild<QPushButton *>(QStringLiteral("dvdOptionsButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("DVD Optionen..."));

    ETDVDOptions *options = ETOrderGroup::instance()->dvdOptions();
    // Stays false if the dialog never appeared or opened with another title than the basket's
    // options have.
    bool shownOnBasketOptions = false;
    // Must be scheduled before the click below, which returns only when the modal dialog has
    // closed. That also keeps the captured local valid while the work runs.
    dvdOptionsWhenShown([ok, options, &shownOnBasketOptions](ETDVDOptionsDialog *dialog) {
        shownOnBasketOptions = dialog->titleEdit()->text() == options->title();
        dialog->titleEdit()->setText(QStringLiteral("Ferien"));
        if (ok)
            dialog->okButton()->click();
        else
            dvdOptionsCancelButton(dialog)->click();
    });
    button->click();
    QVERIFY(shownOnBasketOptions);
    QCOMPARE(options->title(), ok ? QStringLiteral("Ferien") : QStringLiteral("Meine Bilder"));
    // The check box, the group's flag and the order's DVD item must agree. With no pictures all
    // three stay off although OK stored "Ferien".
    QCOMPARE(page->findChild<QCheckBox *>(QStringLiteral("imageDvdBox"))->isChecked(), ordered);
    QCOMPARE(ETOrderGroup::instance()->imageDVD(), ordered);
    ETOrder *photos = ETOrderGroup::instance()->orderForKeyAccount(1);
    QCOMPARE(photos->dvdOrderItem() != nullptr, ordered);
}

LUMO_TEST(TestDvdOptionsDialog)
#include "tst_dvdoptionsdialog.moc"
