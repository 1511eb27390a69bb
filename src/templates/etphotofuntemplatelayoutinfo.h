#pragma once

#include <QList>

class ETPhotoFunTemplate;

// The layout figures of one template that the automatic photo book chooses layouts by.
class ETPhotoFunTemplateLayoutInfo
{
public:
    ETPhotoFunTemplate *photoFunTemplate = nullptr;
    // Summed area of the image slots over the total area.
    double imageCoverage = 0.0;
    // Over the image slots, the larger side over the smaller one; 1 without image slots.
    double maxImageAspect = 1.0;
    // A slot is turned or covers part of an earlier one.
    bool hasRotatedOrOverlappingAreas = false;
    int portraitImageAreaCount = 0;
    // Landscape and square image slots.
    int otherImageAreaCount = 0;
    // Orientation of every image slot, in slot order (1 portrait, 2 landscape, 4 square).
    QList<int> imageAreaOrientations;
};
