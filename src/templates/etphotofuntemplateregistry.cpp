#include "templates/etphotofuntemplateregistry.h"

#include "catalog/etproductabstract.h"
#include "templates/etphotofuntemplate.h"

namespace {

ETPhotoFunTemplateRegistry *s_photoFunTemplateRegistry = nullptr;

} // namespace

ETPhotoFunTemplateRegistry *ETPhotoFunTemplateRegistry::instance()
{
    if (!s_photoFunTemplateRegistry)
        s_photoFunTemplateRegistry = new ETPhotoFunTemplateRegistry;
    return s_photoFunTemplateRegistry;
}

void ETPhotoFunTemplateRegistry::resetForTests()
{
    delete s_photoFunTemplateRegistry;
    s_photoFunTemplateRegistry = new ETPhotoFunTemplateRegistry;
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
