#pragma once

#include "catalog/etproducttype.h"

#include "core/etxmltree.h"

#include <QList>
#include <QString>

class ETPhotoFunTemplate;

// Reads the "content" elements of theme-content packages: every content comes in versions
// for several book types, each a chain of content templates covering consecutive pages.
// Contents are numbered across all packages in reading order, from 101 on.
class ETPhotoFunContentFactory
{
public:
    // What a bookversion gives each of its content templates.
    struct BookVersion
    {
        QString theme;
        QString category;
        int contentNumber = 0;
        int orientation = 1;
        QString pathPrefix;
        QList<ETProductType> bookTypes;
        QString thumbnail;
        QString description;
    };

    static ETPhotoFunContentFactory *instance();
    // Test-only: the next content read is number 101 again.
    static void resetForTests();

    // Reads the content's bookversions. With a budget, at most that many templates are
    // made and the budget is lowered by each; it is -1 when a template was left out.
    void readContent(const ETXmlElement &content, int *budget = nullptr);
    void readBookVersion(const ETXmlElement &bookVersion, const QString &theme, const QString &category,
                         int contentNumber, int *budget = nullptr);
    // A new content template, entered in the registry.
    ETPhotoFunTemplate *createContentTemplate(const ETXmlElement &element, const BookVersion &version);

private:
    ETPhotoFunContentFactory() = default;
};
