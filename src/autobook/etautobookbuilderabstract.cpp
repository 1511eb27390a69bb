#include "autobook/etautobookbuilderabstract.h"

#include "document/etfotobookconverter.h"
#include "editor/etphotofuncontrollerfotobook.h"

ETAutoBookBuilderAbstract::ETAutoBookBuilderAbstract() = default;

ETAutoBookBuilderAbstract::~ETAutoBookBuilderAbstract() = default;

ETProductType ETAutoBookBuilderAbstract::productType() const
{
    return m_productType;
}

bool ETAutoBookBuilderAbstract::fill()
{
    return true;
}

bool ETAutoBookBuilderAbstract::startFromScratch() const
{
    return true;
}

ETPhotoFunControllerFotoBook *ETAutoBookBuilderAbstract::editor()
{
    return ETPhotoFunControllerFotoBook::instance();
}

bool ETAutoBookBuilderAbstract::build(const ETProductType &productType)
{
    m_productType = productType;
    if (!prepare())
        return false;
    setup();
    return fill();
}

void ETAutoBookBuilderAbstract::setup()
{
    ETPhotoFunControllerFotoBook *controller = editor();
    if (ETPhotoFunModel *book = controller->model()) {
        ETFotoBookConverter converter(book, m_productType);
        // A book whose content stays is converted only when the customer agrees.
        converter.setInteractive(!startFromScratch());
        converter.convert();
    }
    if (m_pageCount > 0)
        controller->changePageCount(m_pageCount, true);
    controller->emitLayoutAndBackgroundPageTypeChanged();
}
