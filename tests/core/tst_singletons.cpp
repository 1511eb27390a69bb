/*
 * Checks that the first call for a shared object from many threads at once creates one object and
 * hands it to every caller. A table pairs each singleton's reset with a call that fetches its
 * instance, and the test runs once per table entry. In each round it resets the singleton, lines
 * eight threads up behind semaphores, lets them go together and compares the addresses they got.
 * Keyring and resource directory are set up before each test, and the singletons are reset after
 * it.
 */
#include "lumotest.h"
#include "lumotestutil.h"
#include "memorykeyring.h"

#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfigeditor.h"
#include "core/etconfiggeneral.h"
#include "core/etconfigmemory.h"
#include "core/etconfignetwork.h"
#include "core/etplatformindependent.h"
#include "core/etversionconfig.h"
#include "platform/keyring/etkeyring.h"

#include <QSemaphore>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The instance is passed as a bare address, so unrelated classes fit one table. The test compares
// these addresses and does not look inside the objects.
struct Singleton {
    const char *name;
    std::function<void()> reset;
    std::function<const void *()> instance;
};

const std::vector<Singleton> &singletons()
{
    // Built once and const from then on, so the worker threads can read an entry through a
    // reference without a lock.
    static const std::vector<Singleton> list = {
        {"general settings", &ETConfigGeneral::resetForTests, [] { return (const void *)ETConfigGeneral::instance(); }},
        {"editor settings", &ETConfigEditor::resetForTests, [] { return (const void *)ETConfigEditor::instance(); }},
        {"memory settings", &ETConfigMemory::resetForTests, [] { return (const void *)ETConfigMemory::instance(); }},
        {"network settings", &ETConfigNetwork::resetForTests, [] { return (const void *)ETConfigNetwork::instance(); }},
        {"version", &ETVersionConfig::resetForTests, [] { return (const void *)ETVersionConfig::instance(); }},
        {"appearance", &ETAppearanceConfig::resetForTests, [] { return (const void *)ETAppearanceConfig::instance(); }},
        {"application", &ETApplicationConfig::resetForTests,
         [] { return (const void *)ETApplicationConfig::instance(); }},
        {"platform",
         [] {
             ETPlatformIndependent::resetForTests();
             // The test resets before each round, after init has run, so the directory has to be
             // given again here.
             ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
         },
         [] { return (const void *)ETPlatformIndependent::instance(); }},
    };
    return list;
}

void resetAll()
{
    for (const Singleton &singleton : singletons())
        singleton.reset();
}

} // namespace

// The upload and loader threads read the configuration too, and may be the first to ask.
class TestSingletons : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstCreationFromManyThreads_data();
    void firstCreationFromManyThreads();

private:
    // Belongs to the test object, so the pointer init hands to the keyring stays valid while tests
    // run.
    QHash<QString, QString> m_keyring;
};

void TestSingletons::init()
{
    ETKeyring::resetForTests(std::make_unique<LumoTest::MemoryKeyring>(&m_keyring));
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
}

void TestSingletons::cleanup()
{
    // Objects made on the test's threads go; the next tests make their own.
    resetAll();
    // The platform entry in the table sets the resource directory after its reset, so a plain
    // reset has to follow resetAll.
    ETPlatformIndependent::resetForTests();
    ETKeyring::resetForTests();
}

void TestSingletons::firstCreationFromManyThreads_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(singletons().size()); ++i)
        QTest::newRow(singletons().at(i).name) << i;
}

void TestSingletons::firstCreationFromManyThreads()
{
    QFETCH(int, index);
    const Singleton &singleton = singletons().at(index);
    constexpr int kThreads = 8;
    // A race may not show in one try; the reset gives every round its own first creation.
    for (int round = 0; round < 5; ++round) {
        singleton.reset();
        QSemaphore ready;
        QSemaphore go;
        // Sized before any thread starts, so nothing reallocates and each thread writes its own
        // slot without a lock.
        std::vector<const void *> seen(kThreads, nullptr);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop goes on changing it; the rest is by
            // reference and must outlive the threads.
            threads.emplace_back(QThread::create([&, i] {
                ready.release();
                go.acquire();
                seen[i] = singleton.instance();
            }));
            threads.back()->start();
        }
        // Returns once all eight threads have released, so none is still starting up when the gate
        // opens.
        ready.acquire(kThreads);
        go.release(kThreads);
        // Joining makes the writes to the slots visible here before they are read.
        for (const auto &thread : threads)
            QVERIFY(thread->wait());
        const void *expected = singleton.instance();
        QVERIFY(expected);
        for (const void *object : seen)
            QCOMPARE(object, expected);
    }
}

LUMO_TEST(TestSingletons)
#include "tst_singletons.moc"
