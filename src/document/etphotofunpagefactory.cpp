/*
 * Creates pages and gives them their starting templates. A new page goes through setupPage(),
 * which sends calendar products to one recipe and otherwise picks a recipe by page type. Each
 * recipe collects a list of templates, by fixed name, by product type or by theme, and hands it to
 * applyTemplates(), the one place that sets them and locks the page. Because missing templates are
 * dropped there, the recipes can pass on lookups without checking them.
 */
#include "document/etphotofunpagefactory.h"

#include "core/etlogging.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "templates/etcurrenteditor.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/ettheme.h"

#include <QDebug>

#include <algorithm>

namespace {

// Default templates of any orientation.
constexpr int pageFactoryAnyOrientation = 63;

ETPhotoFunTemplate *pageFactoryTemplate(const QString &name)
{
    return ETPhotoFunTemplateRegistry::instance()->findTemplate(name);
}

} // namespace

// Without a model the product type stays default-constructed, and the recipes that depend on it
// work from that value.
ETPhotoFunPageFactory::ETPhotoFunPageFactory(ETPhotoFunModel *model)
    : m_model(model)
{
    if (model)
        m_productType = model->productType();
}

// The given product type is used even when it differs from the model's own, and the model may be
// null here too.
ETPhotoFunPageFactory::ETPhotoFunPageFactory(ETPhotoFunModel *model, const ETProductType &productType)
    : m_model(model)
    , m_productType(productType)
{
}

ETPhotoFunPageFactory::~ETPhotoFunPageFactory() = default;

ETPhotoFunPage *ETPhotoFunPageFactory::createPhotoFunPage(int row, int pageType, const ETTheme &theme, int position)
{
    // The page takes its type here, before setupPage() reads it back to choose the recipe.
    auto *page = new ETPhotoFunPage(m_model ? m_model->pageListModel() : nullptr, pageType);
    setupPage(page, row, theme, position);
    return page;
}

void ETPhotoFunPageFactory::setupPage(ETPhotoFunPage *page, int row, const ETTheme &theme, int position)
{
    // The category is tested before the page type, so every page of a calendar, whatever its type,
    // takes its templates from the product type's configuration.
    if (m_productType.category() == ETProductType::CalendarCategory) {
        setupCalendarPage(page, row, theme, position, false);
        return;
    }
    switch (page->pageType()) {
    case ETPhotoFunPageProperties::Spine:
        setupSpinePage(page);
        break;
    case ETPhotoFunPageProperties::FrontCover:
        setupFrontCover(page);
        break;
    case ETPhotoFunPageProperties::BackCover:
        setupBackCover(page);
        break;
    case ETPhotoFunPageProperties::FoilCover:
        setupFoilCover(page);
        break;
    case ETPhotoFunPageProperties::NormalPage:
        setupNormalPage(page, row, theme);
        break;
    case ETPhotoFunPageProperties::EmptyPage:
        setupEmptyPage(page);
        break;
    case ETPhotoFunPageProperties::FullCover:
        setupFullCover(page, QStringLiteral("Leeres Cover"), theme);
        break;
    case ETPhotoFunPageProperties::Cromolinen:
        setupCromolinenCover(page);
        break;
    case ETPhotoFunPageProperties::Leather:
        setupLeatherCover(page);
        break;
    default:
        // A page of an unknown type is left without templates and unlocked; createPhotoFunPage()
        // still returns it.
        qCDebug(lumoDocument) << "Unbekannter Seitentyp in ETPhotoFunPageFactory::createPhotoFunPage";
        break;
    }
}

void ETPhotoFunPageFactory::setupSpinePage(ETPhotoFunPage *page)
{
    // The spine follows the design the editor shows.
    const ETCurrentEditor *editor = ETCurrentEditor::current();
    // The theme comes from the current editor, then from the model, and is a default one when
    // there is neither. The theme given to setupPage() plays no part for a spine.
    const ETTheme theme = editor ? editor->theme() : (m_model ? m_model->theme() : ETTheme());
    applyTemplates(page,
                   {ETPhotoFunTemplateRegistry::instance()->defaultTemplate(ETPhotoFunTemplate::FotoBookKind, false,
                                                                            true, pageFactoryAnyOrientation, theme),
                    pageFactoryTemplate(QStringLiteral("emptypage"))},
                   false);
}

// The product type's text completes the template name: a type that reads "A6" asks for
// "titlepage-A6". If the registry lacks that name, the page keeps only the first template.
void ETPhotoFunPageFactory::setupFrontCover(ETPhotoFunPage *page)
{
    applyTemplates(page,
                   {pageFactoryTemplate(QStringLiteral("clamp-000000")),
                    pageFactoryTemplate(QStringLiteral("titlepage-") + m_productType.toString())},
                   false);
}

void ETPhotoFunPageFactory::setupBackCover(ETPhotoFunPage *page)
{
    applyTemplates(page,
                   {pageFactoryTemplate(QStringLiteral("clamp-000000")),
                    pageFactoryTemplate(QStringLiteral("backpage-") + m_productType.toString())},
                   false);
}

// Uses the same title page template as the front cover, but with another first template, and locks
// the page.
void ETPhotoFunPageFactory::setupFoilCover(ETPhotoFunPage *page)
{
    applyTemplates(page,
                   {pageFactoryTemplate(QStringLiteral("front-dadada")),
                    pageFactoryTemplate(QStringLiteral("titlepage-") + m_productType.toString())},
                   true);
}

void ETPhotoFunPageFactory::setupNormalPage(ETPhotoFunPage *page, int row, const ETTheme &theme)
{
    // A negative row becomes page number 0: row -1 gives 0, row 5 gives 5.
    page->setPageNumber(std::max(row, 0));
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    const int kind = m_productType.templateKind();
    ETPhotoFunTemplate *background = registry->defaultTemplate(kind, false, true, pageFactoryAnyOrientation, theme);
    // The background has a plain fallback for a theme without a default one, while a missing
    // layout is just skipped by applyTemplates().
    if (!background)
        background = pageFactoryTemplate(QStringLiteral("empty-ffffff"));
    // Unlike the background, which may have any orientation, the layout must suit the product's
    // orientation.
    ETPhotoFunTemplate *layout = registry->defaultTemplate(kind, true, false, m_productType.orientation(), theme);
    applyTemplates(page, {background, layout}, false);
}

void ETPhotoFunPageFactory::setupEmptyPage(ETPhotoFunPage *page)
{
    // The calendar test matters only for direct calls, because setupPage() sends calendar pages to
    // setupCalendarPage() before it looks at the page type.
    const bool grey = m_productType.toString().startsWith(QLatin1String("A6"))
        || m_productType.category() == ETProductType::CalendarCategory;
    applyTemplates(page,
                   {pageFactoryTemplate(grey ? QStringLiteral("empty-dadada") : QStringLiteral("empty-ffffff")),
                    pageFactoryTemplate(QStringLiteral("emptypage"))},
                   true);
}

// The background is looked up as a photo book one whatever the product type; the caller chooses
// the second template, and setupPage() passes the empty cover.
void ETPhotoFunPageFactory::setupFullCover(ETPhotoFunPage *page, const QString &templateName, const ETTheme &theme)
{
    applyTemplates(page,
                   {ETPhotoFunTemplateRegistry::instance()->defaultTemplate(ETPhotoFunTemplate::FotoBookKind, false,
                                                                            true, pageFactoryAnyOrientation, theme),
                    pageFactoryTemplate(templateName)},
                   false);
}

// Both templates are fixed names, so neither theme nor product type changes this cover, and it
// stays unlocked.
void ETPhotoFunPageFactory::setupCromolinenCover(ETPhotoFunPage *page)
{
    applyTemplates(page,
                   {pageFactoryTemplate(QStringLiteral("cromo-18")), pageFactoryTemplate(QStringLiteral("emptypage-xl"))},
                   false);
}

void ETPhotoFunPageFactory::setupLeatherCover(ETPhotoFunPage *page)
{
    applyTemplates(page,
                   {pageFactoryTemplate(QStringLiteral("leather-14")),
                    pageFactoryTemplate(QStringLiteral("emptypage-xl"))},
                   false);
}

// The row sets only the page number; the templates depend on theme, page type and position. The
// caller decides about the lock, and setupPage() asks for none.
void ETPhotoFunPageFactory::setupCalendarPage(ETPhotoFunPage *page, int row, const ETTheme &theme, int position,
                                              bool lock)
{
    page->setPageNumber(std::max(row, 0));
    applyTemplates(page, m_productType.defaultTemplates(theme.id(), page->pageType(), position), lock);
}

void ETPhotoFunPageFactory::applyTemplates(ETPhotoFunPage *page, const QList<ETPhotoFunTemplate *> &templates,
                                           bool lock)
{
    // List order matters, as the templates are set one after another on the same page: the recipes
    // put the background or cover design first and the layout or title template second.
    for (ETPhotoFunTemplate *photoFunTemplate : templates) {
        if (photoFunTemplate)
            page->setTemplate(photoFunTemplate, 0);
    }
    // The lock is set after the loop, once the templates are in place, and even if all of them
    // were null. Passing false does not lift a lock the page already has.
    if (lock)
        page->setTemplateLocked(true);
}
