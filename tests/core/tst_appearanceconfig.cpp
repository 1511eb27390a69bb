/*
 * Checks how appearance settings are read from appearance.xml and how they reach widgets, dialogs
 * and the application font. Each test chooses a resource directory and hands it to readFrom(),
 * which points the lookup there, drops the old singleton and returns a new one whose values are
 * then compared. Warnings that a bad file causes are announced before the read, because Qt Test
 * matches them as they are logged. The last tests read the shipped file and measure the contrast
 * of its colour pairs. Singleton, resource paths and recorded message boxes are process-wide, so
 * cleanup() resets them after each test.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "core/etappearanceconfig.h"
#include "core/etappearancefactory.h"
#include "core/etplatformindependent.h"
#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <cmath>

namespace {

using Role = ETAppearanceConfig::Role;

// Collects the warnings logged while it lives.
class WarningCollector
{
public:
    // The message handler is process-wide. While a collector lives, messages go to it alone and
    // are not passed on to the previous handler.
    WarningCollector() { previous = qInstallMessageHandler(&WarningCollector::handle); }
    ~WarningCollector() { qInstallMessageHandler(previous); }
    // Static because a Qt message handler is a plain function without an object to reach. The list
    // outlives the collector, so it can be read afterwards and must be cleared before the next
    // use.
    static inline QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Only debug messages fall below this limit: QtInfoMsg has the value 4 against 1 for
        // QtWarningMsg, so info messages are collected as well.
        if (type >= QtWarningMsg)
            warnings << message;
    }
    QtMessageHandler previous;
};

// The directories are set and the old singleton is dropped before instance(), so that the new one
// reads from the given directory. To read a changed file into the same object, call load() on it
// instead.
ETAppearanceConfig *readFrom(const QString &directory)
{
    ETPlatformIndependent::setResourceDirectory(directory);
    ETPlatformIndependent::setResourceDirectoryCopy(directory);
    ETAppearanceConfig::resetForTests();
    return ETAppearanceConfig::instance();
}

// The body goes in unescaped, so callers pass finished elements.
QByteArray appearanceXml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<appearance>\n" + body + "\n</appearance>\n";
}

// The fall-back to "default.xml" finds none either.
void expectNoDefaultXml()
{
    // Each ignoreMessage() uses up one matching message, and the test fails if that message never
    // comes. Call this before the read, and only where default.xml is missing too.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("konnte Datei .*default.xml nicht öffnen")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not open config file")));
    QTest::ignoreMessage(QtWarningMsg, "Konnte default.xml nicht lesen.");
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor &color)
{
    // Turns an sRGB channel from 0 to 1 into linear light, with a straight line near black and a
    // power curve above it. A channel of 0.5 becomes about 0.214.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Taking the larger value as numerator makes the order of the arguments irrelevant. The result
// runs from 1 for equal luminance to 21 for black on white: (1 + 0.05) / (0 + 0.05).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for its namesake. As the Q_OBJECT class lives in a .cpp file, its .moc file has to be included
// at the end.
class TestAppearanceConfig : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void oddValuesKeepDefaults();
    void missingFileGivesDefaults();
    void malformedFileWarnsOnceAndGivesDefaults();
    void reloadKeepsRolesNoLongerNamed();
    void dialogSize_data();
    void dialogSize();
    void paletteHelpers();
    void factorySetsApplicationFont();
    void shippedFileLoadsCleanly();
    void shippedColoursReadWell_data();
    void shippedColoursReadWell();
};

// Qt Test calls this after each test function and each data row, also after a failed one, so no
// settings or recorded boxes leak into the next.
void TestAppearanceConfig::cleanup()
{
    ETAppearanceConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

// One fixture holds many odd entries at once. A bad entry costs only itself: the role keeps the
// value it had, and the entries around it are still read.
void TestAppearanceConfig::oddValuesKeepDefaults()
{
    QTest::ignoreMessage(QtWarningMsg, "appearance.xml: role highlight has no colour \"#12\"");
    QTest::ignoreMessage(QtWarningMsg, "appearance.xml: role light has no colour \"notacolour\"");
    QTest::ignoreMessage(QtWarningMsg, "appearance.xml: role inner has no colour \"\"");
    QTest::ignoreMessage(QtWarningMsg, "appearance.xml: role tile has no colour \"\"");
    const ETAppearanceConfig *appearance = readFrom(LumoTest::dataPath(QStringLiteral("core/appearance-odd")));

    QCOMPARE(appearance->color(Role::Outer), QColor(0x40, 0x50, 0x60)); // the later entry wins
    QCOMPARE(appearance->color(Role::Text), QColor(Qt::white));        // "Text" names no role
    QCOMPARE(appearance->color(Role::Inner), QColor(Qt::white));
    QCOMPARE(appearance->color(Role::Highlight), QColor(Qt::white));
    QCOMPARE(appearance->color(Role::Tile), QColor(Qt::white));
    QCOMPARE(appearance->color(Role::Surround), QColor(Qt::white));    // not a "config" element
    QCOMPARE(appearance->color(Role::LinkText), QColor(0, 0, 0x80));    // SVG colour keyword
    QCOMPARE(appearance->color(Role::Light), QColor(0xaa, 0xbb, 0xcc)); // unreadable colour skipped
    QCOMPARE(appearance->color(Role::MainBackgroundColor), QColor(Qt::white));
    // Role numbers below and above the valid range are answered with white.
    QCOMPARE(appearance->color(-1), QColor(Qt::white));
    QCOMPARE(appearance->color(99), QColor(Qt::white));

    QCOMPARE(appearance->fontFamily(), QStringLiteral("Arial"));
    // The size of 0 stays visible through fontSize(), while font() uses 9 points in its place.
    QCOMPARE(appearance->fontSize(), 0);
    QCOMPARE(appearance->font().pointSize(), 9);
    QCOMPARE(appearance->cartWarningPositionIsAbove(), false);
}

void TestAppearanceConfig::missingFileGivesDefaults()
{
    QTemporaryDir empty;
    // The generic "Could not open config file" is expected twice, here for appearance.xml and in
    // expectNoDefaultXml() for default.xml, since each ignored message counts once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("konnte Datei .*appearance.xml nicht öffnen")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not open config file")));
    expectNoDefaultXml();
    const ETAppearanceConfig *appearance = readFrom(empty.path());

    for (int role = 0; role < ETAppearanceConfig::RoleCount; ++role)
        QCOMPARE(appearance->color(role), QColor(Qt::white));
    QCOMPARE(appearance->font(), QFont(QStringLiteral("Arial"), 9));
    QVERIFY(!appearance->cartWarningPositionIsAbove());
}

// The config element is never closed, so parsing fails at the closing colors tag. The black text
// colour stands before that point and must still not be applied, which shows that no part of a
// broken file is used.
void TestAppearanceConfig::malformedFileWarnsOnceAndGivesDefaults()
{
    QTemporaryDir dir;
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("appearance.xml")),
                                "<appearance><colors><config role=\"text\" color=\"#000000\"></colors>"));
    // Queued before the read, because the parse error brings up a message box during it.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error parsing .*appearance.xml")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not open config file")));
    expectNoDefaultXml();
    const ETAppearanceConfig *appearance = readFrom(dir.path());

    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
    QVERIFY(ETRequesterController::recordedBoxes().first().text.contains(QStringLiteral("appearance.xml")));
    QCOMPARE(appearance->color(Role::Text), QColor(Qt::white));
    QCOMPARE(appearance->fontSize(), 9);
}

// Both reads go into the same object. The second file names only the tile role, so tile changes
// from #445566 to #778899 while text keeps #112233 from the first read.
void TestAppearanceConfig::reloadKeepsRolesNoLongerNamed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("appearance.xml"));
    QVERIFY(LumoTest::writeFile(file, appearanceXml("<colors><config role=\"text\" color=\"#112233\"/>"
                                                    "<config role=\"tile\" color=\"#445566\"/></colors>")));
    ETAppearanceConfig *appearance = readFrom(dir.path());
    QCOMPARE(appearance->color(Role::Tile), QColor(0x44, 0x55, 0x66));

    QVERIFY(LumoTest::writeFile(file, appearanceXml("<colors><config role=\"tile\" color=\"#778899\"/></colors>"
                                                    "<cart warningPositionIsAbove=\"YES\"/>")));
    appearance->load();
    QCOMPARE(appearance->color(Role::Text), QColor(0x11, 0x22, 0x33));
    QCOMPARE(appearance->color(Role::Tile), QColor(0x77, 0x88, 0x99));
    QVERIFY(appearance->cartWarningPositionIsAbove());
}

void TestAppearanceConfig::dialogSize_data()
{
    QTest::addColumn<QByteArray>("fontSize");
    QTest::addColumn<QSize>("expected");
    // Sizes grow by font size over 9 points: 300 * 12 / 9 is 400, and 200 * 12 / 9 is 266.67,
    // which must be rounded to 267 and not cut to 266. At 9 points or less the size given stays.
    QTest::newRow("12 points enlarge") << QByteArray("12") << QSize(400, 267);
    QTest::newRow("9 points keep") << QByteArray("9") << QSize(300, 200);
    QTest::newRow("smaller keep") << QByteArray("7") << QSize(300, 200);
    QTest::newRow("no number keeps") << QByteArray("x") << QSize(300, 200);
}

void TestAppearanceConfig::dialogSize()
{
    QFETCH(QByteArray, fontSize);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("appearance.xml")),
                                appearanceXml("<fontsize>" + fontSize + "</fontsize>")));
    // The returned object is not needed here: fixDialogSize() receives no configuration, so the
    // font size has to reach it through the singleton.
    readFrom(dir.path());

    QDialog dialog;
    dialog.setSizeGripEnabled(true);
    fixDialogSize(&dialog, 300, 200);
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(dialog.minimumSize(), expected);
    QCOMPARE(dialog.maximumSize(), expected);
    QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QVERIFY(!dialog.isSizeGripEnabled());
}

// Three distinct colours are configured, so a helper that picked the wrong role would show up in
// the comparison.
void TestAppearanceConfig::paletteHelpers()
{
    QTemporaryDir dir;
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("appearance.xml")),
                                appearanceXml("<colors><config role=\"dialogbackground\" color=\"#010203\"/>"
                                              "<config role=\"text\" color=\"#040506\"/>"
                                              "<config role=\"main-background-color\" color=\"#070809\"/></colors>")));
    const ETAppearanceConfig *appearance = readFrom(dir.path());

    QWidget plain;
    setWidgetBackground(&plain, QColor(Qt::red));
    QCOMPARE(plain.palette().color(plain.backgroundRole()), QColor(Qt::red));
    QVERIFY(plain.autoFillBackground());

    QWidget byRole;
    appearance->setBackgroundColor(&byRole, Role::MainBackgroundColor);
    QCOMPARE(byRole.palette().color(byRole.backgroundRole()), QColor(7, 8, 9));
    QVERIFY(byRole.autoFillBackground());

    QDialog dialog;
    applyDialogColors(&dialog);
    QCOMPARE(dialog.palette().color(dialog.backgroundRole()), QColor(1, 2, 3));
    QCOMPARE(dialog.palette().color(dialog.foregroundRole()), QColor(4, 5, 6));
    // Unlike the two widget helpers above, applyDialogColors() changes the palette only and leaves
    // the auto-fill flag off.
    QVERIFY(!dialog.autoFillBackground());
}

void TestAppearanceConfig::factorySetsApplicationFont()
{
    QTemporaryDir dir;
    QVERIFY(LumoTest::writeFile(dir.filePath(QStringLiteral("appearance.xml")),
                                appearanceXml("<fontfamily>DejaVu Sans</fontfamily><fontsize>11</fontsize>")));
    readFrom(dir.path());
    // The application font is shared by all tests in the process, so it is kept here and put back
    // at the end.
    const QFont before = QApplication::font();
    {
        // Constructing the factory is enough to set the font. The inner scope destroys it before
        // the old font is restored.
        ETAppearanceFactory factory;
        QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(QApplication::font().pointSize(), 11);
    }
    QApplication::setFont(before);
}

void TestAppearanceConfig::shippedFileLoadsCleanly()
{
    WarningCollector::warnings.clear();
    const ETAppearanceConfig *appearance = nullptr;
    {
        // The collector lives only for the read, so Qt Test has its own handler back before the
        // comparisons report anything.
        WarningCollector collector;
        appearance = readFrom(LumoTest::shippedResource(QString()));
    }
    QCOMPARE(WarningCollector::warnings, QStringList());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());

    // Every role is named in the file, none left to the white default by accident.
    QFile file(LumoTest::shippedResource(QStringLiteral("appearance.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(bool(document.setContent(&file)));
    QSet<QString> named;
    const QDomNodeList configs = document.elementsByTagName(QStringLiteral("config"));
    for (int i = 0; i < configs.size(); ++i)
        named.insert(configs.at(i).toElement().attribute(QStringLiteral("role")));
    // Roles are numbered from 0 without gaps up to RoleCount, so a role added to the enum but not
    // to the shipped file fails here under its name.
    for (int role = 0; role < ETAppearanceConfig::RoleCount; ++role)
        QVERIFY2(named.contains(ETAppearanceConfig::roleName(role)), qPrintable(ETAppearanceConfig::roleName(role)));

    QCOMPARE(appearance->font().family(), QStringLiteral("Liberation Sans"));
    QVERIFY(appearance->fontSize() >= 9);
}

void TestAppearanceConfig::shippedColoursReadWell_data()
{
    // The columns are int, which is why the roles are cast in each row; color() takes the role as
    // a number.
    QTest::addColumn<int>("foreground");
    QTest::addColumn<int>("background");
    QTest::newRow("dialog text") << int(Role::Text) << int(Role::DialogBackground);
    QTest::newRow("main text") << int(Role::Text) << int(Role::MainBackgroundColor);
    QTest::newRow("button text") << int(Role::ButtonText) << int(Role::DialogBackground);
    QTest::newRow("outer text") << int(Role::OuterText) << int(Role::Outer);
    QTest::newRow("links") << int(Role::LinkText) << int(Role::Inner);
    QTest::newRow("wizard title") << int(Role::WizardTitleForeground) << int(Role::WizardTitleBackground);
    QTest::newRow("price list 1") << int(Role::PriceListColorText1) << int(Role::PriceListColor1);
    QTest::newRow("price list 2") << int(Role::PriceListColorText2) << int(Role::PriceListColor2);
    QTest::newRow("text on tiles") << int(Role::Text) << int(Role::Tile);
}

void TestAppearanceConfig::shippedColoursReadWell()
{
    QFETCH(int, foreground);
    QFETCH(int, background);
    const ETAppearanceConfig *appearance = readFrom(LumoTest::shippedResource(QString()));
    // 4.5:1 is the usual minimum for body text.
    const double ratio = contrast(appearance->color(foreground), appearance->color(background));
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
}

LUMO_TEST(TestAppearanceConfig)
#include "tst_appearanceconfig.moc"
