/*
 * Checks what the application configuration returns for good, odd, missing and broken default.xml
 * files, and how values from setters rank against the file. Tests put a file into a temporary
 * resource directory or use the shipped one, fetch the singleton and compare its getters, with one
 * table covering the getters by name. Because the singleton caches what it has read, a new file is
 * seen in full only after resetForTests(); load() renews just part of the state. init() and
 * cleanup() reset the singleton around each test, and message boxes are recorded so that they can
 * be counted.
 */
#include "core/etapplicationconfig.h"
#include "ui/etrequestercontroller.h"

#include "configtesthelpers.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include <QTranslator>

namespace {

// Gives "1,2" for the list 1, 2 and an empty text for an empty list, so lists fit the text columns
// of the table.
QString join(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Every getter of the vocabulary as text, by name.
QString getterValue(const ETApplicationConfig *config, const QString &getter)
{
    // The table holds functions and not values, so only the getter asked for is run. That matters
    // because getters read and cache on demand. The lambdas capture by reference, which is fine as
    // they are called before this function returns.
    const QHash<QString, std::function<QString()>> getters = {
        {"keyAccountName", [&] { return config->keyAccountName(); }},
        {"supportMail", [&] { return config->supportMail(); }},
        {"supportMailPhotobook", [&] { return config->supportMailPhotobook(); }},
        {"supportMailPhotos", [&] { return config->supportMailPhotos(); }},
        {"programName", [&] { return config->programName(); }},
        {"windowTitle", [&] { return config->windowTitle(); }},
        {"language", [&] { return config->language(); }},
        {"outlets", [&] { return QString::number(config->outlets()); }},
        {"orderWays", [&] { return QString::number(config->orderWays()); }},
        {"currency", [&] { return config->currency(); }},
        {"masterKeyAccount", [&] { return QString::number(config->masterKeyAccount()); }},
        {"clientId", [&] { return config->clientId(); }},
        {"protocol", [&] { return config->protocol(); }},
        {"server", [&] { return config->server(); }},
        {"country", [&] { return QString::number(config->country()); }},
        {"isCountry7", [&] { return yesNo(config->isCountry7()); }},
        {"defaultImageSize", [&] { return QString::number(config->defaultImageSize()); }},
        {"volumeName", [&] { return config->volumeName(); }},
        {"applicationName", [&] { return config->applicationName(); }},
        {"publisher", [&] { return config->publisher(); }},
        {"isoImage", [&] { return config->imageFileName(QStringLiteral("windows")); }},
        {"isoImageOtherPlatform", [&] { return config->imageFileName(QStringLiteral("linux")); }},
        {"dmgImage", [&] { return config->imageFileName(QStringLiteral("mac")); }},
        {"paperTypes", [&] { return join(config->paperTypes()); }},
        {"webAlbumEnabled", [&] { return yesNo(config->webAlbumEnabled()); }},
        {"imageDvdEnabled", [&] { return yesNo(config->imageDvdEnabled()); }},
        {"croppingEnabled", [&] { return yesNo(config->croppingEnabled()); }},
        {"bankAccountOwnerHasToBeCustomer", [&] { return yesNo(config->bankAccountOwnerHasToBeCustomer()); }},
        {"hidePricesForCdOrders", [&] { return yesNo(config->hidePricesForCdOrders()); }},
        {"showTransferPricesForCdMailOrder", [&] { return yesNo(config->showTransferPricesForCdMailOrder()); }},
        {"enableCoupons", [&] { return yesNo(config->enableCoupons()); }},
        {"abkEnabled", [&] { return yesNo(config->abkEnabled()); }},
        {"pegasusLuminance", [&] { return QString::number(config->pegasusLuminance()); }},
        {"pegasusChrominance", [&] { return QString::number(config->pegasusChrominance()); }},
        {"locale", [&] { return config->locale().name(); }},
        {"validateServerCertificate", [&] { return yesNo(config->validateServerCertificate); }},
    };
    // An unknown name yields an empty std::function, which would throw when called. The marker
    // text returned instead matches no expected value, so a misspelt row fails with a readable
    // message.
    const auto getterFunction = getters.value(getter);
    return getterFunction ? getterFunction() : QStringLiteral("<no such getter>");
}

// Translates the program name of the edition, as a translation file would.
class ProgramNameTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Both context and source text must match, so the test also pins the context under which
        // the program name is looked up.
        if (qstrcmp(context, "ETTranslate") == 0 && qstrcmp(sourceText, "Lumo Meravel") == 0)
            return QStringLiteral("Lumo Marvel");
        // A null string tells Qt that this translator has no entry, and the source text is used
        // unless another translator has one.
        return QString();
    }
    // No translation file is loaded, so the base class would report itself empty and
    // installTranslator() would refuse it.
    bool isEmpty() const override { return false; }
};

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// row starts with a fresh configuration.
class TestApplicationConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void vocabulary_data();
    void vocabulary();
    void malformedFileWarnsOnceAndKeepsDefaults();
    void commandLineWinsOverFile();
    void loadForgetsProtocolServerAndProgramName();
    void emptyCachedValueIsReadAgain();
    void programNameIsTranslated();
    void locale_data();
    void locale();
    void shippedDefaultLoadsCleanly();
};

void TestApplicationConfig::init()
{
    // Set before any configuration is read, as a broken file brings up a message box and nobody is
    // there to answer it.
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    ETApplicationConfig::resetForTests();
}

void TestApplicationConfig::cleanup()
{
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETRequesterController::setBatchMode(false);
}

// Each row names a getter of getterValue() and gives its value twice, as text: once with the
// edge-case fixture and once with the built-in defaults. Where both columns agree, the fixture's
// entry is one that leaves the default in force.
void TestApplicationConfig::vocabulary_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("fromFixture"); // default-edge.xml
    QTest::addColumn<QString>("withoutFile"); // no default.xml at all

    QTest::newRow("keyAccountName") << "keyAccountName" << "Fotoland" << "";
    QTest::newRow("supportMail empty") << "supportMail" << "" << "";
    QTest::newRow("supportMailPhotobook") << "supportMailPhotobook" << "buch@fotoland.example" << "";
    QTest::newRow("supportMailPhotos missing") << "supportMailPhotos" << "" << "";
    QTest::newRow("programName") << "programName" << "Lumo Meravel" << "";
    QTest::newRow("windowTitle") << "windowTitle" << "Fotoland Meravel" << "";
    QTest::newRow("language") << "language" << "fr" << "de";
    QTest::newRow("outlets compared as written") << "outlets" << "3" << "3";
    QTest::newRow("orderWays in any case") << "orderWays" << "1" << "2";
    QTest::newRow("currency empty") << "currency" << "EUR" << "EUR";
    // Text that is no number reads as 0 and does not bring back the default. The
    // pegasusChrominance row shows this more clearly, with 0 against a default of 11.
    QTest::newRow("masterKeyAccount no number") << "masterKeyAccount" << "0" << "0";
    QTest::newRow("clientId") << "clientId" << "77" << "38";
    QTest::newRow("protocol") << "protocol" << "3.1" << "2.0";
    QTest::newRow("server only from the command line") << "server" << "" << "";
    QTest::newRow("country") << "country" << "7" << "0";
    QTest::newRow("isCountry7") << "isCountry7" << "yes" << "no";
    QTest::newRow("defaultImageSize empty") << "defaultImageSize" << "11" << "11";
    // An element that is present but empty replaces the default "Order CD", whereas the missing
    // child in the next row leaves its default standing.
    QTest::newRow("volumeName empty child wins") << "volumeName" << "" << "Order CD";
    QTest::newRow("applicationName missing child") << "applicationName" << "Lumo Offline Client"
                                                   << "Lumo Offline Client";
    QTest::newRow("publisher") << "publisher" << "Fotoland" << "Lumo Digital";
    QTest::newRow("iso image") << "isoImage" << "fotoland.iso" << "lumo.iso";
    QTest::newRow("iso image, unknown platform") << "isoImageOtherPlatform" << "fotoland.iso" << "lumo.iso";
    QTest::newRow("dmg image") << "dmgImage" << "order.dmg" << "order.dmg";
    QTest::newRow("paperTypes skip zero") << "paperTypes" << "3" << "1";
    QTest::newRow("webAlbumEnabled No") << "webAlbumEnabled" << "no" << "yes";
    // A word that is neither a yes nor a no keeps the default, while "No" in the row above is
    // understood in spite of its capital.
    QTest::newRow("imageDvdEnabled other word") << "imageDvdEnabled" << "yes" << "yes";
    QTest::newRow("croppingEnabled empty") << "croppingEnabled" << "yes" << "yes";
    QTest::newRow("bankAccountOwner TRUE") << "bankAccountOwnerHasToBeCustomer" << "yes" << "no";
    QTest::newRow("hidePrices 0") << "hidePricesForCdOrders" << "no" << "yes";
    QTest::newRow("showTransferPrices") << "showTransferPricesForCdMailOrder" << "yes" << "no";
    QTest::newRow("enableCoupons, element name case") << "enableCoupons" << "yes" << "yes";
    QTest::newRow("abk off") << "abkEnabled" << "no" << "yes";
    QTest::newRow("pegasusLuminance") << "pegasusLuminance" << "12" << "9";
    QTest::newRow("pegasusChrominance no number") << "pegasusChrominance" << "0" << "11";
    // Without a file the locale follows the system and not the default language "de". Only a bare
    // C locale is replaced, by de_DE, so the expected text is worked out on the machine that runs
    // the test.
    QTest::newRow("locale") << "locale" << "fr_FR"
                            << (QLocale::system().language() == QLocale::C ? QStringLiteral("de_DE") : QLocale::system().name());
    QTest::newRow("validateServerCertificate") << "validateServerCertificate" << "yes" << "yes";
}

// Reads the same getter in two separate resource directories. Each block has its own scope, so the
// first directory is gone before the second is set up.
void TestApplicationConfig::vocabulary()
{
    QFETCH(QString, getter);
    QFETCH(QString, fromFixture);
    QFETCH(QString, withoutFile);

    {
        ConfigResourceDir resources;
        QVERIFY(resources.copyFixture(QStringLiteral("default-edge.xml"), QStringLiteral("default.xml")));
        QCOMPARE(getterValue(ETApplicationConfig::instance(), getter), fromFixture);
        // Without this reset the second block would get the same singleton with the fixture's
        // values still cached.
        ETApplicationConfig::resetForTests();
    }
    {
        ConfigResourceDir resources;
        // Has to exist before instance() is called, or the warning about the unreadable file would
        // be missed.
        const CapturedWarnings warnings;
        QCOMPARE(getterValue(ETApplicationConfig::instance(), getter), withoutFile);
        QVERIFY(warnings.messages().contains(QStringLiteral("Konnte default.xml nicht lesen.")));
    }
    // A missing file is reported as a warning only; a message box is kept for a file that cannot
    // be parsed.
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
}

// Several getters are asked in turn, yet only one box may appear: the failed read must not be
// repeated for each of them.
void TestApplicationConfig::malformedFileWarnsOnceAndKeepsDefaults()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("xmlconfig-malformed.xml"), QStringLiteral("default.xml")));
    const CapturedWarnings warnings;

    const ETApplicationConfig *config = ETApplicationConfig::instance();
    QCOMPARE(config->orderWays(), 2);
    QCOMPARE(config->protocol(), QStringLiteral("2.0"));
    QCOMPARE(config->clientId(), QStringLiteral("38"));
    QCOMPARE(config->paperTypes(), QList<int>{1});
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(warnings.messages().contains(QStringLiteral("Konnte default.xml nicht lesen.")));
}

// The setters are called before anything has been read from the file, whose own values differ:
// protocol 3.1, client id 77 and key account name Fotoland must all give way.
void TestApplicationConfig::commandLineWinsOverFile()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("default-edge.xml"), QStringLiteral("default.xml")));
    ETApplicationConfig *config = ETApplicationConfig::instance();

    config->setProtocol(QStringLiteral("2.5"));
    // The "%p" has to come back unchanged, so the setter and getter must not expand it.
    config->setServer(QStringLiteral("https://127.0.0.1:9443/zaro%p/controller"));
    config->setProgramName(QStringLiteral("Lumo Meravel")); // stored as given
    config->setClientId(QStringLiteral("12"));
    config->setKeyAccountName(QStringLiteral("Option GmbH"));
    config->validateServerCertificate = false;

    QCOMPARE(config->protocol(), QStringLiteral("2.5"));
    QCOMPARE(config->server(), QStringLiteral("https://127.0.0.1:9443/zaro%p/controller"));
    QCOMPARE(config->programName(), QStringLiteral("Lumo Meravel"));
    QCOMPARE(config->clientId(), QStringLiteral("12"));
    QCOMPARE(config->keyAccountName(), QStringLiteral("Option GmbH"));
    QVERIFY(!config->validateServerCertificate);

    // An option given after the first read still wins.
    QCOMPARE(config->supportMailPhotobook(), QStringLiteral("buch@fotoland.example"));
    config->setProtocol(QStringLiteral("4.0"));
    QCOMPARE(config->protocol(), QStringLiteral("4.0"));
}

// load() drops the protocol, server and program name that were set, so the first and last come
// from the file again. The server has no entry there and ends up empty. The key account name is
// not dropped and keeps the value from its setter.
void TestApplicationConfig::loadForgetsProtocolServerAndProgramName()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("default-edge.xml"), QStringLiteral("default.xml")));
    ETApplicationConfig *config = ETApplicationConfig::instance();
    config->setProtocol(QStringLiteral("2.5"));
    config->setServer(QStringLiteral("https://example.invalid/"));
    config->setProgramName(QStringLiteral("Option"));
    config->setKeyAccountName(QStringLiteral("Option GmbH"));

    config->load();
    QCOMPARE(config->protocol(), QStringLiteral("3.1"));
    QCOMPARE(config->server(), QString());
    QCOMPARE(config->programName(), QStringLiteral("Lumo Meravel"));
    QCOMPARE(config->keyAccountName(), QStringLiteral("Option GmbH"));
}

// The cache treats an empty value as not yet read. After load(), "First" is therefore still
// returned although the file now says "Second", while the empty support mail is looked up again
// and finds the new address.
void TestApplicationConfig::emptyCachedValueIsReadAgain()
{
    ConfigResourceDir resources;
    QVERIFY(resources.write(QStringLiteral("default.xml"),
                            "<c><keyaccountname>First</keyaccountname><supportmail/></c>"));
    ETApplicationConfig *config = ETApplicationConfig::instance();
    // These two reads are part of the test: they fill the cache before the file is changed.
    QCOMPARE(config->keyAccountName(), QStringLiteral("First"));
    QCOMPARE(config->supportMail(), QString());

    QVERIFY(resources.write(QStringLiteral("default.xml"),
                            "<c><keyaccountname>Second</keyaccountname><supportmail>help@x.example</supportmail></c>"));
    config->load();
    QCOMPARE(config->keyAccountName(), QStringLiteral("First"));
    QCOMPARE(config->supportMail(), QStringLiteral("help@x.example"));
}

// Only a name taken from the file goes through translation. The same text given to
// setProgramName() comes back as it is, even with the translator still installed.
void TestApplicationConfig::programNameIsTranslated()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("default-edge.xml"), QStringLiteral("default.xml")));
    ProgramNameTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));

    QCOMPARE(ETApplicationConfig::instance()->programName(), QStringLiteral("Lumo Marvel"));
    ETApplicationConfig::instance()->setProgramName(QStringLiteral("Lumo Meravel"));
    QCOMPARE(ETApplicationConfig::instance()->programName(), QStringLiteral("Lumo Meravel"));
    // The translator is a local object, so it is taken out before it goes out of scope.
    QCoreApplication::removeTranslator(&translator);
}

// A bare language is completed with its main country, so "fr" becomes fr_FR, and upper case is
// accepted. A value that already names a country, such as de_CH, keeps it.
void TestApplicationConfig::locale_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("localeName");

    QTest::newRow("fr") << QByteArray("<language>fr</language>") << "fr_FR";
    QTest::newRow("nl") << QByteArray("<language>nl</language>") << "nl_NL";
    QTest::newRow("upper case DE") << QByteArray("<language>DE</language>") << "de_DE";
    QTest::newRow("de_CH stays") << QByteArray("<language>de_CH</language>") << "de_CH";
    QTest::newRow("de_AT stays") << QByteArray("<language>de_AT</language>") << "de_AT";
    // Without a language the system's, but never the bare C locale: then the program's own.
    QTest::newRow("none keeps the system's")
        << QByteArray() << (QLocale::system().language() == QLocale::C ? QStringLiteral("de_DE") : QLocale::system().name());
}

void TestApplicationConfig::locale()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, localeName);
    ConfigResourceDir resources;
    // For the row without a language this writes an empty root element, which is still a valid
    // file, so the fallback is tested without any read error.
    QVERIFY(resources.write(QStringLiteral("default.xml"), "<c>" + language + "</c>"));

    ETApplicationConfig *config = ETApplicationConfig::instance();
    QCOMPARE(config->locale().name(), localeName);
    // A locale set explicitly replaces the one already worked out from the file.
    config->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    QCOMPARE(config->locale().name(), QStringLiteral("it_IT"));
}

void TestApplicationConfig::shippedDefaultLoadsCleanly()
{
    ETPlatformIndependent::setResourceDirectory(QFileInfo(LumoTest::shippedResource(QStringLiteral("default.xml"))).path());
    // Started before the first access and checked after the last getter, so warnings raised by
    // late reads count as well.
    const CapturedWarnings warnings;
    const ETApplicationConfig *config = ETApplicationConfig::instance();

    QCOMPARE(config->orderWays(), 2);
    QCOMPARE(config->currency(), QStringLiteral("EUR"));
    QCOMPARE(config->language(), QStringLiteral("de"));
    QCOMPARE(config->locale().name(), QStringLiteral("de_DE"));
    QCOMPARE(config->protocol(), QStringLiteral("2.0"));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    QCOMPARE(config->paperTypes(), (QList<int>{1, 2}));
    QCOMPARE(config->pegasusLuminance(), 9);
    QCOMPARE(config->pegasusChrominance(), 11);
    QVERIFY(!config->programName().isEmpty());
    QVERIFY(config->imageDvdUrl().startsWith(QStringLiteral("https://")));
    // A missing or unreadable number would give 0, so this proves that the shipped file holds a
    // real one.
    QVERIFY(config->masterKeyAccount() > 0);
    QCOMPARE(warnings.messages(), QStringList());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
}

LUMO_TEST(TestApplicationConfig)
#include "tst_applicationconfig.moc"
