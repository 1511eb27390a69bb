/*
 * Holds what the disc burners share, and the registry of burners to choose from. Looking up a
 * burner or listing the names first calls fillRegistry(), which enumerates the drives once and
 * then adds the image-file burner. The registry keeps plain pointers and deletes none of them; a
 * burner takes itself out in its destructor. The two waits poll probes that subclasses implement,
 * using a clock and a sleep that tests can replace.
 */
#include "transfer/etcdburner.h"

#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "transfer/etcdburnerrecdev.h"
#include "transfer/etcdburnerrecdevisoonly.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QRecursiveMutex>

namespace {

struct ETCDBurnerRegistry
{
    // Guards the fields below. It is recursive because fillRegistry() holds it while calling
    // registerBurner(), which locks it again on the same thread; a plain mutex would deadlock
    // there.
    QRecursiveMutex mutex;
    QList<ETCDBurner *> burners;
    QStringList texts;
    bool filled = false;
};

// Built on the first call, so a burner made during static initialisation already finds it ready.
ETCDBurnerRegistry &etCDBurnerRegistry()
{
    static ETCDBurnerRegistry registry;
    return registry;
}

// Shared by all burners, not kept for each one. The end of a wait does not set it back.
int etCDBurnerDiscWaitMode = 0;
std::function<qint64()> etCDBurnerTestNow;
std::function<void(int)> etCDBurnerTestSleep;

// Counts from the first call, so only differences between two results mean anything.
qint64 etCDBurnerNow()
{
    if (etCDBurnerTestNow)
        return etCDBurnerTestNow();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void etCDBurnerSleep(int milliseconds)
{
    if (etCDBurnerTestSleep)
        etCDBurnerTestSleep(milliseconds);
    else
        sleepMilliseconds(milliseconds);
}

QString etCDBurnerYesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

ETCDBurner::ETCDBurner() : QObject(nullptr) {}

ETCDBurner::~ETCDBurner()
{
    // A burner that goes away never stays behind in the registry.
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    registry.burners.removeAll(this);
}

void ETCDBurner::finish() {}

QList<int> ETCDBurner::speedList()
{
    return speedListFor(maxSpeed());
}

// A maximum of 16 gives 1, 2, 4, 8, 12, 16, and 10 gives 1, 2, 4, 8, 10. A maximum of 2 gives 1,
// 2, and zero or less gives an empty list.
QList<int> ETCDBurner::speedListFor(int maximum)
{
    QList<int> speeds;
    if (maximum > 0)
        speeds << 1;
    if (maximum > 1)
        speeds << 2;
    // Stops below the maximum, which is appended afterwards; with <= a maximum of 16 would be
    // listed twice.
    for (int speed = 4; speed < maximum; speed += 4)
        speeds << speed;
    // 1 and 2 are in the list already, so only a larger maximum is added here.
    if (maximum > 2)
        speeds << maximum;
    return speeds;
}

bool ETCDBurner::isVirtual() const
{
    return false;
}

int ETCDBurner::lastError() const
{
    return m_lastError;
}

// The time is tested before each sleep, so the wait can last longer than asked. With 12 seconds
// and probes that take no time, it probes at 0, 5, 10 and 15 seconds and then gives up.
bool ETCDBurner::waitReady(int seconds)
{
    const qint64 start = etCDBurnerNow();
    if (isUnitReady())
        return true;
    for (;;) {
        // Widened before multiplying, as the product would overflow an int above 2147483 seconds.
        if (etCDBurnerNow() - start > qint64(seconds) * 1000)
            return false;
        etCDBurnerSleep(5000);
        if (isUnitReady())
            return true;
    }
}

bool ETCDBurner::waitForDisc(int seconds)
{
    const qint64 start = etCDBurnerNow();
    // Set before the first probe, so that a readDiscStatus() that asks discWaitMode() sees 2 from
    // the start.
    etCDBurnerDiscWaitMode = 2;
    if (readDiscStatus())
        return true;
    int value = 0;
    for (;;) {
        if (etCDBurnerNow() - start > qint64(seconds) * 1000)
            return false;
        etCDBurnerSleep(1000);
        // A fixed step for each sleep, independent of the seconds asked for: 12 after the first,
        // 96 after the eighth.
        value += 12;
        emit progress(value);
        // Handles pending events inside the wait, so windows keep painting. Their handlers run
        // before the next probe, so none of them may delete this burner.
        QCoreApplication::processEvents();
        if (readDiscStatus())
            return true;
    }
}

bool ETCDBurner::isCancelled() const
{
    return m_cancelled;
}

// Only stores the flag; code at work has to ask isCancelled() in order to stop.
bool ETCDBurner::setCancelled(bool cancelled)
{
    m_cancelled = cancelled;
    return true;
}

void ETCDBurner::debugDump()
{
    // qCDebug evaluates its operands only when the category is enabled, so otherwise the burner is
    // not queried at all.
    qCDebug(lumoTransfer).noquote() << QStringLiteral("\ninternal name: ") + internalName()
                                           + QStringLiteral("\nexternal name: ") + externalName()
                                           + QStringLiteral("\nmaximum speed: ") + QString::number(maxSpeed())
                                           + QStringLiteral("\ncurrent speed: ") + QString::number(currentSpeed())
                                           + QStringLiteral("\ntest supported: ") + etCDBurnerYesNo(isTestSupported())
                                           + QStringLiteral("\nBUP supported: ")
                                           + etCDBurnerYesNo(isBufferUnderrunProtectionSupported())
                                           + QStringLiteral("\nBUP enabled: ") + etCDBurnerYesNo(isBufferUnderrunProtectionEnabled())
                                           + QStringLiteral("\nbuffer size: ") + QString::number(bufferSizeKB());
}

void ETCDBurner::cancel()
{
    // Goes through the virtual setter, so a subclass that overrides it also learns of a cancel
    // that comes through the slot.
    setCancelled(true);
}

void ETCDBurner::fillRegistry()
{
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    if (registry.filled)
        return;
    // Set first: the burners made here register themselves.
    registry.filled = true;
    ETCDBurnerRecDev::enumerateDrives();
    registerBurner(ETCDBurnerRecDevIsoOnly::isoOnlyInstance());
}

// Ignores null and a burner that is already listed. The registry does not become the owner, and
// registering does not start the enumeration.
void ETCDBurner::registerBurner(ETCDBurner *burner)
{
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    if (burner && !registry.burners.contains(burner))
        registry.burners.append(burner);
}

ETCDBurner *ETCDBurner::burner(unsigned index)
{
    fillRegistry();
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    // Compared as unsigned, so a negative number passed by a caller becomes a huge index and gives
    // null.
    return index < unsigned(registry.burners.size()) ? registry.burners.at(int(index)) : nullptr;
}

// Searches twice, so that a matching internal name wins even when an earlier burner has the same
// text as its external name.
ETCDBurner *ETCDBurner::burnerByName(const QString &name)
{
    fillRegistry();
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    for (ETCDBurner *candidate : std::as_const(registry.burners)) {
        if (candidate->internalName() == name)
            return candidate;
    }
    for (ETCDBurner *candidate : std::as_const(registry.burners)) {
        if (candidate->externalName() == name)
            return candidate;
    }
    return nullptr;
}

// Each call makes a new list that the caller must delete. Positions match the indexes of burner()
// as long as the registry does not change.
QStringList *ETCDBurner::externalNames()
{
    fillRegistry();
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    auto *names = new QStringList;
    for (ETCDBurner *candidate : std::as_const(registry.burners))
        names->append(candidate->externalName());
    return names;
}

// Does not fill the registry, so before the first lookup it holds only lines added by then. The
// lines are joined as HTML.
QString ETCDBurner::burnerListText()
{
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    return registry.texts.join(QStringLiteral("<br>"));
}

void ETCDBurner::addBurnerText(const QString &line)
{
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    registry.texts.append(line);
}

int ETCDBurner::discWaitMode()
{
    return etCDBurnerDiscWaitMode;
}

void ETCDBurner::resetRegistryForTests(bool enumerate)
{
    ETCDBurnerRecDev::deleteEnumeratedForTests();
    ETCDBurnerRegistry &registry = etCDBurnerRegistry();
    QMutexLocker lock(&registry.mutex);
    registry.burners.clear();
    registry.texts.clear();
    // When nothing is to be enumerated, the registry is marked as filled, so fillRegistry()
    // returns at once and tests see only the burners they register.
    registry.filled = !enumerate;
    etCDBurnerDiscWaitMode = 0;
}

void ETCDBurner::setWaitClockForTests(std::function<qint64()> now, std::function<void(int)> sleep)
{
    etCDBurnerTestNow = std::move(now);
    etCDBurnerTestSleep = std::move(sleep);
}
