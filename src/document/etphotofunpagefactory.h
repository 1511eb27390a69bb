#pragma once

#include "catalog/etproducttype.h"

#include <QList>
#include <QString>

class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunTemplate;
class ETTheme;

// Makes the pages of a document and dresses each new page with the default templates of
// its page type, so that it shows its background, layout or fixed cover design at once.
// A short-lived value: the document builds one for each page it creates. The per-type
// recipes are public because the book-type converter dresses converted covers as new ones.
// Templates the registry does not have are skipped.
class ETPhotoFunPageFactory
{
public:
    // For the document's product type.
    explicit ETPhotoFunPageFactory(ETPhotoFunModel *model);
    ETPhotoFunPageFactory(ETPhotoFunModel *model, const ETProductType &productType);
    virtual ~ETPhotoFunPageFactory();

    // A new page of the type for the document's page list model; never null. `position` is
    // the page's place in its spread (ETPhotoFunPagePosition).
    virtual ETPhotoFunPage *createPhotoFunPage(int row, int pageType, const ETTheme &theme, int position);
    // Dresses a page as createPhotoFunPage dresses a new one of its page type.
    void setupPage(ETPhotoFunPage *page, int row, const ETTheme &theme, int position);

    void setupSpinePage(ETPhotoFunPage *page);
    void setupFrontCover(ETPhotoFunPage *page);
    void setupBackCover(ETPhotoFunPage *page);
    void setupFoilCover(ETPhotoFunPage *page);
    void setupNormalPage(ETPhotoFunPage *page, int row, const ETTheme &theme);
    void setupEmptyPage(ETPhotoFunPage *page);
    void setupFullCover(ETPhotoFunPage *page, const QString &templateName, const ETTheme &theme);
    void setupCromolinenCover(ETPhotoFunPage *page);
    void setupLeatherCover(ETPhotoFunPage *page);
    // From the templates the product type's configuration names for the theme, page type
    // and position.
    void setupCalendarPage(ETPhotoFunPage *page, int row, const ETTheme &theme, int position, bool lock);
    // Applies the templates in order, nulls skipped; `lock` fixes the page's template then.
    void applyTemplates(ETPhotoFunPage *page, const QList<ETPhotoFunTemplate *> &templates, bool lock);

    ETProductType productType() const { return m_productType; }

private:
    ETPhotoFunModel *m_model;
    ETProductType m_productType;
};
