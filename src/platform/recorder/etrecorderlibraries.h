#pragma once

#include "platform/recorder/etrecorder.h"

// The default backend's two halves, each in the one file that includes its library.

// An image built by libisofs.
std::unique_ptr<ETRecorderImage> etRecorderCreateIsofsImage();
QString etRecorderIsofsVersion();

// Recorders driven by libburn.
QStringList etRecorderLibburnDriveAddresses();
std::unique_ptr<ETRecorderDrive> etRecorderOpenLibburnDrive(const QString &address);
QString etRecorderLibburnVersion();
