#pragma once

#include <QColor>
#include <QImage>

#include <functional>

// The settings of the customer's correction of one picture, taken from the correction
// window, and the change they make. A plain value: the full picture is changed on a worker
// thread with a copy while the window stays responsive.
class ETEasyCorrection
{
public:
    // Answers whether to go on; told how many rows of the picture are done. The rows are
    // worked on by several threads, which may call it at the same time.
    using Progress = std::function<bool(int done, int total)>;

    enum Effect {
        OriginalColours = 0,
        Grey = 1,
        Sepia = 2,
        FalseColours = 3,
        Negative = 4,
        Drawing1 = 5,
        Relief = 6,
        Drawing2 = 7,
        Sharper = 10,
        XRay = 11,
    };

    // The tab shown: 0 the effects, 1 brightness and saturation.
    int mode = 0;
    int effect = OriginalColours;
    int quarterTurns = 0;
    bool mirrorTopBottom = false;
    bool mirrorLeftRight = false;
    double saturation = 1.0;
    double brightness = 1.0;
    // 0..359 degrees.
    int hue = 0;
    // 0..100 percent.
    double intensity = 0.0;

    bool hasColourChanges() const;
    bool hasChanges() const;
    QColor transformColor(const QColor &colour) const;
    // The picture turned, mirrored and recoloured; a null image when the progress asked to
    // stop. Without a colour change the pixels stay exactly as they were. Large pictures
    // are worked on in bands by several threads.
    QImage apply(const QImage &image, const Progress &progress = Progress()) const;
};
