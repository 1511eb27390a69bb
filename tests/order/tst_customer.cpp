/*
 * Checks customer data handling for orders: the field table, the customer configuration, the
 * country list and the customer record, with one Qt Test class for each. Configuration, country
 * list, record and keyring are process-wide state, so a test first puts its files or keyring in
 * place, then resets and asks for the instance. The list picks its preselected country with the
 * configuration's help, and the record gets its shipping ISO code from the list. A program restart
 * is imitated by resetting the singletons while the store file and the test's keyring hash stay.
 */
#include "configtesthelpers.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "memorykeyring.h"

#include "core/etconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "order/etcountrylist.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "order/etcustomerdescription.h"
#include "platform/keyring/etkeyring.h"

#include <QDomDocument>
#include <QSettings>

namespace {

// Loads the real country file into the shared list. Tests that need another list call read()
// again, which replaces the contents rather than adding to them.
void customerTestReadShippedCountries()
{
    ETCountryList::instance()->read(readXmlFile(QFileInfo(LumoTest::shippedResource(QStringLiteral("countrylist.xml")))));
}

// Reads the raw bytes of the settings file, so a test sees what is really on disk and not what a
// settings object holds in memory. A file that can't be opened gives an empty array, so a check
// that something is absent also holds when there is no file.
QByteArray customerTestStoreBytes()
{
    QFile file(ETConfig::storeFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every message logged while it lives, whatever its level, the debug lines switched on.
class CustomerTestLog
{
public:
    CustomerTestLog()
    {
        // The pointer is set before the handler goes in, so the first message already finds its
        // target. The debug lines are on by then, because members are built before the constructor
        // body runs.
        s_current = this;
        m_previous = qInstallMessageHandler(&CustomerTestLog::handle);
    }
    ~CustomerTestLog()
    {
        // The old handler comes back before the pointer is cleared, so later messages no longer
        // come here. The pointer goes to null and not to an earlier instance, so two of these
        // objects must not overlap.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    // Keeps the bare message and passes nothing on to the previous handler, so the messages don't
    // reach the test output. The category is part of the ignored context, which is why a line
    // reads "street => ..." without a prefix.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_current)
            s_current->m_lines.append(message);
    }

    // Qt's message handler is a plain function pointer without user data, so the static handler
    // needs this pointer to reach the object.
    static inline CustomerTestLog *s_current = nullptr;
    LumoTest::DebugLinesOn m_debugLines;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

// A desktop without a keyring.
class CustomerTestNoKeyring : public ETKeyring::Backend
{
public:
    // The output string is left untouched, so a caller has to go by the status and not by the
    // string.
    ETKeyring::Status read(const QString &, QString *) override { return ETKeyring::Status::Unavailable; }
    ETKeyring::Status write(const QString &, const QString &) override { return ETKeyring::Status::Unavailable; }
    ETKeyring::Status remove(const QString &) override { return ETKeyring::Status::Unavailable; }
};

} // namespace

// The field table: the patterns at their bounds, the derived key lists and the lookups.
class TestCustomerDescription : public QObject
{
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void derivedLists();
    void lookups();
};

// Each pattern is tried just below, at and just above its permitted length, with a few rows for
// wrong characters.
void TestCustomerDescription::patterns_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("account 4 digits") << "account" << "1234" << false;
    QTest::newRow("account 5 digits") << "account" << "12345" << true;
    QTest::newRow("account 10 digits") << "account" << "1234567890" << true;
    QTest::newRow("account 11 digits") << "account" << "12345678901" << false;
    // In a regular expression "$" also matches before a final line break, so a pattern ending in
    // "$" would accept this input. The row holds the patterns to the true end of the string.
    QTest::newRow("account trailing newline") << "account" << "12345\n" << false;
    QTest::newRow("bank code 7 digits") << "bankleitzahl" << "1234567" << false;
    QTest::newRow("bank code 8 digits") << "bankleitzahl" << "12345678" << true;
    QTest::newRow("bank code 9 digits") << "bankleitzahl" << "123456789" << false;
    QTest::newRow("bank code letter") << "bankleitzahl" << "1234567a" << false;
    QTest::newRow("card 14 digits") << "cardnumber" << "41111111111111" << false;
    QTest::newRow("card 15 digits") << "cardnumber" << "411111111111111" << true;
    QTest::newRow("card 16 digits") << "cardnumber" << "4111111111111111" << true;
    QTest::newRow("card 17 digits") << "cardnumber" << "41111111111111111" << false;
    QTest::newRow("card with a blank") << "cardnumber" << "4111 11111111111" << false;
    QTest::newRow("card trailing newline") << "cardnumber" << "4111111111111111\n" << false;
    QTest::newRow("CVV 2 digits") << "cardvalidationcode" << "12" << false;
    QTest::newRow("CVV 3 digits") << "cardvalidationcode" << "123" << true;
    QTest::newRow("CVV 4 digits") << "cardvalidationcode" << "1234" << true;
    QTest::newRow("CVV 5 digits") << "cardvalidationcode" << "12345" << false;
    QTest::newRow("issuer empty") << "cardissuernumber" << "" << false;
    QTest::newRow("issuer 2 digits") << "cardissuernumber" << "12" << true;
    QTest::newRow("issuer 3 digits") << "cardissuernumber" << "123" << false;
}

void TestCustomerDescription::patterns()
{
    QFETCH(QString, key);
    QFETCH(QString, input);
    QFETCH(bool, accepted);
    const std::optional<QRegularExpression> pattern = ETCustomerDescription::validator(key);
    // An empty optional has to end the test here, since the lines below dereference it. The
    // validity check comes next because an invalid expression never matches, and the rows
    // expecting a rejection would then pass for the wrong reason.
    QVERIFY(pattern);
    QVERIFY(pattern->isValid());
    QCOMPARE(pattern->match(input).hasMatch(), accepted);
}

void TestCustomerDescription::derivedLists()
{
    const QStringList all = ETCustomerDescription::allKeys();
    // The total is the sum of the groups checked below: 18 account, 4 bank, 6 card and 11 shipping
    // keys make 39, and the two extras bring it to 41. A new field in the table changes this
    // number and that of its group.
    QCOMPARE(all.size(), 41);
    QVERIFY(!all.contains(QStringLiteral("passwordCheck")));
    QVERIFY(!all.contains(QStringLiteral("fax")));
    // Groups 1, 3, 2, 5, 4: the account ends with the newsletter, the extras close the list.
    QCOMPARE(all.indexOf(QStringLiteral("accept_news_letter")) + 1, all.indexOf(QStringLiteral("account")));
    // The group borders are checked by neighbours: the last key of one group must stand directly
    // before the first key of the next, here bank before card.
    QCOMPARE(all.indexOf(QStringLiteral("accountowner")) + 1, all.indexOf(QStringLiteral("cardtype")));
    QCOMPARE(all.indexOf(QStringLiteral("cardissuernumber")) + 1, all.indexOf(QStringLiteral("shipsalutation")));
    // With 39 keys in the four groups before them, the extras sit at positions 39 and 40, so
    // mid(39) returns exactly these two.
    QCOMPARE(all.mid(39), (QStringList{QStringLiteral("pseudo_coupon"), QStringLiteral("favorite_loc_id")}));

    const QStringList shipping = {
        QStringLiteral("shipsalutation"), QStringLiteral("shiptitle"),       QStringLiteral("shipfirstname"),
        QStringLiteral("shiplastname"),   QStringLiteral("shipstreet"),      QStringLiteral("shipzip"),
        QStringLiteral("shipcity"),       QStringLiteral("shipcity_part"),   QStringLiteral("shipcountry"),
        QStringLiteral("shipcompany_name"), QStringLiteral("shipstate_province")};
    QCOMPARE(ETCustomerDescription::shippingKeys(), shipping);
    QCOMPARE(ETCustomerDescription::accountKeys().size(), 18);
    QCOMPARE(ETCustomerDescription::creditCardKeys().size(), 6);
    QCOMPARE(ETCustomerDescription::bankKeys(),
             (QStringList{QStringLiteral("account"), QStringLiteral("bankleitzahl"), QStringLiteral("bankname"),
                          QStringLiteral("accountowner")}));
}

void TestCustomerDescription::lookups()
{
    // One field can stand for two protocol names joined by a slash. The result is then no usable
    // element name, which matters when the record reads an answer.
    QCOMPARE(ETCustomerDescription::protocolName(QStringLiteral("validuntil")),
             QStringLiteral("cc_valid_month/cc_valid_year"));
    QCOMPARE(ETCustomerDescription::protocolName(QStringLiteral("pseudo_coupon")), QStringLiteral("couponcode"));
    // A shipping field shares its protocol name with the billing field, so a protocol name alone
    // doesn't tell which of the two is meant.
    QCOMPARE(ETCustomerDescription::protocolName(QStringLiteral("shipzip")), QStringLiteral("zip"));

    // Keys outside the table, a capital letter included, get the closing entry.
    for (const QString &unknown : {QStringLiteral("Email"), QStringLiteral("iban"), QString()}) {
        // An unknown key is no error: the lookups fall back to the closing entry with its name
        // "sentinel", width 20 and length 40. A caller that must notice an unknown key has to
        // compare the key of the entry found with the one asked for.
        QCOMPARE(ETCustomerDescription::protocolName(unknown), QStringLiteral("sentinel"));
        QCOMPARE(ETCustomerDescription::width(unknown), 20);
        QCOMPARE(ETCustomerDescription::maxLength(unknown), 40);
        QVERIFY(!ETCustomerDescription::validator(unknown));
        QVERIFY(ETCustomerDescription::label(unknown).isEmpty());
        // Having no label, an unknown key is returned as it came in, so there is still something
        // to show. The null string comes back empty.
        QCOMPARE(ETCustomerDescription::labelOrKey(unknown), unknown);
    }
    // This lookup ignores case but returns the table's own spelling, so a key typed in any case
    // can be turned into the exact one.
    QCOMPARE(ETCustomerDescription::findIgnoringCase(QStringLiteral("securitya")).key, QStringLiteral("securityA"));

    QCOMPARE(ETCustomerDescription::label(QStringLiteral("street")), QStringLiteral("Straße, Hausnummer"));
    QCOMPARE(ETCustomerDescription::width(QStringLiteral("bankname")), 27);
    QCOMPARE(ETCustomerDescription::maxLength(QStringLiteral("email")), 129);
    // The billing field comes first in the table.
    QCOMPARE(ETCustomerDescription::keyForLabel(QStringLiteral("Postleitzahl")), QStringLiteral("zip"));
    // The search by label compares exactly, unlike findIgnoringCase, and a label that isn't found
    // gives an empty key.
    QVERIFY(ETCustomerDescription::keyForLabel(QStringLiteral("postleitzahl")).isEmpty());
}

// The customer configuration and its fall-back to the application configuration.
class TestCustomerConfig : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void readers_data();
    void readers();
    void fallsBackToDefaultXml();
    void shippedConfiguration();
};

// Qt Test calls this after each test function and after each data row, so no row sees the
// configuration of the row before. The country list is reset as well because shippedConfiguration
// fills it.
void TestCustomerConfig::cleanup()
{
    ETCustomerConfig::resetForTests();
    ETCountryList::resetForTests();
}

void TestCustomerConfig::readers_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("mandatory");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<int>("userAdd");
    QTest::addColumn<int>("password");

    // Only the mustfield entries count, in document order: "zip" stands in another element and
    // must not turn up. The strategies come back as numbers, here 2 for "goto_url" and 1 for
    // "send_email".
    QTest::newRow("all set") << QByteArray("<c><customer><mustfield>email</mustfield><other>zip</other>"
                                           "<mustfield>lastname</mustfield></customer>"
                                           "<countries primaryCountry=\"CH\"/><modify enabled=\"no\"/>"
                                           "<sign_on_options useradd_strategy=\"goto_url\" useradd_target=\"https://a\""
                                           " password_strategy=\"send_email\"/></c>")
                             << QStringList{QStringLiteral("email"), QStringLiteral("lastname")} << "CH" << false << 2
                             << 1;
    // The defaults when the elements are missing: no mandatory fields, no primary country, changes
    // permitted and both strategies 0.
    QTest::newRow("nothing set") << QByteArray("<c/>") << QStringList() << "" << true << 0 << 0;
    // "Goto_URL" differs from the known word only in its capitals and so falls back to 0, while
    // "none" is a known password strategy with the number 3.
    QTest::newRow("strategies compared exactly")
        << QByteArray("<c><sign_on_options useradd_strategy=\"Goto_URL\" password_strategy=\"none\"/></c>")
        << QStringList() << "" << true << 0 << 3;
    QTest::newRow("key with a capital letter") << QByteArray("<c><customer><mustfield>Email</mustfield></customer></c>")
                                                << QStringList{QStringLiteral("Email")} << "" << true << 0 << 0;
}

void TestCustomerConfig::readers()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, mandatory);
    QFETCH(QString, primary);
    QFETCH(bool, modify);
    QFETCH(int, userAdd);
    QFETCH(int, password);

    ConfigResourceDir resources;
    QVERIFY(resources.write(QStringLiteral("customer.xml"), xml));
    // The file has to be written before this reset and the instance fetched after it, otherwise
    // the values of an earlier configuration could be compared.
    ETCustomerConfig::resetForTests();
    const ETCustomerConfig *config = ETCustomerConfig::instance();
    QCOMPARE(config->mandatoryFields(), mandatory);
    QCOMPARE(config->primaryCountry(), primary);
    QCOMPARE(config->modifyEnabled(), modify);
    QCOMPARE(config->userAddStrategy(), userAdd);
    QCOMPARE(config->passwordStrategy(), password);

    // isMandatoryField is static and is asked only after this call has taken up the configuration
    // of the current row.
    ETCustomerConfig::initMandatoryFields();
    // Keys are compared exactly: "Email" makes the e-mail field no mandatory one.
    QCOMPARE(ETCustomerConfig::isMandatoryField(QStringLiteral("email")), mandatory.contains(QStringLiteral("email")));
    // No row lists "zip" as a mustfield. In the first row it does occur in the customer element,
    // so this also shows that a neighbouring element makes nothing mandatory.
    QVERIFY(!ETCustomerConfig::isMandatoryField(QStringLiteral("zip")));
}

// Only default.xml exists in the resource directory here, so the customer sections must come from
// it. Its root is "config" where the other tests use "c", so the readers don't depend on the name
// of the root.
void TestCustomerConfig::fallsBackToDefaultXml()
{
    ConfigResourceDir resources;
    QVERIFY(resources.write(QStringLiteral("default.xml"),
                            "<config><customer><mustfield>city</mustfield></customer>"
                            "<sign_on_options password_target=\"hilfe@example.org\"/></config>"));
    ETCustomerConfig::resetForTests();
    QCOMPARE(ETCustomerConfig::instance()->mandatoryFields(), QStringList{QStringLiteral("city")});
    QCOMPARE(ETCustomerConfig::instance()->passwordTarget(), QStringLiteral("hilfe@example.org"));
}

void TestCustomerConfig::shippedConfiguration()
{
    // Points the resource directory at the shipped files. The cleanup of this class doesn't undo
    // that, so the last line of the test does.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETCustomerConfig::resetForTests();
    const QStringList mandatory = ETCustomerConfig::instance()->mandatoryFields();
    QVERIFY(mandatory.contains(QStringLiteral("email")));
    // A misspelt key would make no field mandatory.
    for (const QString &key : mandatory)
        QVERIFY2(ETCustomerDescription::find(key).key == key, qPrintable(key));
    QCOMPARE(ETCustomerConfig::instance()->userAddStrategy(), int(ETCustomerConfig::OwnScreens));
    // The preselected country needs both sides: the primary country from the configuration and the
    // names and codes from the list. The list must therefore be read before the name is asked for.
    customerTestReadShippedCountries();
    QCOMPARE(ETCountryList::instance()->defaultCountryName(), QStringLiteral("Deutschland"));
    ETPlatformIndependent::resetForTests();
}

// The countries: both file forms, the preselected country, first match and exact names,
// broken patterns, and the shipped list's postcode patterns.
class TestCountryList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rootForms();
    void defaultCountry_data();
    void defaultCountry();
    void firstMatchAndExactNames();
    void brokenPatternIsNone();
    void shippedListIsSound();
    void shippedPostcodes_data();
    void shippedPostcodes();

private:
    static QString countriesXml(const QString &root, const QString &countries);
};

// Builds the two accepted file forms: "content" as the root itself, or "content" inside another
// root. The arg() call with two arguments fills the places in one pass, so a percent sign in the
// countries isn't taken for a place to fill.
QString TestCountryList::countriesXml(const QString &root, const QString &countries)
{
    if (root == QLatin1String("content"))
        return QStringLiteral("<content>%1</content>").arg(countries);
    return QStringLiteral("<%1><content>%2</content></%1>").arg(root, countries);
}

// Each test starts with the shipped list. Tests with countries of their own read over it.
void TestCountryList::init()
{
    customerTestReadShippedCountries();
}

// The configuration is reset too because defaultCountry loads one of its own, and its primary
// country would otherwise decide the preselection in later tests.
void TestCountryList::cleanup()
{
    ETCustomerConfig::resetForTests();
    ETCountryList::resetForTests();
}

void TestCountryList::rootForms()
{
    const QString countries = QStringLiteral(
        "<c><name>Deutschland</name><iso_code>DE</iso_code><zip_pattern>\\d{5}</zip_pattern></c>"
        "<c><name>Schweiz</name><iso_code>CH</iso_code></c>");
    ETCountryList *list = ETCountryList::instance();
    list->read(LumoTest::parseElement(countriesXml(QStringLiteral("content"), countries)));
    // The text of the first form is kept and compared with that of the second. As read() replaces
    // the list, the second result holds two countries and not four.
    const QString direct = list->toText();
    list->read(LumoTest::parseElement(countriesXml(QStringLiteral("countrylist"), countries)));
    QCOMPARE(list->toText(), direct);
    // One line per country with name, code and pattern. A country without a pattern keeps its
    // comma and the blank after it, so its line ends in ", ".
    QCOMPARE(direct, QStringLiteral("Deutschland, DE, \\d{5}\nSchweiz, CH, \n"));
    QCOMPARE(list->names(), (QStringList{QStringLiteral("Deutschland"), QStringLiteral("Schweiz")}));
}

// The primary country is compared with the ISO code, exactly. Without a match the first country of
// the list is taken: "ch" doesn't match "CH" and so gives Deutschland. An empty list gives an
// empty name.
void TestCountryList::defaultCountry_data()
{
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("countries");
    QTest::addColumn<QString>("expected");

    const QString two = QStringLiteral("<c><name>Deutschland</name><iso_code>DE</iso_code></c>"
                                       "<c><name>Schweiz</name><iso_code>CH</iso_code></c>");
    QTest::newRow("primary present") << "CH" << two << "Schweiz";
    QTest::newRow("primary absent") << "FR" << two << "Deutschland";
    QTest::newRow("no primary") << "" << two << "Deutschland";
    QTest::newRow("primary in small letters") << "ch" << two << "Deutschland";
    QTest::newRow("empty list") << "CH" << "" << "";
}

void TestCountryList::defaultCountry()
{
    QFETCH(QString, primary);
    QFETCH(QString, countries);
    QFETCH(QString, expected);

    ConfigResourceDir resources;
    QVERIFY(resources.write(QStringLiteral("customer.xml"),
                            QStringLiteral("<c><countries primaryCountry=\"%1\"/></c>").arg(primary).toUtf8()));
    // The configuration with this row's primary country has to be in place before the name is
    // asked for, so the old instance goes first.
    ETCustomerConfig::resetForTests();
    ETCountryList::instance()->read(LumoTest::parseElement(countriesXml(QStringLiteral("content"), countries)));
    QCOMPARE(ETCountryList::instance()->defaultCountryName(), expected);
}

void TestCountryList::firstMatchAndExactNames()
{
    ETCountryList *list = ETCountryList::instance();
    list->read(LumoTest::parseElement(countriesXml(
        QStringLiteral("content"),
        QStringLiteral("<c><name>Irland</name><iso_code>IE</iso_code><zip_pattern>A</zip_pattern></c>"
                       "<c><name>Irland</name><iso_code>XI</iso_code><zip_pattern>B</zip_pattern></c>"))));
    // Two entries share a name, and both lookups must stop at the first: "IE" goes with "A". If
    // one of them took the last entry, the code of one country would be paired with the postcode
    // pattern of another.
    QCOMPARE(list->isoCodeForName(QStringLiteral("Irland")), QStringLiteral("IE"));
    QCOMPARE(list->zipPatternForName(QStringLiteral("Irland")), QStringLiteral("A"));
    QVERIFY(list->isoCodeForName(QStringLiteral("irland")).isEmpty());
    QVERIFY(list->zipPatternForName(QStringLiteral("IRLAND")).isEmpty());
    QVERIFY(list->isoCodeForName(QString()).isEmpty());
}

void TestCountryList::brokenPatternIsNone()
{
    ETCountryList *list = ETCountryList::instance();
    // Set up before the list is read, because the warning about the broken pattern comes during
    // read().
    CapturedWarnings warnings;
    list->read(LumoTest::parseElement(countriesXml(
        QStringLiteral("content"),
        QStringLiteral("<c><name>Kaputt</name><iso_code>KP</iso_code><zip_pattern>(\\d{5}</zip_pattern></c>"
                       "<c><name>Heil</name><iso_code>HL</iso_code><zip_pattern>\\d{4}</zip_pattern></c>"))));
    // The unclosed bracket makes the expression invalid. Only the pattern is dropped: the country
    // keeps its code, the next country is read as usual, and a single warning names the country
    // concerned.
    QVERIFY(list->zipPatternForName(QStringLiteral("Kaputt")).isEmpty());
    QCOMPARE(list->isoCodeForName(QStringLiteral("Kaputt")), QStringLiteral("KP"));
    QCOMPARE(list->zipPatternForName(QStringLiteral("Heil")), QStringLiteral("\\d{4}"));
    QCOMPARE(warnings.messages().size(), 1);
    QVERIFY(warnings.messages().constFirst().contains(QStringLiteral("Kaputt")));
}

void TestCountryList::shippedListIsSound()
{
    const ETCountryList *list = ETCountryList::instance();
    const QStringList names = list->names();
    QVERIFY(names.size() > 20);
    // A set drops duplicates, so equal sizes mean that no name occurs twice. This matters because
    // a lookup by name stops at the first match and would never reach a second entry.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const QString &name : names) {
        // A broken pattern reads as an empty one, so this check finds both a missing pattern and
        // one that isn't a valid expression.
        QVERIFY2(!list->zipPatternForName(name).isEmpty(), qPrintable(name));
        QVERIFY2(QRegularExpression(QStringLiteral("\\A[A-Z]{2}\\z")).match(list->isoCodeForName(name)).hasMatch(),
                 qPrintable(name));
    }
}

// The names are the exact spellings in the shipped file, umlauts included, since the lookup
// compares exactly. The rows pair accepted postcodes with near misses in length, letter case or
// number range.
void TestCountryList::shippedPostcodes_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("DE") << "Deutschland" << "50667" << true;
    QTest::newRow("DE four digits") << "Deutschland" << "5066" << false;
    QTest::newRow("AT") << "Österreich" << "1010" << true;
    QTest::newRow("AT leading zero") << "Österreich" << "0101" << false;
    QTest::newRow("CH") << "Schweiz" << "8001" << true;
    QTest::newRow("CH five digits") << "Schweiz" << "80010" << false;
    QTest::newRow("NL") << "Niederlande" << "1012 AB" << true;
    // The blank in a Dutch postcode may be left out, but the letters must be capitals. The Polish
    // dash, in contrast, is required.
    QTest::newRow("NL no blank") << "Niederlande" << "1012AB" << true;
    QTest::newRow("NL small letters") << "Niederlande" << "1012 ab" << false;
    QTest::newRow("GB") << "Großbritannien" << "SW1A 1AA" << true;
    QTest::newRow("GB short") << "Großbritannien" << "M1 1AE" << true;
    QTest::newRow("GB small letters") << "Großbritannien" << "sw1a 1aa" << false;
    QTest::newRow("IE") << "Irland" << "D02 X285" << true;
    QTest::newRow("PL") << "Polen" << "00-950" << true;
    QTest::newRow("PL without dash") << "Polen" << "00950" << false;
    QTest::newRow("PT") << "Portugal" << "1000-001" << true;
    QTest::newRow("SE") << "Schweden" << "114 55" << true;
    QTest::newRow("LI") << "Liechtenstein" << "9490" << true;
    // Four digits alone are not enough here: 9500 has the right length but lies outside the
    // accepted range. The Spanish row 53001 does the same with the leading two digits.
    QTest::newRow("LI outside") << "Liechtenstein" << "9500" << false;
    QTest::newRow("ES") << "Spanien" << "28013" << true;
    QTest::newRow("ES no province") << "Spanien" << "53001" << false;
}

void TestCountryList::shippedPostcodes()
{
    QFETCH(QString, country);
    QFETCH(QString, postcode);
    QFETCH(bool, accepted);

    const ETCountryList *list = ETCountryList::instance();
    // The patterns are stored without being tied to the ends of the input, so the anchors are
    // added here. Without them a four-digit pattern would find a match inside the five digits of
    // "80010". For an unknown country the pattern is empty and matches only an empty postcode.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(list->zipPatternForName(country)));
    QCOMPARE(pattern.match(postcode).hasMatch(), accepted);
}

// The customer record: keys, values, the answers it reads, and what it keeps where.
class TestCustomerRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void keysAndValues();
    void controlCharactersAreDropped_data();
    void controlCharactersAreDropped();
    void answers();
    void addresses();
    void canariesStayWhereTheyBelong();
    void legacySecretsAreDeleted();
    void clearedFieldsStayCleared();
    void sessionOnlyWithoutKeyring();
    void dumpShowsNoSecret();

private:
    static void fillCanaries();

    // The contents of the in-memory keyring. The backend gets only a pointer, so the entries
    // outlive it and a new backend on the same hash finds them again, as a real keyring would
    // after a restart.
    QHash<QString, QString> m_keyring;
};

// Runs once before the first test of the class: the record is tested with the shipped
// configuration.
void TestCustomerRecord::initTestCase()
{
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETCustomerConfig::resetForTests();
}

void TestCustomerRecord::cleanupTestCase()
{
    ETPlatformIndependent::resetForTests();
    ETCustomerConfig::resetForTests();
}

// Every test starts with an empty keyring, no store file and new singletons, so whatever a test
// finds in the store or the keyring it has put there itself.
void TestCustomerRecord::init()
{
    m_keyring.clear();
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    QFile::remove(ETConfig::storeFileName());
    ETConfigGeneral::resetForTests();
    ETCustomer::resetForTests();
    customerTestReadShippedCountries();
}

// Removes the store file and drops the record, so neither values nor files pass to the next test.
void TestCustomerRecord::cleanup()
{
    ETCustomer::resetForTests();
    ETCountryList::resetForTests();
    QFile::remove(ETConfig::storeFileName());
    ETConfigGeneral::resetForTests();
    // The test's own keyring goes with the test.
    ETKeyring::resetForTests();
}

// Gives each field a value that contains its own key, so a value found in the wrong place names
// the field it came from. passwordCheck is added by hand because allKeys() leaves it out, which
// makes 42 values in all.
void TestCustomerRecord::fillCanaries()
{
    ETCustomer *customer = ETCustomer::instance();
    const QStringList keys = ETCustomerDescription::allKeys() << QStringLiteral("passwordCheck");
    for (const QString &key : keys)
        customer->setValue(key, QStringLiteral("CANARY-") + key);
}

void TestCustomerRecord::keysAndValues()
{
    ETCustomer *customer = ETCustomer::instance();
    // Keys are accepted in any case: set as "EMail", the value is found under "email", and the
    // same holds for securityQ and "securityq".
    customer->setValue(QStringLiteral("EMail"), QStringLiteral("anna@example.org"));
    QCOMPARE(customer->value(QStringLiteral("email")), QStringLiteral("anna@example.org"));
    customer->setValue(QStringLiteral("securityQ"), QStringLiteral("Haustier?"));
    QCOMPARE(customer->value(QStringLiteral("securityq")), QStringLiteral("Haustier?"));
    customer->setValue(QStringLiteral("iso_country"), QStringLiteral("DE"));

    customer->clear();
    for (const QString &key : ETCustomerDescription::allKeys())
        QVERIFY2(customer->value(key).isEmpty(), qPrintable(key));
    // clear() empties the fields of the table but leaves iso_country, which isn't one of them.
    QCOMPARE(customer->value(QStringLiteral("iso_country")), QStringLiteral("DE"));
    QVERIFY(customer->value(QStringLiteral("nothing")).isEmpty());

    customer->setValue(QStringLiteral("shipcountry"), QStringLiteral("Atlantis"));
    // The code is looked up by the country's name in the list read by init(). A name that isn't
    // there gives an empty code, not that of the default country.
    QVERIFY(customer->shipIsoCountry().isEmpty());
    customer->setValue(QStringLiteral("shipcountry"), QStringLiteral("Schweiz"));
    QCOMPARE(customer->shipIsoCountry(), QStringLiteral("CH"));
}

// Control characters are taken out without a blank in their place, so "Muster\r\nmann" becomes one
// word. A value made up only of them ends up empty, while letters outside ASCII are kept.
void TestCustomerRecord::controlCharactersAreDropped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("line break") << "Muster\r\nmann" << "Mustermann";
    QTest::newRow("tab and bell") << QStringLiteral("A\tB\aC") << "ABC";
    QTest::newRow("only line breaks") << "\n\r" << "";
    QTest::newRow("umlauts stay") << "Köln-Süd" << "Köln-Süd";
}

void TestCustomerRecord::controlCharactersAreDropped()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    ETCustomer::instance()->setValue(QStringLiteral("street"), value);
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("street")), stored);
}

void TestCustomerRecord::answers()
{
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("cardtype"), QStringLiteral("AMEX"));
    // Both objects have to exist before readFields runs, as the missing fields are reported during
    // the call and only on debug level.
    const LumoTest::DebugLinesOn debugLines;
    const LumoTest::MessageRecorder log;
    customer->readFields(LumoTest::parseElement(QStringLiteral(
        "<content><email>neu@example.org</email><sec_question>Farbe?</sec_question><lastname/>"
        "<debit_bankcode>37040044</debit_bankcode><salutation>Frau</salutation></content>")));
    QCOMPARE(customer->value(QStringLiteral("email")), QStringLiteral("neu@example.org"));
    // The answer uses protocol names: sec_question fills securityQ and debit_bankcode fills
    // bankleitzahl.
    QCOMPARE(customer->value(QStringLiteral("securityQ")), QStringLiteral("Farbe?"));
    QCOMPARE(customer->value(QStringLiteral("bankleitzahl")), QStringLiteral("37040044"));
    // A field missing from the answer keeps the value it had, so the card type set before the call
    // is still there.
    QCOMPARE(customer->value(QStringLiteral("cardtype")), QStringLiteral("AMEX"));
    // An answer without some of the fields is usual: debug lines, no warning.
    QVERIFY2(log.texts(QtWarningMsg).isEmpty(), qPrintable(log.texts(QtWarningMsg).join(QLatin1Char('\n'))));
    const QStringList missing = log.debugLines();
    QVERIFY(missing.contains(QStringLiteral("lumo.order: Feld nicht gefunden: cardtype")));
    // The expiry date's protocol name is no element name: it is never found.
    QVERIFY(missing.contains(QStringLiteral("lumo.order: Feld nicht gefunden: validuntil")));
    // Shipping fields are no part of the user data.
    QVERIFY(!missing.contains(QStringLiteral("lumo.order: Feld nicht gefunden: shipzip")));
}

void TestCustomerRecord::addresses()
{
    ETCustomer *customer = ETCustomer::instance();
    CapturedWarnings warnings;
    // Shipping addresses are laid over each other in document order. The first sets last name and
    // postcode, the second replaces the last name and adds the city, so the result mixes the two.
    // Attribute names are the protocol names, so "lastname" ends up in shiplastname.
    customer->readAddresses(LumoTest::parseElement(QStringLiteral(
        "<content><addresses>"
        "<a><address_data type=\"billing\" lastname=\"Rechnung\"/></a>"
        "<a><address_data type=\"shipping\" lastname=\"Erste\" zip=\"11111\"/></a>"
        "<b><address_data type=\"Shipping\" lastname=\"Gross\"/></b>"
        "<a><address_data type=\"shipping\" lastname=\"Zweite\" city=\"Bonn\"/></a>"
        "</addresses></content>")));
    QCOMPARE(customer->value(QStringLiteral("shiplastname")), QStringLiteral("Zweite"));
    QCOMPARE(customer->value(QStringLiteral("shipcity")), QStringLiteral("Bonn"));
    // The second address lacks the postcode: the first one's stays.
    QCOMPARE(customer->value(QStringLiteral("shipzip")), QStringLiteral("11111"));

    customer->clear();
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("shipping_address"));
    customer->writeShippingAddress(document, element);
    // Empty fields leave no attribute behind. iso_country is the exception and is written even for
    // an empty record.
    QCOMPARE(element.attributes().count(), 1);
    QVERIFY(element.hasAttribute(QStringLiteral("iso_country")));

    customer->setValue(QStringLiteral("salutation"), QStringLiteral("Frau"));
    customer->setValue(QStringLiteral("firstname"), QStringLiteral("Eva"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("<b>Muster</b>"));
    customer->setValue(QStringLiteral("street"), QStringLiteral("Weg 2"));
    customer->setValue(QStringLiteral("zip"), QStringLiteral("54321"));
    customer->setValue(QStringLiteral("city"), QStringLiteral("Stadt"));
    customer->setValue(QStringLiteral("country"), QStringLiteral("Deutschland"));
    // The HTML form escapes the values, so a name containing markup shows as text. It puts the
    // salutation on the name's line, leaves out the country and ends with a line break.
    QCOMPARE(customer->addressHtml(), QStringLiteral("Frau Eva &lt;b&gt;Muster&lt;/b&gt;<br>Weg 2<br>54321 Stadt<br>"));
    // The plain form leaves the values as they are, gives the salutation a line of its own, adds
    // the country and has no line break at the end.
    QCOMPARE(customer->addressText(), QStringLiteral("Frau\nEva <b>Muster</b>\nWeg 2\n54321 Stadt\nDeutschland"));
}

void TestCustomerRecord::canariesStayWhereTheyBelong()
{
    fillCanaries();
    ETCustomer::instance()->writeSettings();

    const QByteArray ini = customerTestStoreBytes();
    QVERIFY(ini.contains("CANARY-street"));
    // The key is checked along with the value, since the store must keep the capital Q of the
    // table's spelling.
    QVERIFY(ini.contains("securityQ=CANARY-securityQ"));
    QVERIFY(ini.contains("CANARY-shipzip"));
    QVERIFY(ini.contains("CANARY-favorite_loc_id"));
    // The coupon is no secret, yet it is kept neither in the store nor in the keyring and so ends
    // with the session.
    QVERIFY(!ini.contains("CANARY-pseudo_coupon"));
    // These values may not reach the store file: the card and bank fields, both password fields
    // and the answer to the security question. The question itself may.
    const QStringList secret = ETCustomerDescription::creditCardKeys() + ETCustomerDescription::bankKeys()
        + QStringList{QStringLiteral("password"), QStringLiteral("passwordCheck"), QStringLiteral("securityA")};
    for (const QString &key : secret)
        QVERIFY2(!ini.contains(("CANARY-" + key).toUtf8()), qPrintable(key));
    // Exactly the four bank fields go into the keyring, under the prefix "customer_data/". The
    // count also shows that no card data or password was put there.
    QCOMPARE(m_keyring.size(), 4);
    for (const QString &key : ETCustomerDescription::bankKeys())
        QCOMPARE(m_keyring.value(QStringLiteral("customer_data/") + key), QStringLiteral("CANARY-") + key);

    // Quit and start again.
    ETCustomer::resetForTests();
    // The settings object goes as well, so the values read below come from the file and not from
    // memory.
    ETConfigGeneral::resetForTests();
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    ETCustomer *customer = ETCustomer::instance();
    customer->readSettings();
    for (const QString &key : ETCustomerDescription::allKeys()) {
        // Fields that must be gone after a restart: card data, password, security answer and
        // coupon. The bank fields are expected back, though they come from the keyring and not
        // from the store.
        const bool returns = !ETCustomerDescription::creditCardKeys().contains(key) && key != QLatin1String("password")
            && key != QLatin1String("securityA") && key != QLatin1String("pseudo_coupon");
        QCOMPARE(customer->value(key), returns ? QStringLiteral("CANARY-") + key : QString());
    }
}

void TestCustomerRecord::legacySecretsAreDeleted()
{
    // Puts a store file with secrets in plain text in place. It must exist before ETConfigGeneral
    // is reset, so that the new settings object reads it.
    QVERIFY(LumoTest::writeFile(ETConfig::storeFileName(),
                                "[customer_data]\ncardnumber=4111111111111111\npassword=alt-geheim\n"
                                "passwordCheck=alt-geheim\ncardvalidationcode=123\nsecurityA=Bello\n"
                                "account=1234567890\ncity=Bonn\n"));
    ETConfigGeneral::resetForTests();
    ETCustomer *customer = ETCustomer::instance();
    // A password entered in the session must not survive readSettings either. The check below
    // therefore covers both the stored password and this one.
    customer->setValue(QStringLiteral("password"), QStringLiteral("aus-der-Sitzung"));
    customer->readSettings();

    QCOMPARE(customer->value(QStringLiteral("city")), QStringLiteral("Bonn"));
    QVERIFY(customer->value(QStringLiteral("cardnumber")).isEmpty());
    QVERIFY(customer->value(QStringLiteral("password")).isEmpty());
    // The old account number moved into the keyring.
    QCOMPARE(customer->value(QStringLiteral("account")), QStringLiteral("1234567890"));
    QCOMPARE(m_keyring.value(QStringLiteral("customer_data/account")), QStringLiteral("1234567890"));

    // The bytes are read after readSettings with no writeSettings in between, so reading alone has
    // to clear the secrets from the file.
    const QByteArray ini = customerTestStoreBytes();
    // The card check code is searched for by its key, as its value 123 is too short to tell apart
    // from other digits. The city has to be there still, so the file can't simply have been
    // emptied.
    for (const char *gone : {"4111111111111111", "alt-geheim", "cardvalidationcode", "Bello", "1234567890"})
        QVERIFY2(!ini.contains(gone), gone);
    QVERIFY(ini.contains("city=Bonn"));

    // Read again in a new session: the account number comes from the keyring alone.
    ETCustomer::resetForTests();
    ETConfigGeneral::resetForTests();
    // The store no longer holds the account number, so a new backend on the same hash is the only
    // source left for it.
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    ETCustomer::instance()->readSettings();
    QCOMPARE(ETCustomer::instance()->value(QStringLiteral("account")), QStringLiteral("1234567890"));
}

// Covers both places of storage with one field each: phone in the store file and bankname in the
// keyring.
void TestCustomerRecord::clearedFieldsStayCleared()
{
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("phone"), QStringLiteral("0221 12345"));
    customer->setValue(QStringLiteral("bankname"), QStringLiteral("Sparkasse"));
    customer->writeSettings();
    QVERIFY(customerTestStoreBytes().contains("0221 12345"));
    QVERIFY(m_keyring.contains(QStringLiteral("customer_data/bankname")));

    customer->setValue(QStringLiteral("phone"), QString());
    customer->setValue(QStringLiteral("bankname"), QString());
    customer->writeSettings();
    // The search is for the key and not the value, so an empty "phone=" line would fail too. An
    // emptied field has to lose its entry.
    QVERIFY(!customerTestStoreBytes().contains("phone"));
    // The whole keyring is empty because the other bank fields never had a value, and an empty
    // value creates no entry.
    QVERIFY(m_keyring.isEmpty());

    // A value left in memory shows that readSettings also overwrites fields missing from the
    // store. If it skipped them, this text would remain.
    customer->setValue(QStringLiteral("phone"), QStringLiteral("wird überschrieben"));
    customer->readSettings();
    QVERIFY(customer->value(QStringLiteral("phone")).isEmpty());
    QVERIFY(customer->value(QStringLiteral("bankname")).isEmpty());
}

void TestCustomerRecord::sessionOnlyWithoutKeyring()
{
    ETKeyring::resetForTests(std::make_unique<CustomerTestNoKeyring>());
    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("account"), QStringLiteral("9876543210"));
    {
        // The braces limit the capture to this one call, the one in which the keyring can't take
        // the account number.
        CapturedWarnings warnings;
        customer->writeSettings();
    }
    // Emptying the record first proves that the number read back comes from a copy kept for the
    // session and not from the field itself.
    customer->clear();
    customer->readSettings();
    QCOMPARE(customer->value(QStringLiteral("account")), QStringLiteral("9876543210"));
    QVERIFY(!customerTestStoreBytes().contains("9876543210"));

    // Started again: the session's secrets are gone.
    ETCustomer::resetForTests();
    ETKeyring::resetForTests(std::make_unique<CustomerTestNoKeyring>());
    CapturedWarnings warnings;
    ETCustomer::instance()->readSettings();
    QVERIFY(ETCustomer::instance()->value(QStringLiteral("account")).isEmpty());
}

void TestCustomerRecord::dumpShowsNoSecret()
{
    fillCanaries();
    ETCustomer *customer = ETCustomer::instance();
    // Real digits replace the canaries where the dump masks a value, so the number of stars and
    // the last four digits can be checked exactly.
    customer->setValue(QStringLiteral("cardnumber"), QStringLiteral("4111111111111234"));
    customer->setValue(QStringLiteral("account"), QStringLiteral("1234567890"));
    customer->setValue(QStringLiteral("cardvalidationcode"), QStringLiteral("987"));
    // Created only after the values are set, so the log holds nothing but the lines of the dump.
    // The count and the order below rely on that.
    CustomerTestLog log;
    customer->dumpValues();

    const QString text = log.text();
    // The fragments are chosen from the hidden part: "123456" begins the account number and
    // "41111111" the card number. The visible last four digits, 1234 and 7890, contain neither.
    // "CANARY-password" also matches the value of passwordCheck.
    for (const char *secret : {"CANARY-password", "CANARY-securityA", "987", "123456", "41111111"})
        QVERIFY2(!text.contains(QLatin1String(secret)), secret);
    // All but the last four characters become stars, one for each: 16 digits give 12 stars, and
    // the 10 digits of the account give 6.
    QVERIFY(log.lines().contains(QStringLiteral("cardnumber => ************1234")));
    QVERIFY(log.lines().contains(QStringLiteral("account => ******7890")));
    QVERIFY(log.lines().contains(QStringLiteral("street => CANARY-street")));
    // One line per value, in key order.
    QStringList keys;
    // Takes the part before the arrow, which is the key, and leaves the value out of the
    // comparison.
    for (const QString &line : log.lines())
        keys.append(line.section(QStringLiteral(" => "), 0, 0));
    QStringList sorted = keys;
    // sort() compares case-sensitively, so capitals come before small letters. The dump has to use
    // the same order.
    sorted.sort();
    QCOMPARE(keys, sorted);
    // 41 table keys and passwordCheck. The three values set again above replace existing ones and
    // add no line.
    QCOMPARE(keys.size(), 42);
}

// The moc file is included after the classes, since they are defined in a .cpp file and its code
// needs their full definitions. A new test class needs its own line here.
LUMO_TEST(TestCustomerDescription)
LUMO_TEST(TestCustomerConfig)
LUMO_TEST(TestCountryList)
LUMO_TEST(TestCustomerRecord)
#include "tst_customer.moc"
