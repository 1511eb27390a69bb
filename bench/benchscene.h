#pragma once

// A camera picture made up for the benchmarks: a scene (a gradient of its own colours with
// shapes of a third colour and a grain) at one of two exposures, encoded as a JPEG of quality
// 90; empty when it cannot be encoded.

#include "platform/jpegcodec/etjpegencoder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

inline QByteArray benchCameraScene(int scene, int exposure, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    quint32 noise = 4242u + quint32(scene * 2 + exposure);
    const QColor top = QColor::fromHsv(scene * 36, 110 + scene * 12, 245 - scene * 10);
    const QColor bottom = QColor::fromHsv((scene * 36 + 140) % 360, 190, 70 + scene * 14);
    const QColor shapes = QColor::fromHsv((scene * 36 + 80) % 360, 220, 225);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const int t = y * 256 / size.height();
        const int r0 = (top.red() * (256 - t) + bottom.red() * t) / 256;
        const int g0 = (top.green() * (256 - t) + bottom.green() * t) / 256;
        const int b0 = (top.blue() * (256 - t) + bottom.blue() * t) / 256;
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 29) + exposure * 7;
            const bool shape = ((x / (180 + scene * 25)) + (y / (140 + scene * 18))) % 3 == 0;
            line[x] = qRgb(qMin((shape ? shapes.red() : r0) + grain, 255), qMin((shape ? shapes.green() : g0) + grain, 255),
                           qMin((shape ? shapes.blue() : b0) + grain, 255));
        }
    }
    ETJpegEncoder encoder;
    encoder.setQuality(90);
    return encoder.encode(picture);
}
