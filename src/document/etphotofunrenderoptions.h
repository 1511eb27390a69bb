#pragma once

// The measures of the drawn calendar spiral, in page units (tenths of a millimetre). The
// page list model, the spread list model and the pages view each hold one and hand it to
// every page painter; it never changes after construction.
struct ETPhotoFunRenderOptions
{
    // Height of the drawn spiral strip.
    double spiralLoopHeight = 150.0;
    // Width of one loop.
    double spiralLoopWidth = 30.0;
    // Gap between two loops.
    double spiralLoopGap = 54.6;
    // Gap divided by loop width; used when the strip picture is composed.
    double spiralGapFactor = 1.82;
};
