#pragma once

#include "core/etxmltree.h"

#include <QString>

class ETPhotoFunTemplate;

// Reads templates from the "template" elements of the template packages. A process-wide
// singleton, created on first use.
class ETPhotoFunTemplateFactory
{
public:
    static ETPhotoFunTemplateFactory *instance();

    // A new template read from the element and entered in the template registry.
    ETPhotoFunTemplate *createTemplate(const ETXmlElement &element, const QString &defaultTheme);
    // Clears the template's slots and preview and reads it again from the element.
    void reReadTemplate(ETPhotoFunTemplate *photoFunTemplate, const ETXmlElement &element,
                        const QString &defaultTheme);
    // Attributes, localized description, frame colours and total size, slots, font size,
    // kind and selection category, in that order.
    void readTemplate(ETPhotoFunTemplate *photoFunTemplate, const ETXmlElement &element, const QString &defaultTheme);

    // The file read while the templates of a package are created, named by the log lines
    // of values out of bounds; empty outside a package.
    void setSourceFile(const QString &path) { m_sourceFile = path; }
    QString sourceFile() const { return m_sourceFile; }
    // Logs a value of the template that was out of bounds, with the file it came from.
    static void warnOutOfBounds(const ETPhotoFunTemplate *photoFunTemplate, const QString &what);
    // Keeps a total size only when both sides lie within 1..ETPhotoFunTemplate::MaxTotal.
    static void boundTotalSize(ETPhotoFunTemplate *photoFunTemplate);

private:
    ETPhotoFunTemplateFactory() = default;
    void readAttributes(ETPhotoFunTemplate *photoFunTemplate, const ETXmlElement &element,
                        const QString &defaultTheme);

    QString m_sourceFile;
};
