#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The lines about the machine written to the log at every start, so that a user's log
// tells what the program ran on.
struct ETSystemFigures
{
    QString osName;
    int physicalMemoryKB = 0;
    QString processorName;
    int processorSpeedMHz = 0;
    QList<QSize> screens;
    QString applicationPath;
};

// The figures of this machine and process.
ETSystemFigures currentSystemFigures();

// The log lines for the figures, in their order.
QStringList systemInformationLines(const ETSystemFigures &figures);

// Writes the lines of this machine as debug lines of "lumo.core".
void logSystemInformation();
