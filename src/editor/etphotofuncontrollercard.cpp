/*
 * Runs the greeting card editor as a single sheet controller whose documents start with a fixed
 * product type. The constructor and newDocument() share one helper, so the first card and later
 * ones begin alike.
 */
#include "editor/etphotofuncontrollercard.h"

#include "document/etphotofunmodel.h"
#include "editor/etphotofunkindrules.h"
#include "ui/etleftsidecontroller.h"

namespace {

// A card the editor starts with: the folded card's product type until a template or the
// offer box chooses another.
ETPhotoFunModel *cardControllerNewCard()
{
    auto *card = new ETPhotoFunModelCard;
    card->setProductType(ETProductType(QStringLiteral("GC1S10"), ETProductType::GiftCode));
    return card;
}

} // namespace

ETPhotoFunControllerCard::ETPhotoFunControllerCard()
    : ETPhotoFunControllerSingleSheet(1, cardControllerNewCard())
{
}

ETPhotoFunControllerCard *ETPhotoFunControllerCard::instance()
{
    static ETPhotoFunControllerCard *s_instance = new ETPhotoFunControllerCard;
    return s_instance;
}

ETPhotoFunModel *ETPhotoFunControllerCard::newDocument() const
{
    return cardControllerNewCard();
}

void ETPhotoFunControllerCard::resetSelection()
{
    ETPhotoFunController::resetSelection();
    ETLeftSideController::instance()->setupCardTabs();
}

void ETPhotoFunControllerCard::openItem(ETAbstractItem *item)
{
    ETPhotoFunKindRules::openItemOfKind(this, item, "ETItemCard");
}

void ETPhotoFunControllerCard::changeTemplateByDoubleClick(ETPhotoFunTemplate *photoFunTemplate)
{
    // Cards pass EveryTarget, where books and calendars pass BookTargets and gifts LowerTargets.
    ETPhotoFunKindRules::changeTemplateByDoubleClick(this, photoFunTemplate,
                                                     ETPhotoFunKindRules::EveryTarget);
}
