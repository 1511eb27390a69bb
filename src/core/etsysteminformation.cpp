/*
 * Gathers figures about the machine and the program's folder into one record, turns the record
 * into text lines and sends these to the debug log. The formatting step asks the system nothing,
 * so the same figures give the same lines.
 */
#include "core/etsysteminformation.h"

#include "core/etlogging.h"
#include "core/etplatformindependent.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

ETSystemFigures currentSystemFigures()
{
    const ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    ETSystemFigures figures;
    figures.osName = platform->osName();
    figures.physicalMemoryKB = platform->totalPhysicalMemory();
    figures.processorName = platform->processorName();
    figures.processorSpeedMHz = platform->processorSpeed();
    // A batch run may have no GUI application, and the screen list needs one; the cast then yields
    // null and the list stays empty, which leaves "Screens:" alone on its line.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (const QScreen *screen : QGuiApplication::screens())
            figures.screens.append(screen->geometry().size());
    }
    figures.applicationPath = QCoreApplication::applicationDirPath();
    return figures;
}

QStringList systemInformationLines(const ETSystemFigures &figures)
{
    QString screens = QStringLiteral("Screens:");
    for (const QSize &size : figures.screens)
        screens += QStringLiteral(" [%1x%2]").arg(size.width()).arg(size.height());
    // The division drops the remainder: 16303428 KB reads as 15921 MB.
    return {
        QStringLiteral("OSVersion :") + figures.osName,
        QStringLiteral("RAM installed: %1 MB").arg(figures.physicalMemoryKB / 1024),
        QStringLiteral("Processor Name: %1 ").arg(figures.processorName),
        QStringLiteral("Processor Speed: %1 MHz").arg(figures.processorSpeedMHz),
        screens,
        QStringLiteral("main. applicationPath: ") + figures.applicationPath + QStringLiteral(" +drop"),
    };
}

void logSystemInformation()
{
    // Without noquote() QDebug would put each line in quotes and escape its special characters.
    for (const QString &line : systemInformationLines(currentSystemFigures()))
        qCDebug(lumoCore).noquote() << line;
}
