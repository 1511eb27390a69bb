/*
 * Builds a logo from a given picture and size, or from an XML node that names a picture file.
 */
#include "templates/etthemelogo.h"

#include "core/etplatformindependent.h"
#include "core/etxmlhelpers.h"
#include "templates/etphotofunfiles.h"

ETThemeLogo::ETThemeLogo(const QImage &image, const QSize &size)
    : m_image(image)
    , m_size(size)
{
}

ETThemeLogo::ETThemeLogo(const QDomNode &node)
    : m_size(attributeInt(node, QStringLiteral("width"), 1140), attributeInt(node, QStringLiteral("height"), 160))
{
    const QString name = attributeString(node, QStringLiteral("filename")).toLower();
    // The size is set by now, so a logo without a usable file name keeps it and has a null
    // picture; with the default size isEmpty() is then false.
    if (name.isEmpty() || !ETPhotoFunFiles::checkName(name, QStringLiteral("Theme-Logo")))
        return;
    m_image = ETPhotoFunFiles::readPicture(
        ETPhotoFunFiles::resolveIn(ETPlatformIndependent::resourceDirectory(), name));
}
