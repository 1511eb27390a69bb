/*
 * Checks the picture correction against a slow reference built here with QColor and QImage pixel
 * access. A made-up picture is mirrored, then turned, then coloured by the reference, and each
 * test row compares that with what apply() returns for the same settings. Further tests compare
 * the HSV conversions with QColor's, the stop and progress callback with its expected calls, and
 * the colour of single pixels with the applied picture. The helpers in the unnamed namespace keep
 * no state, so the tests can run in any order.
 */
#include "lumotest.h"

#include "browse/eteasycorrection.h"
#include "items/ethsvcolour.h"
#include "items/imageeffects.h"

#include <QColor>
#include <QImage>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// Every kind of colour the conversions branch on: random ones, greys, near-greys, pure and
// dark saturated ones, in a picture large enough to be worked on in bands by threads.
QImage easyCorrectionTestPicture(int width = 300, int height = 240)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run, so a failing pixel can be found again. The
    // unsigned arithmetic below wraps at 32 bits, which the generator relies on.
    quint32 noise = 4711;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int r = int(noise >> 24);
            const int g = int((noise >> 16) & 0xFF);
            const int b = int((noise >> 8) & 0xFF);
            // The kind of colour comes from bits 4 to 6, below the bits used for the channels, so
            // it does not depend directly on their values. Five of the eight results keep the
            // random colour.
            switch ((noise >> 4) % 8) {
            case 0:
                line[x] = qRgb(r, r, r);
                break;
            case 1:
                // The blue channel is one level above the others, the smallest step away from
                // grey. At r = 255 the limit makes it a pure grey again.
                line[x] = qRgb(r, r, qMin(r + 1, 255));
                break;
            case 2:
                line[x] = qRgb(r, 0, g % 7);
                break;
            default:
                line[x] = qRgb(r, g, b);
                break;
            }
        }
    }
    return picture;
}

// The changes step by step as the correction window describes them, one pixel at a time
// through QColor: the reference the fast version must match.
QImage easyCorrectionTestTurned(const QImage &image, const ETEasyCorrection &settings)
{
    QImage result = image;
    // The origin function answers the reverse question: for a pixel of the new picture, which
    // pixel of the old one belongs there. That way each target pixel is filled exactly once.
    auto moved = [](const QImage &from, const QSize &size, const std::function<QPoint(int, int)> &origin) {
        QImage to(size, from.format());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                to.setPixel(x, y, from.pixel(origin(x, y)));
        }
        return to;
    };
    // Both read result through a reference. While moved() runs, result still holds the old
    // picture, since the assignment comes after the return, so they give the source size even when
    // the new picture is transposed.
    const auto w = [&result] { return result.width(); };
    const auto h = [&result] { return result.height(); };
    // Mirrors come before turns, and the order matters: a quarter turn and a mirror give a
    // different picture when swapped.
    if (settings.mirrorTopBottom)
        result = moved(result, result.size(), [&](int x, int y) { return QPoint(x, h() - 1 - y); });
    if (settings.mirrorLeftRight)
        result = moved(result, result.size(), [&](int x, int y) { return QPoint(w() - 1 - x, y); });
    // Only the remainder by 4 counts, so 5 turns equal 1. A remainder of 3 sets the loop limit to
    // 0 and is left to the single turn below. Clockwise at 300 by 240, the new pixel (0, 0) comes
    // from (0, 239), the old bottom left corner.
    for (int turn = 0; turn < (settings.quarterTurns % 4 == 3 ? 0 : settings.quarterTurns % 4); ++turn)
        result = moved(result, result.size().transposed(), [&](int x, int y) { return QPoint(y, h() - 1 - x); });
    // Three clockwise turns are one counter-clockwise turn: at 300 by 240 the new pixel (0, 0)
    // comes from (299, 0), the old top right corner.
    if (settings.quarterTurns % 4 == 3)
        result = moved(result, result.size().transposed(), [&](int x, int y) { return QPoint(w() - 1 - y, x); });
    return result;
}

// Handles the changes that need nothing but the pixel itself. Edge effects need neighbours and are
// sorted out by the caller; here they would fall to the default and leave the colour as it is.
QRgb easyCorrectionTestColour(const ETEasyCorrection &settings, QRgb pixel)
{
    const QColor colour(pixel | 0xFF000000u);
    const int r = colour.red();
    const int g = colour.green();
    const int b = colour.blue();
    // In mode 1 the sliders count and the effect is ignored. Hue 360 becomes 0, and the intensity
    // goes from percent to a fraction, so 45 becomes 0.45.
    if (settings.mode == 1)
        return tintColor(colour, settings.saturation, settings.brightness, settings.hue % 360,
                         settings.intensity / 100.0)
            .rgb();
    // The weights add up to 32, so white stays 255 and a grey pixel keeps its level.
    const int grey = (r * 11 + g * 16 + b * 5) / 32;
    switch (settings.effect) {
    case ETEasyCorrection::Grey:
        return qRgb(grey, grey, grey);
    case ETEasyCorrection::Sepia:
        // Red is raised and blue lowered by 25 within the range: grey 240 gives 255, 240, 215.
        return qRgb(qMin(grey + 25, 255), grey, qMax(grey - 25, 0));
    case ETEasyCorrection::FalseColours:
        // Red and green change places as well as being inverted: 200, 50, 10 becomes 205, 55, 245.
        return qRgb(255 - g, 255 - r, 255 - b);
    case ETEasyCorrection::Negative:
        return qRgb(255 - r, 255 - g, 255 - b);
    default:
        return colour.rgb();
    }
}

int easyCorrectionTestLevel(const QImage &image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
}

// Weighs the 3 by 3 square around (x, y), the kernel being stored row by row. The pixel must not
// lie on the border, or a neighbour would be outside the picture. The sign is dropped before the
// division, and results above 255 wrap round instead of being limited.
int easyCorrectionTestResponse(const QImage &image, int x, int y, const std::array<int, 9> &kernel, int divisor)
{
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += kernel[size_t(i)] * easyCorrectionTestLevel(image, x + i % 3 - 1, y + i / 3 - 1);
    return (std::abs(sum) / divisor) % 256;
}

QRgb easyCorrectionTestGrey(int level)
{
    return qRgb(level, level, level);
}

// The doubled inverse wraps at 256: level 0 gives 510, cut to 254, level 127 gives 256, cut to 0,
// and level 128 starts again at 254. An untouched border therefore comes out as 254, not 255.
int easyCorrectionTestInverted(int level)
{
    return (2 * (255 - level)) & 0xFF;
}

// The edge effects by their definitions: the grey of max(R, G, B), the 3 by 3 kernels, the
// border left black (or inverted black, or the picture's own colours for "Schärfer").
QImage easyCorrectionTestEdges(const QImage &image, int effect)
{
    const std::array<int, 9> sobelY = {1, 2, 1, 0, 0, 0, -1, -2, -1};
    const std::array<int, 9> sobelX = {1, 0, -1, 2, 0, -2, 1, 0, -1};
    const std::array<int, 9> relief = {1, 0, 1, 0, 0, 0, 1, 0, -2};
    const std::array<int, 9> drawing = {-16, -16, -16, -16, 127, -16, -16, -16, -16};
    // These weights add up to 32, the divisor used with them, so an even area keeps its level. The
    // left neighbour has weight 0, so the kernel is not symmetric.
    const std::array<int, 9> sharpen = {0, -16, 0, 0, 80, -16, 0, -16, 0};
    const bool inverted = effect == ETEasyCorrection::Drawing1 || effect == ETEasyCorrection::Drawing2;
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool border = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
            if (effect == ETEasyCorrection::Sharper) {
                const QRgb in = image.pixel(x, y);
                if (border) {
                    result.setPixel(x, y, in);
                    continue;
                }
                int e = easyCorrectionTestResponse(image, x, y, sharpen, 32);
                int h = 0;
                int s = 0;
                int v = 0;
                QColor(in).getHsv(&h, &s, &v);
                // A grey pixel has no hue to rebuild a colour from, so it keeps its own colour.
                if (s == 0) {
                    result.setPixel(x, y, in);
                } else if (s >= 100) {
                    // The wrapped response is always from 0 to 255, the range fromHsv accepts as a
                    // value.
                    result.setPixel(x, y, QColor::fromHsv(h, s, e).rgb());
                } else {
                    // For weak colours a response of 100 or less is replaced by the pixel's own
                    // value, so such pixels are not darkened.
                    if (e <= 100)
                        e = v;
                    const QColor mixed = QColor::fromHsv(h, s, e);
                    // The share of the sharpened colour grows with saturation: at s = 60 it is 60
                    // parts against 90 of the original, and at the highest value here, 99, it is
                    // 99 against 51.
                    result.setPixel(x, y, qRgb((qRed(in) * (150 - s) + mixed.red() * s) / 150,
                                               (qGreen(in) * (150 - s) + mixed.green() * s) / 150,
                                               (qBlue(in) * (150 - s) + mixed.blue() * s) / 150));
                }
                continue;
            }
            int level = 0;
            if (!border) {
                if (effect == ETEasyCorrection::Relief) {
                    level = easyCorrectionTestResponse(image, x, y, relief, 2);
                } else if (effect == ETEasyCorrection::Drawing2) {
                    level = easyCorrectionTestResponse(image, x, y, drawing, 127);
                } else {
                    const int a = easyCorrectionTestResponse(image, x, y, sobelY, 4);
                    const int b = easyCorrectionTestResponse(image, x, y, sobelX, 4);
                    // The combined slope can pass 255 and then wraps. With 255 at the top left,
                    // top and left neighbours and 0 elsewhere, both responses are 191, the root is
                    // 270 and the level becomes 14.
                    level = int(std::sqrt(double(a * a + b * b))) & 0xFF;
                }
            }
            result.setPixel(x, y, easyCorrectionTestGrey(inverted ? easyCorrectionTestInverted(level) : level));
        }
    }
    return result;
}

QImage easyCorrectionTestReference(const QImage &image, const ETEasyCorrection &settings)
{
    // Turning has to come first, because kernels such as the relief one are not symmetric and give
    // another result on an unturned picture.
    const QImage turned = easyCorrectionTestTurned(image, settings);
    if (!settings.hasColourChanges())
        return turned;
    const QList<int> edgeEffects = {ETEasyCorrection::Drawing1, ETEasyCorrection::Relief, ETEasyCorrection::Drawing2,
                                    ETEasyCorrection::Sharper, ETEasyCorrection::XRay};
    // Edge effects read unchanged neighbours from the turned picture and write to a separate one.
    // In mode 1 the effect number is ignored, even if it names an edge effect.
    if (settings.mode == 0 && edgeEffects.contains(settings.effect))
        return easyCorrectionTestEdges(turned, settings.effect);
    QImage result = turned;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x)
            result.setPixel(x, y, easyCorrectionTestColour(settings, turned.pixel(x, y)));
    }
    return result;
}

// The default values are the neutral slider positions, so a row names only what it changes.
// Intensity is in percent.
ETEasyCorrection easyCorrectionTestSettings(int mode, int effect, int turns, bool topBottom, bool leftRight,
                                            double saturation = 1.0, double brightness = 1.0, int hue = 0,
                                            double intensity = 0.0)
{
    ETEasyCorrection settings;
    settings.mode = mode;
    settings.effect = effect;
    settings.quarterTurns = turns;
    settings.mirrorTopBottom = topBottom;
    settings.mirrorLeftRight = leftRight;
    settings.saturation = saturation;
    settings.brightness = brightness;
    settings.hue = hue;
    settings.intensity = intensity;
    return settings;
}

} // namespace

// Lets the settings travel through QVariant, which the test table columns and QFETCH need. It has
// to stand outside the unnamed namespace and before the first use as a column type.
Q_DECLARE_METATYPE(ETEasyCorrection)

class TestEasyCorrection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots. One ending in _data fills the table for the slot of the same
    // name, so both names must be changed together.
    void hsvAsQColor();
    void matchesTheReference_data();
    void matchesTheReference();
    void stopsWhenAsked_data();
    void stopsWhenAsked();
    void previewColourIsTheAppliedColour_data();
    void previewColourIsTheAppliedColour();
};

void TestEasyCorrection::hsvAsQColor()
{
    const ETHsvColour hsv;
    // Every grey, and colours a few levels apart in every channel.
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += (r % 2 ? 5 : 4)) {
            for (int b = 0; b < 256; b += 3) {
                for (const QRgb rgb : {qRgb(r, g, b), qRgb(r, r, r)}) {
                    int h = 0, s = 0, v = 0, fastH = 0, fastS = 0, fastV = 0;
                    QColor(rgb).getHsv(&h, &s, &v);
                    hsv.toHsv(rgb, fastH, fastS, fastV);
                    if (fastH != h || fastS != s || fastV != v)
                        QFAIL(qPrintable(QStringLiteral("toHsv of %1").arg(QColor(rgb).name())));
                }
            }
        }
    }
    // Hue -1 is QColor's mark for a colour without a hue. The start of v moves with the hue, so
    // seven neighbouring hues together cover all values. Adding 7 keeps the start from being
    // negative: hue -1 starts at 6.
    for (int h = -1; h < 360; ++h) {
        for (int s = 0; s < 256; s += 6) {
            for (int v = (h + 7) % 7; v < 256; v += 7) {
                if (hsv.fromHsv(h, s, v) != QColor::fromHsv(h, s, v).rgb())
                    QFAIL(qPrintable(QStringLiteral("fromHsv of %1, %2, %3").arg(h).arg(s).arg(v)));
            }
        }
    }
}

void TestEasyCorrection::matchesTheReference_data()
{
    QTest::addColumn<ETEasyCorrection>("settings");
    QTest::addColumn<QImage::Format>("format");
    using S = ETEasyCorrection;
    const auto rgb = QImage::Format_RGB32;
    QTest::newRow("nothing") << easyCorrectionTestSettings(0, S::OriginalColours, 0, false, false) << rgb;
    QTest::newRow("grey") << easyCorrectionTestSettings(0, S::Grey, 0, false, false) << rgb;
    QTest::newRow("sepia") << easyCorrectionTestSettings(0, S::Sepia, 0, false, false) << rgb;
    QTest::newRow("false colours") << easyCorrectionTestSettings(0, S::FalseColours, 0, false, false) << rgb;
    QTest::newRow("negative") << easyCorrectionTestSettings(0, S::Negative, 0, false, false) << rgb;
    QTest::newRow("unknown effect") << easyCorrectionTestSettings(0, 8, 0, false, false) << rgb;
    QTest::newRow("drawing 1") << easyCorrectionTestSettings(0, S::Drawing1, 0, false, false) << rgb;
    QTest::newRow("relief") << easyCorrectionTestSettings(0, S::Relief, 0, false, false) << rgb;
    QTest::newRow("drawing 2") << easyCorrectionTestSettings(0, S::Drawing2, 0, false, false) << rgb;
    QTest::newRow("sharper") << easyCorrectionTestSettings(0, S::Sharper, 0, false, false) << rgb;
    QTest::newRow("x-ray") << easyCorrectionTestSettings(0, S::XRay, 0, false, false) << rgb;
    QTest::newRow("saturation up") << easyCorrectionTestSettings(1, 0, 0, false, false, 1.64) << rgb;
    QTest::newRow("saturation off") << easyCorrectionTestSettings(1, 0, 0, false, false, 0.0) << rgb;
    QTest::newRow("darker") << easyCorrectionTestSettings(1, 0, 0, false, false, 1.0, 0.5) << rgb;
    QTest::newRow("brighter") << easyCorrectionTestSettings(1, 0, 0, false, false, 1.0, 1.37) << rgb;
    QTest::newRow("tint") << easyCorrectionTestSettings(1, 0, 0, false, false, 1.0, 1.0, 200, 45) << rgb;
    QTest::newRow("full tint to 360") << easyCorrectionTestSettings(1, 0, 0, false, false, 1.0, 1.0, 360, 100) << rgb;
    QTest::newRow("all sliders") << easyCorrectionTestSettings(1, 0, 0, false, false, 1.4, 1.2, 77, 30) << rgb;
    QTest::newRow("turn only") << easyCorrectionTestSettings(0, 0, 1, false, false) << rgb;
    QTest::newRow("mirrors only") << easyCorrectionTestSettings(0, 0, 0, true, true) << rgb;
    QTest::newRow("half turn, sepia") << easyCorrectionTestSettings(0, S::Sepia, 2, false, false) << rgb;
    QTest::newRow("counter-clockwise, mirrored, x-ray")
        << easyCorrectionTestSettings(0, S::XRay, 3, true, false) << rgb;
    // Five turns count as one clockwise turn, which checks that the number is reduced by 4.
    QTest::newRow("clockwise, mirrored, sliders")
        << easyCorrectionTestSettings(1, 0, 5, false, true, 0.7, 1.1, 300, 60) << rgb;
    QTest::newRow("five turns, both mirrors, sharper")
        << easyCorrectionTestSettings(0, S::Sharper, 5, true, true) << rgb;
    QTest::newRow("alpha picture, turned, tinted")
        << easyCorrectionTestSettings(1, 0, 1, false, false, 1.2, 0.9, 20, 50) << QImage::Format_ARGB32;
    QTest::newRow("24-bit picture, negative") << easyCorrectionTestSettings(0, S::Negative, 0, true, false)
                                              << QImage::Format_RGB888;
}

void TestEasyCorrection::matchesTheReference()
{
    QFETCH(ETEasyCorrection, settings);
    QFETCH(QImage::Format, format);
    QImage picture = easyCorrectionTestPicture().convertToFormat(format);
    if (format == QImage::Format_ARGB32) {
        // Halves the opacity along a diagonal: the mask turns alpha 255 into 128 and leaves the
        // colour channels alone.
        for (int y = 0; y < picture.height(); ++y)
            picture.setPixel(y % picture.width(), y, picture.pixel(y % picture.width(), y) & 0x80FFFFFFu);
    }
    // A deep copy is needed, since a plain assignment would share the pixels, and a direct write
    // into that memory would then change both pictures unnoticed.
    const QImage before = picture.copy();
    const QImage expected = easyCorrectionTestReference(toRgb32Image(picture), settings);
    const QImage changed = settings.apply(picture);
    // The sizes must agree before the loop, which reads both pictures at the same positions.
    QCOMPARE(changed.size(), expected.size());
    // Within rounding: one level per channel.
    for (int y = 0; y < changed.height(); ++y) {
        for (int x = 0; x < changed.width(); ++x) {
            const QRgb got = changed.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            if (std::abs(qRed(got) - qRed(want)) > 1 || std::abs(qGreen(got) - qGreen(want)) > 1
                || std::abs(qBlue(got) - qBlue(want)) > 1)
                QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(got).name(), QColor(want).name())));
        }
    }
    // A changed colour is opaque; without a colour change the alpha stays.
    if (settings.hasColourChanges())
        QCOMPARE(qAlpha(changed.pixel(0, 0)), 255);
    // The caller's picture is never changed.
    QCOMPARE(picture, before);
}

void TestEasyCorrection::stopsWhenAsked_data()
{
    QTest::addColumn<ETEasyCorrection>("settings");
    QTest::addColumn<int>("goOn");
    QTest::newRow("sliders") << easyCorrectionTestSettings(1, 0, 0, false, false, 1.4, 1.2, 200, 30) << 10;
    QTest::newRow("turned effect") << easyCorrectionTestSettings(0, ETEasyCorrection::Sepia, 1, false, false) << 10;
    // An edge effect is asked before and after its one pass over the picture.
    QTest::newRow("edge effect") << easyCorrectionTestSettings(0, ETEasyCorrection::Relief, 0, false, false) << 0;
}

void TestEasyCorrection::stopsWhenAsked()
{
    QFETCH(ETEasyCorrection, settings);
    QFETCH(int, goOn);
    const QImage picture = easyCorrectionTestPicture(1000, 1600);
    // Told to stop after some rows, the work ends within the rows already begun.
    std::atomic_int calls{0};
    // With goOn at 10, ten calls are allowed and the eleventh says stop; with 0 the very first
    // does.
    const QImage stopped = settings.apply(picture, [&calls, goOn](int, int) { return ++calls <= goOn; });
    QVERIFY(stopped.isNull());
    // The limit leaves room for rows already under way in other threads, yet is far below the
    // picture's height.
    QVERIFY2(calls < 200, qPrintable(QString::number(int(calls))));

    // Not stopped, it reports every row once and ends at the whole.
    std::atomic_int last{0};
    const QImage whole = settings.apply(picture, [&last](int done, int total) {
        // Storing only the final count keeps a late call with a smaller number from overwriting
        // it. If the total is never reached, last stays 0 and the comparison fails.
        if (done == total)
            last = done;
        return true;
    });
    QVERIFY(!whole.isNull());
    // The total is counted in rows of the finished picture: after the quarter turn that is 1000,
    // not 1600.
    QCOMPARE(int(last), whole.height());
}

void TestEasyCorrection::previewColourIsTheAppliedColour_data()
{
    // The rows use no turn, mirror or edge effect, since the test compares equal positions and
    // transformColor is given a single colour without its neighbours.
    QTest::addColumn<ETEasyCorrection>("settings");
    QTest::newRow("grey") << easyCorrectionTestSettings(0, ETEasyCorrection::Grey, 0, false, false);
    QTest::newRow("sepia") << easyCorrectionTestSettings(0, ETEasyCorrection::Sepia, 0, false, false);
    QTest::newRow("false colours") << easyCorrectionTestSettings(0, ETEasyCorrection::FalseColours, 0, false, false);
    QTest::newRow("negative") << easyCorrectionTestSettings(0, ETEasyCorrection::Negative, 0, false, false);
    QTest::newRow("saturation, brightness and tint")
        << easyCorrectionTestSettings(1, 0, 0, false, false, 1.4, 0.8, 200, 30.0);
}

// The window's preview colours each pixel through transformColor; the applied picture must
// come out the same.
void TestEasyCorrection::previewColourIsTheAppliedColour()
{
    QFETCH(ETEasyCorrection, settings);
    const QImage picture = toRgb32Image(easyCorrectionTestPicture(40, 30));
    const QImage applied = settings.apply(picture);
    QCOMPARE(applied.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Alpha is set to opaque on both sides, so only the colour decides. Unlike the
            // comparison with the reference, this one allows no rounding difference.
            const QRgb preview = settings.transformColor(QColor(picture.pixel(x, y))).rgb() | 0xFF000000u;
            if (preview != (applied.pixel(x, y) | 0xFF000000u))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    }
}

// The moc output is included at the end because the Q_OBJECT class is declared in this source file
// and must be known before the generated code.
LUMO_TEST(TestEasyCorrection)
#include "tst_easycorrection.moc"
