#pragma once

#include <QImage>
#include <QSize>

// What the automatic photo book measures of a picture's pixels (the ranking's sharpness,
// lightness and saturation, and the small square copy that look-alikes are compared by and a
// background colour is chosen by), taken from one decode of its file away from the window's
// thread (ETPhotoLooks::measure). A leaf of the cluster tree that holds them is rated by them
// instead of its picture being decoded where the rating runs.
struct ETPictureMeasures
{
    // What is asked of a picture's pixels; nothing by default.
    struct Asked
    {
        // The sharpness of the picture fitted into 500 by 500 (ETEvaluatorSobel::sharpnessOf).
        bool sharpness = false;
        // The mean lightness of the small copy as wide as the thumbnail, by a histogram of
        // that bucket width and region divisor (ETEvaluatorExposure); a width of 0 asks none.
        int lightnessBucket = 0;
        int lightnessRegion = 1;
        // Twice the mean saturation of that copy (ETEvaluatorColorfulness).
        bool saturation = false;
        // The side of the small copy asked for itself; 0 asks none.
        int copySide = 0;

        bool any() const { return sharpness || lightnessBucket > 0 || saturation || copySide > 0; }
    };

    // Whether the file could be read: nothing else is measured otherwise.
    bool read = false;
    double sharpness = 0;
    int lightness = 0;
    double saturation = 0;
    QImage copy;

    // What is asked, measured on the pictures one decode of the file made for the measures
    // (ETImageCacheThread::decodeForMeasures): the one fitted into 500 by 500 and its
    // thumbnail, of a picture shown at `shown`, whose aspect the small copies keep
    // (ETImage::smallCopy). Nothing read for a null picture.
    static ETPictureMeasures of(const QImage &midRes, const QImage &thumbnail, const QSize &shown, const Asked &asked);
};
