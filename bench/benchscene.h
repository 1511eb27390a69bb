#pragma once

// A camera picture made up for the benchmarks: a scene (a gradient of its own colours with
// shapes of a third colour and a grain) at one of two exposures, encoded as a JPEG of quality
// 90; empty when it cannot be encoded.

#include "platform/jpegcodec/etjpegencoder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// The numbers that make a benchmark's scenes its own: the grain's seed, how much brighter the
// second exposure is, the hues and tones of the colours and the size of the shapes.
struct BenchSceneStyle
{
    quint32 seed = 4242u;
    int exposureLift = 7;
    int topSaturation = 110, topSaturationStep = 12, topValue = 245, topValueStep = 10;
    int bottomHue = 140, bottomSaturation = 190, bottomValue = 70, bottomValueStep = 14;
    int shapesHue = 80, shapesSaturation = 220, shapesValue = 225;
    int shapeWidth = 180, shapeWidthStep = 25, shapeHeight = 140, shapeHeightStep = 18;
};

inline QByteArray benchCameraScene(int scene, int exposure, const QSize &size, const BenchSceneStyle &style = {})
{
    QImage picture(size, QImage::Format_RGB32);
    quint32 noise = style.seed + quint32(scene * 2 + exposure);
    const QColor top = QColor::fromHsv(scene * 36, style.topSaturation + scene * style.topSaturationStep,
                                       style.topValue - scene * style.topValueStep);
    const QColor bottom = QColor::fromHsv((scene * 36 + style.bottomHue) % 360, style.bottomSaturation,
                                          style.bottomValue + scene * style.bottomValueStep);
    const QColor shapes = QColor::fromHsv((scene * 36 + style.shapesHue) % 360, style.shapesSaturation, style.shapesValue);
    const int shapeWidth = style.shapeWidth + scene * style.shapeWidthStep;
    const int shapeHeight = style.shapeHeight + scene * style.shapeHeightStep;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const int t = y * 256 / size.height();
        const int r0 = (top.red() * (256 - t) + bottom.red() * t) / 256;
        const int g0 = (top.green() * (256 - t) + bottom.green() * t) / 256;
        const int b0 = (top.blue() * (256 - t) + bottom.blue() * t) / 256;
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 29) + exposure * style.exposureLift;
            const bool shape = ((x / shapeWidth) + (y / shapeHeight)) % 3 == 0;
            line[x] = qRgb(qMin((shape ? shapes.red() : r0) + grain, 255), qMin((shape ? shapes.green() : g0) + grain, 255),
                           qMin((shape ? shapes.blue() : b0) + grain, 255));
        }
    }
    ETJpegEncoder encoder;
    encoder.setQuality(90);
    return encoder.encode(picture);
}
