/*
 * Answers for the program's version, build date and distribution from an XML configuration,
 * through one shared object created on first use. The version text is the override if set,
 * otherwise the file's value, and the numeric and padded forms are both derived from it. One mutex
 * guards creating and deleting the object, another the override.
 */
#include "core/etversionconfig.h"


#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

QMutex s_versionConfigMutex;
ETVersionConfig *s_versionConfig = nullptr;

} // namespace

ETVersionConfig::ETVersionConfig()
    : ETXMLConfig(QStringLiteral("version.xml"), true)
{
}

ETVersionConfig *ETVersionConfig::instance()
{
    QMutexLocker lock(&s_versionConfigMutex);
    if (!s_versionConfig)
        s_versionConfig = new ETVersionConfig;
    return s_versionConfig;
}

// Deletes the object, so a pointer taken from instance() earlier must not be used afterwards.
void ETVersionConfig::resetForTests()
{
    QMutexLocker lock(&s_versionConfigMutex);
    delete s_versionConfig;
    s_versionConfig = nullptr;
}

QString ETVersionConfig::version() const
{
    // Copied once, so the test and the return use the same text even if another thread changes the
    // override in between.
    const QString override = versionOverride();
    if (!override.isEmpty())
        return override;
    return attribute(QStringLiteral("version"), QStringLiteral("number"), QStringLiteral("1.0.0"));
}

void ETVersionConfig::setVersionOverride(const QString &version)
{
    QMutexLocker lock(&m_mutex);
    m_versionOverride = version;
}

QString ETVersionConfig::versionOverride() const
{
    QMutexLocker lock(&m_mutex);
    return m_versionOverride;
}

QDateTime ETVersionConfig::buildDate() const
{
    const QString date = attribute(QStringLiteral("build"), QStringLiteral("date"));
    if (date.isEmpty())
        return programBuildDate();
    return QDateTime::fromString(date, Qt::ISODate);
}

// Stamped by the build into a file of its own.
extern const char lumoBuildDateText[];

QDateTime ETVersionConfig::programBuildDate()
{
    return QDateTime::fromString(QString::fromLatin1(lumoBuildDateText), Qt::ISODate);
}

QString ETVersionConfig::buildDateString() const
{
    return buildDate().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString ETVersionConfig::distributionChannel() const
{
    return attribute(QStringLiteral("distribution"), QStringLiteral("channel"), QStringLiteral("default"));
}

QString ETVersionConfig::softwareSource() const
{
    return attribute(QStringLiteral("distribution"), QStringLiteral("softwaresource"), QStringLiteral("NN"));
}

int ETVersionConfig::versionNumber() const
{
    // Clamped after every step: a long or large version saturates instead of wrapping
    // into a negative or unrelated number.
    constexpr qint64 lowest = std::numeric_limits<int>::min();
    constexpr qint64 highest = std::numeric_limits<int>::max();
    qint64 number = 0;
    const QStringList parts = version().split(QLatin1Char('.'));
    // A part that is no number counts as 0, so 1.2.x gives 1002000. 3000.0.0 grows to 3000000,
    // then 3000000000, which is held at 2147483647. As the previous value is within int, the
    // multiplication cannot overflow qint64.
    for (const QString &part : parts)
        number = std::clamp(number * 1000 + part.toInt(), lowest, highest);
    return int(number);
}

QString ETVersionConfig::twoDigitVersion() const
{
    QStringList parts = version().split(QLatin1Char('.'));
    for (QString &part : parts) {
        // "5" becomes "005" and then "05", "10" stays "10", and an empty part becomes "00"; "123"
        // is left whole, since right(2) would cut it.
        if (part.size() < 3)
            part = (QStringLiteral("00") + part).right(2);
    }
    return parts.join(QLatin1Char('.'));
}
