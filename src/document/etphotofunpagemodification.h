#pragma once

#include "document/ettemplateinsertionstrategy.h"
#include "templates/etphotofuntemplatelist.h"

#include <QList>

class ETImage;

// What to do with one page in one call: templates to apply by an insertion strategy,
// pictures to place by a fill mode, and an image background.
class ETPhotoFunPageModification
{
public:
    enum FillMode {
        OverwriteImageAreas = 1,
        OverwriteStartAreaAndFillEmpty = 2,
        FillEmptyImageAreas = 3,
        PlaceNothing = 4,
        FillEmptyOrCreateOnSpread = 5,
    };

    // The three options are carried for the record's users.
    ETPhotoFunPageModification(int insertionStrategy, int fillMode, bool first, bool third, bool second,
                               int pageType);

    ETPhotoFunTemplateList templates() const { return m_templates; }
    void setTemplates(const ETPhotoFunTemplateList &templates) { m_templates = templates; }
    QList<ETImage *> images() const { return m_images; }
    void setImages(const QList<ETImage *> &images) { m_images = images; }
    bool firstOption() const { return m_firstOption; }
    bool secondOption() const { return m_secondOption; }
    bool thirdOption() const { return m_thirdOption; }
    int insertionStrategy() const { return m_insertionStrategy; }
    int fillMode() const { return m_fillMode; }
    int pageType() const { return m_pageType; }
    ETImage *imageBackground() const { return m_imageBackground; }
    bool imageBackgroundOnSpread() const { return m_imageBackgroundOnSpread; }
    void setImageBackground(ETImage *image, bool onSpread)
    {
        m_imageBackground = image;
        m_imageBackgroundOnSpread = onSpread;
    }

    // "Seitenbeschreibung:" with the templates and pictures to the debug log.
    void dump() const;

private:
    ETPhotoFunTemplateList m_templates;
    QList<ETImage *> m_images;
    bool m_firstOption;
    bool m_secondOption;
    bool m_thirdOption;
    int m_insertionStrategy;
    int m_fillMode;
    int m_pageType;
    bool m_imageBackgroundOnSpread = false;
    ETImage *m_imageBackground = nullptr;
};
