#include "configtesthelpers.h"
#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "memorykeyring.h"
#include "qtsettingsfile.h"
#include "unprivilegedcase.h"

#include "core/etapplicationconfig.h"
#include "core/etconfig.h"
#include "core/etconfigeditor.h"
#include "core/etconfiggeneral.h"
#include "core/etconfigmemory.h"
#include "core/etconfignetwork.h"
#include "core/etconfigwindows.h"
#include "core/etplatformindependent.h"
#include "core/etrundirectory.h"
#include "core/etsettingsfile.h"
#include "core/etsettingsini.h"
#include "core/etversionconfig.h"
#include "platform/keyring/etkeyring.h"
#include "ui/etrequestercontroller.h"

#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWidget>
#include <qplatformdefs.h>

#include <sys/stat.h>

namespace {

QByteArray storeBytes()
{
    QFile file(ETConfig::storeFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces the whole store by the INI text (none for an empty text) and drops every
// settings object, so that the next instance() reads it.
void resetStore(const QByteArray &ini = QByteArray())
{
    QFile::remove(ETConfig::storeFileName());
    if (!ini.isEmpty())
        QVERIFY(LumoTest::writeFile(ETConfig::storeFileName(), ini));
    ETConfigGeneral::resetForTests();
    ETConfigEditor::resetForTests();
    ETConfigMemory::resetForTests();
    ETConfigNetwork::resetForTests();
    ETConfig::resetStoreForTests();
}

// What another program sees in the store, read past our own objects.
QVariant storedValue(const QString &key)
{
    return LumoTest::qtReadStore().values.value(key);
}

constexpr QFileDevice::Permissions s_ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// The version and application configuration of the settings fixture.
void useSettingsResources()
{
    ETPlatformIndependent::setResourceDirectory(LumoTest::dataPath(QStringLiteral("core/settings")));
    ETPlatformIndependent::setResourceDirectoryCopy(LumoTest::dataPath(QStringLiteral("core/settings")));
    ETVersionConfig::resetForTests();
    ETApplicationConfig::resetForTests();
}

void restoreResources()
{
    ETPlatformIndependent::resetForTests();
    ETVersionConfig::resetForTests();
    ETApplicationConfig::resetForTests();
}

} // namespace

// The shared store, its value forms and the general settings.
class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void readForms_data();
    void readForms();
    void writtenForms();
    void fileIsPrivate();
    void storeThroughALinkToNoFileYet();
    void readOnlyStoreStaysAndIsTold_data();
    void readOnlyStoreStaysAndIsTold();
    void otherThanAFileInPlaceOfTheStore_data();
    void otherThanAFileInPlaceOfTheStore();
    void malformedStoreIsReportedAsSuch();
    void nearlyFullDisk_data();
    void nearlyFullDisk();
    void fileWithoutFinalLineEnd();
    void fileWrittenByQtLoadsUnchanged();
    void changesOfAnotherProgramStay();
    void firstStart();
    void roundTrip();
    void updateReminder_data();
    void updateReminder();
    void geometryDefaults();
    void geometryRoundTrip();
    void picturesFolder();
    void workingDirectories();
    void accessCheckedOnCreatedDirectory();
    void directoryCannotBeCreated();
    void noRunDirectory();
};

void TestSettingsStore::initTestCase()
{
    useSettingsResources();
}

void TestSettingsStore::init()
{
    resetStore();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
}

void TestSettingsStore::cleanupTestCase()
{
    resetStore();
    restoreResources();
}

void TestSettingsStore::readForms_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("intResult");
    QTest::addColumn<bool>("boolResult");
    // Defaults passed below: 70 and true.
    QTest::newRow("missing") << QByteArray() << 70 << true;
    QTest::newRow("number") << QByteArray("v=42\n") << 42 << true;
    QTest::newRow("not a number") << QByteArray("v=abc\n") << 0 << true;
    QTest::newRow("no") << QByteArray("v=no\n") << 0 << true;
    QTest::newRow("zero") << QByteArray("v=0\n") << 0 << false;
    QTest::newRow("false") << QByteArray("v=false\n") << 0 << false;
    QTest::newRow("empty") << QByteArray("v=\n") << 0 << false;
}

void TestSettingsStore::readForms()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, intResult);
    QFETCH(bool, boolResult);
    resetStore(ini.isEmpty() ? QByteArray() : QByteArray("[General]\n") + ini);
    ETConfig config;
    config.openSettings();
    QCOMPARE(config.intValue(QStringLiteral("v"), 70), intResult);
    QCOMPARE(config.boolValue(QStringLiteral("v"), true), boolResult);
    config.closeSettings();
}

void TestSettingsStore::writtenForms()
{
    ETConfig config;
    config.setIntValue(QStringLiteral("number"), -17);
    config.setBoolValue(QStringLiteral("on"), true);
    config.setBoolValue(QStringLiteral("off"), false);
    config.setStringValue(QStringLiteral("customer_data/name"), QStringLiteral("Erika"));
    const QByteArray bytes = storeBytes();
    QVERIFY(bytes.contains("number=-17\n"));
    QVERIFY(bytes.contains("on=1\n"));
    QVERIFY(bytes.contains("off=0\n"));
    QVERIFY(bytes.contains("[customer_data]\nname=Erika\n"));

    config.removeValue(QStringLiteral("on"));
    QVERIFY(!storeBytes().contains("on=1"));
    QCOMPARE(config.boolValue(QStringLiteral("on"), false), false);
}

void TestSettingsStore::fileIsPrivate()
{
    ETConfigGeneral::instance()->save();
    QCOMPARE(QFile::permissions(ETConfig::storeFileName()), s_ownerOnly);

    // A store that another tool left readable is made private by the next save.
    QFile::setPermissions(ETConfig::storeFileName(), s_ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ETConfigGeneral::instance()->setDefaultIconSizeLeft(90);
    QCOMPARE(QFile::permissions(ETConfig::storeFileName()), s_ownerOnly);
}

// The store a link to a file that is not there yet (the customer keeps the settings among
// other files): the file made is the owner's alone all the same.
void TestSettingsStore::storeThroughALinkToNoFileYet()
{
    const QString store = ETConfig::storeFileName();
    const QString real = QFileInfo(store).absolutePath() + QStringLiteral("/dotfiles/Tovalin.conf");
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
    QVERIFY(QFile::link(real, store));
    const mode_t umaskBefore = ::umask(022);
    ETConfig config;
    config.setStringValue(QStringLiteral("customer_data/street"), QStringLiteral("Hauptstraße 1"));
    ::umask(umaskBefore);
    QVERIFY(QFileInfo(store).isSymLink());
    QT_STATBUF status;
    QCOMPARE(QT_STAT(QFile::encodeName(real).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), 0600);
    QCOMPARE(LumoTest::qtReadStore().values.value(QStringLiteral("customer_data/street")),
             QStringLiteral("Hauptstraße 1"));
    QFile::remove(store);
    QFile::remove(real);
}

void TestSettingsStore::readOnlyStoreStaysAndIsTold_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("read-only file") << false;
    QTest::newRow("link to a read-only file") << true;
}

// A store its owner made read-only is never written, also not by the administrator whom the
// system would let; the customer is told once why the settings were not kept.
void TestSettingsStore::readOnlyStoreStaysAndIsTold()
{
    QFETCH(bool, throughLink);
    const QString store = ETConfig::storeFileName();
    const QString real =
        throughLink ? QFileInfo(store).absolutePath() + QStringLiteral("/protected/Tovalin.conf") : store;
    const QByteArray before("[mainwindow]\nsize=@Size(800 600)\n");
    QVERIFY(LumoTest::writeFile(real, before));
    if (throughLink)
        QVERIFY(QFile::link(real, store));
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0400), 0);

    ETConfig config;
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QStringList logged;
    {
        const CapturedWarnings warnings;
        config.setIntValue(QStringLiteral("IconSizeLeft"), 90);
        config.setIntValue(QStringLiteral("IconSizeRight"), 150);
        QCOMPARE(config.intValue(QStringLiteral("IconSizeLeft"), 70), 90);
        logged = warnings.messages().filter(QStringLiteral("Cannot write the settings file"));
    }
    QCOMPARE(storeBytes(), before);
    QT_STATBUF status;
    QCOMPARE(QT_STAT(QFile::encodeName(real).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), 0400);
    QCOMPARE(QFileInfo(store).isSymLink(), throughLink);
    // One line per change, none for the retries of reading; one box.
    QCOMPARE(logged.size(), 2);
    QVERIFY2(logged.first().contains(QStringLiteral("read-only")), qPrintable(logged.first()));
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(QStringLiteral("Tovalin.conf konnte nicht geschrieben werden, weil sie "
                                                       "schreibgeschützt ist")),
             qPrintable(boxes.first().text));
    QStringList files = QDir(QFileInfo(real).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(files, QStringList{QStringLiteral("Tovalin.conf")});

    // Once the customer lifts the protection, what was set is kept.
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    config.openSettings();
    config.closeSettings();
    QCOMPARE(LumoTest::qtReadStore().values.value(QStringLiteral("IconSizeRight")), QStringLiteral("150"));
    QFile::remove(store);
    QFile::remove(real);
}

void TestSettingsStore::otherThanAFileInPlaceOfTheStore_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("finding");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("not a regular file");
    // Opening it would block the start for good.
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
    QTest::newRow("too large") << QStringLiteral("large")
                               << QStringLiteral("larger than %1 bytes").arg(ETSettingsFile::maxBytes);
    // Read as empty, it would be written over with what the session changed.
    QTest::newRow("unreadable") << QStringLiteral("unreadable") << QStringLiteral("cannot be opened");
}

// The session starts from the defaults and keeps its changes; what stands in place of the
// store is never opened or written and keeps its permissions.
void TestSettingsStore::otherThanAFileInPlaceOfTheStore()
{
    QFETCH(QString, what);
    QFETCH(QString, finding);
    if (what == QLatin1String("unreadable"))
        LUMO_RUN_UNPRIVILEGED();
    const QString store = ETConfig::storeFileName();
    QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
    const QByteArray content =
        "[General]\nv=1\n" + QByteArray(what == QLatin1String("large") ? ETSettingsFile::maxBytes : 0, ';');
    if (what == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(store).constData(), 0640), 0);
    } else if (what == QLatin1String("large") || what == QLatin1String("unreadable")) {
        QVERIFY(LumoTest::writeFile(store, content));
    } else {
        QVERIFY(QDir().mkpath(store));
    }
    if (what == QLatin1String("unreadable")) {
        QVERIFY(QFile::setPermissions(store, {}));
        if (QFile(store).open(QIODevice::ReadOnly)) {
            QFile::remove(store);
            QSKIP("this user reads files closed to him");
        }
    }
    const QFileDevice::Permissions permissions = QFile::permissions(store);
    const QString key = QString::fromLatin1(QTest::currentDataTag());
    {
        const CapturedWarnings warnings;
        ETConfig config;
        QCOMPARE(config.intValue(key, 7), 7);
        config.setIntValue(key, 8);
        QCOMPARE(config.intValue(key, 7), 8);
        const QString told = QStringLiteral("(%1); this session starts from the defaults").arg(finding);
        QCOMPARE(warnings.messages().filter(told).size(), 1);
    }
    QT_STATBUF status;
    QCOMPARE(QT_STAT(QFile::encodeName(store).constData(), &status), 0);
    QCOMPARE(S_ISFIFO(status.st_mode), what == QLatin1String("fifo"));
    QCOMPARE(QFile::permissions(store), permissions);
    if (what == QLatin1String("large") || what == QLatin1String("unreadable")) {
        QFile::setPermissions(store, s_ownerOnly);
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
    QVERIFY(what == QLatin1String("folder") ? QDir().rmdir(store) : QFile::remove(store));
}

void TestSettingsStore::malformedStoreIsReportedAsSuch()
{
    resetStore("[General\nv=42\n");
    const CapturedWarnings warnings;
    ETConfig config;
    QCOMPARE(config.intValue(QStringLiteral("v"), 7), 42);
    QCOMPARE(config.intValue(QStringLiteral("v"), 7), 42);
    QCOMPARE(warnings.messages().filter(QStringLiteral("Cannot write")), QStringList());
    QCOMPARE(warnings.messages().filter(QStringLiteral("is malformed")).size(), 1);
    QVERIFY(warnings.messages().first().contains(ETConfig::storeFileName()));
}

void TestSettingsStore::nearlyFullDisk_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    QTest::addColumn<qint64>("roomLeft");
    QTest::addColumn<int>("storeSize");
    // How much longer the changed value is than the one before.
    QTest::addColumn<int>("growth");
    // Without a second name for the file, as on a file system without hard links.
    QTest::addColumn<bool>("noSecondName");
    // Whether the changed store fits into the room left, its lock file beside it.
    QTest::addColumn<bool>("fits");
    for (const qint64 kib : {0, 1, 2, 4, 8}) {
        for (const int size : {343, 6352})
            QTest::addRow("tmpfs, %lld KiB left, %d bytes", kib, size)
                << LumoTest::FullDisk::Mounted << kib * 1024 << size << 0 << false << (kib == 8 && size < 4096);
    }
    QTest::newRow("tmpfs, 8 KiB left, 4206 bytes") << LumoTest::FullDisk::Mounted << qint64(8192) << 4206 << 0 << false
                                                   << false;
    QTest::newRow("tmpfs, 8 KiB left, grows past it") << LumoTest::FullDisk::Mounted << qint64(8192) << 3000 << 9000
                                                      << false << false;
    QTest::newRow("tmpfs, 8 KiB left, no second name") << LumoTest::FullDisk::Mounted << qint64(8192) << 12352 << 0
                                                       << true << false;
    QTest::newRow("injected, nothing left") << LumoTest::FullDisk::Injected << qint64(0) << 343 << 0 << false << false;
    QTest::newRow("injected, 4 KiB left, grows past it") << LumoTest::FullDisk::Injected << qint64(4096) << 3000 << 2000
                                                         << false << false;
    QTest::newRow("injected, 8 KiB left") << LumoTest::FullDisk::Injected << qint64(8192) << 4206 << 0 << false << true;
}

// The customer's store, the address among other keys, on a disk with little room left: the
// change is written whole or the old file stays whole, and the customer is told once. What
// could not be written stays for the session and goes to disk once there is room.
void TestSettingsStore::nearlyFullDisk()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QFETCH(qint64, roomLeft);
    QFETCH(int, storeSize);
    QFETCH(int, growth);
    QFETCH(bool, noSecondName);
    QFETCH(bool, fits);
    const QString store = ETConfig::storeFileName();
    const QString folder = QFileInfo(store).absolutePath();
    LumoTest::FullDisk disk(kind, folder);
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    if (noSecondName)
        QVERIFY(QDir().mkpath(store + QStringLiteral(".lumo-kept")));

    // The store as the program found it at its start, padded to the row's size.
    ETSettingsIni::Values values{{QStringLiteral("customer_data/name"), QStringLiteral("Erika Mustermann")},
                                 {QStringLiteral("customer_data/street"), QStringLiteral("Hauptstraße 1")},
                                 {QStringLiteral("customer_data/zip"), QStringLiteral("50667")},
                                 {QStringLiteral("customer_data/city"), QStringLiteral("Köln")},
                                 {QStringLiteral("mainwindow/size"), QSize(1024, 768)},
                                 {QStringLiteral("IconSizeLeft"), QStringLiteral("90")},
                                 {QStringLiteral("padding"), QString()}};
    values[QStringLiteral("padding")] = QString(storeSize - ETSettingsIni::write(values).size(), u'p');
    const QByteArray before = ETSettingsIni::write(values);
    QCOMPARE(before.size(), storeSize);
    QVERIFY(LumoTest::writeFile(store, before));
    QVERIFY(QFile::setPermissions(store, s_ownerOnly));

    ETConfig config;
    config.openSettings();
    QCOMPARE(config.stringValue(QStringLiteral("customer_data/city")), QStringLiteral("Köln"));
    QVERIFY(disk.makeFull(roomLeft));
    const QString street = QStringLiteral("Hauptstraße 2") + QString(growth, u'h');
    config.setStringValue(QStringLiteral("customer_data/street"), street);
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QStringList logged;
    {
        const CapturedWarnings warnings;
        config.closeSettings();
        // Once told, a second change that cannot be written either is not told again.
        config.setStringValue(QStringLiteral("lastIsoDirectory"), QStringLiteral("/data/iso"));
        logged = warnings.messages().filter(QStringLiteral("Cannot write the settings file"));
    }

    ETSettingsIni::Values changed = values;
    changed[QStringLiteral("customer_data/street")] = street;
    changed[QStringLiteral("lastIsoDirectory")] = QStringLiteral("/data/iso");
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    if (fits) {
        QCOMPARE(LumoTest::qtReadStore().values, changed);
        QCOMPARE(logged, QStringList());
        QCOMPARE(boxes.size(), 0);
    } else {
        QCOMPARE(storeBytes(), before);
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged.first().contains(store + QStringLiteral(": the disk is full")), qPrintable(logged.first()));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("Tovalin.conf konnte nicht geschrieben werden, weil der "
                                                           "Datenträger voll ist")),
                 qPrintable(boxes.first().text));
        // The session goes on with what the customer entered.
        QCOMPARE(config.stringValue(QStringLiteral("customer_data/street")), street);
    }
    QCOMPARE(QFile::permissions(store), s_ownerOnly);
    // No temporary or lock file is left beside the store.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.removeAll(QStringLiteral(".filler"));
    QCOMPARE(files, QStringList{QFileInfo(store).fileName()});

    disk.makeRoom();
    // A retry without a new change writes what is still pending.
    config.openSettings();
    config.closeSettings();
    QCOMPARE(LumoTest::qtReadStore().values, changed);
    config.setStringValue(QStringLiteral("IconSizeLeft"), QStringLiteral("80"));
    changed[QStringLiteral("IconSizeLeft")] = QStringLiteral("80");
    QCOMPARE(LumoTest::qtReadStore().values, changed);
    QCOMPARE(QFile::permissions(store), s_ownerOnly);
}

// Edited by hand, the last line without its line end: a run that changes nothing leaves it as
// it is, without a word; a change is written whole.
void TestSettingsStore::fileWithoutFinalLineEnd()
{
    const QByteArray ini("[General]\ndistributionchannel=retail\nsoftwaresource=cd\ndateOfLastUpdate=2024-03-05\n"
                         "IconSizeLeft=90");
    resetStore(ini);
    // A box that must not come is answered, not waited for.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    const CapturedWarnings warnings;
    ETConfigGeneral *general = ETConfigGeneral::instance();
    QCOMPARE(general->iconSizeLeft, 90);
    QCOMPARE(general->intValue(QStringLiteral("lastPayment"), 3), 3);
    QWidget window;
    general->restoreWindowGeometry(&window, QStringLiteral("mainwindow"));
    QCOMPARE(storeBytes(), ini);
    QCOMPARE(warnings.messages(), QStringList());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 0);

    general->setDefaultIconSizeLeft(80);
    const LumoTest::QtSettingsReading stored = LumoTest::qtReadStore();
    QCOMPARE(stored.values.value(QStringLiteral("IconSizeLeft")), QStringLiteral("80"));
    QCOMPARE(stored.values.value(QStringLiteral("distributionchannel")), QStringLiteral("retail"));
    QCOMPARE(stored.values.size(), 4);
    QCOMPARE(warnings.messages(), QStringList());
}

// A store QSettings wrote (an existing customer's) reads as QSettings reads it, and a change
// of one key leaves every other as QSettings reads it.
void TestSettingsStore::fileWrittenByQtLoadsUnchanged()
{
    const QMap<QString, QVariant> values{
        {QStringLiteral("customer_data/name"), QStringLiteral("Erika Müller-Lüdenscheidt")},
        {QStringLiteral("customer_data/street"), QStringLiteral("Hauptstraße 1; Hinterhaus, 2. OG = links")},
        {QStringLiteral("customer_data/remark"), QStringLiteral("\"Bitte klingeln\"\nZeile 2")},
        {QStringLiteral("mainwindow/size"), QSize(1024, 768)},
        {QStringLiteral("mainwindow/pos"), QPoint(-8, 30)},
        {QStringLiteral("mainwindow/maximized"), false},
        {QStringLiteral("IconSizeLeft"), QStringLiteral("90")},
        {QStringLiteral("filtercontroller"), QStringLiteral("1,1,8")},
        {QStringLiteral("recent"), QStringList{QStringLiteral("/a"), QStringLiteral("/b, c")}},
        {QStringLiteral("blob"), QByteArray("\x00\xff\x01", 3)}};
    resetStore(LumoTest::qtWriteSettings(values));
    const LumoTest::QtSettingsReading original = LumoTest::qtReadStore();

    ETConfig config;
    config.openSettings();
    QCOMPARE(config.stringValue(QStringLiteral("customer_data/street")),
             QStringLiteral("Hauptstraße 1; Hinterhaus, 2. OG = links"));
    QCOMPARE(config.stringValue(QStringLiteral("customer_data/remark")), QStringLiteral("\"Bitte klingeln\"\nZeile 2"));
    QCOMPARE(config.intValue(QStringLiteral("IconSizeLeft"), 70), 90);
    QCOMPARE(config.boolValue(QStringLiteral("mainwindow/maximized"), true), false);
    QCOMPARE(config.stringValue(QStringLiteral("filtercontroller")), QStringLiteral("1,1,8"));
    config.setIntValue(QStringLiteral("IconSizeRight"), 150);
    config.closeSettings();

    QMap<QString, QVariant> expected = original.values;
    expected.insert(QStringLiteral("IconSizeRight"), QStringLiteral("150"));
    QCOMPARE(LumoTest::qtReadStore().values, expected);
}

// Another program (a batch run) writes the store while it is open here: its keys stay.
void TestSettingsStore::changesOfAnotherProgramStay()
{
    resetStore("[General]\nmine=1\n");
    ETConfig config;
    config.openSettings();
    QCOMPARE(config.intValue(QStringLiteral("mine"), 0), 1);
    QVERIFY(LumoTest::qtChangeStore([](QSettings &settings) { settings.setValue(QStringLiteral("theirs"), 2); }));
    config.setIntValue(QStringLiteral("mine"), 3);
    config.closeSettings();
    const LumoTest::QtSettingsReading stored = LumoTest::qtReadStore();
    QCOMPARE(stored.values.value(QStringLiteral("mine")), QStringLiteral("3"));
    QCOMPARE(stored.values.value(QStringLiteral("theirs")), QStringLiteral("2"));
}

void TestSettingsStore::firstStart()
{
    ETConfigGeneral *general = ETConfigGeneral::instance();
    QCOMPARE(general->dateOfLastUpdate, QDate(2024, 3, 5));
    QCOMPARE(general->distributionChannel, QStringLiteral("retail"));
    QCOMPARE(general->softwareSource, QStringLiteral("cd"));
    QCOMPARE(general->directorySave, QDir::homePath());
    QCOMPARE(general->saveFormat, QStringLiteral("jpg"));
    QCOMPARE(general->filterController, QStringLiteral("1,1,8"));
    QCOMPARE(general->lastDataDirectory, ETPlatformIndependent::instance()->documentsDirectory());
    QCOMPARE(storedValue(QStringLiteral("lastIsoDirectory")).toString(), general->lastDataDirectory);
    QCOMPARE(general->iconSizeLeft, 70);
    QCOMPARE(general->iconSizeRight, 200);
    QCOMPARE(general->iconSizeWizard, 70);

    // Stored at once, with every general key.
    QCOMPARE(storedValue(QStringLiteral("dateOfLastUpdate")).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(storedValue(QStringLiteral("distributionchannel")).toString(), QStringLiteral("retail"));
    for (const char *key : {"DirectorySave", "picturesHome", "showWarningLastUpdate", "saveFormat",
                            "useExifOrientation", "filtercontroller", "softwaresource", "lastDataDirectory",
                            "lastIsoDirectory"})
        QVERIFY2(storedValue(QLatin1String(key)).isValid(), key);
    // Icon sizes are written only by their own setters.
    QVERIFY(!storedValue(QStringLiteral("IconSizeLeft")).isValid());
}

void TestSettingsStore::roundTrip()
{
    ETConfigGeneral *general = ETConfigGeneral::instance();
    general->setDirectorySave(QStringLiteral("/data/saved"));
    general->picturesHomeDirectory = QStringLiteral("/data/bilder");
    general->showWarningLastUpdate = false;
    general->dateOfLastUpdate = QDate(2023, 12, 24);
    general->useExifOrientation = false;
    general->filterController = QStringLiteral("0,1,5");
    general->lastIsoDirectory = QStringLiteral("/data/iso");
    general->save();
    general->setDefaultIconSizeRight(150);
    general->setLastPayment(4);

    ETConfigGeneral::resetForTests();
    general = ETConfigGeneral::instance();
    QCOMPARE(general->directorySave, QStringLiteral("/data/saved"));
    QCOMPARE(general->picturesHome(), QStringLiteral("/data/bilder"));
    QCOMPARE(general->showWarningLastUpdate, false);
    QCOMPARE(general->dateOfLastUpdate, QDate(2023, 12, 24));
    QCOMPARE(general->useExifOrientation, false);
    QCOMPARE(general->filterController, QStringLiteral("0,1,5"));
    QCOMPARE(general->lastIsoDirectory, QStringLiteral("/data/iso"));
    QCOMPARE(general->iconSizeRight, 150);
    QCOMPARE(general->intValue(QStringLiteral("lastPayment"), 0), 4);
    QVERIFY(storeBytes().contains("IconSizeRight=150\n"));
}

void TestSettingsStore::updateReminder_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("warningOn");
    QTest::addColumn<bool>("due");
    QTest::newRow("28 days") << 28 << true << false;
    QTest::newRow("29 days") << 29 << true << true;
    QTest::newRow("29 days, warning off") << 29 << false << false;
    QTest::newRow("today") << 0 << true << false;
}

void TestSettingsStore::updateReminder()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, warningOn);
    QFETCH(bool, due);
    const QDate today(2024, 6, 1);
    resetStore(QStringLiteral("[General]\ndistributionchannel=x\nshowWarningLastUpdate=%1\ndateOfLastUpdate=%2\n")
                   .arg(warningOn ? 1 : 0)
                   .arg(today.addDays(-daysAgo).toString(Qt::ISODate))
                   .toUtf8());
    QCOMPARE(ETConfigGeneral::instance()->updateReminderDue(today), due);
}

void TestSettingsStore::geometryDefaults()
{
    QWidget window;
    QVERIFY(ETConfigGeneral::instance()->restoreWindowGeometry(&window, QStringLiteral("mainwindow")));
    QVERIFY(window.isMaximized());
    // Brought back to normal, it takes nine tenths of the screen, centred.
    const QRect available = window.screen()->availableGeometry();
    const QSize size = available.size() * 9 / 10;
    QCOMPARE(window.normalGeometry().size(), size);
    QCOMPARE(window.normalGeometry().topLeft(), available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void TestSettingsStore::geometryRoundTrip()
{
    ETConfigGeneral *general = ETConfigGeneral::instance();
    {
        QWidget window;
        window.resize(640, 480);
        window.move(30, 40);
        window.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        general->saveWindowGeometry(&window, QStringLiteral("mainwindow"));
        QCOMPARE(storedValue(QStringLiteral("mainwindow/size")).toSize(), QSize(640, 480));
        QCOMPARE(storedValue(QStringLiteral("mainwindow/pos")).toPoint(), window.pos());
        QCOMPARE(storedValue(QStringLiteral("mainwindow/maximized")).toBool(), false);

        // A maximised window writes only its flag; the normal geometry stays.
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        general->saveWindowGeometry(&window, QStringLiteral("mainwindow"));
        QCOMPARE(storedValue(QStringLiteral("mainwindow/size")).toSize(), QSize(640, 480));
        QCOMPARE(storedValue(QStringLiteral("mainwindow/maximized")).toBool(), true);
    }
    QVERIFY(LumoTest::qtChangeStore(
        [](QSettings &store) { store.setValue(QStringLiteral("mainwindow/maximized"), false); }));

    QWidget restored;
    general->restoreWindowGeometry(&restored, QStringLiteral("mainwindow"));
    QVERIFY(!restored.isMaximized());
    QCOMPARE(restored.size(), QSize(640, 480));
}

void TestSettingsStore::picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir(pictures).removeRecursively();
    QCOMPARE(readWindowsPicturesFolder(), QDir::homePath());
    QVERIFY(QDir().mkpath(pictures));
    QCOMPARE(readWindowsPicturesFolder(), pictures);
    QCOMPARE(ETConfigGeneral::instance()->picturesHome(), pictures);
    QDir(pictures).removeRecursively();
}

void TestSettingsStore::workingDirectories()
{
    const QString base = ETPlatformIndependent::userDataDirectory() + QStringLiteral("/photofun");
    QCOMPARE(ETConfigGeneral::templatesDirectory().absolutePath(), base + QStringLiteral("/templates"));
    QVERIFY(QFileInfo(base + QStringLiteral("/templates")).isDir());
    QCOMPARE(ETConfigGeneral::iconFile(QStringLiteral("a.png")).absoluteFilePath(),
             base + QStringLiteral("/icons/a.png"));

    const QString image = ETConfigGeneral::imageTempDirectory();
    QCOMPARE(image, ETRunDirectory::path() + QStringLiteral("/image"));
    QVERIFY(QFileInfo(image).isDir());
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestSettingsStore::accessCheckedOnCreatedDirectory()
{
    // A folder in which not even root can create a file: the check must probe it, not the
    // working directory, and warn about it by name.
    const QString base = ETConfigGeneral::photofunDirectory().absolutePath();
    QVERIFY(QFile::link(QStringLiteral("/proc/self"), base + QStringLiteral("/procdir")));
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Keine Zugriffsrechte")));
    ETConfigGeneral::photofunDirectory(QStringLiteral("procdir"));
    const auto boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(base + QStringLiteral("/procdir")), qPrintable(boxes.first().text));
    QFile::remove(base + QStringLiteral("/procdir"));
}

void TestSettingsStore::directoryCannotBeCreated()
{
    const QString base = ETConfigGeneral::photofunDirectory().absolutePath();
    QVERIFY(LumoTest::writeFile(base + QStringLiteral("/plainfile"), "x"));
    const QString wanted = base + QStringLiteral("/plainfile/sub");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot create the directory")));
    const QDir dir = ETConfigGeneral::photofunDirectory(QStringLiteral("plainfile/sub"));
    QCOMPARE(dir.absolutePath(), wanted);
    QVERIFY(!dir.exists());
    QFile::remove(base + QStringLiteral("/plainfile"));
}

void TestSettingsStore::noRunDirectory()
{
    // Without a private temporary folder there is none at all: never the shared one.
    const QByteArray tmp = qgetenv("TMPDIR");
    const QString blocker = QString::fromLocal8Bit(tmp) + QStringLiteral("/blocker");
    QVERIFY(LumoTest::writeFile(blocker, "x"));
    ETRunDirectory::resetForTests();
    qputenv("TMPDIR", QFile::encodeName(blocker + QStringLiteral("/tmp")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot create the run directory")));
    const QString image = ETConfigGeneral::imageTempDirectory();
    qputenv("TMPDIR", tmp);
    QVERIFY2(image.isEmpty(), qPrintable(image));
    QVERIFY(!ETRunDirectory::path().isEmpty());
    QFile::remove(blocker);
}

// The editor settings.
class TestEditorSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void defaults();
    void flagsReadAsNumbers();
    void signals_();
    void alignment_data();
    void alignment();
    void fontAndColors();
    void liveTextEditingSavesAll();
    void saveKeepsAutoFlags();
};

void TestEditorSettings::initTestCase()
{
    useSettingsResources();
}

void TestEditorSettings::init()
{
    resetStore();
}

void TestEditorSettings::cleanupTestCase()
{
    resetStore();
    restoreResources();
}

void TestEditorSettings::defaults()
{
    const ETConfigEditor *editor = ETConfigEditor::instance();
    QCOMPARE(editor->helpLines, true);
    QCOMPARE(editor->gridSpacing, 5);
    QCOMPARE(editor->adjustBoxesToFotos, true);
    QCOMPARE(editor->adjustBoxesToCalendar, false);
    QCOMPARE(editor->autoBookWizardStartOnHelp, true);
    QCOMPARE(editor->autoLayoutFlags, 7);
    QCOMPARE(editor->autoBackgroundFlags, 1);
    QCOMPARE(editor->autoFilterFlags, 7);
    QCOMPARE(editor->enableAssistant, true);
    QCOMPARE(editor->liveTextEditing, true);
    QCOMPARE(editor->defaultBorderColor, QColor(0xbb, 0xbb, 0xbb));
    QCOMPARE(editor->defaultBorderWidth, 0);
    // The fixture's "default.xml" switches the automatic optimisation off.
    QCOMPARE(editor->defaultOptimization, false);
}

void TestEditorSettings::flagsReadAsNumbers()
{
    resetStore("[General]\nhelplinesInEditor=true\nadjustBoxesToCalendarInEditor=1\nABK=1\ngridspacing=x\n");
    const ETConfigEditor *editor = ETConfigEditor::instance();
    QCOMPARE(editor->helpLines, false);
    QCOMPARE(editor->adjustBoxesToCalendar, true);
    QCOMPARE(editor->defaultOptimization, true);
    QCOMPARE(editor->gridSpacing, 0);
}

void TestEditorSettings::signals_()
{
    ETConfigEditor *editor = ETConfigEditor::instance();
    QSignalSpy helpLines(editor, &ETConfigEditor::helpLinesChanged);
    QSignalSpy optimization(editor, &ETConfigEditor::defaultOptimizationChanged);
    editor->setHelpLines(true);
    editor->setHelpLines(true);
    QCOMPARE(helpLines.size(), 2);
    editor->setDefaultOptimization(false);
    QCOMPARE(optimization.size(), 0);
    editor->setDefaultOptimization(true);
    QCOMPARE(optimization.size(), 1);
    QCOMPARE(optimization.first().first().toBool(), true);
}

void TestEditorSettings::alignment_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("alignment");
    QTest::newRow("missing") << QByteArray() << int(Qt::AlignLeft);
    QTest::newRow("right") << QByteArray("right") << int(Qt::AlignRight);
    QTest::newRow("hcenter") << QByteArray("hcenter") << int(Qt::AlignHCenter);
    QTest::newRow("justify") << QByteArray("justify") << int(Qt::AlignJustify);
    QTest::newRow("center is no word") << QByteArray("center") << 0;
}

void TestEditorSettings::alignment()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, alignment);
    if (!stored.isEmpty())
        resetStore("[General]\ndefaultTextAlignment=" + stored + "\n");
    QCOMPARE(int(ETConfigEditor::instance()->defaultTextAlignment()), alignment);
    if (alignment == 0)
        return;
    ETConfigEditor::instance()->setDefaultTextAlignment(Qt::Alignment(alignment));
    QCOMPARE(int(ETConfigEditor::instance()->defaultTextAlignment()), alignment);
}

void TestEditorSettings::fontAndColors()
{
    ETConfigEditor *editor = ETConfigEditor::instance();
    QCOMPARE(editor->defaultFont().family(), QStringLiteral("Arial"));
    QCOMPARE(editor->defaultFontColor(), QColor(Qt::black));
    QCOMPARE(editor->dontShowAreaTooCloseToBorderWarning(), false);

    QFont font(QStringLiteral("DejaVu Sans"), 17);
    font.setBold(true);
    editor->setDefaultFont(font);
    editor->setDefaultFontColor(QColor(0x12, 0x34, 0x56));
    editor->setDefaultTextAlignment(Qt::AlignCenter);
    editor->setDontShowAreaTooCloseToBorderWarning(true);

    ETConfigEditor::resetForTests();
    editor = ETConfigEditor::instance();
    QCOMPARE(editor->defaultFont(), font);
    QCOMPARE(storedValue(QStringLiteral("defaultFontColor")).toString(), QStringLiteral("#123456"));
    QCOMPARE(storedValue(QStringLiteral("defaultTextAlignment")).toString(), QString());
    QVERIFY(storeBytes().contains("dontShowAreaToCloseToBorderWarning=1\n"));
    QCOMPARE(editor->dontShowAreaTooCloseToBorderWarning(), true);
}

void TestEditorSettings::liveTextEditingSavesAll()
{
    ETConfigEditor *editor = ETConfigEditor::instance();
    editor->gridSpacing = 12;
    editor->defaultBorderColor = QColor(0xff, 0x00, 0x80);
    editor->setLiveTextEditingOn(false);
    const QByteArray bytes = storeBytes();
    QVERIFY(bytes.contains("livetextediting=0\n"));
    QVERIFY(bytes.contains("gridspacing=12\n"));
    QVERIFY(bytes.contains("defaultBorderColor=#ff0080\n"));
    QVERIFY(bytes.contains("ABK=0\n"));
    QVERIFY(!bytes.contains("autolayoutflags"));

    ETConfigEditor::resetForTests();
    QCOMPARE(ETConfigEditor::instance()->liveTextEditing, false);
    QCOMPARE(ETConfigEditor::instance()->gridSpacing, 12);
}

void TestEditorSettings::saveKeepsAutoFlags()
{
    ETConfigEditor *editor = ETConfigEditor::instance();
    editor->setAutoFlags(2, 3, 4, QStringLiteral("Sommer"));
    editor->autoLayoutFlags = 99;
    editor->save();
    ETConfigEditor::resetForTests();
    editor = ETConfigEditor::instance();
    QCOMPARE(editor->autoBackgroundFlags, 2);
    QCOMPARE(editor->autoLayoutFlags, 3);
    QCOMPARE(editor->autoFilterFlags, 4);
    QCOMPARE(editor->autoBackgroundTheme, QStringLiteral("Sommer"));
}

// The memory and network settings and the system proxy.
class TestNetworkSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void imageCacheSize_data();
    void imageCacheSize();
    void memoryRoundTrip();
    void proxy_data();
    void proxy();
    void authentication_data();
    void authentication();
    void systemProxyFromEnvironment_data();
    void systemProxyFromEnvironment();
    void proxyServerList_data();
    void proxyServerList();
    void serverUrls_data();
    void serverUrls();
    void passwordGoesToKeyring();
    void legacyPasswordMoved();
    void noKeyringKeepsSessionValue();

private:
    void clearProxyEnvironment();
    QHash<QString, QString> m_keyring;
};

void TestNetworkSettings::initTestCase()
{
    useSettingsResources();
}

void TestNetworkSettings::init()
{
    resetStore();
    clearProxyEnvironment();
    m_keyring.clear();
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
}

void TestNetworkSettings::cleanupTestCase()
{
    resetStore();
    clearProxyEnvironment();
    ETKeyring::resetForTests();
    restoreResources();
}

void TestNetworkSettings::clearProxyEnvironment()
{
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"})
        qunsetenv(name);
}

void TestNetworkSettings::imageCacheSize_data()
{
    QTest::addColumn<int>("memoryKB");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("511999 KB") << 511999 << 128;
    QTest::newRow("512000 KB") << 512000 << 256;
    QTest::newRow("none") << 0 << 128;
}

void TestNetworkSettings::imageCacheSize()
{
    QFETCH(int, memoryKB);
    QFETCH(int, megabytes);
    QCOMPARE(ETConfigMemory::defaultImageCacheSize(memoryKB), megabytes);
}

void TestNetworkSettings::memoryRoundTrip()
{
    ETConfigMemory *memory = ETConfigMemory::instance();
    QCOMPARE(memory->useHighResolution, true);
    QCOMPARE(memory->imageCacheSize,
             ETConfigMemory::defaultImageCacheSize(ETPlatformIndependent::instance()->totalPhysicalMemory()));
    memory->useHighResolution = false;
    memory->imageCacheSize = 384;
    memory->save();
    QVERIFY(storeBytes().contains("imageCacheSize=384\n"));
    ETConfigMemory::resetForTests();
    QCOMPARE(ETConfigMemory::instance()->useHighResolution, false);
    QCOMPARE(ETConfigMemory::instance()->imageCacheSize, 384);
}

void TestNetworkSettings::proxy_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("portAfter");
    QTest::newRow("own, port given") << "my" << "proxy.lan" << "3128" << "" << "proxy.lan:3128" << "3128";
    QTest::newRow("own, empty port") << "my" << "proxy.lan" << "" << "" << "proxy.lan:8080" << "8080";
    QTest::newRow("own, empty host") << "my" << "" << "3128" << "" << "" << "3128";
    QTest::newRow("none") << "no" << "proxy.lan" << "3128" << "sys.lan:1" << "" << "3128";
    QTest::newRow("system, none set") << "sys" << "proxy.lan" << "3128" << "" << "" << "3128";
    QTest::newRow("system") << "sys" << "proxy.lan" << "3128" << "sys.lan:81" << "sys.lan:81" << "81";
}

void TestNetworkSettings::proxy()
{
    QFETCH(QString, choice);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, environment);
    QFETCH(QString, proxy);
    QFETCH(QString, portAfter);
    if (!environment.isEmpty())
        qputenv("http_proxy", environment.toUtf8());
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxyChoice = choice;
    network->httpProxy = host;
    network->httpProxyPort = port;
    QCOMPARE(network->proxy(), proxy);
    QCOMPARE(network->httpProxyPort, portAfter);
}

void TestNetworkSettings::authentication_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("used");
    QTest::newRow("own") << "my" << true << "erika" << "pw" << true;
    QTest::newRow("system") << "sys" << true << "erika" << "pw" << false;
    QTest::newRow("not wanted") << "my" << false << "erika" << "pw" << false;
    QTest::newRow("no login") << "my" << true << "" << "pw" << false;
    QTest::newRow("no password") << "my" << true << "erika" << "" << false;
}

void TestNetworkSettings::authentication()
{
    QFETCH(QString, choice);
    QFETCH(bool, wanted);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, used);
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxyChoice = choice;
    network->httpProxyUseAuth = wanted;
    network->httpProxyLogin = login;
    network->httpProxyPassword = password;
    QCOMPARE(network->useProxyAuthentication(), used);
}

void TestNetworkSettings::systemProxyFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::newRow("plain") << QByteArray("http_proxy") << QByteArray("proxy.lan:3128") << "proxy.lan:3128"
                           << "proxy.lan" << "3128";
    QTest::newRow("url with slash") << QByteArray("https_proxy") << QByteArray("http://proxy.lan:8080/")
                                    << "proxy.lan:8080" << "proxy.lan" << "8080";
    QTest::newRow("upper case") << QByteArray("HTTP_PROXY") << QByteArray("HTTP://Proxy.lan:81")
                                << "Proxy.lan:81" << "Proxy.lan" << "81";
    QTest::newRow("credentials dropped") << QByteArray("http_proxy")
                                         << QByteArray("http://erika:geheim@proxy.lan:3128/")
                                         << "proxy.lan:3128" << "proxy.lan" << "3128";
    QTest::newRow("several colons") << QByteArray("http_proxy") << QByteArray("[fd00::1]:3128") << "[fd00::1]:3128"
                                    << "[fd00::1]" << "3128";
    QTest::newRow("other scheme kept") << QByteArray("https_proxy") << QByteArray("socks5://gw.lan:1080")
                                       << "socks5://gw.lan:1080" << "socks5://gw.lan" << "1080";
    QTest::newRow("no port") << QByteArray("http_proxy") << QByteArray("proxy.lan") << "proxy.lan"
                             << "keep.lan" << "1";
    QTest::newRow("unset") << QByteArray() << QByteArray() << "" << "keep.lan" << "1";
}

void TestNetworkSettings::systemProxyFromEnvironment()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, proxy);
    QFETCH(QString, host);
    QFETCH(QString, port);
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxy = QStringLiteral("keep.lan");
    network->httpProxyPort = QStringLiteral("1");
    QCOMPARE(network->systemProxy(), proxy);
    QCOMPARE(network->httpProxy, host);
    QCOMPARE(network->httpProxyPort, port);
}

void TestNetworkSettings::proxyServerList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("host");
    QTest::newRow("https entry first") << "http=a.lan:80;https=b.lan:443" << "b.lan:443" << true << "b.lan";
    QTest::newRow("http entry") << "ftp=f.lan:21;http=a.lan:80" << "a.lan:80" << true << "a.lan";
    QTest::newRow("only ftp") << "ftp=f.lan:21;socks=s.lan:1" << "ftp=f.lan:21;socks=s.lan:1" << false << "";
    QTest::newRow("single") << "a.lan:80" << "a.lan:80" << true << "a.lan";
}

void TestNetworkSettings::proxyServerList()
{
    QFETCH(QString, text);
    QFETCH(QString, proxy);
    QFETCH(bool, split);
    QFETCH(QString, host);
    const ETConfigWindows::Proxy result = ETConfigWindows::parseProxyServer(text);
    QCOMPARE(result.proxy, proxy);
    QCOMPARE(result.split, split);
    QCOMPARE(result.host, host);
}

void TestNetworkSettings::serverUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("serverDtd");
    QTest::newRow("http") << "http://order.lan/zaro/controller" << "https://order.lan/zaro/controller"
                          << "http://order.lan/zaro/controller";
    QTest::newRow("https") << "https://order.lan:8443/c" << "https://order.lan:8443/c" << "http://order.lan:8443/c";
    QTest::newRow("bare host") << "order.lan/c" << "https://order.lan/c" << "http://order.lan/c";
    QTest::newRow("other scheme") << "ftp://order.lan/c" << "https://order.lan/c" << "http://order.lan/c";
    QTest::newRow("scheme upper case") << "HTTP://order.lan" << "https://order.lan" << "http://order.lan";
}

void TestNetworkSettings::serverUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, serverUrl);
    QFETCH(QString, serverDtd);
    ETConfigNetwork::instance()->setServerUrl(url);
    ETConfigNetwork::instance()->setServerDtd(url);
    QCOMPARE(storedValue(QStringLiteral("ServerURL")).toString(), serverUrl);
    QCOMPARE(storedValue(QStringLiteral("ServerDTD")).toString(), serverDtd);
    ETConfigNetwork::resetForTests();
    QCOMPARE(ETConfigNetwork::instance()->serverUrl, serverUrl);
    QCOMPARE(ETConfigNetwork::instance()->serverDtd, serverDtd);
}

void TestNetworkSettings::passwordGoesToKeyring()
{
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxyChoice = QStringLiteral("my");
    network->httpProxy = QStringLiteral("proxy.lan");
    network->httpProxyUseAuth = true;
    network->httpProxyLogin = QStringLiteral("erika");
    network->httpProxyPassword = QStringLiteral("S3cret-Proxy");
    network->httpProxyAuthMode = 2;
    network->save();

    const QByteArray bytes = storeBytes();
    QVERIFY(bytes.contains("HttpProxyLogin=erika\n"));
    QVERIFY(bytes.contains("HttpProxyAuthMode=2\n"));
    QVERIFY(!bytes.contains("S3cret-Proxy"));
    QVERIFY(!bytes.contains("HttpProxyPassword"));
    QCOMPARE(m_keyring.value(QStringLiteral("HttpProxyPassword")), QStringLiteral("S3cret-Proxy"));

    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    ETConfigNetwork::resetForTests();
    network = ETConfigNetwork::instance();
    QCOMPARE(network->proxyPassword(), QStringLiteral("S3cret-Proxy"));
    QVERIFY(network->useProxyAuthentication());

    // Clearing the password removes it from the keyring.
    network->httpProxyPassword.clear();
    network->save();
    QVERIFY(!m_keyring.contains(QStringLiteral("HttpProxyPassword")));
}

void TestNetworkSettings::legacyPasswordMoved()
{
    resetStore("[General]\nHttpProxyChoice=my\nHttpProxyLogin=erika\nHttpProxyPassword=OldClearText\n");
    QCOMPARE(ETConfigNetwork::instance()->proxyPassword(), QStringLiteral("OldClearText"));
    QVERIFY(!storeBytes().contains("OldClearText"));
    QVERIFY(storeBytes().contains("HttpProxyLogin=erika"));
    QCOMPARE(m_keyring.value(QStringLiteral("HttpProxyPassword")), QStringLiteral("OldClearText"));
}

void TestNetworkSettings::noKeyringKeepsSessionValue()
{
    // No session bus in the test environment, so no keyring answers.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumo-test-bus");
    ETKeyring::resetForTests();
    ETKeyring::instance()->setTimeout(5000);

    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxyLogin = QStringLiteral("erika");
    network->httpProxyPassword = QStringLiteral("OnlyInMemory");
    QTest::ignoreMessage(QtWarningMsg, "No keyring available; secrets are kept for this session only");
    network->save();
    QVERIFY(!ETKeyring::instance()->isAvailable());
    QVERIFY(!storeBytes().contains("OnlyInMemory"));

    ETConfigNetwork::resetForTests();
    QCOMPARE(ETConfigNetwork::instance()->proxyPassword(), QStringLiteral("OnlyInMemory"));

    if (bus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

LUMO_TEST(TestSettingsStore)
LUMO_TEST(TestEditorSettings)
LUMO_TEST(TestNetworkSettings)
#include "tst_settings.moc"
