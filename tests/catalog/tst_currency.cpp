/*
 * Checks how amounts of money are written and read, how the currency table and the configured
 * currency are chosen, and how the list of credit cards is loaded and searched. The first class
 * tests single currencies built straight from XML as well as the configuration singletons, which
 * read files from a private CatalogResources folder. The second class works on the shared card
 * list, which that folder does not reset, so each of its tests loads the list itself.
 */
#include "catalogresources.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etcreditcardlist.h"
#include "catalog/etcurrency.h"
#include "core/etapplicationconfig.h"
#include "core/etshutdown.h"
#include "core/etxmlconfig.h"
#include "ui/etrequestercontroller.h"

#include <QComboBox>
#include <QDomDocument>

namespace {

// Malformed XML gives a null element. Otherwise the returned element keeps its nodes, and so the
// tree below it, after the local document is gone.
QDomElement parse(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}

// The currency of the shipped table with that code.
ETCurrency shippedCurrency(const QString &isoCode)
{
    // Reads the shipped table directly, without the configuration singleton, so the amount tests
    // need no resource folder and no configured currency.
    const QDomElement root = readXmlFile(QFileInfo(LumoTest::shippedResource(QStringLiteral("currencies.xml"))));
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.attribute(QStringLiteral("isocode")) == isoCode)
            return ETCurrency(child);
    }
    // An unknown code gives a default currency; formatAmount() notices this by comparing the code
    // first.
    return ETCurrency();
}

QByteArray defaultXmlWithCurrency(const QByteArray &isoCode)
{
    return "<?xml version=\"1.0\"?><default><currency>" + isoCode + "</currency></default>";
}

} // namespace

class TestCurrency : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formatAmount_data();
    void formatAmount();
    void formatPrice_data();
    void formatPrice();
    void parseAmount_data();
    void parseAmount();
    void readsCurrencyElement_data();
    void readsCurrencyElement();
    void laterCodeReplacesEarlier();
    void emptyTableBuildsEuro();
    void unknownCurrencyIsFatal();
    void currentCurrencyIsFixedByFirstCall();
};

void TestCurrency::init()
{
    // Boxes and answers are recorded globally. What an earlier test left would spoil the checks
    // for no box or exactly one.
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::clearAnswers();
}

void TestCurrency::cleanup()
{
    // unknownCurrencyIsFatal() installs an exit handler that refers to a local variable of that
    // test, so the shutdown state must not be carried over.
    ETShutdown::resetForTests();
}

void TestCurrency::formatAmount_data()
{
    QTest::addColumn<QString>("isoCode");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    QTest::newRow("EUR whole and cents") << "EUR" << qint64(1234) << "12,34";
    QTest::newRow("EUR below one euro") << "EUR" << qint64(5) << "0,05";
    QTest::newRow("EUR zero") << "EUR" << qint64(0) << "0,00";
    QTest::newRow("EUR negative") << "EUR" << qint64(-1999) << "-19,99";
    // Whole units of -7 cents are 0, which has no sign, so the minus must be written separately to
    // get -0,07.
    QTest::newRow("EUR negative below one") << "EUR" << qint64(-7) << "-0,07";
    // The sum is far beyond 32 bits, so the whole calculation has to stay in 64 bits.
    QTest::newRow("EUR large sum") << "EUR" << qint64(123456789012) << "1234567890,12";
    // The smallest qint64 has no positive counterpart, so simply negating it would overflow. The
    // expected text is 9223372036854775808 with the separator before the last two digits.
    QTest::newRow("EUR most negative") << "EUR" << std::numeric_limits<qint64>::min()
                                       << "-92233720368547758,08";
    QTest::newRow("GBP point") << "GBP" << qint64(1234) << "12.34";
    QTest::newRow("GBP negative") << "GBP" << qint64(-250) << "-2.50";
    QTest::newRow("CHF point") << "CHF" << qint64(100) << "1.00";
    QTest::newRow("CHF negative") << "CHF" << qint64(-99) << "-0.99";
}

void TestCurrency::formatAmount()
{
    QFETCH(QString, isoCode);
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    const ETCurrency currency = shippedCurrency(isoCode);
    // Makes sure the code was found in the shipped table before its format is judged.
    QCOMPARE(currency.isoCode(), isoCode);
    QCOMPARE(currency.formatAmount(cents), expected);
}

void TestCurrency::formatPrice_data()
{
    QTest::addColumn<QByteArray>("isoCode");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");
    // Unlike formatAmount(), a price carries the symbol as HTML, on the side the table asks for,
    // and a negative amount gives an empty text: -1 becomes "" and not "-0,01".
    QTest::newRow("EUR symbol behind") << QByteArray("EUR") << qint64(1234) << "12,34 &euro;";
    QTest::newRow("EUR zero") << QByteArray("EUR") << qint64(0) << "0,00 &euro;";
    QTest::newRow("EUR negative is empty") << QByteArray("EUR") << qint64(-1) << "";
    QTest::newRow("GBP symbol in front") << QByteArray("GBP") << qint64(1234) << "&pound; 12.34";
    QTest::newRow("CHF symbol in front") << QByteArray("CHF") << qint64(1995) << "CHF 19.95";
    QTest::newRow("CHF negative is empty") << QByteArray("CHF") << qint64(-500) << "";
}

void TestCurrency::formatPrice()
{
    QFETCH(QByteArray, isoCode);
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    CatalogResources resources;
    // Both files must be in the folder before the first price is formatted, because the currency
    // is chosen then and kept.
    QVERIFY(resources.copyShipped(QStringLiteral("currencies.xml")));
    QVERIFY(resources.write(QStringLiteral("default.xml"), defaultXmlWithCurrency(isoCode)));
    // The leading :: is needed: inside this class the plain name means the test method.
    QCOMPARE(::formatPrice(cents), expected);
    // A missing currency would show a box, so an empty record tells that the configured code was
    // found in the table.
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestCurrency::parseAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cents");
    QTest::addColumn<bool>("valid");
    QTest::newRow("comma, two digits") << "12,50" << 1250 << true;
    QTest::newRow("point, two digits") << "12.50" << 1250 << true;
    // A single digit after the separator counts as tens of cents: 12 x 100 + 50 = 1250.
    QTest::newRow("one digit completed by the zero") << "12,5" << 1250 << true;
    // Without a comma or point there is no amount: "12" gives 0, not 1200, and still counts as
    // valid. The same holds for empty text and plain letters.
    QTest::newRow("no separator") << "12" << 0 << true;
    QTest::newRow("sign ignored") << "-3,20" << 320 << true;
    // The first separator decides and two digits after it are used: "1.234,56" is read as 1 and
    // 23, giving 123 cents.
    QTest::newRow("thousands point taken as decimal") << "1.234,56" << 123 << true;
    QTest::newRow("symbol around") << "EUR 7,99 inkl." << 799 << true;
    QTest::newRow("empty") << "" << 0 << true;
    QTest::newRow("letters") << "zwölf" << 0 << true;
    // This is the largest int, 2147483647. With one decimal digit, 21474836,4 still fits as
    // 2147483640.
    QTest::newRow("largest amount") << "21474836,47" << std::numeric_limits<int>::max() << true;
    QTest::newRow("largest units completed by the zero") << "21474836,4" << 2147483640 << true;
    // Leading zeros add nothing to the value, so a long row of digits alone must not count as too
    // large.
    QTest::newRow("many leading zeros") << "000000000000000000000012,34" << 1234 << true;
    // One cent more than an int can hold gives 0 and false rather than a wrapped number. The rows
    // below do the same when the units alone are too large, with a sign in front, and when they do
    // not even fit 64 bits.
    QTest::newRow("one cent beyond int") << "21474836,48" << 0 << false;
    QTest::newRow("units beyond int cents") << "21474837,00" << 0 << false;
    QTest::newRow("sign ignored beyond int") << "-21474837,00" << 0 << false;
    QTest::newRow("units beyond 64 bits") << "99999999999999999999,99" << 0 << false;
}

void TestCurrency::parseAmount()
{
    QFETCH(QString, text);
    QFETCH(int, cents);
    QFETCH(bool, valid);
    // Starts as the opposite of the expected value, so the test fails if parseAmount() leaves it
    // untouched.
    bool ok = !valid;
    QCOMPARE(ETCurrency::parseAmount(text, &ok), cents);
    QCOMPARE(ok, valid);
    // The flag is optional. Without it an amount that is too large cannot be told from a real 0.
    QCOMPARE(ETCurrency::parseAmount(text), cents);
}

void TestCurrency::readsCurrencyElement_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("symbolText");
    QTest::addColumn<QString>("htmlSymbol");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("inFront");
    // Where there is no symbol, or an empty one as in the last row, the short name takes its place
    // in both forms.
    QTest::newRow("no symbol: the short name")
        << "<c isocode='USD'><short>USD</short><decimalsep>.</decimalsep></c>" << "USD" << "USD" << "." << false;
    // For GBP and EUR the HTML form depends on the code alone, while the plain text keeps the
    // symbol from the XML.
    QTest::newRow("GBP: pound entity whatever the symbol")
        << "<c isocode='GBP'><short>GBP</short><symbol>UKP</symbol></c>" << "UKP" << "&pound;" << "," << false;
    QTest::newRow("EUR: euro entity whatever the symbol")
        << "<c isocode='EUR'><symbol>E</symbol></c>" << "E" << "&euro;" << "," << false;
    QTest::newRow("no decimalsep: comma") << "<c isocode='SEK'><symbol>kr</symbol></c>" << "kr" << "kr" << "," << false;
    // Capitals are accepted for TRUE, but "yes" in the next row is not, and a missing element
    // means behind the amount.
    QTest::newRow("symbolinfront TRUE")
        << "<c isocode='CHF'><symbol>CHF</symbol><symbolinfront>TRUE</symbolinfront></c>" << "CHF" << "CHF" << ","
        << true;
    QTest::newRow("symbolinfront yes is false")
        << "<c isocode='CHF'><symbol>CHF</symbol><symbolinfront>yes</symbolinfront></c>" << "CHF" << "CHF" << ","
        << false;
    QTest::newRow("empty symbol element: the short name")
        << "<c isocode='NOK'><short>NOK</short><symbol></symbol></c>" << "NOK" << "NOK" << "," << false;
}

void TestCurrency::readsCurrencyElement()
{
    QFETCH(QString, xml);
    QFETCH(QString, symbolText);
    QFETCH(QString, htmlSymbol);
    QFETCH(QString, separator);
    QFETCH(bool, inFront);
    const ETCurrency currency(parse(xml));
    QCOMPARE(currency.symbolText(), symbolText);
    QCOMPARE(currency.htmlSymbol(), htmlSymbol);
    // The rich form wraps the plain symbol, not the HTML entity: EUR with symbol E gives E between
    // the qt tags.
    QCOMPARE(currency.richSymbol(), QStringLiteral("<qt>%1</qt>").arg(symbolText));
    QCOMPARE(currency.decimalSeparator(), separator);
    QCOMPARE(currency.symbolInFront(), inFront);
}

void TestCurrency::laterCodeReplacesEarlier()
{
    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("currencies.xml"),
                            "<currencies>"
                            "<currency isocode='EUR'><symbol>first</symbol><decimalsep>.</decimalsep></currency>"
                            "<currency isocode='EUR'><symbol>second</symbol></currency>"
                            "<currency isocode='CHF'><symbol>CHF</symbol></currency>"
                            "</currencies>"));
    const ETCurrency *euro = ETCurrencyConfig::instance()->currency(QStringLiteral("EUR"));
    QCOMPARE(euro->symbolText(), QStringLiteral("second"));
    // The second entry replaces the first as a whole. It has no decimalsep, so the comma applies
    // and not the point of the first entry.
    QCOMPARE(euro->decimalSeparator(), QStringLiteral(","));
    // Each code is listed once and in alphabetical order, not in the order of the table.
    QCOMPARE(ETCurrencyConfig::instance()->isoCodes(), QStringList({"CHF", "EUR"}));
}

void TestCurrency::emptyTableBuildsEuro()
{
    CatalogResources resources;
    QVERIFY(resources.write(QStringLiteral("currencies.xml"), "<currencies/>"));
    QVERIFY(resources.write(QStringLiteral("default.xml"), defaultXmlWithCurrency("EUR")));
    // Must come before instance(), which reads the empty table and warns.
    QTest::ignoreMessage(QtWarningMsg, "no currencies defined, building default entry");
    ETCurrencyConfig *config = ETCurrencyConfig::instance();
    QCOMPARE(config->isoCodes(), QStringList{"EUR"});
    const ETCurrency *euro = config->currentCurrency();
    QCOMPARE(euro->shortName(), QStringLiteral("EUR"));
    QCOMPARE(euro->longName(), QStringLiteral("Euro"));
    QCOMPARE(euro->name(), QStringLiteral("Euro"));
    // The built entry holds the HTML entity even as its plain symbol text, unlike an entry read
    // from XML.
    QCOMPARE(euro->symbolText(), QStringLiteral("&euro;"));
    QCOMPARE(euro->decimalSeparator(), QStringLiteral(","));
    QVERIFY(!euro->symbolInFront());
}

void TestCurrency::unknownCurrencyIsFatal()
{
    CatalogResources resources;
    QVERIFY(resources.copyShipped(QStringLiteral("currencies.xml")));
    QVERIFY(resources.write(QStringLiteral("default.xml"), defaultXmlWithCurrency("XYZ")));
    QList<int> exitCodes;
    // Records the exit code instead of ending the test program. Handler, answer and expected
    // message must all be in place before the price is formatted, because that call triggers them.
    ETShutdown::setExitHandler([&exitCodes](int code) { exitCodes.append(code); });

    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QTest::ignoreMessage(QtCriticalMsg, "unknown currency: XYZ");
    // The table is present but has no XYZ. The expected outcome is one message box, one exit
    // request with code 1, and still a usable price.
    const QString price = ::formatPrice(100);

    QCOMPARE(exitCodes, QList<int>{1});
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("unknown currency: XYZ"));
    // The program ends only later; until then the euro answers.
    QCOMPARE(price, QStringLiteral("1,00 &euro;"));
}

void TestCurrency::currentCurrencyIsFixedByFirstCall()
{
    CatalogResources resources;
    QVERIFY(resources.copyShipped(QStringLiteral("currencies.xml")));
    QVERIFY(resources.write(QStringLiteral("default.xml"), defaultXmlWithCurrency("GBP")));
    ETCurrencyConfig *config = ETCurrencyConfig::instance();
    const ETCurrency *first = config->currentCurrency();
    QCOMPARE(first->isoCode(), QStringLiteral("GBP"));
    QVERIFY(resources.write(QStringLiteral("default.xml"), defaultXmlWithCurrency("CHF")));
    // Only the application configuration forgets its file here; the currency configuration is left
    // alone on purpose. To change currency a test must reset that one too, as
    // CatalogResources::resetSingletons() does.
    ETApplicationConfig::resetForTests();
    // Compares the pointers, so the very same object has to be returned, not just an equal
    // currency.
    QCOMPARE(config->currentCurrency(), first);
}

LUMO_TEST(TestCurrency)

class TestCreditCardList : public QObject
{
    Q_OBJECT

private slots:
    void readsEitherLayout_data();
    void readsEitherLayout();
    void lookupsCompareExactly();
    void missingFileGivesEmptyList();
    void shippedListLoads();
    void fillComboBoxReplacesEntries();

private:
    static const char *const cardsXml;
};

// Three cards without a surrounding element, so each test can wrap them as it needs. VISA occurs
// twice under different names, and the additional field is once empty, once filled and once
// missing.
const char *const TestCreditCardList::cardsXml =
    "<card><brand>VISA</brand><display_string>Visa</display_string><additional_field/></card>"
    "<card><brand>SOLO</brand><display_string>Solo</display_string>"
    "<additional_field>issuer_number</additional_field></card>"
    "<card><brand>VISA</brand><display_string>Visa 2</display_string></card>";

void TestCreditCardList::readsEitherLayout_data()
{
    QTest::addColumn<QString>("xml");
    QTest::newRow("root is content") << QStringLiteral("<content>%1</content>").arg(QLatin1String(cardsXml));
    QTest::newRow("content below the root")
        << QStringLiteral("<creditcards><content>%1</content></creditcards>").arg(QLatin1String(cardsXml));
}

void TestCreditCardList::readsEitherLayout()
{
    QFETCH(QString, xml);
    ETCreditCardList *list = ETCreditCardList::instance();
    list->read(parse(xml));
    // The list is shared between both rows, yet it holds three entries each time: read() replaces
    // what was there and keeps the order and the repeated brand.
    QCOMPARE(list->displayStrings(), QStringList({"Visa", "Solo", "Visa 2"}));
    QCOMPARE(list->describe(), QStringLiteral("VISA: Visa\nSOLO: Solo\nVISA: Visa 2\n"));
    QVERIFY(list->anyNeedsIssuerNumber());
}

void TestCreditCardList::lookupsCompareExactly()
{
    ETCreditCardList *list = ETCreditCardList::instance();
    list->read(parse(QStringLiteral("<content>%1</content>").arg(QLatin1String(cardsXml))));
    QCOMPARE(list->brandOfDisplayString(QStringLiteral("Solo")), QStringLiteral("SOLO"));
    // Upper and lower case matter. A name that is not found gives this fixed text rather than an
    // empty one, so callers cannot test for empty.
    QCOMPARE(list->brandOfDisplayString(QStringLiteral("solo")), QStringLiteral("this ought to be VISA"));
    // Of the two VISA cards the first one wins, so the result is "Visa" and not "Visa 2".
    QCOMPARE(list->displayStringOfBrand(QStringLiteral("VISA")), QStringLiteral("Visa"));
    // In this direction a brand that is not found gives an empty text.
    QCOMPARE(list->displayStringOfBrand(QStringLiteral("visa")), QString());
    QVERIFY(list->needsIssuerNumber(QStringLiteral("SOLO")));
    // Either the brand or the display name may be passed. An unknown name needs no issuer number.
    QVERIFY(list->needsIssuerNumber(QStringLiteral("Solo")));
    QVERIFY(!list->needsIssuerNumber(QStringLiteral("VISA")));
    QVERIFY(!list->needsIssuerNumber(QStringLiteral("unknown")));
}

void TestCreditCardList::missingFileGivesEmptyList()
{
    CatalogResources resources;
    ETCreditCardList *list = ETCreditCardList::instance();
    // The folder's path differs from run to run, so the warning is matched by the file name alone.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("creditcards.xml"));
    list->reload();
    // reload() also drops the cards an earlier test had read into the shared list; they do not
    // remain when the file is missing.
    QVERIFY(list->displayStrings().isEmpty());
    QVERIFY(!list->anyNeedsIssuerNumber());
    QCOMPARE(list->brandOfDisplayString(QStringLiteral("Visa")), QStringLiteral("this ought to be VISA"));
}

void TestCreditCardList::shippedListLoads()
{
    CatalogResources resources;
    QVERIFY(resources.copyShipped(QStringLiteral("creditcards.xml")));
    ETCreditCardList *list = ETCreditCardList::instance();
    // The fixture does not reset the card list, so the test has to load the copied file itself.
    list->reload();
    QVERIFY(list->displayStrings().contains(QStringLiteral("Visa")));
    QCOMPARE(list->brandOfDisplayString(QStringLiteral("Visa")), QStringLiteral("VISA"));
}

void TestCreditCardList::fillComboBoxReplacesEntries()
{
    ETCreditCardList *list = ETCreditCardList::instance();
    list->read(parse(QStringLiteral("<content>%1</content>").arg(QLatin1String(cardsXml))));
    QComboBox box;
    box.addItem(QStringLiteral("left over"));
    list->fillComboBox(&box);
    // Three entries, not four: the one left over is removed before the cards are added, and the
    // first card takes its place at index 0.
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.itemText(0), QStringLiteral("Visa"));
}

LUMO_TEST(TestCreditCardList)
#include "tst_currency.moc"
