#pragma once

#include <QByteArray>
#include <QImage>

// Writes a picture as a baseline JPEG through libjpeg. The quantisation tables are the
// example tables of ITU-T T.81, scaled either by a quality of 1 to 100 as libjpeg scales
// them, or by a luminance and a chrominance factor each (see setFactors). The chrominance
// sampling is one of the four usual ones; an EXIF segment goes in as APP1.
class ETJpegEncoder
{
public:
    enum Subsampling { Subsampling444 = 0, Subsampling422 = 1, Subsampling420 = 2, Subsampling411 = 3 };

    // Quality 75, 4:2:0, no EXIF.
    ETJpegEncoder();

    // Both tables scaled as libjpeg scales them for this quality (1 worst to 100 best).
    void setQuality(int quality);
    // Each factor (0 to 255) scales its table by factor × 4 percent: 25 gives the standard
    // table itself (libjpeg's quality 50), 12.5 would be quality 75, 9 is about quality 82
    // and 11 about quality 78. 0 gives all ones, the finest the format knows.
    void setFactors(int luminanceFactor, int chrominanceFactor);
    // 0 4:4:4, 1 4:2:2, 2 4:2:0, 3 4:1:1; other values are clamped into 0 to 3.
    void setSubsampling(int subsampling);
    // The data of an APP1 segment (starting "Exif\0\0"); none when empty.
    void setExifSegment(const QByteArray &segment);

    // The JPEG file; empty when the image is null, too large for the format (65500 pixels a
    // side) or the library fails.
    QByteArray encode(const QImage &image) const;

    // The percentage by which a factor scales its table.
    static int scaleForFactor(int factor);

private:
    int m_luminanceScale;
    int m_chrominanceScale;
    int m_subsampling = Subsampling420;
    QByteArray m_exifSegment;
};
