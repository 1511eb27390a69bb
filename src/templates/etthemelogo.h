#pragma once

#include <QDomNode>
#include <QImage>
#include <QSize>

// A theme's logo for one product type: the picture and the size it is printed in, in
// tenths of a millimetre. The empty logo has a null picture and an invalid size.
class ETThemeLogo
{
public:
    ETThemeLogo() = default;
    ETThemeLogo(const QImage &image, const QSize &size);
    // A child of "logos": "filename" (lower-cased, inside the resource directory), "width"
    // (1140) and "height" (160).
    explicit ETThemeLogo(const QDomNode &node);

    QImage image() const { return m_image; }
    QSize size() const { return m_size; }
    bool isEmpty() const { return m_image.isNull() && !m_size.isValid(); }

private:
    QImage m_image;
    QSize m_size;
};
