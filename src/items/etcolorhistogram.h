#pragma once

#include <QMap>

class QImage;

// Counts the pixels of the central part of a picture in buckets of lightness (channel 0),
// red (1), green (2) and blue (3), and answers the mean lightness. The exposure rating
// keeps one with bucket width 16 and region divisor 1.
class ETColorHistogram
{
public:
    enum Channel { Lightness = 0, Red = 1, Green = 2, Blue = 3 };

    // Both values are at least 1; smaller ones are taken as 1.
    ETColorHistogram(int bucketWidth, int regionDivisor);

    // Empties the histogram, then counts the centred region of (width / divisor) by
    // (height / divisor) pixels.
    void accumulate(const QImage &image);

    // Counts the image and answers the mean lightness in channel units (the mean bucket
    // scaled back). An image whose sampled region is empty answers 0.
    int meanLightness(const QImage &image);

    // The bucket counts of a channel; a channel not counted yet is created with a 0 for
    // every bucket.
    QMap<int, int> &channel(int number);

    int bucketWidth() const { return m_bucketWidth; }
    int regionDivisor() const { return m_regionDivisor; }
    int bucketCount() const;

private:
    int m_bucketWidth;
    int m_regionDivisor;
    QMap<int, QMap<int, int>> m_channels;
};
