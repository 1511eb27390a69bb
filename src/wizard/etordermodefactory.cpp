#include "wizard/etordermodefactory.h"

#include "app/etprogrammode.h"
#include "app/etprogrammodeid.h"
#include "core/etappearanceconfig.h"

#include <QLabel>
#include <QVBoxLayout>

ETOrderModeFactory::ETOrderModeFactory(int typeMask)
    : ETModeFactory("order", nullptr)
    , m_typeMask(typeMask)
{
}

int ETOrderModeFactory::modeId() const
{
    return (m_typeMask & 1) ? ModeOrder : ModeBudgetOrder;
}

// The order-item list and its controller follow with the basket screens; until then the
// page only names the mode.
void ETOrderModeFactory::build()
{
    auto *page = new QWidget(parentWidget());
    applyAppearanceColor(page, ETAppearanceConfig::MainBackgroundColor);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    const QString title = modeId() == ModeOrder ? tr("Fotoabzüge bestellen") : tr("Budget-Fotoabzüge bestellen");
    layout->addWidget(new QLabel(QStringLiteral("<h2>%1</h2>").arg(title.toHtmlEscaped()), page));
    layout->addStretch(1);
    programMode(modeId())->addPage(page);
}
