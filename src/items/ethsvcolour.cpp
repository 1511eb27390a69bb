#include "items/ethsvcolour.h"

#include <vector>

namespace {

struct HsvColourTables {
    std::vector<uchar> saturation = std::vector<uchar>(256 * 256);
    std::vector<uchar> lowest = std::vector<uchar>(256 * 256);

    HsvColourTables()
    {
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                // As QColor::toHsv: (max - min) / max, for a highest and a lowest channel.
                if (second < first) {
                    const float max = ETHsvColour::unit(first);
                    saturation[size_t(first << 8 | second)] =
                        uchar(ETHsvColour::to8((max - ETHsvColour::unit(second)) / max));
                }
                // As QColor's HSV to RGB: v * (1 - s), for a saturation and a value.
                const float s = ETHsvColour::unit(first);
                const float v = ETHsvColour::unit(second);
                lowest[size_t(first << 8 | second)] = uchar(ETHsvColour::to8(v * (1.0f - s)));
            }
        }
    }
};

const HsvColourTables &hsvColourTables()
{
    static const HsvColourTables tables;
    return tables;
}

} // namespace

ETHsvColour::ETHsvColour()
    : m_saturation(hsvColourTables().saturation.data())
    , m_lowest(hsvColourTables().lowest.data())
{
}
