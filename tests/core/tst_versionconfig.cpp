/*
 * Checks how ETVersionConfig turns "version.xml" into a version, a build date and distribution
 * details, and what it gives when the file or parts of it are missing. A test first prepares a
 * resource directory and only then asks for the instance, so that the values come from the
 * prepared files. The configuration, the resource directory and the batch mode are shared by the
 * whole program; init() and cleanup() reset them around every test.
 */
#include "core/etversionconfig.h"
#include "ui/etrequestercontroller.h"

#include "configtesthelpers.h"
#include "lumotest.h"
#include "lumotestutil.h"

#include <climits>

class TestVersionConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void versionForms_data();
    void versionForms();
    void overrideWinsOverFile();
    void fileValues();
    void defaultsWithoutVersionFile();
    void buildDateWithoutBuildElementIsProgramBuildDate();
    void malformedBuildDateIsInvalid();
    void shippedVersionLoadsCleanly();
};

void TestVersionConfig::init()
{
    // Batch mode and an empty list of boxes come first, so that a box counted later belongs to the
    // running test.
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
    ETVersionConfig::resetForTests();
}

void TestVersionConfig::cleanup()
{
    // Runs after failed tests too, so the next one does not inherit an override or a resource
    // directory.
    ETVersionConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    ETRequesterController::setBatchMode(false);
}

void TestVersionConfig::versionForms_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("twoDigits");

    // Parts are joined in steps of 1000: "1.2.3" gives (1 * 1000 + 2) * 1000 + 3 = 1002003. The
    // text form pads one-character parts with a zero and leaves longer ones alone.
    QTest::newRow("one part") << "3" << 3 << "03";
    QTest::newRow("two parts") << "2.10" << 2010 << "02.10";
    QTest::newRow("three parts") << "1.2.3" << 1002003 << "01.02.03";
    QTest::newRow("four parts") << "1.2.3.4" << 1002003004 << "01.02.03.04";
    QTest::newRow("option 2.5") << "2.5" << 2005 << "02.05";
    // An empty part counts as 0, (1 * 1000 + 0) * 1000 + 2 = 1000002, and is written "00".
    QTest::newRow("empty part") << "1..2" << 1000002 << "01.00.02";
    QTest::newRow("long part stays") << "4.123" << 4123 << "04.123";
    // A part that is no number also counts as 0 but keeps its text.
    QTest::newRow("part no number") << "1.beta.2" << 1000002 << "01.beta.02";
    // This version hits INT_MAX exactly; the next row is one higher and must stop there instead of
    // wrapping round to a negative number.
    QTest::newRow("largest exact") << "2.147.483.647" << INT_MAX << "02.147.483.647";
    QTest::newRow("overflow by a part") << "2.147.483.648" << INT_MAX << "02.147.483.648";
    QTest::newRow("four parts above") << "3.0.0.0" << INT_MAX << "03.00.00.00";
    QTest::newRow("many parts") << "1.2.3.4.5.6.7.8" << INT_MAX << "01.02.03.04.05.06.07.08";
    // -3000000000 lies below the range of int and stops at INT_MIN. "-3" already has two
    // characters and gets no zero.
    QTest::newRow("negative overflow") << "-3.0.0.0" << INT_MIN << "-3.00.00.00";
}

void TestVersionConfig::versionForms()
{
    QFETCH(QString, version);
    QFETCH(int, number);
    QFETCH(QString, twoDigits);

    ConfigResourceDir resources;
    // The file names version 3.4.5, so a result matching the row can only come from the override.
    QVERIFY(resources.copyFixture(QStringLiteral("version-values.xml"), QStringLiteral("version.xml")));
    ETVersionConfig *config = ETVersionConfig::instance();
    config->setVersionOverride(version);
    QCOMPARE(config->version(), version);
    QCOMPARE(config->versionNumber(), number);
    QCOMPARE(config->twoDigitVersion(), twoDigits);
}

void TestVersionConfig::overrideWinsOverFile()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("version-values.xml"), QStringLiteral("version.xml")));
    ETVersionConfig *config = ETVersionConfig::instance();
    QCOMPARE(config->version(), QStringLiteral("3.4.5"));
    QCOMPARE(config->versionNumber(), 3004005);

    config->setVersionOverride(QStringLiteral("2.5"));
    QCOMPARE(config->version(), QStringLiteral("2.5"));
    QCOMPARE(config->versionNumber(), 2005);
    // Reading the file again must not bring its version back while an override is set.
    config->load();
    QCOMPARE(config->version(), QStringLiteral("2.5"));

    // A null string ends the override, and the file's version shows again.
    config->setVersionOverride(QString());
    QCOMPARE(config->version(), QStringLiteral("3.4.5"));
}

void TestVersionConfig::fileValues()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("version-values.xml"), QStringLiteral("version.xml")));
    const ETVersionConfig *config = ETVersionConfig::instance();

    // A leap day with a time just before midnight: a wrong calendar or a dropped time part would
    // change the result.
    QCOMPARE(config->buildDate(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    QCOMPARE(config->buildDateString(), QStringLiteral("20240229235958"));
    QCOMPARE(config->distributionChannel(), QStringLiteral("beta"));
    QCOMPARE(config->softwareSource(), QStringLiteral("cd"));
    QCOMPARE(config->twoDigitVersion(), QStringLiteral("03.04.05"));
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
}

void TestVersionConfig::defaultsWithoutVersionFile()
{
    // No "version.xml": "default.xml" is read instead, which names no version.
    ConfigResourceDir resources;
    QVERIFY(resources.write(QStringLiteral("default.xml"), "<config><currency>EUR</currency></config>"));
    // Has to exist before the first instance() call to catch the warnings given while loading.
    const CapturedWarnings warnings;
    const ETVersionConfig *config = ETVersionConfig::instance();

    // Shows that "default.xml" was really read, so the values below are defaults for missing
    // elements and not the result of an empty document.
    QCOMPARE(config->documentElement().tagName(), QStringLiteral("config"));
    QCOMPARE(config->version(), QStringLiteral("1.0.0"));
    QCOMPARE(config->versionNumber(), 1000000);
    QCOMPARE(config->twoDigitVersion(), QStringLiteral("01.00.00"));
    QCOMPARE(config->distributionChannel(), QStringLiteral("default"));
    QCOMPARE(config->softwareSource(), QStringLiteral("NN"));
    QCOMPARE(warnings.messages().filter(QStringLiteral("version.xml")).size(), 2);
}

void TestVersionConfig::buildDateWithoutBuildElementIsProgramBuildDate()
{
    ConfigResourceDir resources;
    QVERIFY(resources.write(QStringLiteral("version.xml"), "<v><version number=\"1.1\"/></v>"));
    const ETVersionConfig *config = ETVersionConfig::instance();

    // Stamped by the build before this test program was linked: never a fixed or a current time.
    const QDateTime built = ETVersionConfig::programBuildDate();
    QVERIFY(built.isValid());
    // The modification time of the test program stands for the time of linking, which the stamped
    // build date may not exceed.
    const QDateTime linked = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    QVERIFY2(built <= linked,
             qPrintable(built.toString(Qt::ISODate) + QStringLiteral(" > ") + linked.toString(Qt::ISODate)));

    QCOMPARE(config->buildDate(), built);
    QCOMPARE(config->buildDateString(), built.toString(QStringLiteral("yyyyMMddhhmmss")));
}

void TestVersionConfig::malformedBuildDateIsInvalid()
{
    ConfigResourceDir resources;
    // Day, month and year with dots are not the expected form. Unlike a missing build element, a
    // date that cannot be read does not fall back to the program's build date: it stays invalid
    // and its string empty.
    QVERIFY(resources.write(QStringLiteral("version.xml"), "<v><build date=\"29.02.2024\"/></v>"));
    const ETVersionConfig *config = ETVersionConfig::instance();
    QVERIFY(!config->buildDate().isValid());
    QCOMPARE(config->buildDateString(), QString());
}

void TestVersionConfig::shippedVersionLoadsCleanly()
{
    // Points at the folder of the real resource file instead of a temporary one; cleanup() undoes
    // it.
    ETPlatformIndependent::setResourceDirectory(
        QFileInfo(LumoTest::shippedResource(QStringLiteral("version.xml"))).path());
    const CapturedWarnings warnings;
    const ETVersionConfig *config = ETVersionConfig::instance();

    // The shipped edition names no build date: the program's own is shown.
    QCOMPARE(config->buildDate(), ETVersionConfig::programBuildDate());
    QVERIFY(config->versionNumber() > 0);
    QVERIFY(!config->version().isEmpty());
    // The shipped version may change, so only the number of parts is compared, not fixed values.
    QCOMPARE(config->twoDigitVersion().split(QLatin1Char('.')).size(), config->version().split(QLatin1Char('.')).size());
    QCOMPARE(warnings.messages(), QStringList());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);
}

LUMO_TEST(TestVersionConfig)
#include "tst_versionconfig.moc"
