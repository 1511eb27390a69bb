/*
 * Checks how a widget group passes a single call on to those of its members that the call fits,
 * and how the widget factory builds line edits with and without a receiver. A typical group test
 * appends real widgets to a fresh group, calls the group, and then reads the result back from the
 * widgets themselves. Signal spies cover what end states can't show, such as a refill with the
 * same items. Each test function builds its own widgets, so no state passes from one test to
 * another.
 */
#include "lumotest.h"

#include "ui/etamountlineedit.h"
#include "ui/etqualitylight.h"
#include "ui/etwidgetfactory.h"
#include "ui/etwidgetgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// A form whose integrity check is found by name.
class Form : public QObject
{
    Q_OBJECT
public:
    // Keeps the texts in order of arrival, so comparing it with a one-element list also proves
    // that the slot ran exactly once.
    QStringList checked;
public slots:
    void checkIntegrity(const QString &text) { checked << text; }
};

// Reads the texts in index order, so a comparison covers order and duplicates too. An empty box
// gives an empty list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestWidgetGroup : public QObject
{
    Q_OBJECT
private slots:
    void lineEditWithReceiver();
    void lineEditWithoutReceiver();
    void membersByClass();
    // Qt Test pairs this with comboItems() through the _data suffix: it fills the table first,
    // then comboItems() runs once per row.
    void comboItems_data();
    void comboItems();
    void comboItemsStopAtAMatchingBox();
    void selectComboText();
    void checkStates();
    void tabTextAmountsAndLabels();
    void qualityLights();
    void destroyedMembersDropOut();
};

void TestWidgetGroup::lineEditWithReceiver()
{
    QWidget parent;
    Form form;
    QLineEdit *edit = ETWidgetFactory::instance()->createLineEdit(12, &parent, QStringLiteral("nameEdit"), &form);
    QCOMPARE(edit->parent(), &parent);
    QCOMPARE(edit->objectName(), QStringLiteral("nameEdit"));
    QCOMPARE(edit->minimumWidth(), 120);
    QCOMPARE(edit->maximumWidth(), 120);
    // setText() emits textChanged but not textEdited, so a check tied to textEdited would leave
    // the list empty here.
    edit->setText(QStringLiteral("Meier"));
    QCOMPARE(form.checked, QStringList{QStringLiteral("Meier")});
}

void TestWidgetGroup::lineEditWithoutReceiver()
{
    QWidget parent;
    QLineEdit *edit = ETWidgetFactory::instance()->createLineEdit(12, &parent, QStringLiteral("plain"), nullptr);
    // 0 and QWIDGETSIZE_MAX are Qt's limits for an unconstrained widget: without a receiver the 12
    // must not fix the width.
    QCOMPARE(edit->minimumWidth(), 0);
    QCOMPARE(edit->maximumWidth(), QWIDGETSIZE_MAX);
    QCOMPARE(edit->objectName(), QStringLiteral("plain"));
}

void TestWidgetGroup::membersByClass()
{
    QWidget parent;
    auto *combo = new QComboBox(&parent);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto *button = new QPushButton(&parent);
    auto *check = new QCheckBox(&parent);
    ETWidgetGroup group;
    // The order matters: button has to come before check for the QAbstractButton lookup below to
    // return it.
    group.append(button);
    group.append(combo);
    group.append(check);

    group.setComboIndex(2);
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(group.pushButton(), button);
    // A check box is a button too, but the first push button is the push button.
    QCOMPARE(group.findByClass("QAbstractButton"), button);
    QCOMPARE(group.findByClass("QTabWidget"), nullptr);

    group.setEnabled(false);
    QVERIFY(!combo->isEnabled() && !button->isEnabled() && !check->isEnabled());
    group.setFixedHeight(33);
    QCOMPARE(button->maximumHeight(), 33);
    QCOMPARE(combo->minimumHeight(), 33);

    ETWidgetGroup empty;
    QCOMPARE(empty.pushButton(), nullptr);
    // Passes simply by returning: a group with no label must accept the call.
    empty.setLabelText(QStringLiteral("nothing"));
}

void TestWidgetGroup::comboItems_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("currentIndex");
    QTest::newRow("two choices") << QStringList{"A", "B"} << "B" << true << 1;
    QTest::newRow("one choice is disabled") << QStringList{"A"} << "A" << false << 0;
    // -1 is Qt's index for no selection. The box is still filled and stays enabled, only nothing
    // is selected.
    QTest::newRow("current not offered") << QStringList{"A", "B"} << "C" << true << -1;
    QTest::newRow("case matters") << QStringList{"A", "B"} << "b" << true << -1;
    QTest::newRow("no current keeps the first") << QStringList{"A", "B"} << "" << true << 0;
}

void TestWidgetGroup::comboItems()
{
    QFETCH(QStringList, list);
    QFETCH(QString, current);
    QFETCH(bool, enabled);
    QFETCH(int, currentIndex);
    QComboBox box;
    ETWidgetGroup group;
    group.append(&box);
    group.setComboItems(list, current);
    QCOMPARE(itemsOf(&box), list);
    QCOMPARE(box.isEnabled(), enabled);
    QCOMPARE(box.currentIndex(), currentIndex);

    // The same call again neither refills nor reselects.
    QSignalSpy refills(box.model(), &QAbstractItemModel::rowsInserted);
    // Both spies start after the first call, so they count only what the second one causes.
    // Comparing items alone would miss a clear followed by an identical refill.
    QSignalSpy selections(&box, &QComboBox::currentIndexChanged);
    group.setComboItems(list, current);
    QCOMPARE(refills.size(), 0);
    QCOMPARE(selections.size(), 0);
}

void TestWidgetGroup::comboItemsStopAtAMatchingBox()
{
    QComboBox first;
    first.addItems({QStringLiteral("A"), QStringLiteral("B")});
    first.setCurrentIndex(1);
    QComboBox second;
    ETWidgetGroup group;
    group.append(&first);
    group.append(&second);
    // The first box already shows the list and B: the walk ends before the second.
    group.setComboItems({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"));
    QCOMPARE(second.count(), 0);

    // A box that holds the list but shows another text is only reselected.
    first.setCurrentIndex(0);
    QSignalSpy refills(first.model(), &QAbstractItemModel::rowsInserted);
    group.setComboItems({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("B"));
    QCOMPARE(refills.size(), 0);
    QCOMPARE(first.currentIndex(), 1);
    // With first on index 0 the walk no longer ends there, so the same call also fills second and
    // selects B at index 1.
    QCOMPARE(itemsOf(&second), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(second.currentIndex(), 1);
}

void TestWidgetGroup::selectComboText()
{
    QComboBox box;
    box.addItems({QStringLiteral("Rot"), QStringLiteral("Blau")});
    ETWidgetGroup group;
    group.append(&box);
    group.selectComboText(QStringLiteral("Blau"));
    QCOMPARE(box.currentIndex(), 1);
    // The match is case-sensitive, and a miss clears the selection instead of leaving it on index
    // 1.
    group.selectComboText(QStringLiteral("blau"));
    QCOMPARE(box.currentIndex(), -1);
}

void TestWidgetGroup::checkStates()
{
    QCheckBox first;
    QCheckBox second;
    ETWidgetGroup group;
    group.append(&first);
    group.append(&second);

    group.setCheckState(Qt::PartiallyChecked);
    for (QCheckBox *box : {&first, &second}) {
        QVERIFY(box->isTristate());
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    }
    // Besides checking the boxes, this has to take back the tristate mode that the partial state
    // switched on.
    group.setTristateChecked(true);
    for (QCheckBox *box : {&first, &second}) {
        QVERIFY(!box->isTristate());
        QCOMPARE(box->checkState(), Qt::Checked);
    }
    group.setTristateChecked(false);
    QCOMPARE(first.checkState(), Qt::Unchecked);
}

void TestWidgetGroup::tabTextAmountsAndLabels()
{
    QTabWidget tabs;
    for (int i = 0; i < 3; ++i)
        tabs.addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
    ETAmountLineEdit amount(999);
    QLabel first;
    QLabel second;
    ETWidgetGroup group;
    // The addresses have different pointer types, so the list type must be spelled out; a bare
    // braced list would not compile.
    for (QWidget *widget : std::initializer_list<QWidget *>{&tabs, &amount, &first, &second})
        group.append(widget);

    // Three tabs have indices 0 to 2, so 3 is just past the end and must leave the last tab alone.
    group.setTabText(3, QStringLiteral("vierter"));
    QCOMPARE(tabs.tabText(2), QStringLiteral("Tab 2"));
    group.setTabText(2, QStringLiteral("dritter"));
    QCOMPARE(tabs.tabText(2), QStringLiteral("dritter"));

    QSignalSpy amounts(&amount, &ETAmountLineEdit::amountChanged);
    // The repeated 7 changes nothing, so the spy must see one signal, not two.
    group.setAmount(7);
    group.setAmount(7);
    QCOMPARE(amount.value(), 7);
    QCOMPARE(amounts.size(), 1);

    group.setLabelText(QStringLiteral("Anzahl"));
    QCOMPARE(first.text(), QStringLiteral("Anzahl"));
    // Unlike the check box calls, a label text goes to the first label only.
    QCOMPARE(second.text(), QString());
}

void TestWidgetGroup::qualityLights()
{
    ETQualityLight light;
    QLabel label(QStringLiteral("Qualität"));
    ETWidgetGroup group;
    group.append(&label);
    group.append(&light);
    group.setQuality(3);
    QCOMPARE(light.level(), 3);
    QCOMPARE(label.text(), QStringLiteral("Qualität"));
}

void TestWidgetGroup::destroyedMembersDropOut()
{
    // The button lives on the heap without a parent, so it can be deleted while the group still
    // lists it.
    ETWidgetGroup group;
    auto *button = new QPushButton;
    group.append(button);
    delete button;
    QCOMPARE(group.pushButton(), nullptr);
    group.setEnabled(true);
    QVERIFY(group.widgets().isEmpty());
}

// The moc include below supplies the meta-objects of both Q_OBJECT classes in this .cpp and must
// follow their definitions.
LUMO_TEST(TestWidgetGroup)
#include "tst_widgetgroup.moc"
