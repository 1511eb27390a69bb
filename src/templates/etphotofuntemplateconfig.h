#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>

// The colouring of a background template: a hue in degrees (0 to 359) and a fading level
// (0 to 2). Negative values are the template queries' filters: (-1, -1) asks for templates
// that are no colour variant, a hue of -2 or -3 for any template.
class ETPhotoFunTemplateConfig
{
public:
    ETPhotoFunTemplateConfig() = default;
    ETPhotoFunTemplateConfig(int hue, int fading);

    int hue() const { return m_hue; }
    int fading() const { return m_fading; }
    bool isValid() const { return m_hue >= 0 && m_fading >= 0; }

    bool operator==(const ETPhotoFunTemplateConfig &other) const = default;

    // The 36 colourings of a multicolor background: hues 0, 30 ... 330, and within each hue
    // the fadings 0, 1, 2. Built on first use and kept; colour variants point at entries.
    static const QList<ETPhotoFunTemplateConfig> &colorGrid();

    // An opaque copy of the picture in this hue: every pixel keeps its value, its
    // saturation is divided by 2 to the power of the fading. An invalid configuration
    // gives the picture unchanged.
    QImage colorize(const QImage &image) const;

private:
    int m_hue = -1;
    int m_fading = -1;
};

Q_DECLARE_METATYPE(ETPhotoFunTemplateConfig)
