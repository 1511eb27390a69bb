#pragma once

#include "catalog/etproducttype.h"

#include <QList>

class ETImage;
class ETPhotoFunControllerFotoBook;

// The flow every automatic photo book shares: take the book type, gather the pictures and
// settings (prepare), turn the photo-book editor's book into that type and page count
// (setup), fill it. The interactive builder asks the customer, the batch builder reads a
// description; both fill the book of the photo-book editor.
class ETAutoBookBuilderAbstract
{
public:
    ETAutoBookBuilderAbstract();
    virtual ~ETAutoBookBuilderAbstract();

    ETAutoBookBuilderAbstract(const ETAutoBookBuilderAbstract &) = delete;
    ETAutoBookBuilderAbstract &operator=(const ETAutoBookBuilderAbstract &) = delete;

    virtual ETProductType productType() const;
    // Builds the pages; the base does nothing.
    virtual bool fill();
    // Gathers pictures and settings; false cancels the build.
    virtual bool prepare() = 0;
    // Whether the book's present content is replaced.
    virtual bool startFromScratch() const;

    // prepare, setup and fill; false when prepare declined (nothing else happens then).
    bool build(const ETProductType &productType);
    // The editor's book becomes the builder's type and, when one is set, page count.
    void setup();

    int pageCount() const { return m_pageCount; }
    const QList<ETImage *> &images() const { return m_images; }
    ETImage *coverImage() const { return m_coverImage; }

protected:
    static ETPhotoFunControllerFotoBook *editor();

    // 0 keeps the book's page count.
    int m_pageCount = 0;
    ETProductType m_productType = ETProductType(ETProductType::UnknownCode);
    // Not owned.
    QList<ETImage *> m_images;
    ETImage *m_coverImage = nullptr;
};
