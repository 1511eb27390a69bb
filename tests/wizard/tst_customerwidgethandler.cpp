/*
 * Tests the static functions of ETCustomerWidgetHandler on small forms built in memory, against
 * customer, country and card data made up for the tests. Before each test the configuration files
 * are written afresh and the shared customer record is emptied; page() then builds a form with one
 * row per key, and the helpers above the test class fill or read its widgets. Widgets are found by
 * name, which is the key plus "Edit", so the same key leads to the widget, the record's value and
 * the configuration. The data-driven tests write a field's content as "key=text". Record,
 * configuration and lists are shared instances, so setup and cleanup must keep their order for one
 * test not to colour the next.
 */
#include "configtesthelpers.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etcreditcardlist.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "order/etcountrylist.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "ui/etvaliduntiledit.h"
#include "wizard/etcustomerwidgethandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Stands in for the wizard, which hears of every change of a field's text.
class HandlerTestReceiver : public QObject
{
    Q_OBJECT

public:
    // Set back to 0 by init(), so that a test counts just its own changes.
    int changes = 0;

public slots:
    // The text is dropped; formRows() needs the number of calls alone.
    void checkIntegrity(const QString &) { ++changes; }
};

// Puts a text into the key's widget as the customer would: a line edit's text, a combo
// box's item of that text (none for an empty text), a check box ticked for "1".
void handlerTestEnter(QWidget *page, const QString &key, const QString &text)
{
    // A field is named by its key plus "Edit": "zip" leads to "zipEdit".
    QObject *field = ETCustomerWidgetHandler::findChildByName(page, key + QStringLiteral("Edit"));
    // QVERIFY2 returns from this helper only. The failure is recorded, but the calling test runs
    // on with the field unset.
    QVERIFY2(field, qPrintable(key));
    // The widget's type decides what the text means. For a combo box findText() gives -1 when no
    // item matches, and setCurrentIndex(-1) then leaves nothing chosen, so a misspelt item acts
    // like an empty entry and raises no failure here. A widget of none of the three types is left
    // as it is.
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->setText(text);
    else if (auto *box = qobject_cast<QComboBox *>(field))
        box->setCurrentIndex(box->findText(text));
    else if (auto *check = qobject_cast<QCheckBox *>(field))
        check->setChecked(text == QLatin1String("1"));
}

QLineEdit *handlerTestLineEdit(QWidget *page, const QString &key)
{
    // Null if the page has no such field or the field is no line edit; callers that dereference
    // the result at once rely on the row having been built.
    return qobject_cast<QLineEdit *>(ETCustomerWidgetHandler::findChildByName(page, key + QStringLiteral("Edit")));
}

QComboBox *handlerTestComboBox(QWidget *page, const QString &key)
{
    // Null if the key has no field or the field is no combo box. page() uses this to tell whether
    // a card type row was built.
    return qobject_cast<QComboBox *>(ETCustomerWidgetHandler::findChildByName(page, key + QStringLiteral("Edit")));
}

QColor handlerTestBackground(QWidget *widget)
{
    // Asks the palette for the role the widget itself names as its background, so one function
    // serves line edits and combo boxes alike.
    return widget->palette().color(widget->backgroundRole());
}

// Three cases for the postcode: five digits, four digits, and a country without any pattern.
// "8001" thus fits Schweiz but not Deutschland, and "80010" the other way round.
const char handlerTestCountries[] =
    "<content>"
    "<c><name>Deutschland</name><iso_code>DE</iso_code><zip_pattern>\\d{5}</zip_pattern></c>"
    "<c><name>Schweiz</name><iso_code>CH</iso_code><zip_pattern>\\d{4}</zip_pattern></c>"
    "<c><name>Nirgendwo</name><iso_code>NW</iso_code></c>"
    "</content>";

// Brand and display string differ in case, "VISA" against "Visa", so a test can tell the form kept
// in the record from the one shown in the box. Maestro alone names an additional field, which is
// what opens the issuer number.
const char handlerTestCards[] =
    "<content>"
    "<c><brand>VISA</brand><display_string>Visa</display_string><additional_field/></c>"
    "<c><brand>MAESTRO</brand><display_string>Maestro</display_string>"
    "<additional_field>issuer_number</additional_field></c>"
    "</content>";

} // namespace

// The customer forms: their rows, loading, storing, comparing and checking, and the fields
// that follow others (postcode after country, issuer number after card type).
class TestCustomerWidgetHandler : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() and cleanupTestCase() once for the class, but init() and
    // cleanup() around each test function and, for data-driven tests, around each row.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void formRows();
    void checkFields_data();
    void checkFields();
    void fieldsUnchanged_data();
    void fieldsUnchanged();
    void loadAndStore();
    void zipFollowsTheChosenCountry();
    void storedCountryKeepsItsPostcode();
    void issuerNumberFollowsCardType();
    void cardTypeNeverAPlaceholder();
    void salutations_data();
    void salutations();
    void handlerLivesWithItsWidget();
    void findsDepthFirst();

private:
    // A page with the fields of the keys, each in a row of its own.
    QWidget *page(const QStringList &keys);

    // Holds the configuration files of the running test: made in init(), dropped in cleanup().
    // salutations() writes to it a second time.
    std::unique_ptr<ConfigResourceDir> m_resources;
    // Owns the form and, through Qt's parent and child tree, its layout, fields and their
    // handlers. Pointers that tests take from page() end with the next page() call or with a
    // reset.
    std::unique_ptr<QWidget> m_page;
    HandlerTestReceiver m_receiver;
};

void TestCustomerWidgetHandler::initTestCase()
{
    // The lists are read once, from the shipped resources; the tests use lists of their own.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    // Both instances are asked for while the resource directory points to the shipped files,
    // because their first use reads from there. The returned pointers are not needed. Moving these
    // calls below the reset would let that first reading look elsewhere.
    ETCountryList::instance();
    ETCreditCardList::instance();
    ETPlatformIndependent::resetForTests();
    // The lists now exist, so read() hands the test's countries and cards to the same objects that
    // the form code gets from instance().
    ETCountryList::instance()->read(LumoTest::parseElement(QString::fromUtf8(handlerTestCountries)));
    ETCreditCardList::instance()->read(LumoTest::parseElement(QString::fromUtf8(handlerTestCards)));
}

void TestCustomerWidgetHandler::init()
{
    m_resources = std::make_unique<ConfigResourceDir>();
    // Four keys are mandatory: email, password, zip and cardtype. The expected yellow fields in
    // checkFields_data() follow from this list, so account, cardissuernumber and passwordCheck
    // count as optional there. The primary country DE is the one the country boxes start with.
    QVERIFY(m_resources->write(QStringLiteral("customer.xml"),
                               "<c><customer><mustfield>email</mustfield><mustfield>password</mustfield>"
                               "<mustfield>zip</mustfield><mustfield>cardtype</mustfield></customer>"
                               "<countries primaryCountry=\"DE\"/></c>"));
    // Country 1 gives the German salutations, which the tests with "Frau" and "Herr" need as items
    // of the box.
    QVERIFY(m_resources->write(QStringLiteral("default.xml"), "<config><country>1</country></config>"));
    // The resets come after both files are written and before the mandatory fields are set up, so
    // that these are taken from this test's files and not from settings held over from the test
    // before.
    ETCustomerConfig::resetForTests();
    ETApplicationConfig::resetForTests();
    ETCustomerConfig::initMandatoryFields();
    ETCustomer::instance()->clear();
    m_receiver.changes = 0;
}

void TestCustomerWidgetHandler::cleanup()
{
    // The page goes first: its handlers listen to the customer record, and with them gone,
    // clearing the record cannot set off changes in a form that is about to vanish.
    m_page.reset();
    ETCustomer::instance()->clear();
    m_resources.reset();
    ETCustomerConfig::resetForTests();
    ETApplicationConfig::resetForTests();
}

void TestCustomerWidgetHandler::cleanupTestCase()
{
    // The test's lists sit in shared instances and must not outlast this class. The country list
    // is reset, while the card list is filled again from the shipped file.
    ETCountryList::resetForTests();
    ETCreditCardList::instance()->read(readXmlFile(QFileInfo(LumoTest::shippedResource(QStringLiteral("creditcards.xml")))));
}

// Builds the rows in the order of the keys, which matters where one field acts on another:
// storedCountryKeepsItsPostcode() passes zip before country on purpose. The caller does not own
// the returned page.
QWidget *TestCustomerWidgetHandler::page(const QStringList &keys)
{
    // Replaces the page of an earlier call, which is destroyed here along with its fields.
    m_page = std::make_unique<QWidget>();
    auto *grid = new QGridLayout(m_page.get());
    int row = 0;
    for (const QString &key : keys)
        ETCustomerWidgetHandler::addFieldRow(m_page.get(), key, &m_receiver, grid, row++, 1, false, true);
    // The card type box is filled by its screen.
    if (QComboBox *cards = handlerTestComboBox(m_page.get(), QStringLiteral("cardtype")))
        cards->addItems(ETCreditCardList::instance()->displayStrings());
    return m_page.get();
}

// Builds rows by hand instead of through page(), since the star, the missing receiver and the
// column span need other arguments than page() passes.
void TestCustomerWidgetHandler::formRows()
{
    m_page = std::make_unique<QWidget>();
    auto *grid = new QGridLayout(m_page.get());
    ETCustomerWidgetHandler::addFieldRow(m_page.get(), QStringLiteral("email"), &m_receiver, grid, 0, 1, true, true);
    ETCustomerWidgetHandler::addFieldRow(m_page.get(), QStringLiteral("passwordCheck"), &m_receiver, grid, 1, 1, false,
                                         true);
    // No receiver: the row must be built all the same, without anyone to tell of changes.
    ETCustomerWidgetHandler::addFieldRow(m_page.get(), QStringLiteral("nickname"), nullptr, grid, 2, 1, false, true);
    ETCustomerWidgetHandler::addFieldWidget(m_page.get(), QStringLiteral("accept_news_letter"), grid, 3, 2, 6);

    auto *label = m_page->findChild<QLabel *>(QStringLiteral("emailDescription"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("E-Mail-Adresse"));
    QLineEdit *email = handlerTestLineEdit(m_page.get(), QStringLiteral("email"));
    QVERIFY(email);
    QCOMPARE(email->maxLength(), 129);
    // The page is never shown in this test, so the width cannot stem from a layout pass on a
    // visible window; it has to be set on the field itself.
    QCOMPARE(email->width(), 200);
    QCOMPARE(email->echoMode(), QLineEdit::Normal);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(email), &row, &column, &rowSpan, &columnSpan);
    // The label was asked for in column 1, so the field begins in column 2 and, with a span of 2,
    // covers columns 2 and 3.
    QCOMPARE(column, 2);
    QCOMPARE(columnSpan, 2);
    // Only the mandatory e-mail has a star, two columns on from its label.
    QList<QLabel *> stars;
    for (QLabel *candidate : m_page->findChildren<QLabel *>()) {
        if (candidate->text() == QLatin1String("*"))
            stars.append(candidate);
    }
    // The passwordCheck and nickname rows were added with false where email has true, and neither
    // may bring a second star.
    QCOMPARE(stars.size(), 1);
    grid->getItemPosition(grid->indexOf(stars.constFirst()), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 0);
    QCOMPARE(column, 3);

    // setText() emits textChanged() but not textEdited(), so the receiver also hears of texts set
    // by code. The count of 1 shows too that building the rows reported nothing and that the field
    // is connected once, not twice.
    email->setText(QStringLiteral("a"));
    QCOMPARE(m_receiver.changes, 1);
    QCOMPARE(handlerTestLineEdit(m_page.get(), QStringLiteral("passwordCheck"))->echoMode(), QLineEdit::Password);

    // A key outside the table: its own name as label, the closing entry's length.
    QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("nicknameDescription"))->text(), QStringLiteral("nickname"));
    QCOMPARE(handlerTestLineEdit(m_page.get(), QStringLiteral("nickname"))->maxLength(), 40);

    auto *newsletter = m_page->findChild<QCheckBox *>(QStringLiteral("accept_news_letterEdit"));
    QVERIFY(newsletter);
    grid->getItemPosition(grid->indexOf(newsletter), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(column, 2);
    // The last argument of addFieldWidget() was 6, yet the span is 5: the box reaches from column
    // 2 up to and including column 6, and 6 - 2 + 1 = 5.
    QCOMPARE(columnSpan, 5);
}

// Each row names the fields to build, what is entered, which fields are disabled, the expected
// result and the fields expected in yellow. The part after the first "=" is the text, so "email="
// enters an empty one.
void TestCustomerWidgetHandler::checkFields_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("yellow");

    const QStringList mail{QStringLiteral("email")};
    QTest::newRow("mandatory e-mail empty") << mail << QStringList{"email="} << QStringList() << false << mail;
    QTest::newRow("mandatory e-mail filled") << mail << QStringList{"email=a@b.de"} << QStringList() << true
                                             << QStringList();
    const QStringList passwords{QStringLiteral("password"), QStringLiteral("passwordCheck")};
    // A mismatch is charged to the password field. The colour of passwordCheck is not compared, as
    // that key is not mandatory.
    QTest::newRow("passwords differ") << passwords << QStringList{"password=geheim1", "passwordCheck=geheim2"}
                                      << QStringList() << false << QStringList{"password"};
    QTest::newRow("passwords equal") << passwords << QStringList{"password=geheim1", "passwordCheck=geheim1"}
                                     << QStringList() << true << QStringList();
    // With no passwordCheck on the page there is nothing to compare with, and the password counts
    // by itself.
    QTest::newRow("password without check") << QStringList{"password"} << QStringList{"password=geheim1"}
                                            << QStringList() << true << QStringList();
    QTest::newRow("password empty") << QStringList{"password"} << QStringList{"password="} << QStringList() << false
                                    << QStringList{"password"};
    // Optional fields are checked against their pattern but keep their colour.
    QTest::newRow("optional account 1234") << QStringList{"account"} << QStringList{"account=1234"} << QStringList()
                                           << false << QStringList();
    QTest::newRow("optional account 12345") << QStringList{"account"} << QStringList{"account=12345"}
                                            << QStringList() << true << QStringList();
    // Optional does not mean that empty passes: an empty account still makes the whole form
    // invalid, only without turning yellow.
    QTest::newRow("optional account empty") << QStringList{"account"} << QStringList{"account="} << QStringList()
                                            << false << QStringList();
    // A disabled field is left out of the check, so even "xyz" does no harm. The next two rows
    // show that the enabled field wants a number: empty fails and "12" passes. They do nothing to
    // enable it, as it starts out enabled.
    QTest::newRow("issuer disabled") << QStringList{"cardissuernumber"} << QStringList{"cardissuernumber=xyz"}
                                     << QStringList{"cardissuernumber"} << true << QStringList();
    QTest::newRow("issuer enabled, empty") << QStringList{"cardissuernumber"} << QStringList{"cardissuernumber="}
                                           << QStringList() << false << QStringList();
    QTest::newRow("issuer enabled, 2 digits") << QStringList{"cardissuernumber"} << QStringList{"cardissuernumber=12"}
                                              << QStringList() << true << QStringList();
    QTest::newRow("card type chosen") << QStringList{"cardtype"} << QStringList{"cardtype=Maestro"} << QStringList()
                                      << true << QStringList();
    // The empty text matches no item, so the box ends up with no choice at all.
    QTest::newRow("no card type") << QStringList{"cardtype"} << QStringList{"cardtype="} << QStringList() << false
                                  << QStringList{"cardtype"};
    // There is no country field on this page, so the pattern is that of the default country
    // Deutschland: 50667 has its five digits, while 8001 in the next row has four and fails.
    QTest::newRow("zip of the default country") << QStringList{"zip"} << QStringList{"zip=50667"} << QStringList()
                                                << true << QStringList();
    QTest::newRow("zip of another country") << QStringList{"zip"} << QStringList{"zip=8001"} << QStringList() << false
                                            << QStringList{"zip"};
    // A page without customer fields has nothing that could fail, and counts as valid.
    QTest::newRow("no customer field") << QStringList() << QStringList() << QStringList() << true << QStringList();
}

void TestCustomerWidgetHandler::checkFields()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, disabled);
    QFETCH(bool, valid);
    QFETCH(QStringList, yellow);

    QWidget *form = page(keys);
    for (const QString &entry : entries)
        handlerTestEnter(form, entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    // Disabling comes after the entries, so that nothing set off by an entry can enable the field
    // again before the check.
    for (const QString &key : disabled)
        qobject_cast<QWidget *>(ETCustomerWidgetHandler::findChildByName(form, key + QStringLiteral("Edit")))
            ->setEnabled(false);

    // Must run before the colours are read, because the check is what sets them.
    QCOMPARE(ETCustomerWidgetHandler::checkFields(form), valid);
    for (const QString &key : keys) {
        // Colours are compared for mandatory fields alone; for an optional key the "yellow" column
        // has no effect.
        if (!ETCustomerConfig::isMandatoryField(key))
            continue;
        auto *field = qobject_cast<QWidget *>(ETCustomerWidgetHandler::findChildByName(form, key + QStringLiteral("Edit")));
        QCOMPARE(handlerTestBackground(field), yellow.contains(key) ? QColor(Qt::yellow) : QColor(Qt::white));
    }
}

// The record and the entries are given apart, so each row can set what is stored against what the
// widget shows. Items for the salutation box come from the German list chosen in init().
void TestCustomerWidgetHandler::fieldsUnchanged_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("unchanged");

    QTest::newRow("no customer widget") << QStringList() << QStringList{"email=a@b.de"} << QStringList() << true;
    QTest::newRow("empty edit, nothing stored") << QStringList{"email"} << QStringList() << QStringList{"email="}
                                                << true;
    QTest::newRow("edit shows the record") << QStringList{"email", "city"} << QStringList{"email=a@b.de", "city=Bonn"}
                                           << QStringList{"email=a@b.de", "city=Bonn"} << true;
    // One differing field is enough, although the e-mail still matches.
    QTest::newRow("edit differs") << QStringList{"email", "city"} << QStringList{"email=a@b.de", "city=Bonn"}
                                  << QStringList{"email=a@b.de", "city=Köln"} << false;
    QTest::newRow("box shows another item") << QStringList{"salutation"} << QStringList{"salutation=Frau"}
                                            << QStringList{"salutation=Herr"} << false;
    QTest::newRow("box shows the record") << QStringList{"salutation"} << QStringList{"salutation=Frau"}
                                          << QStringList{"salutation=Frau"} << true;
    // A yes/no field the record never had shows as an unticked box; only a tick changes it.
    QTest::newRow("unticked, nothing stored") << QStringList{"accept_news_letter"} << QStringList()
                                              << QStringList{"accept_news_letter=0"} << true;
    QTest::newRow("ticked, nothing stored") << QStringList{"accept_news_letter"} << QStringList()
                                            << QStringList{"accept_news_letter=1"} << false;
    QTest::newRow("unticked, yes stored") << QStringList{"accept_news_letter"} << QStringList{"accept_news_letter=1"}
                                          << QStringList{"accept_news_letter=0"} << false;
}

void TestCustomerWidgetHandler::fieldsUnchanged()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, record);
    QFETCH(QStringList, entries);
    QFETCH(bool, unchanged);

    QWidget *form = page(keys);
    // loadFields() is left out on purpose: the widgets get their content from the entries, so the
    // comparison is tested without leaning on the loading code.
    for (const QString &value : record)
        ETCustomer::instance()->setValue(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
    for (const QString &entry : entries)
        handlerTestEnter(form, entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    QCOMPARE(ETCustomerWidgetHandler::fieldsUnchanged(form), unchanged);
}

// Follows values from the record into the form and back. The card type is the one that changes
// shape on the way: the brand "MAESTRO" shows as "Maestro", and the chosen "Visa" is stored as
// "VISA".
void TestCustomerWidgetHandler::loadAndStore()
{
    ETCustomer *customer = ETCustomer::instance();
    // The spaces around the name are there to be lost: the field must show "Bonn", and storing
    // later puts just that into the record.
    customer->setValue(QStringLiteral("city"), QStringLiteral("  Bonn "));
    customer->setValue(QStringLiteral("salutation"), QStringLiteral("Frau"));
    customer->setValue(QStringLiteral("cardtype"), QStringLiteral("MAESTRO"));
    customer->setValue(QStringLiteral("validuntil"), QStringLiteral("03/29"));
    customer->setValue(QStringLiteral("accept_news_letter"), QStringLiteral("true"));

    QWidget *form = page({QStringLiteral("city"), QStringLiteral("salutation"), QStringLiteral("cardtype"),
                          QStringLiteral("validuntil"), QStringLiteral("accept_news_letter"), QStringLiteral("title")});
    // Ticked beforehand, because a new box is unticked anyway; this way loadFields() has to clear
    // it for the stored "true".
    handlerTestEnter(form, QStringLiteral("accept_news_letter"), QStringLiteral("1"));
    ETCustomerWidgetHandler::loadFields(form);

    QCOMPARE(handlerTestLineEdit(form, QStringLiteral("city"))->text(), QStringLiteral("Bonn"));
    QCOMPARE(handlerTestComboBox(form, QStringLiteral("salutation"))->currentText(), QStringLiteral("Frau"));
    QCOMPARE(handlerTestComboBox(form, QStringLiteral("cardtype"))->currentText(), QStringLiteral("Maestro"));
    auto *date = form->findChild<ETValidUntilEdit *>(QStringLiteral("validuntilEdit"));
    // The next line dereferences the pointer, so a field of another type must stop the test here.
    QVERIFY(date);
    QCOMPARE(date->text(), QStringLiteral("03/29"));
    // Only "1" ticks the box.
    QVERIFY(!form->findChild<QCheckBox *>(QStringLiteral("accept_news_letterEdit"))->isChecked());

    // A value that is no item leaves the box as it was.
    customer->setValue(QStringLiteral("salutation"), QStringLiteral("Graf"));
    ETCustomerWidgetHandler::loadFields(form);
    QCOMPARE(handlerTestComboBox(form, QStringLiteral("salutation"))->currentText(), QStringLiteral("Frau"));

    handlerTestEnter(form, QStringLiteral("cardtype"), QStringLiteral("Visa"));
    handlerTestEnter(form, QStringLiteral("title"), QStringLiteral("Dr. phil."));
    ETCustomerWidgetHandler::storeFields(form);
    QCOMPARE(customer->value(QStringLiteral("cardtype")), QStringLiteral("VISA"));
    // An unticked box is stored as "0", which replaces the earlier "true".
    QCOMPARE(customer->value(QStringLiteral("accept_news_letter")), QStringLiteral("0"));
    QCOMPARE(customer->value(QStringLiteral("title")), QStringLiteral("Dr. phil."));
    QCOMPARE(customer->value(QStringLiteral("city")), QStringLiteral("Bonn"));
    QCOMPARE(customer->value(QStringLiteral("validuntil")), QStringLiteral("03/29"));
    // After storing, form and record must agree. This covers the salutation as well: "Graf" was in
    // the record while the box still showed "Frau", and storing lets the shown value win. It also
    // needs the comparison to match the shown "Visa" with the stored "VISA".
    QVERIFY(ETCustomerWidgetHandler::fieldsUnchanged(form));
}

void TestCustomerWidgetHandler::zipFollowsTheChosenCountry()
{
    QWidget *form = page({QStringLiteral("zip"), QStringLiteral("country"), QStringLiteral("shipzip"),
                          QStringLiteral("shipcountry")});
    QComboBox *country = handlerTestComboBox(form, QStringLiteral("country"));
    QLineEdit *zip = handlerTestLineEdit(form, QStringLiteral("zip"));
    // No country is stored, so both boxes start with the primary country from customer.xml.
    QCOMPARE(country->currentText(), QStringLiteral("Deutschland"));
    QCOMPARE(handlerTestComboBox(form, QStringLiteral("shipcountry"))->currentText(), QStringLiteral("Deutschland"));

    zip->setText(QStringLiteral("8001"));
    QVERIFY(!ETCustomerWidgetHandler::checkFields(form));
    // The customer's own choice starts the postcode anew under the new pattern.
    country->setCurrentIndex(country->findText(QStringLiteral("Schweiz")));
    // Emptied although "8001" would fit the Swiss pattern: the change of country clears the field
    // without looking at its content.
    QVERIFY(zip->text().isEmpty());
    zip->setText(QStringLiteral("8001"));
    QVERIFY(ETCustomerWidgetHandler::checkFields(form));

    // A country without a pattern keeps the postcode and the pattern before it.
    country->setCurrentIndex(country->findText(QStringLiteral("Nirgendwo")));
    QCOMPARE(zip->text(), QStringLiteral("8001"));
    // Five digits must fail here. They would pass if the pattern had gone back to Deutschland's or
    // been dropped, so this shows that the four digits of Schweiz still hold.
    zip->setText(QStringLiteral("80010"));
    QVERIFY(!ETCustomerWidgetHandler::checkFields(form));

    // The shipping country is tied to nothing.
    handlerTestLineEdit(form, QStringLiteral("shipzip"))->setText(QStringLiteral("abc"));
    handlerTestEnter(form, QStringLiteral("shipcountry"), QStringLiteral("Schweiz"));
    QCOMPARE(handlerTestLineEdit(form, QStringLiteral("shipzip"))->text(), QStringLiteral("abc"));
}

// Loading must not act like a customer's choice. The new form starts with Deutschland, so loading
// moves the country box to Schweiz; if that cleared the postcode as in
// zipFollowsTheChosenCountry(), the stored "8001" would be lost and storeFields() would carry the
// loss into the record.
void TestCustomerWidgetHandler::storedCountryKeepsItsPostcode()
{
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("country"), QStringLiteral("Schweiz"));
    customer->setValue(QStringLiteral("zip"), QStringLiteral("8001"));
    // Built as the address screen builds it: the postcode row before the country row.
    QWidget *form = page({QStringLiteral("zip"), QStringLiteral("country")});
    ETCustomerWidgetHandler::loadFields(form);

    QCOMPARE(handlerTestComboBox(form, QStringLiteral("country"))->currentText(), QStringLiteral("Schweiz"));
    QCOMPARE(handlerTestLineEdit(form, QStringLiteral("zip"))->text(), QStringLiteral("8001"));
    // Passes only if the Swiss pattern came along with the loaded country, since "8001" fails the
    // five digits the form began with.
    QVERIFY(ETCustomerWidgetHandler::checkFields(form));
    QVERIFY(ETCustomerWidgetHandler::fieldsUnchanged(form));
    ETCustomerWidgetHandler::storeFields(form);
    QCOMPARE(customer->value(QStringLiteral("zip")), QStringLiteral("8001"));
}

void TestCustomerWidgetHandler::issuerNumberFollowsCardType()
{
    QWidget *form = page({QStringLiteral("cardtype"), QStringLiteral("cardissuernumber")});
    QComboBox *cards = handlerTestComboBox(form, QStringLiteral("cardtype"));
    QLineEdit *issuer = handlerTestLineEdit(form, QStringLiteral("cardissuernumber"));

    cards->setCurrentIndex(cards->findText(QStringLiteral("Maestro")));
    QVERIFY(issuer->isEnabled());
    // Gives the switch to Visa something to clear; on an empty field the check for empty text
    // would prove nothing.
    issuer->setText(QStringLiteral("7"));
    cards->setCurrentIndex(cards->findText(QStringLiteral("Visa")));
    QVERIFY(!issuer->isEnabled());
    QVERIFY(issuer->text().isEmpty());
    cards->setCurrentIndex(cards->findText(QStringLiteral("Maestro")));
    QVERIFY(issuer->isEnabled());
    // A text of no card type closes the field.
    emit ETCustomer::instance()->creditcardChanged(QStringLiteral("Diners"));
    // The box still shows Maestro. The emitted signal alone closed the field, so the issuer number
    // follows the customer record's signal and not the box directly.
    QVERIFY(!issuer->isEnabled());
}

void TestCustomerWidgetHandler::cardTypeNeverAPlaceholder()
{
    QWidget *form = page({QStringLiteral("cardtype")});
    QComboBox *cards = handlerTestComboBox(form, QStringLiteral("cardtype"));
    // Adds an item to the box that the card list does not know, like a prompt that is no card
    // type.
    cards->addItem(QStringLiteral("Diners"));
    cards->setCurrentIndex(cards->findText(QStringLiteral("Diners")));
    // A brand is stored first, so that the empty value at the end shows that storeFields()
    // overwrote it and did not merely skip the unknown item.
    ETCustomer::instance()->setValue(QStringLiteral("cardtype"), QStringLiteral("VISA"));

    // Having some item chosen is not enough: the text must belong to a card in the list.
    QVERIFY(!ETCustomerWidgetHandler::checkFields(form));
    ETCustomerWidgetHandler::storeFields(form);
    QVERIFY(ETCustomer::instance()->value(QStringLiteral("cardtype")).isEmpty());
}

void TestCustomerWidgetHandler::salutations_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("German") << 1 << QStringList{"Herr", "Frau", "Prof.", "Dr.", "Firma"};
    QTest::newRow("country 7") << 7 << QStringList{"Mr", "Mrs", "Miss", "Ms", "Dr", "Prof", "Rev", "Sir", "Lady"};
}

void TestCustomerWidgetHandler::salutations()
{
    QFETCH(int, country);
    QFETCH(QStringList, expected);
    // Replaces the default.xml from init(). The reset that follows is needed for the new country
    // number to be read.
    QVERIFY(m_resources->write(QStringLiteral("default.xml"),
                               QStringLiteral("<config><country>%1</country></config>").arg(country).toUtf8()));
    ETApplicationConfig::resetForTests();
    QCOMPARE(ETCustomerWidgetHandler::salutations(), expected);
    QWidget *form = page({QStringLiteral("shipsalutation")});
    QComboBox *box = handlerTestComboBox(form, QStringLiteral("shipsalutation"));
    // The box gets the same list as the static function, here for the shipping key: 5 items for
    // country 1 and 9 for country 7.
    QCOMPARE(box->count(), expected.size());
}

void TestCustomerWidgetHandler::handlerLivesWithItsWidget()
{
    QWidget *form = page({QStringLiteral("zip"), QStringLiteral("cardissuernumber")});
    QLineEdit *zip = handlerTestLineEdit(form, QStringLiteral("zip"));
    // The handler is a child of the field it serves. QPointer turns null by itself when that
    // object is destroyed, so it can be tested after the page is gone, unlike a plain pointer.
    QPointer<ETCustomerWidgetHandler> handler = zip->findChild<ETCustomerWidgetHandler *>();
    QVERIFY(handler);
    QCOMPARE(handler->key(), QStringLiteral("zip"));
    QCOMPARE(handler->widget(), zip);

    // From here on form and zip dangle and must not be used.
    m_page.reset();
    QVERIFY(!handler);
    // Nobody is left to hear the record's signals.
    emit ETCustomer::instance()->countryChanged(QStringLiteral("Schweiz"));
    // These signals come from the shared record, which outlives each page. They pass without
    // effect because Qt drops a receiver's connections when the receiver is destroyed.
    emit ETCustomer::instance()->creditcardChanged(QStringLiteral("Maestro"));
}

// The name occurs twice: one level down in the second branch and two levels down in the first. The
// deeper object has to win because its branch comes first. QObject::findChild() would prefer the
// more direct child, so the two searches cannot be swapped where names repeat.
void TestCustomerWidgetHandler::findsDepthFirst()
{
    QObject root;
    auto *first = new QObject(&root);
    auto *deep = new QObject(first);
    deep->setObjectName(QStringLiteral("zipEdit"));
    auto *second = new QObject(&root);
    second->setObjectName(QStringLiteral("zipEdit"));
    QCOMPARE(ETCustomerWidgetHandler::findChildByName(&root, QStringLiteral("zipEdit")), deep);
    QVERIFY(!ETCustomerWidgetHandler::findChildByName(&root, QStringLiteral("cityEdit")));
    // A null root is allowed and finds nothing.
    QVERIFY(!ETCustomerWidgetHandler::findChildByName(nullptr, QStringLiteral("zipEdit")));
}

// Both QObject classes are declared in this source file and not in a header, so the moc output has
// to be included at its end.
LUMO_TEST(TestCustomerWidgetHandler)
#include "tst_customerwidgethandler.moc"
