/*
 * Checks the preferences dialog and its tabs against the settings they read and write. Most tests
 * follow one path: a tab reads the settings, its widgets are changed, the changes are applied, and
 * the settings object is then dropped so that the next access has to read the store again. Only
 * values that survive this step count as stored. The proxy password takes a separate way into a
 * keyring, here a map in memory that the test can look into. init() and cleanup() delete the store
 * file and reset the shared objects around each test and each data row.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "memorykeyring.h"

#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfig.h"
#include "core/etconfigeditor.h"
#include "core/etconfiggeneral.h"
#include "core/etconfigmemory.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "core/etversionconfig.h"
#include "items/etimagecache.h"
#include "platform/keyring/etkeyring.h"
#include "ui/etcoloredit.h"
#include "ui/etpreferenceseditor.h"
#include "ui/etpreferencesgeneral.h"
#include "ui/etpreferencesmemory.h"
#include "ui/etpreferencesproxy.h"
#include "ui/etpreferencesscreen.h"
#include "ui/etrequestercontroller.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// The about page and the dialog colours read the shipped configuration.
void useShippedResources(bool shipped)
{
    // Setting the directory is not enough, as configurations that were already read would keep
    // their old content. The three resets run in both directions, so the next access reads again
    // from the place now in force.
    if (shipped)
        ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    else
        ETPlatformIndependent::resetForTests();
    ETApplicationConfig::resetForTests();
    ETAppearanceConfig::resetForTests();
    ETVersionConfig::resetForTests();
}

void resetSettings()
{
    // The file has to go together with the instances. If only the instances were dropped, the next
    // access would bring back what an earlier test had stored.
    QFile::remove(ETConfig::storeFileName());
    ETConfigGeneral::resetForTests();
    ETConfigEditor::resetForTests();
    ETConfigNetwork::resetForTests();
    ETConfigMemory::resetForTests();
    ETImageCache::resetForTests();
}

// Returns the raw file, so a test can look for text that must not be there in any form. A file
// that can't be opened gives an empty result.
QByteArray storeBytes()
{
    QFile file(ETConfig::storeFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stores proxy settings as a previous session would have left them.
void storeProxy(const QString &choice, const QString &port, bool useAuth, int mode)
{
    // Only the values the data rows vary are parameters; host, login and password are fixed and
    // proxyReadAndStore() expects them again in the widgets. Dropping the instance after save()
    // forces the tab under test to work from the stored values.
    ETConfigNetwork *network = ETConfigNetwork::instance();
    network->httpProxyChoice = choice;
    network->httpProxy = QStringLiteral("proxy.example");
    network->httpProxyPort = port;
    network->httpProxyUseAuth = useAuth;
    network->httpProxyLogin = QStringLiteral("anna");
    network->httpProxyPassword = QStringLiteral("geheim-42");
    network->httpProxyAuthMode = mode;
    network->save();
    ETConfigNetwork::resetForTests();
}

} // namespace

// Tests either drive the shared dialog, when OK, Cancel or the choice of tab matters, or create a
// single tab on the stack and call readSettings() and applySettings() themselves.
class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogTabsAndAbout();
    void okStoresEveryTabCancelStoresNothing();
    void generalBrowseKeepsTextWhenCancelled();
    void editorDependentWidgets();
    void editorRoundTrip();
    void editorUnchangedCorrectionIsNotAnnounced();
    void proxyReadAndStore_data();
    void proxyReadAndStore();
    void proxyEnablesItsWidgets_data();
    void proxyEnablesItsWidgets();
    void proxyPasswordOnlyInTheKeyring();
    void memorySetsCacheBudget();

private:
    // Backs the keyring installed by init(), which holds a pointer to this map. It must therefore
    // outlive that keyring, and lets the tests see directly what was saved.
    QHash<QString, QString> m_keyring;
};

void TestPreferences::init()
{
    m_keyring.clear();
    // The keyring is replaced before the settings are reset and used, so passwords saved by a test
    // end up in the map and not in the keyring of the machine.
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    useShippedResources(true);
    resetSettings();
}

void TestPreferences::cleanup()
{
    ETPreferencesScreen::resetForTests();
    // The hook set by generalBrowseKeepsTextWhenCancelled() refers to local variables of that
    // test, so it must not stay in place after the test has ended.
    ETRequesterController::setFileDialogHookForTests(nullptr);
    // The settings are reset while the memory keyring is still installed; that keyring is removed
    // in the next step.
    resetSettings();
    ETKeyring::resetForTests();
    useShippedResources(false);
}

void TestPreferences::dialogTabsAndAbout()
{
    ETPreferencesScreen *screen = ETPreferencesScreen::instance();
    QCOMPARE(ETPreferencesScreen::instance(), screen);
    QCOMPARE(screen->windowTitle(), QStringLiteral("Einstellungen"));
    QCOMPARE(screen->size(), QSize(550, 500));
    QTabWidget *tabs = screen->tabWidget();
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    QCOMPARE(captions, QStringList({QStringLiteral("Allgemein"), QStringLiteral("Editor"), QStringLiteral("Netzwerk"),
                                    QStringLiteral("Speicher"), QStringLiteral("Über...")}));
    // One fewer than the five captions: the about page is part of the tab widget but not of the
    // list of settings tabs. It is reached by index 4 below.
    QCOMPARE(screen->tabs().size(), 4);
    QVERIFY(qobject_cast<ETPreferencesProxy *>(screen->networkTab()));
    QLabel *about = tabs->widget(4)->findChild<QLabel *>();
    QVERIFY(about->text().contains(QLatin1String("Version: ")));
    // The about text is longer than the fixed dialog is high: all of it can be seen, scrolling.
    tabs->setCurrentIndex(4);
    screen->show();
    // The label gets its final size only when the window is laid out and shown, so its height is
    // not measured before that.
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    // heightForWidth() tells how much height the wrapped text needs at the current width. A label
    // 400 high whose text needs 620 would be cut off and fail with the message "400 < 620".
    QVERIFY2(about->height() >= about->heightForWidth(about->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(about->height()).arg(about->heightForWidth(about->width()))));
    screen->hide();

    // A failed connection opens the dialog on the network tab.
    screen->setCurrentTab(screen->networkTab());
    QCOMPARE(tabs->currentWidget(), screen->networkTab());
}

void TestPreferences::okStoresEveryTabCancelStoresNothing()
{
    // Puts a known directory into the store, so the value expected after Cancel doesn't depend on
    // a default.
    ETConfigGeneral::instance()->setDirectorySave(QDir::homePath());
    ETConfigGeneral::instance()->save();
    ETPreferencesScreen *screen = ETPreferencesScreen::instance();
    // The positions match the captions checked in dialogTabsAndAbout(): 0 is "Allgemein" and 3 is
    // "Speicher".
    auto *general = qobject_cast<ETPreferencesGeneral *>(screen->tabs().at(0));
    auto *memory = qobject_cast<ETPreferencesMemory *>(screen->tabs().at(3));

    screen->show();
    QCOMPARE(general->dataDirectoryEdit()->text(), QDir::homePath());
    general->dataDirectoryEdit()->setText(QStringLiteral("/somewhere/else"));
    memory->cacheSlider()->setValue(640);
    screen->cancelPressed();
    // Without this the check could pass on the object in memory. A fresh instance shows what the
    // store holds after Cancel.
    ETConfigGeneral::resetForTests();
    QCOMPARE(ETConfigGeneral::instance()->directorySave, QDir::homePath());

    // Showing again reads the stored values, not the edited ones.
    screen->show();
    QCOMPARE(general->dataDirectoryEdit()->text(), QDir::homePath());
    const QString target = QDir::tempPath();
    general->dataDirectoryEdit()->setText(target);
    general->updateCheckBox()->setChecked(false);
    memory->cacheSlider()->setValue(640);
    screen->okPressed();
    QVERIFY(!screen->isVisible());

    // Both settings objects are dropped, so the three values below come from the store. They
    // belong to two different tabs, which shows that one OK applies more than the tab in front.
    ETConfigGeneral::resetForTests();
    ETConfigMemory::resetForTests();
    QCOMPARE(ETConfigGeneral::instance()->directorySave, target);
    QVERIFY(!ETConfigGeneral::instance()->showWarningLastUpdate);
    QCOMPARE(ETConfigMemory::instance()->imageCacheSize, 640);
}

void TestPreferences::generalBrowseKeepsTextWhenCancelled()
{
    QList<ETRequesterController::FileDialogRequest> requests;
    QString answer;
    // Replaces the real file dialog. Both variables are captured by reference: each request is
    // kept for the checks, and a later assignment to answer changes what the next dialog returns.
    ETRequesterController::setFileDialogHookForTests(
        [&](const ETRequesterController::FileDialogRequest &request) {
            requests << request;
            return answer;
        });
    ETPreferencesGeneral general;
    general.readSettings();
    const QString before = general.dataDirectoryEdit()->text();
    // The answer is still unset, which plays a cancelled dialog, so the text must stay as it was.
    general.browse();
    QCOMPARE(general.dataDirectoryEdit()->text(), before);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).kind, ETRequesterController::FileDialogRequest::Directory);
    QCOMPARE(requests.at(0).caption, QStringLiteral("Verzeichnis für die Daten der Applikation"));
    // The dialog opens at the directory that is currently in the field.
    QCOMPARE(requests.at(0).start, before);

    answer = QStringLiteral("/bilder");
    general.browsePicturesHome();
    QCOMPARE(general.picturesDirectoryEdit()->text(), answer);
    // The list keeps both requests; entry 0 is the cancelled one from above.
    QCOMPARE(requests.at(1).caption, QStringLiteral("Verzeichnis, in dem Sie ihre Bilder speichern"));
}

void TestPreferences::editorDependentWidgets()
{
    ETPreferencesEditor editor;
    editor.readSettings();
    QVERIFY(editor.helpLinesCheckBox()->isChecked());
    // The grid spacing follows the help lines check box: it can be edited only while help lines
    // are on.
    QVERIFY(editor.gridSpacingBox()->isEnabled());
    editor.helpLinesCheckBox()->setChecked(false);
    QVERIFY(!editor.gridSpacingBox()->isEnabled());

    // The default border width 0 leaves the colour button disabled.
    QVERIFY(!editor.borderColorEdit()->isEnabled());
    // The colour matters only with a visible border. Width 3 enables its button and going back to
    // 0 disables it again, so the link works in both directions.
    editor.borderWidthBox()->setValue(3);
    QVERIFY(editor.borderColorEdit()->isEnabled());
    editor.borderWidthBox()->setValue(0);
    QVERIFY(!editor.borderColorEdit()->isEnabled());
}

void TestPreferences::editorRoundTrip()
{
    ETPreferencesEditor editor;
    editor.readSettings();
    // The frame boxes show a yes or no setting as index 1 or 0. Both are switched below, so the
    // book goes from 1 to 0 and the calendar from 0 to 1, and each must come back inverted.
    QCOMPARE(editor.fotoBookFrameBox()->currentIndex(), 1);
    QCOMPARE(editor.calendarFrameBox()->currentIndex(), 0);
    QCOMPARE(editor.borderColorEdit()->color(), QColor(0xbb, 0xbb, 0xbb));

    // The spy watches the instance that is current now, so it has to be created before the
    // settings are applied and read before that instance is dropped.
    QSignalSpy helpLines(ETConfigEditor::instance(), &ETConfigEditor::helpLinesChanged);
    editor.helpLinesCheckBox()->setChecked(false);
    editor.gridSpacingBox()->setValue(12);
    editor.fotoBookFrameBox()->setCurrentIndex(0);
    editor.calendarFrameBox()->setCurrentIndex(1);
    editor.borderWidthBox()->setValue(25);
    editor.borderColorEdit()->setColor(QColor(0x12, 0x34, 0x56));
    editor.borderWarningCheckBox()->setChecked(true);
    editor.assistantCheckBox()->setChecked(false);
    editor.applySettings(true);
    // Eight widgets were changed, but this signal reports the help lines alone and must come
    // exactly once.
    QCOMPARE(helpLines.size(), 1);

    // From here on the values come from the store, not from the object the tab has just written
    // to.
    ETConfigEditor::resetForTests();
    ETConfigEditor *config = ETConfigEditor::instance();
    QVERIFY(!config->helpLines);
    QCOMPARE(config->gridSpacing, 12);
    QVERIFY(!config->adjustBoxesToFotos);
    QVERIFY(config->adjustBoxesToCalendar);
    QCOMPARE(config->defaultBorderWidth, 25);
    QCOMPARE(config->defaultBorderColor, QColor(0x12, 0x34, 0x56));
    QVERIFY(config->dontShowAreaTooCloseToBorderWarning());
    QVERIFY(!config->enableAssistant);

    // A second tab must derive its enabled widgets from the stored values, without a click: help
    // lines off disables the grid spacing, which still shows 12, and the border width 25 enables
    // the colour.
    ETPreferencesEditor again;
    again.readSettings();
    QVERIFY(!again.helpLinesCheckBox()->isChecked());
    QVERIFY(!again.gridSpacingBox()->isEnabled());
    QCOMPARE(again.gridSpacingBox()->value(), 12);
    QCOMPARE(again.calendarFrameBox()->currentIndex(), 1);
    QVERIFY(again.borderColorEdit()->isEnabled());
}

void TestPreferences::editorUnchangedCorrectionIsNotAnnounced()
{
    ETPreferencesEditor editor;
    editor.readSettings();
    QSignalSpy optimization(ETConfigEditor::instance(), &ETConfigEditor::defaultOptimizationChanged);
    // Applying without a change must not send the signal, or listeners would react to each OK.
    editor.applySettings(true);
    QCOMPARE(optimization.size(), 0);
    // Flips whatever state was read, so the test holds for either default.
    editor.optimizationCheckBox()->setChecked(!editor.optimizationCheckBox()->isChecked());
    editor.applySettings(true);
    QCOMPARE(optimization.size(), 1);
}

void TestPreferences::proxyReadAndStore_data()
{
    // The first four columns are what the store holds at the start, the next four what the tab
    // must show, and the last is the choice it writes back. shownMode is a position in the combo
    // box, not the stored number: stored 2 is shown at index 1 and 8 at index 2.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("useAuth");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("shownChoice");
    QTest::addColumn<QString>("shownPort");
    QTest::addColumn<bool>("shownAuth");
    QTest::addColumn<int>("shownMode");
    QTest::addColumn<QString>("storedChoice");
    QTest::newRow("own proxy with digest")
        << "my" << "3128" << true << 2 << int(ETPreferencesProxy::OwnProxy) << "3128" << true << 1 << "my";
    // The replacement is also saved: after applying, the store is expected to hold 8080 and not
    // the empty port.
    QTest::newRow("empty port becomes 8080")
        << "my" << "" << false << 8 << int(ETPreferencesProxy::OwnProxy) << "8080" << false << 2 << "my";
    // Authentication is stored as on, but it applies only to an own proxy. The tab shows it as
    // off, and applying writes it back as off.
    QTest::newRow("system proxy hides authentication")
        << "sys" << "3128" << true << 1 << int(ETPreferencesProxy::SystemProxy) << "3128" << false << 0 << "sys";
    // A choice the tab doesn't know is shown as no proxy and replaced in the store: "auto" goes in
    // and "no" comes out.
    QTest::newRow("unknown choice is no proxy")
        << "auto" << "3128" << false << 1 << int(ETPreferencesProxy::NoProxy) << "3128" << false << 0 << "no";
    // Mode 5 has no entry in the box, so the first one is shown and its value is stored in place
    // of the 5.
    QTest::newRow("unknown mode is Basic")
        << "my" << "3128" << true << 5 << int(ETPreferencesProxy::OwnProxy) << "3128" << true << 0 << "my";
}

void TestPreferences::proxyReadAndStore()
{
    QFETCH(QString, choice);
    QFETCH(QString, port);
    QFETCH(bool, useAuth);
    QFETCH(int, mode);
    QFETCH(int, shownChoice);
    QFETCH(QString, shownPort);
    QFETCH(bool, shownAuth);
    QFETCH(int, shownMode);
    QFETCH(QString, storedChoice);
    // The settings have to be in the store before the tab is created and reads them.
    storeProxy(choice, port, useAuth, mode);

    ETPreferencesProxy proxy;
    proxy.readSettings();
    QCOMPARE(proxy.choiceGroup()->checkedId(), shownChoice);
    QCOMPARE(proxy.hostEdit()->text(), QStringLiteral("proxy.example"));
    QCOMPARE(proxy.portEdit()->text(), shownPort);
    QCOMPARE(proxy.authenticationCheckBox()->isChecked(), shownAuth);
    QCOMPARE(proxy.modeBox()->currentIndex(), shownMode);
    QCOMPARE(proxy.loginEdit()->text(), QStringLiteral("anna"));
    QCOMPARE(proxy.passwordEdit()->text(), QStringLiteral("geheim-42"));
    QCOMPARE(proxy.passwordEdit()->echoMode(), QLineEdit::Password);

    proxy.applySettings(true);
    // Forces a fresh read, so the comparisons below look at what applySettings() has stored.
    ETConfigNetwork::resetForTests();
    ETConfigNetwork *network = ETConfigNetwork::instance();
    QCOMPARE(network->httpProxyChoice, storedChoice);
    QCOMPARE(network->httpProxyPort, shownPort);
    QCOMPARE(network->httpProxyUseAuth, shownAuth);
    // The box keeps the stored number as the data of each entry. Going through the shown index
    // gives the expected number even where the stored mode was unknown.
    QCOMPARE(network->httpProxyAuthMode, proxy.modeBox()->itemData(shownMode).toInt());
}

void TestPreferences::proxyEnablesItsWidgets_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("auth");
    QTest::addColumn<bool>("hostEnabled");
    QTest::addColumn<bool>("authEnabled");
    // The first two rows ask for authentication and still expect its widgets disabled, because the
    // choice of proxy outranks the check box.
    QTest::newRow("none") << int(ETPreferencesProxy::NoProxy) << true << false << false;
    QTest::newRow("system") << int(ETPreferencesProxy::SystemProxy) << true << false << false;
    QTest::newRow("own without login") << int(ETPreferencesProxy::OwnProxy) << false << true << false;
    QTest::newRow("own with login") << int(ETPreferencesProxy::OwnProxy) << true << true << true;
}

void TestPreferences::proxyEnablesItsWidgets()
{
    QFETCH(int, choice);
    QFETCH(bool, auth);
    QFETCH(bool, hostEnabled);
    QFETCH(bool, authEnabled);
    ETPreferencesProxy proxy;
    proxy.readSettings();
    // The test starts from an own proxy and only then goes to the choice of the row, so the first
    // two rows check that switching away disables the widgets again. For the last two the final
    // step changes nothing.
    proxy.choiceGroup()->button(ETPreferencesProxy::OwnProxy)->setChecked(true);
    proxy.authenticationCheckBox()->setChecked(auth);
    proxy.choiceGroup()->button(choice)->setChecked(true);
    QCOMPARE(proxy.hostEdit()->isEnabled(), hostEnabled);
    QCOMPARE(proxy.portEdit()->isEnabled(), hostEnabled);
    QCOMPARE(proxy.authenticationCheckBox()->isEnabled(), hostEnabled);
    QCOMPARE(proxy.modeBox()->isEnabled(), authEnabled);
    QCOMPARE(proxy.loginEdit()->isEnabled(), authEnabled);
    QCOMPARE(proxy.passwordEdit()->isEnabled(), authEnabled);
    // Five characters are enough for the highest port number, 65535.
    QCOMPARE(proxy.portEdit()->maxLength(), 5);
}

void TestPreferences::proxyPasswordOnlyInTheKeyring()
{
    ETPreferencesScreen *screen = ETPreferencesScreen::instance();
    auto *proxy = qobject_cast<ETPreferencesProxy *>(screen->networkTab());
    screen->show();
    proxy->choiceGroup()->button(ETPreferencesProxy::OwnProxy)->setChecked(true);
    proxy->hostEdit()->setText(QStringLiteral("proxy.example"));
    proxy->authenticationCheckBox()->setChecked(true);
    proxy->loginEdit()->setText(QStringLiteral("anna"));
    proxy->passwordEdit()->setText(QStringLiteral("Sehr-Geheim-7"));
    screen->okPressed();

    const QByteArray store = storeBytes();
    // Finding the login shows that the store was really written. Only then do the two checks for
    // the missing password mean something.
    QVERIFY(store.contains("HttpProxyLogin=anna"));
    QVERIFY(!store.contains("Sehr-Geheim-7"));
    QVERIFY(!store.contains("HttpProxyPassword"));
    // MemoryKeyring writes into the map of this test, so the entry can be read here without going
    // through the settings.
    QCOMPARE(m_keyring.value(QStringLiteral("HttpProxyPassword")), QStringLiteral("Sehr-Geheim-7"));

    // The next session shows it again, from the keyring.
    ETConfigNetwork::resetForTests();
    // The dialog object is the same as before, so proxy stays valid. Showing it reads the settings
    // again, now from a fresh instance.
    screen->show();
    QCOMPARE(proxy->passwordEdit()->text(), QStringLiteral("Sehr-Geheim-7"));
    QVERIFY(proxy->authenticationCheckBox()->isChecked());

    // A cleared password leaves nothing behind.
    proxy->passwordEdit()->clear();
    screen->okPressed();
    // The entry itself must be gone; an entry with an empty value would still be found by
    // contains().
    QVERIFY(!m_keyring.contains(QStringLiteral("HttpProxyPassword")));
    QVERIFY(!storeBytes().contains("HttpProxyPassword"));
}

void TestPreferences::memorySetsCacheBudget()
{
    ETPreferencesMemory memory;
    memory.readSettings();
    QCOMPARE(memory.cacheSlider()->minimum(), 128);
    QCOMPARE(memory.cacheSlider()->maximum(), 1024);
    memory.cacheSlider()->setValue(512);
    // The label follows the slider at once, before anything is applied. 512 lies within the range
    // of 128 to 1024 checked above, so the slider takes it unchanged.
    QCOMPARE(memory.cacheLabel()->text(), QStringLiteral("512 MB"));
    memory.highResolutionCheckBox()->setChecked(false);
    memory.applySettings(true);

    // 512 MB = 524288 KB, a third of it for each size class.
    QCOMPARE(ETImageCache::instance()->maxCost(1), 524288 / 3);
    // The division is a whole-number one: 524288 / 3 gives 174762, and the remaining 2 KB are not
    // handed out. Both classes checked here get the same share.
    QCOMPARE(ETImageCache::instance()->maxCost(4), 524288 / 3);
    // The cache limits above take effect at once in the running program; this part checks that the
    // same values were also stored for the next start.
    ETConfigMemory::resetForTests();
    QCOMPARE(ETConfigMemory::instance()->imageCacheSize, 512);
    QVERIFY(!ETConfigMemory::instance()->useHighResolution);
}

LUMO_TEST(TestPreferences)
#include "tst_preferences.moc"
