/*
 * Holds the program's loaded templates and answers lookups by scanning the list. The first
 * instance() call creates the one shared registry and then builds package objects from the XML
 * files it finds. getTemplates() is the filter behind the layout, background and sub-category
 * queries; the other lookups apply tests of their own. A reload moves the old templates into
 * m_replaced instead of freeing them, and the destructor frees both groups. Theme and, for
 * sub-categories, product type are read from the current editor, so an identical call can give
 * another result once the editor changes.
 */
#include "templates/etphotofuntemplateregistry.h"

#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etlogging.h"
#include "templates/etcurrenteditor.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofunpackage.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatefactory.h"
#include "templates/ettheme.h"

#include <QDebug>
#include <QHash>

#include <algorithm>

namespace {

ETPhotoFunTemplateRegistry *s_templateRegistry = nullptr;

// Content types of theme contents: content page and contents 0 to 4.
constexpr int registryThemeContentTypes = 0x1f4;
// Compared with == in getTemplates(), not tested as a bit: a background type that combines 2 with
// other bits does not count as a foreground there.
constexpr int registryForegroundMask = 2;
constexpr int registryAllPageTypes = 4095;

ETCurrentEditor *registryCurrentController()
{
    return ETCurrentEditor::current();
}

} // namespace

ETPhotoFunTemplateRegistry *ETPhotoFunTemplateRegistry::instance()
{
    if (!s_templateRegistry) {
        // Stored before loading: packages and templates made while loading find the registry.
        s_templateRegistry = new ETPhotoFunTemplateRegistry;
        // Code that asks for instance() during this call gets the partly filled registry back
        // instead of starting a second load.
        s_templateRegistry->loadPackages(true);
    }
    return s_templateRegistry;
}

void ETPhotoFunTemplateRegistry::resetForTests()
{
    delete s_templateRegistry;
    // With the pointer set again, instance() skips its own loading and hands out this empty
    // registry.
    s_templateRegistry = new ETPhotoFunTemplateRegistry;
}

// Works on the static pointer rather than instance(), so destroying a package cannot bring a
// registry into being. The map is searched by pointer, not by display name, and erase() supplies
// the next valid iterator.
void ETPhotoFunTemplateRegistry::forgetPackage(ETPhotoFunPackage *package)
{
    if (!s_templateRegistry)
        return;
    QMap<QString, ETPhotoFunPackage *> &packages = s_templateRegistry->m_packages;
    for (auto it = packages.begin(); it != packages.end();) {
        if (it.value() == package)
            it = packages.erase(it);
        else
            ++it;
    }
}

void ETPhotoFunTemplateRegistry::forgetTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!s_templateRegistry)
        return;
    // removeAll() because a template can stand in the list more than once; a leftover entry would
    // point at freed memory.
    s_templateRegistry->m_templates.removeAll(photoFunTemplate);
    s_templateRegistry->m_replaced.removeAll(photoFunTemplate);
}

ETPhotoFunTemplateRegistry::~ETPhotoFunTemplateRegistry()
{
    // Gone from here on: packages and templates being freed find no registry to leave.
    if (s_templateRegistry == this)
        s_templateRegistry = nullptr;
    const QList<ETPhotoFunPackage *> packages = m_packages.values();
    m_packages.clear();
    qDeleteAll(packages);
    // A template entered twice is freed once.
    QSet<ETPhotoFunTemplate *> owned(m_templates.cbegin(), m_templates.cend());
    // Both lists go into one set before anything is freed, so a template that is still listed and
    // also among the replaced ones is deleted a single time.
    owned.unite(QSet<ETPhotoFunTemplate *>(m_replaced.cbegin(), m_replaced.cend()));
    m_templates.clear();
    m_replaced.clear();
    qDeleteAll(owned);
}

void ETPhotoFunTemplateRegistry::loadPackages(bool clearFirst)
{
    if (clearFirst) {
        // Moved before the list is cleared, because from then on m_replaced is what still leads
        // the destructor to these templates. m_packages is left alone here; addPackage() swaps an
        // old package for its successor when the same display name comes in again.
        m_replaced.append(m_templates);
        m_templates.clear();
        m_loadedFiles.clear();
    }
    for (const QFileInfo &file : ETPhotoFunFiles::listXmlFiles(QStringLiteral("categories"))) {
        const QString path = file.absoluteFilePath();
        if (m_loadedFiles.contains(path)) {
            qWarning().noquote() << QStringLiteral("Package %1 bereits geladen").arg(file.fileName());
            continue;
        }
        // Noted before the package is built, so a nested loadPackages(false) would skip this file
        // rather than read it twice.
        m_loadedFiles.insert(path);
        // The pointer is not kept here. A package comes under the registry's ownership through
        // addPackage(), which enters it in m_packages.
        new ETPhotoFunPackage(file);
    }
}

void ETPhotoFunTemplateRegistry::addPackage(ETPhotoFunPackage *package)
{
    if (!package)
        return;
    const QString key = package->displayName();
    // Taken out of the map before the delete, so forgetPackage() finds no entry for it while it is
    // being destroyed. Adding the same package again under the same name just puts it back.
    ETPhotoFunPackage *older = m_packages.take(key);
    if (older && older != package)
        delete older;
    m_packages.insert(key, package);
}

ETPhotoFunTemplateList ETPhotoFunTemplateRegistry::getTemplates(const QString &category, int kindMask,
                                                                const ETProductType &productType, bool flag,
                                                                int imageCount, const QString &subCategory,
                                                                int pageTypeMask,
                                                                const ETPhotoFunTemplateConfig &config) const
{
    qCDebug(lumoTemplates).noquote() << QStringLiteral("getTemplates(%1,%2,%3,%4,%5,%6,%7,%8)")
                                            .arg(category, QString::number(kindMask), productType.toString(),
                                                 QString::number(flag ? 1 : 0), QString::number(imageCount), subCategory,
                                                 QString::number(pageTypeMask), QStringLiteral("templateconfig"));
    const ETCurrentEditor *controller = registryCurrentController();
    const QString themeId = controller ? controller->theme().id() : QStringLiteral("normal");
    const int productOrientation = productType.orientation();

    ETPhotoFunTemplateList found;
    // The tests are joined by "and": a template must pass all of them, and the result keeps list
    // order.
    for (ETPhotoFunTemplate *t : m_templates) {
        if (imageCount >= 1 && t->imageAreaCount() != imageCount)
            continue;
        if (!subCategory.isEmpty() && !t->hasSubCategory(subCategory))
            continue;
        // Theme contents must name the product among their book types, so one with an empty list
        // is dropped. The next test is milder: a foreground with an empty list fits all products
        // and is dropped only if it names others.
        if ((t->backgroundType() & registryThemeContentTypes) && !t->bookTypes().contains(productType))
            continue;
        if (t->backgroundType() == registryForegroundMask && !t->bookTypes().isEmpty()
            && !t->bookTypes().contains(productType))
            continue;
        // One shared orientation bit is enough, unlike defaultTemplate(), which wants equal
        // values.
        if (!(t->orientation() & productOrientation))
            continue;
        if (!category.isEmpty() && category != t->category())
            continue;
        if (!t->themes().contains(themeId) || !(kindMask & t->type()) || !t->isAvailable())
            continue;
        // With mask 16 a template needs bit 16 in its page type. One with page type 0 shares no
        // bit with any mask, so it gets through only when the mask is exactly 4095.
        if (!(pageTypeMask & t->pageType()) && !(pageTypeMask == registryAllPageTypes && t->pageType() == 0))
            continue;
        // A template with a predecessor belongs to a chain that is represented by its first
        // member, so just that one is listed.
        if (!t->matchesConfig(config) || t->previousTemplate())
            continue;
        found.append(t);
    }
    return found;
}

ETPhotoFunTemplateList ETPhotoFunTemplateRegistry::layoutTemplates(const ETProductType &productType) const
{
    return getTemplates(QStringLiteral("Layouts"), ETPhotoFunTemplate::FotoBookKind, productType, false, 0, QString(),
                        16, ETPhotoFunTemplateConfig(-1, -1));
}

ETPhotoFunTemplateList ETPhotoFunTemplateRegistry::multicolorBackgrounds() const
{
    return getTemplates(QStringLiteral("Hintergrund"), ETPhotoFunTemplate::FotoBookKind,
                        ETProductType(ETProductType::UnknownCode), true, 0, QStringLiteral("Multicolor"), 16,
                        ETPhotoFunTemplateConfig(-3, -3));
}

QStringList ETPhotoFunTemplateRegistry::subCategoriesOf(const QString &category, int pageTypeMask) const
{
    const ETCurrentEditor *controller = registryCurrentController();
    // getTemplates() could do without an editor, but here the product type to filter by comes from
    // it.
    if (!controller)
        return {};
    const ETProductType productType = controller->productType();
    // The card kind is used only for backgrounds of gift products; theme contents and the
    // backgrounds of other products are looked up as photo book kind.
    const int kind = category == QLatin1String("Hintergrund") && productType.category() == ETProductType::GiftCategory
        ? ETPhotoFunTemplate::CardKind
        : ETPhotoFunTemplate::FotoBookKind;
    QStringList found;
    for (const ETPhotoFunTemplate *t :
         getTemplates(category, kind, productType, true, 0, QString(), pageTypeMask, ETPhotoFunTemplateConfig(-1, -1))) {
        for (const QString &subCategory : t->subCategories()) {
            if (!found.contains(subCategory))
                found.append(subCategory);
        }
    }
    // Plain QString order compares character codes, not the user's language: "Zoo" comes before
    // "auto", and "Ä" after "Z".
    std::sort(found.begin(), found.end());
    return found;
}

QStringList ETPhotoFunTemplateRegistry::backgroundSubCategories(int pageTypeMask) const
{
    return subCategoriesOf(QStringLiteral("Hintergrund"), pageTypeMask);
}

QStringList ETPhotoFunTemplateRegistry::themeContentSubCategories(int pageTypeMask) const
{
    return subCategoriesOf(QStringLiteral("Themeninhalt"), pageTypeMask);
}

ETPhotoFunTemplate *ETPhotoFunTemplateRegistry::findTemplate(const QString &nameOrKey) const
{
    // Every key holds commas, so a text without one can only be a name. A key starts with the
    // name and a comma: only such a template's key is worth building.
    const bool mayBeKey = nameOrKey.contains(QLatin1Char(','));
    for (ETPhotoFunTemplate *t : m_templates) {
        const QString &name = t->name();
        if (name == nameOrKey)
            return t;
        // For the text "Herz,1,2" a template named "Herz" has length 4 and finds the comma at
        // index 4, so its key is built and compared. The size test comes first because at() must
        // not be called past the end.
        if (mayBeKey && nameOrKey.size() > name.size() && nameOrKey.at(name.size()) == QLatin1Char(',')
            && nameOrKey.startsWith(name) && t->key() == nameOrKey)
            return t;
    }
    return nullptr;
}

ETPhotoFunTemplate *ETPhotoFunTemplateRegistry::templateForProduct(const ETProductAbstract *product) const
{
    if (!product)
        return nullptr;
    const QString type = product->orderTxtType();
    // An empty type would otherwise equal the product name of a template that has none.
    if (type.isEmpty())
        return nullptr;
    // No template's product name is this text.
    QString alternative = QStringLiteral("-------------------------- this will never be a product name -------------");
    // A photo book's TYPE carries its page count ("ALB6_24"); templates name the format.
    if (type.startsWith(QLatin1String("ALB")))
        alternative = type.section(QLatin1Char('_'), 0, 0);
    // For "ALB6_24" both "ALB6_24" and "ALB6" are accepted in the same pass, so the earlier
    // template wins even if a later one carries the full type.
    for (ETPhotoFunTemplate *t : m_templates) {
        if (t->productTypeName() == type || t->productTypeName() == alternative)
            return t;
    }
    return nullptr;
}

ETPhotoFunTemplate *ETPhotoFunTemplateRegistry::templatesForProduct(ETPhotoFunTemplate *photoFunTemplate,
                                                                    const ETProductType &productType) const
{
    if (!photoFunTemplate)
        return nullptr;
    // Follow-on templates are skipped. The given template can itself be the answer if it is listed
    // and already names the product type.
    for (ETPhotoFunTemplate *t : m_templates) {
        if (t->contentNumber() == photoFunTemplate->contentNumber() && t->bookTypes().contains(productType)
            && !t->previousTemplate())
            return t;
    }
    return nullptr;
}

ETPhotoFunTemplate *ETPhotoFunTemplateRegistry::templatesFor(ETPhotoFunTemplate *photoFunTemplate,
                                                             const ETProductType &productType) const
{
    // The search starts from the first template of the chain, so a follow-on template leads to the
    // same cover as the one it follows.
    const ETPhotoFunTemplate *start = photoFunTemplate ? photoFunTemplate->firstTemplate() : nullptr;
    if (!start || !start->hasReferenceId())
        return nullptr;
    for (ETPhotoFunTemplate *t : m_templates) {
        if (t->isCoverReference() && t->sameReferenceSuffix(start) && t->bookTypes().contains(productType))
            return t;
    }
    return nullptr;
}

ETPhotoFunTemplateList ETPhotoFunTemplateRegistry::defaultTemplates(int kindMask, const ETTheme &theme) const
{
    // Every new page asks, so the list is walked once rather than once per category: the
    // defaults come category by category in the order the categories first appear, and an
    // empty category, which templatesFor() takes for every one, brings all defaults again.
    const bool anyTheme = theme.id() == QLatin1String("unbekannt");
    ETPhotoFunTemplateList all;
    QHash<QString, ETPhotoFunTemplateList> byCategory;
    for (ETPhotoFunTemplate *t : m_templates) {
        if (!t->isDefault() || !(t->type() & kindMask) || !t->isAvailable()
            || (!anyTheme && !t->belongsToTheme(theme)))
            continue;
        all.append(t);
        byCategory[t->category()].append(t);
    }
    ETPhotoFunTemplateList found;
    if (all.isEmpty())
        return found;
    // If the categories are "A" and the empty one, the result is A's defaults followed by all
    // defaults, so templates can appear twice. A category without defaults adds nothing.
    for (const QString &category : categories(kindMask, theme))
        found.append(category.isEmpty() ? all : byCategory.value(category));
    return found;
}

ETPhotoFunTemplate *ETPhotoFunTemplateRegistry::defaultTemplate(int kindMask, bool requireLayout, bool requireFile,
                                                                int orientation, const ETTheme &theme) const
{
    for (ETPhotoFunTemplate *t : defaultTemplates(kindMask, theme)) {
        if (requireFile && t->fileName().isEmpty())
            continue;
        // Either a valid total size or at least one area definition counts as a layout.
        if (requireLayout && !t->totalSize().isValid() && t->areaDefinitions().isEmpty())
            continue;
        // Orientation must match exactly: a template with 3 is found for 3 or 63, but not for 1.
        if (orientation == 63 || t->orientation() == orientation)
            return t;
    }
    return nullptr;
}

void ETPhotoFunTemplateRegistry::addTemplateDescription(const QString &productCode, const QDomNode &element,
                                                        const QString &theme)
{
    const ETProductAbstract *product =
        ETProductRegistry::instance()->productWithType(productCode, ETProductRegistry::AllKeyAccountTypes);
    if (!product)
        return;
    ETPhotoFunTemplateFactory *factory = ETPhotoFunTemplateFactory::instance();
    // An album product also finds the template of its format here, so a description for "ALB6_24"
    // can be read into the "ALB6" template.
    if (ETPhotoFunTemplate *existing = templateForProduct(product)) {
        factory->reReadTemplate(existing, ETXmlElement(element.toElement()), theme);
        return;
    }
    factory->createTemplate(ETXmlElement(element.toElement()), theme);
}
