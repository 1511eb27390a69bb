/*
 * Checks how theme records are read from XML and how the shared theme list gathers them from
 * files. One group of tests parses a literal straight into a theme and compares its fields; the
 * other writes files through the fixture, calls load() on the list and looks at the result. Each
 * test function and data row gets a fixture of its own. Where a refused input must be reported,
 * the expected warning is announced before the call that causes it.
 */
#include "lumotest.h"
#include "photofunfixture.h"

#include "catalog/etproducttype.h"
#include "templates/etthemelist.h"

#include <QDomDocument>

#include <memory>

// Theme files of the shipped and per-user "themes" folders and the theme records read from
// them: defaults, expiry, bindings, logos, and addresses that may only be web addresses.
class TestThemes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsEveryField();
    void defaultsOfAnEmptyTheme();
    void onlyWebAddressesAreKept_data();
    void onlyWebAddressesAreKept();
    void logos();
    void thumbnailLiesInTheThemesFolder();
    void rootTagIsComparedLowerCased_data();
    void rootTagIsComparedLowerCased();
    void everyChildNodeIsATheme();
    void lookupsByExactLowerCaseId();
    void perUserFileReplacesTheShippedOne();

private:
    static ETTheme readTheme(const QString &xml);

    // Created in init() and destroyed in cleanup(), so its lifetime is a single test function or
    // data row.
    std::unique_ptr<PhotoFunFixture> m_fixture;
};

LUMO_TEST(TestThemes)

void TestThemes::init()
{
    m_fixture = std::make_unique<PhotoFunFixture>();
    QVERIFY(m_fixture->isValid());
}

void TestThemes::cleanup()
{
    m_fixture.reset();
}

// The XML has to be well-formed: the result of setContent() isn't looked at, so a slip in a
// literal shows only in the compares that follow. The root element becomes the theme, whatever
// file or list it would normally come from.
ETTheme TestThemes::readTheme(const QString &xml)
{
    QDomDocument document;
    document.setContent(xml);
    return ETTheme(document.documentElement());
}

void TestThemes::readsEveryField()
{
    const ETTheme theme = readTheme(QStringLiteral(
        "<theme id='Winter' producttype='PRODUCT_CALENDAR' expiry='209912312359'>"
        "<description>Winterzauber</description>"
        "<keyaccounts><id>2</id><id> 4 </id><id>vier</id></keyaccounts>"
        "<bindings><b>hardcover</b><b>leather</b><b>spiral</b></bindings>"
        "<backgrounddownload>https://example.org/hg</backgrounddownload>"
        "<backgrounddownloadcards>http://example.org/karten</backgrounddownloadcards>"
        "<contentdownload> https://example.org/inhalt </contentdownload>"
        "<titlepage bgcolor='#336699'/><spinetext use='YES'/>"
        "<content movable='true' noCoverAtStartup='1' normalBackgrounds='no' customBackgrounds='yes'/></theme>"));
    QCOMPARE(theme.id(), QStringLiteral("winter"));
    QVERIFY(!theme.isNormal());
    QCOMPARE(theme.productKind(), 4);
    QCOMPARE(theme.description(), QStringLiteral("Winterzauber"));
    // The digits are year, month, day, hour and minute without separators: 2099 12 31 23 59. The
    // check after it compares with the current time and so holds until then.
    QCOMPARE(theme.expiry(), QDateTime(QDate(2099, 12, 31), QTime(23, 59)));
    QVERIFY(!theme.isExpired());
    QCOMPARE(theme.expiryDateText(), QStringLiteral("2099-12-31"));
    // Blanks around a number are dropped, so \" 4 \" gives 4, while a text that is no number stays
    // in the list as 0.
    QCOMPARE(theme.keyAccounts(), QList<int>({2, 4, 0}));
    QVERIFY(theme.hasKeyAccount(4) && !theme.hasKeyAccount(3));
    // Bindings are gathered in a bit mask, not a list: 0x402 is 0x400 + 0x002.
    QCOMPARE(theme.bindings(), 0x402);
    QCOMPARE(theme.backgroundDownloadUrl(), QUrl(QStringLiteral("https://example.org/hg")));
    QCOMPARE(theme.cardBackgroundDownloadUrl(), QUrl(QStringLiteral("http://example.org/karten")));
    QCOMPARE(theme.contentDownloadUrl(), QUrl(QStringLiteral("https://example.org/inhalt")));
    QCOMPARE(theme.titlePageColor(), QColor(0x33, 0x66, 0x99));
    // YES, true, 1 and yes all switch a flag on, in any of these spellings. Only normalBackgrounds
    // is on by default, so it is the one tested with no.
    QVERIFY(theme.usesSpineText());
    QVERIFY(theme.isMovable());
    QVERIFY(theme.noCoverAtStartup());
    QVERIFY(!theme.normalBackgrounds());
    QVERIFY(theme.customBackgrounds());
}

void TestThemes::defaultsOfAnEmptyTheme()
{
    const ETTheme read = readTheme(QStringLiteral("<theme/>"));
    QCOMPARE(read.id(), QStringLiteral("unbekannt"));
    QCOMPARE(read.description(), QString());
    // Without expiry a theme expired long ago.
    QVERIFY(read.isExpired());
    QCOMPARE(read.expiryDateText(), QStringLiteral("1976-12-30"));
    QCOMPARE(read.bindings(), 0);
    QVERIFY(read.normalBackgrounds());
    QVERIFY(!read.customBackgrounds() && !read.isMovable() && !read.usesSpineText() && !read.noCoverAtStartup());
    QVERIFY(!read.titlePageColor().isValid());
    QVERIFY(read.backgroundDownloadUrl().isEmpty());

    // A theme made without XML differs from an empty element in one point: its description is
    // \"unbekannt\" too, where the element read above leaves it empty.
    const ETTheme unknown;
    QCOMPARE(unknown.id(), QStringLiteral("unbekannt"));
    QCOMPARE(unknown.description(), QStringLiteral("unbekannt"));
    QVERIFY(unknown.normalBackgrounds());
    QVERIFY(unknown.isExpired());
    QVERIFY(unknown.logos().isEmpty());
    QVERIFY(ETTheme(QStringLiteral("NORMAL")).isNormal());
}

void TestThemes::onlyWebAddressesAreKept_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("kept");

    QTest::newRow("https") << QStringLiteral("https://example.org/x") << true;
    QTest::newRow("http in capitals") << QStringLiteral("HTTP://example.org/x") << true;
    QTest::newRow("file") << QStringLiteral("file:///bin/sh") << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    QTest::newRow("program path") << QStringLiteral("/usr/bin/xterm") << false;
    QTest::newRow("other scheme") << QStringLiteral("smb://server/share") << false;
}

void TestThemes::onlyWebAddressesAreKept()
{
    QFETCH(QString, address);
    QFETCH(bool, kept);
    // ignoreMessage() fails the test if the warning doesn't come, so it is announced for refused
    // addresses only, and before the theme is read.
    if (!kept)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("keine http- oder https-Adresse")));
    // Escaping keeps the XML well-formed should a row hold an address with an ampersand or angle
    // bracket.
    const ETTheme theme = readTheme(
        QStringLiteral("<theme id='t'><contentdownload>%1</contentdownload></theme>").arg(address.toHtmlEscaped()));
    QCOMPARE(theme.contentDownloadUrl().isEmpty(), !kept);
}

void TestThemes::logos()
{
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->resourcePath() + QStringLiteral("/logos/winter.png"), QSize(8, 2),
                                          Qt::blue));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Theme-Logo: Dateiname .*verlässt")));
    const ETTheme theme = readTheme(QStringLiteral(
        "<theme id='t'><logos>"
        "<logo booktype='alb6' filename='logos/alt.png'/>"
        "<logo booktype='ALB6' filename='LOGOS/WINTER.PNG' width='500'/>"
        "<logo booktype='CAL7' filename='../../geheim.png' width='20' height='30'/>"
        "</logos></theme>"));
    // Three logo elements give two logos, since alb6 and ALB6 name the same product type.
    QCOMPARE(theme.logos().size(), 2);
    // The later logo of a product type wins; names are taken lower-cased.
    QVERIFY(theme.hasLogo(ETProductType(6)));
    const ETThemeLogo book = theme.logo(ETProductType(6));
    // The width comes from the element and the missing height falls back to 160. The size is kept
    // apart from the picture, which stays at its own 8 x 2 pixels.
    QCOMPARE(book.size(), QSize(500, 160));
    QCOMPARE(book.image().size(), QSize(8, 2));
    // CAL7 is found under 107. Its file name was refused with the announced warning, yet the logo
    // and its size remain, only without a picture.
    const ETThemeLogo calendar = theme.logo(ETProductType(107));
    QCOMPARE(calendar.size(), QSize(20, 30));
    QVERIFY(calendar.image().isNull());
    const ETThemeLogo none = theme.logo(ETProductType(9));
    QVERIFY(!theme.hasLogo(ETProductType(9)));
    QVERIFY(none.isEmpty());
    QVERIFY(!none.size().isValid());

    const ETTheme sizeless = readTheme(QStringLiteral("<theme><logos><logo booktype='ALB9'/></logos></theme>"));
    QCOMPARE(sizeless.logo(ETProductType(9)).size(), QSize(1140, 160));
}

void TestThemes::thumbnailLiesInTheThemesFolder()
{
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->shippedPath(QStringLiteral("themes/winter.png")), QSize(3, 3),
                                          Qt::red));
    // This picture really exists, so the null thumbnail below comes from refusing the path and not
    // from a missing file.
    QVERIFY(PhotoFunFixture::writePicture(m_fixture->resourcePath() + QStringLiteral("/geheim.png"), QSize(3, 3),
                                          Qt::red));
    QCOMPARE(readTheme(QStringLiteral("<theme thumbnail='Winter.PNG'/>")).thumbnail().size(), QSize(3, 3));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Theme unbekannt: Dateiname .*verlässt")));
    QVERIFY(readTheme(QStringLiteral("<theme thumbnail='../geheim.png'/>")).thumbnail().isNull());
    QVERIFY(readTheme(QStringLiteral("<theme thumbnail='fehlt.png'/>")).thumbnail().isNull());
}

void TestThemes::rootTagIsComparedLowerCased_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("themes");

    QTest::newRow("Themes") << QByteArray("<Themes><theme id='a'/></Themes>") << 1;
    QTest::newRow("THEMES") << QByteArray("<THEMES><theme id='a'/><theme id='b'/></THEMES>") << 2;
    QTest::newRow("theme") << QByteArray("<theme id='a'/>") << 0;
}

void TestThemes::rootTagIsComparedLowerCased()
{
    QFETCH(QByteArray, file);
    QFETCH(int, themes);
    QVERIFY(m_fixture->writeShipped(QStringLiteral("themes/t.xml"), file));
    // Zero stands for a refused root tag. A plain string must match the whole message, so the path
    // is built with the same shippedPath() call that names the file's place.
    if (themes == 0) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Could not open config file: %1")
                                                          .arg(m_fixture->shippedPath(QStringLiteral("themes/t.xml")))));
    }
    ETThemeList::instance()->load();
    QCOMPARE(ETThemeList::instance()->themes().size(), themes);
}

void TestThemes::everyChildNodeIsATheme()
{
    QVERIFY(m_fixture->writeShipped(QStringLiteral("themes/t.xml"), "<themes>\n"
                                                                    " <theme id='a'/>\n"
                                                                    " <!-- a comment is a theme of defaults -->\n"
                                                                    " <anything id='b'/>\n"
                                                                    "</themes>\n"));
    ETThemeList::instance()->load();
    const QList<ETTheme> themes = ETThemeList::instance()->themes();
    // The element, the comment and the other element make three themes in file order; the line
    // breaks between them make none. The tag name isn't looked at, so \"anything\" counts as well.
    QCOMPARE(themes.size(), 3);
    QCOMPARE(themes.at(0).id(), QStringLiteral("a"));
    QCOMPARE(themes.at(1).id(), QStringLiteral("unbekannt"));
    QCOMPARE(themes.at(2).id(), QStringLiteral("b"));
}

void TestThemes::lookupsByExactLowerCaseId()
{
    QVERIFY(m_fixture->writeShipped(QStringLiteral("themes/t.xml"),
                                    "<themes><theme id='Sommer'><description>eins</description></theme>"
                                    "<theme id='sommer'><description>zwei</description></theme></themes>"));
    ETThemeList *list = ETThemeList::instance();
    list->load();
    QVERIFY(list->contains(QStringLiteral("sommer")));
    QVERIFY(!list->contains(QStringLiteral("Sommer")));
    // Both ids are stored as \"sommer\", and the lookup returns the first of them. The argument
    // isn't lower-cased, so \"Sommer\" finds nothing and yields the default theme.
    QCOMPARE(list->theme(QStringLiteral("sommer")).description(), QStringLiteral("eins"));
    QCOMPARE(list->theme(QStringLiteral("Sommer")).id(), QStringLiteral("unbekannt"));
}

void TestThemes::perUserFileReplacesTheShippedOne()
{
    QVERIFY(m_fixture->writeShipped(QStringLiteral("themes/a.xml"), "<themes><theme id='geliefert'/></themes>"));
    QVERIFY(m_fixture->writeShipped(QStringLiteral("themes/b.xml"), "<themes><theme id='b'/></themes>"));
    QVERIFY(PhotoFunFixture::writeUser(QStringLiteral("themes/a.xml"), "<themes><theme id='eigen'/></themes>"));
    ETThemeList *list = ETThemeList::instance();
    list->load();
    // The user's a.xml takes the place of the shipped file of that name as a whole: two themes
    // remain, not three, and \"geliefert\" is gone. The order still follows the file names, a.xml
    // before b.xml.
    QCOMPARE(list->themes().size(), 2);
    QCOMPARE(list->themes().at(0).id(), QStringLiteral("eigen"));
    QCOMPARE(list->themes().at(1).id(), QStringLiteral("b"));
}

#include "tst_themes.moc"
