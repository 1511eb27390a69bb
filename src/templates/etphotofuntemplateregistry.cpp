#include "templates/etphotofuntemplateregistry.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/ettemplatecontentreaders.h"

#include <QDomElement>

namespace {

ETPhotoFunTemplateRegistry *s_instance = nullptr;

} // namespace

ETPhotoFunTemplateRegistry *ETPhotoFunTemplateRegistry::instance()
{
    if (!s_instance)
        s_instance = new ETPhotoFunTemplateRegistry;
    return s_instance;
}

void ETPhotoFunTemplateRegistry::resetForTests()
{
    delete s_instance;
    s_instance = new ETPhotoFunTemplateRegistry;
}

void ETPhotoFunTemplateRegistry::append(ETPhotoFunTemplate *photoFunTemplate)
{
    if (photoFunTemplate)
        m_templates.append(photoFunTemplate);
}

ETPhotoFunTemplate *ETPhotoFunTemplateRegistry::findTemplate(const QString &name) const
{
    for (ETPhotoFunTemplate *candidate : m_templates) {
        if (candidate->name() == name)
            return candidate;
    }
    return nullptr;
}

ETPhotoFunTemplate *ETPhotoFunTemplateRegistry::templateForProduct(const ETProductAbstract *product) const
{
    if (!product)
        return nullptr;
    QString type = product->orderTxtType();
    // A photo book's TYPE carries its page count ("ALB6_24"); templates name the format.
    if (type.startsWith(QLatin1String("ALB")))
        type = type.section(QLatin1Char('_'), 0, 0);
    for (ETPhotoFunTemplate *candidate : m_templates) {
        if (candidate->productTypeName() == type)
            return candidate;
    }
    return nullptr;
}

void ETPhotoFunTemplateRegistry::addTemplateDescription(const QString &productCode, const QDomNode &element,
                                                        const QString &theme)
{
    Q_UNUSED(theme)
    const ETProductAbstract *product =
        ETProductRegistry::instance()->productWithType(productCode, ETProductRegistry::AllKeyAccountTypes);
    if (!product)
        return;
    ETPhotoFunTemplate *target = templateForProduct(product);
    if (target) {
        target->clearAreas();
    } else {
        target = new ETPhotoFunTemplate;
        append(target);
    }
    const QDomElement description = element.toElement();
    target->setName(description.attribute(QStringLiteral("name")));
    target->setProductTypeName(description.attribute(QStringLiteral("product")));
    readTemplateTotalSize(target, description);
    readTemplateAreas(target, description);
}
