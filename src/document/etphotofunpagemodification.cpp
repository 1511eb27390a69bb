/*
 * Stores the work order for one page as it was given and can list its templates and pictures in
 * the debug log.
 */
#include "document/etphotofunpagemodification.h"

#include "core/etlogging.h"
#include "items/etimage.h"
#include "templates/etphotofuntemplate.h"

#include <QDebug>

// The boolean parameters come in the order first, third, second; passing them in counting order
// compiles and swaps the last two.
ETPhotoFunPageModification::ETPhotoFunPageModification(int insertionStrategy, int fillMode, bool first, bool third,
                                                       bool second, int pageType)
    : m_firstOption(first)
    , m_secondOption(second)
    , m_thirdOption(third)
    , m_insertionStrategy(insertionStrategy)
    , m_fillMode(fillMode)
    , m_pageType(pageType)
{
}

void ETPhotoFunPageModification::dump() const
{
    qCDebug(lumoDocument) << "Seitenbeschreibung:";
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        // Null templates are skipped, whereas a null picture below still gets its line, with an
        // empty description.
        if (const ETPhotoFunTemplate *photoFunTemplate = m_templates.at(i))
            qCDebug(lumoDocument).noquote() << QStringLiteral("Template: %1").arg(photoFunTemplate->name());
    }
    for (const ETImage *image : m_images)
        qCDebug(lumoDocument).noquote() << QStringLiteral("Bild: %1").arg(image ? image->visibleDescription() : QString());
}
