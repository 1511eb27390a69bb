/*
 * Answers questions about the edition's settings from its XML file, with defaults for what the
 * file leaves out. Most getters look into the document on every call. A few values live in fields
 * guarded by m_mutex: some are read on first use and kept, the client id and locale are read by
 * the constructor, and setters can replace several of them. load() empties the protocol, server
 * and program name before it reads the file again; the other fields keep their values.
 */
#include "core/etapplicationconfig.h"

#include "core/etkeyaccounttexts.h"
#include "core/ettranslate.h"
#include "core/etxmlhelpers.h"

#include <QMutexLocker>

namespace {

// Guards only the pointer to the object; the fields inside the object have their own m_mutex.
QMutex s_applicationConfigMutex;
ETApplicationConfig *s_applicationConfig = nullptr;

// The service's page about the image DVD, served by the shipped order server.
const char kDefaultImageDvdUrl[] = "https://localhost:8443/info/imagedvd.html";

} // namespace

ETApplicationConfig::ETApplicationConfig()
    : ETXMLConfig(QStringLiteral("default.xml"), true)
{
    // These two fields are filled once here and are not refreshed by load(); later changes come
    // through setClientId() and setLocale().
    m_clientId = text(QStringLiteral("clientid"), QStringLiteral("38"));
    m_locale = localeOfLanguage();
}

ETApplicationConfig *ETApplicationConfig::instance()
{
    // The lock covers both the test and the creation, so two threads that ask first at the same
    // time get the same object.
    QMutexLocker lock(&s_applicationConfigMutex);
    if (!s_applicationConfig)
        s_applicationConfig = new ETApplicationConfig;
    return s_applicationConfig;
}

// Pointers obtained from instance() before this call are no longer valid.
void ETApplicationConfig::resetForTests()
{
    QMutexLocker lock(&s_applicationConfigMutex);
    delete s_applicationConfig;
    s_applicationConfig = nullptr;
}

void ETApplicationConfig::load()
{
    {
        // The inner block ends the lock before the base class reads the file, so getters that need
        // m_mutex do not wait for the whole read.
        QMutexLocker lock(&m_mutex);
        m_protocol.clear();
        m_server.clear();
        m_programName.clear();
    }
    ETXMLConfig::load();
}

// Returns a field of this object, reading it from the file on first use. An empty field counts as
// not read yet, so a setting without text is looked up again on every call, and storing an empty
// value brings the file's text back. The test and the filling share one lock, so no thread sees a
// half-written string.
QString ETApplicationConfig::cached(QString &cache, const QString &elementName) const
{
    QMutexLocker lock(&m_mutex);
    if (cache.isEmpty())
        cache = text(elementName);
    return cache;
}

// A name given to setKeyAccountName() wins over the file and survives load(), which does not empty
// this field.
QString ETApplicationConfig::keyAccountName() const
{
    return cached(m_keyAccountName, QStringLiteral("keyaccountname"));
}

QString ETApplicationConfig::supportMail() const
{
    return cached(m_supportMail, QStringLiteral("supportmail"));
}

QString ETApplicationConfig::supportMailPhotobook() const
{
    return cached(m_supportMailPhotobook, QStringLiteral("supportmail-photobook"));
}

QString ETApplicationConfig::supportMailPhotos() const
{
    return cached(m_supportMailPhotos, QStringLiteral("supportmail-photos"));
}

// Works like cached(), but translates the file's text before keeping it. A later change of
// translation therefore shows only after load() has emptied the field. A name given to
// setProgramName() is returned untranslated.
QString ETApplicationConfig::programName() const
{
    QMutexLocker lock(&m_mutex);
    if (m_programName.isEmpty())
        m_programName = ETTranslate::tr(text(QStringLiteral("programname")));
    return m_programName;
}

// A value given to setProtocol() lasts until load(), after which the file or the default counts
// again.
QString ETApplicationConfig::protocol() const
{
    QMutexLocker lock(&m_mutex);
    if (m_protocol.isEmpty())
        m_protocol = text(QStringLiteral("protocol"), QStringLiteral("2.0"));
    return m_protocol;
}

QString ETApplicationConfig::language() const
{
    return text(QStringLiteral("language"), QStringLiteral("de")).toLower();
}

// The comparison is exact: "one" gives 1 and "few" gives 2, while "many", "One" and any other text
// give 3.
int ETApplicationConfig::outlets() const
{
    const QString outlets = text(QStringLiteral("outlets"), QStringLiteral("many"));
    if (outlets == QLatin1String("one"))
        return 1;
    if (outlets == QLatin1String("few"))
        return 2;
    return 3;
}

// Letter case does not matter here: "CD" gives 0 and "Net" gives 1. Any other text counts as both
// ways, 2.
int ETApplicationConfig::orderWays() const
{
    const QString ways = text(QStringLiteral("orderways"), QStringLiteral("both")).toLower();
    if (ways == QLatin1String("cd"))
        return 0;
    if (ways == QLatin1String("net"))
        return 1;
    return 2;
}

QString ETApplicationConfig::windowTitle() const
{
    return text(QStringLiteral("windowtitle"));
}

QString ETApplicationConfig::currency() const
{
    return text(QStringLiteral("currency"), QStringLiteral("EUR"));
}

int ETApplicationConfig::masterKeyAccount() const
{
    return intText(QStringLiteral("masterkeyaccount"), 0);
}

QString ETApplicationConfig::clientId() const
{
    return stored(m_clientId);
}

// The file is not consulted for this value: it is empty until setServer() is called, and again
// after load().
QString ETApplicationConfig::server() const
{
    return stored(m_server);
}

int ETApplicationConfig::country() const
{
    return intText(QStringLiteral("country"), 0);
}

int ETApplicationConfig::defaultImageSize() const
{
    return intText(QStringLiteral("defaultImageSize"), 11);
}

QString ETApplicationConfig::volumeName() const
{
    return orderCdChild(QStringLiteral("volumename"), QStringLiteral("Order CD"));
}

QString ETApplicationConfig::applicationName() const
{
    return orderCdChild(QStringLiteral("application"), QStringLiteral("Lumo Offline Client"));
}

QString ETApplicationConfig::publisher() const
{
    return orderCdChild(QStringLiteral("publisher"), QStringLiteral("Lumo Digital"));
}

QString ETApplicationConfig::imageFileName(const QString &platform) const
{
    if (platform == QLatin1String("mac"))
        return orderCdChild(QStringLiteral("dmgimage"), QStringLiteral("order.dmg"));
    // The default is an argument, so isoFileName() is called even when the file names an image
    // itself. Every platform text other than exactly "mac" ends here.
    return orderCdChild(QStringLiteral("isoimage"), ETKeyAccountTexts::instance()->isoFileName());
}

// Reads the "type" of every child, whatever its tag name. A missing or non-numeric type becomes 0
// and is dropped, as are comments, which have no attributes. File order and duplicates are kept:
// "3", "x", "3" gives 3, 3.
QList<int> ETApplicationConfig::paperTypes() const
{
    QList<int> types;
    const QDomNode paperTypes = element(QStringLiteral("papertypes"));
    for (QDomNode child = paperTypes.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const int type = child.toElement().attribute(QStringLiteral("type")).toInt();
        if (type != 0)
            types.append(type);
    }
    // Callers can rely on at least one entry.
    if (types.isEmpty())
        types.append(1);
    return types;
}

// The last argument of these switches applies when the file does not set them, so an edition has
// to turn the web album off explicitly. Check it for each switch, as some of those below start out
// false.
bool ETApplicationConfig::webAlbumEnabled() const
{
    return boolAttribute(QStringLiteral("webalbum"), QStringLiteral("enabled"), true);
}

bool ETApplicationConfig::imageDvdEnabled() const
{
    return boolAttribute(QStringLiteral("imageordering"), QStringLiteral("imagedvd"), true);
}

bool ETApplicationConfig::croppingEnabled() const
{
    return boolAttribute(QStringLiteral("imageordering"), QStringLiteral("cropping"), true);
}

QString ETApplicationConfig::imageDvdUrl() const
{
    return attribute(QStringLiteral("imageordering"), QStringLiteral("imagedvdurl"),
                     QString::fromLatin1(kDefaultImageDvdUrl));
}

bool ETApplicationConfig::bankAccountOwnerHasToBeCustomer() const
{
    return boolAttribute(QStringLiteral("bankaccountOwnerHasToBeCustomer"), QStringLiteral("enabled"), false);
}

bool ETApplicationConfig::hidePricesForCdOrders() const
{
    return boolAttribute(QStringLiteral("hidepricesforcdorders"), QStringLiteral("enabled"), true);
}

bool ETApplicationConfig::showTransferPricesForCdMailOrder() const
{
    return boolAttribute(QStringLiteral("showTransferPricesForCDMailorder"), QStringLiteral("enabled"), false);
}

bool ETApplicationConfig::enableCoupons() const
{
    return boolAttribute(QStringLiteral("order"), QStringLiteral("enableCoupons"), true);
}

bool ETApplicationConfig::abkEnabled() const
{
    return boolAttribute(QStringLiteral("abk"), QStringLiteral("on"), true);
}

int ETApplicationConfig::pegasusLuminance() const
{
    return intAttribute(QStringLiteral("pegasus"), QStringLiteral("luminance"), 9);
}

int ETApplicationConfig::pegasusChrominance() const
{
    return intAttribute(QStringLiteral("pegasus"), QStringLiteral("chrominance"), 11);
}

QLocale ETApplicationConfig::locale() const
{
    QMutexLocker lock(&m_mutex);
    return m_locale;
}

// The new locale stays through later calls of load(), which does not work it out from the language
// again.
void ETApplicationConfig::setLocale(const QLocale &locale)
{
    QMutexLocker lock(&m_mutex);
    m_locale = locale;
}

void ETApplicationConfig::setProtocol(const QString &protocol)
{
    store(m_protocol, protocol);
}

void ETApplicationConfig::setServer(const QString &server)
{
    store(m_server, server);
}

void ETApplicationConfig::setProgramName(const QString &programName)
{
    store(m_programName, programName);
}

void ETApplicationConfig::setClientId(const QString &clientId)
{
    store(m_clientId, clientId);
}

void ETApplicationConfig::setKeyAccountName(const QString &keyAccountName)
{
    store(m_keyAccountName, keyAccountName);
}

// The field comes by reference so that it is read under the lock; passed by value, it would be
// copied before the lock is taken. The returned copy is made before the lock is released.
QString ETApplicationConfig::stored(const QString &field) const
{
    QMutexLocker lock(&m_mutex);
    return field;
}

void ETApplicationConfig::store(QString &field, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    field = value;
}

// The default replaces only an empty text. A text that is no number gives 0, so "abc" as
// defaultImageSize yields 0 and not 11.
int ETApplicationConfig::intText(const QString &name, int defaultValue) const
{
    const QString value = text(name);
    return value.isEmpty() ? defaultValue : value.toInt();
}

// The default applies only when there is no such child. A child that is present but empty gives an
// empty text, so an edition can blank a value on purpose.
QString ETApplicationConfig::orderCdChild(const QString &name, const QString &defaultValue) const
{
    const QDomNode child = childNamed(element(QStringLiteral("ordercd")), name);
    return child.isNull() ? defaultValue : child.toElement().text();
}

QLocale ETApplicationConfig::localeOfLanguage() const
{
    // No default is passed here, unlike in language(), so that a missing setting can be told apart
    // from "de".
    QString language = text(QStringLiteral("language"));
    // Without a language the program keeps the system's locale, unless that is the bare C
    // locale: then the program speaks its own language, German, in dates and numbers too.
    if (language.isEmpty()) {
        const QLocale system = QLocale::system();
        return system.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany) : system;
    }
    // A bare language names its main country: de is de_DE, nl is nl_NL.
    if (!language.contains(QLatin1Char('_')))
        language = language.toLower() + QLatin1Char('_') + language.toUpper();
    // A name that already has an underscore, such as "de_AT", arrives here unchanged, letter case
    // included. QLocale falls back to the C locale for a language it does not know.
    return QLocale(language);
}
