/*
 * Turns a layout id into a switch of the program's mode. When a group is clicked, the chooser
 * dialog first narrows it to one id; then the basket is prepared, and last the photo order or a
 * product editor opens. The static startProduct skips the first two steps, so a caller that needs
 * them must do them beforehand.
 */
#include "ui/etstartscreenactioncreate.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etstartscreenproductchooser.h"

#include <QDebug>

namespace {

const QString Foto = QStringLiteral("foto");
const QString BudgetFoto = QStringLiteral("budgetfoto");

} // namespace

ETStartScreenActionCreate::ETStartScreenActionCreate(const QString &id, const QString &theme, bool group,
                                                     QObject *parent)
    : ETStartScreenAction(parent)
    , m_id(id)
    , m_theme(theme.isEmpty() ? QStringLiteral("normal") : theme)
    , m_group(group)
{
}

ETProductAbstract *ETStartScreenActionCreate::findProduct(const QString &id, bool byNameToo)
{
    ETProductRegistry *registry = ETProductRegistry::instance();
    // The type code wins over the visible name, so a code that matches one product hides another
    // product of that name.
    ETProductAbstract *product = registry->productWithType(id, ETProductRegistry::AllKeyAccountTypes);
    if (!product && byNameToo)
        product = registry->productWithName(id, ETProductRegistry::AllKeyAccountTypes);
    return product;
}

bool ETStartScreenActionCreate::isAvailable() const
{
    const QString lower = m_id.toLower();
    if (lower == BudgetFoto || lower == Foto)
        return true;
    if (!m_group)
        return findProduct(m_id, true) != nullptr;
    const QStringList ids = m_id.split(QLatin1Char(','));
    // One usable id is enough to keep the group's button. Names are not tried here, matching the
    // chooser, which also looks ids up by type code only.
    return std::any_of(ids.cbegin(), ids.cend(), [](const QString &id) {
        return id == BudgetFoto || id == Foto || findProduct(id, false);
    });
}

void ETStartScreenActionCreate::execute()
{
    QString id = m_id;
    if (m_group) {
        id = ETStartScreenProductChooser::choose(m_id);
        // Cancelling ends the action before the basket is touched.
        if (id.isEmpty())
            return;
    }
    ETModeSwitchboard *controller = ETModeSwitchboard::instance();
    // This has to come before the mode changes below: a false result ends the action without
    // requesting one. Every id other than "budgetfoto" passes false.
    if (!ETModeSwitchboard::instance()->prepareBasketForBudget(id == BudgetFoto))
        return;
    if (id == Foto) {
        controller->gotoOrderMode();
        return;
    }
    if (id == BudgetFoto) {
        controller->gotoBudgetOrderMode();
        return;
    }
    startProduct(id, m_theme, "ETStartScreenActionCreate::execute");
}

void ETStartScreenActionCreate::startProduct(const QString &id, const QString &theme, const char *logContext)
{
    ETProductAbstract *product = findProduct(id, true);
    if (!product) {
        qWarning("%s Konnte Produkt nicht finden", logContext);
        return;
    }
    ETModeSwitchboard *controller = ETModeSwitchboard::instance();
    ETPhotoFunTemplate *photoFunTemplate = ETPhotoFunTemplateRegistry::instance()->templateForProduct(product);
    if (!photoFunTemplate) {
        qWarning("%s Konnte Template nicht finden", logContext);
        controller->gotoOrderMode();
        return;
    }
    controller->enterPhotoFunMode(photoFunTemplate, product, theme);
}

QString ETStartScreenActionCreate::argumentText() const
{
    return QStringLiteral("%1: %2").arg(m_id, m_theme);
}
