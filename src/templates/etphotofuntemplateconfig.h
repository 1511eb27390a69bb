#pragma once

#include <QMetaType>

// The colouring of a background template: a hue in degrees (0 to 359) and a fading level
// (0 to 2). Negative values are the template queries' filters; (-1, -1) means "no colour".
class ETPhotoFunTemplateConfig
{
public:
    ETPhotoFunTemplateConfig() = default;
    ETPhotoFunTemplateConfig(int hue, int fading);

    int hue() const { return m_hue; }
    int fading() const { return m_fading; }
    bool isValid() const { return m_hue >= 0 && m_fading >= 0; }

    bool operator==(const ETPhotoFunTemplateConfig &other) const = default;

private:
    int m_hue = -1;
    int m_fading = -1;
};

Q_DECLARE_METATYPE(ETPhotoFunTemplateConfig)
