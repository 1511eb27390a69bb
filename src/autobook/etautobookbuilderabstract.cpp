#include "autobook/etautobookbuilderabstract.h"

#include "document/etfotobookconverter.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofunkindrules.h"

#include <QCoreApplication>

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
    ETPhotoFunModel *book = controller->model();
    if (book && book->productType() != m_productType) {
        // One undo step of its own, as the editor's change of binding is: the covers a
        // conversion takes away or makes come back with it, and undoing the filling keeps
        // the new binding.
        ETPhotoFunKindRules::recordModelChange(
            book, QCoreApplication::translate("ETAutoBookBuilder", "Bindung wechseln"), [this, book] {
                ETFotoBookConverter converter(book, m_productType);
                // A book whose content stays is converted only when the customer agrees.
                converter.setInteractive(!startFromScratch());
                return converter.convert();
            });
    }
    if (m_pageCount > 0)
        controller->changePageCount(m_pageCount, true);
    controller->emitLayoutAndBackgroundPageTypeChanged();
}
