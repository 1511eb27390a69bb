#pragma once

#include <QColor>
#include <QtGlobal>

#include <array>

// QColor's integer HSV conversions for the picture routines, without a QColor per pixel:
// toHsv answers as QColor(rgb).getHsv() and fromHsv as QColor::fromHsv(h, s, v).rgb(). They
// repeat Qt's float arithmetic step by step, in the same order, so that the results are
// QColor's to the last bit (the tests compare them with QColor); a faster formula would move
// some colours by a level or a degree, and a hue off by one degree moves a channel by up to
// four levels.
//
// What depends on two levels only (the saturation of a highest and a lowest channel, the
// lowest channel of a saturation and value) is looked up in tables built on first use; an
// object holds them for the loops of a picture.
class ETHsvColour
{
public:
    ETHsvColour();

    // Hue 0..359, -1 for greys; saturation and value 0..255. Inlined even at -O1: they are
    // the inner loops of the brightness mode and the edge enhancement.
    Q_ALWAYS_INLINE void toHsv(QRgb rgb, int &hue, int &saturation, int &value) const;
    // Hue -1..359 (-1: grey), saturation and value 0..255; opaque.
    Q_ALWAYS_INLINE QRgb fromHsv(int hue, int saturation, int value) const;

    // QColor's steps: a level as the float it computes with (QColor keeps a channel as
    // c * 257 over 65535), and such a float back to a level, rounded as QColor does.
    static float unit(int level) { return s_unit[level]; }
    static int to8(float unit) { return to8(qRound(unit * 65535)); }

private:
    // By highest << 8 | lowest channel.
    const uchar *m_saturation;
    // The lowest channel by saturation << 8 | value.
    const uchar *m_lowest;

    static constexpr std::array<float, 256> s_unit = [] {
        std::array<float, 256> unit{};
        for (int c = 0; c < 256; ++c)
            unit[c] = float(c * 257) / 65535.0f;
        return unit;
    }();

    // A hue of whole degrees as QColor turns it into a sector of 60 degrees and the fraction
    // within it (hundredths of a degree over 6000).
    struct Sector {
        int index;
        float fraction;
        float rest; // 1 - fraction, as QColor computes it
    };
    static constexpr std::array<Sector, 360> s_sectors = [] {
        std::array<Sector, 360> sectors{};
        for (int h = 0; h < 360; ++h) {
            const float position = float(h * 100) / 6000.0f;
            const int index = int(position);
            const float fraction = position - float(index);
            sectors[h] = {index, fraction, 1.0f - fraction};
        }
        return sectors;
    }();

    // A 16-bit component back to 0..255.
    static constexpr int to8(int component) { return (component + 128) / 257; }
};

void ETHsvColour::toHsv(QRgb rgb, int &hue, int &saturation, int &value) const
{
    const int red = qRed(rgb);
    const int green = qGreen(rgb);
    const int blue = qBlue(rgb);
    const int high = qMax(red, qMax(green, blue));
    const int low = qMin(red, qMin(green, blue));
    value = high;
    if (high == low) {
        hue = -1;
        saturation = 0;
        return;
    }
    const float r = s_unit[red];
    const float g = s_unit[green];
    const float b = s_unit[blue];
    const float delta = s_unit[high] - s_unit[low];
    saturation = m_saturation[high << 8 | low];
    float h = 0;
    if (red == high)
        h = (g - b) / delta;
    else if (green == high)
        h = 2.0f + (b - r) / delta;
    else
        h = 4.0f + (r - g) / delta;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    hue = qRound(h * 100) / 100;
}

QRgb ETHsvColour::fromHsv(int hue, int saturation, int value) const
{
    if (saturation == 0 || hue < 0)
        return qRgb(value, value, value);
    const Sector &sector = s_sectors[hue];
    const float s = s_unit[saturation];
    const float v = s_unit[value];
    const int p = m_lowest[saturation << 8 | value];
    if (sector.index & 1) {
        const int q = to8(v * (1.0f - (s * sector.fraction)));
        switch (sector.index) {
        case 1:
            return qRgb(q, value, p);
        case 3:
            return qRgb(p, q, value);
        default:
            return qRgb(value, p, q);
        }
    }
    const int t = to8(v * (1.0f - (s * sector.rest)));
    switch (sector.index) {
    case 0:
        return qRgb(value, t, p);
    case 2:
        return qRgb(p, value, t);
    default:
        return qRgb(t, p, value);
    }
}
