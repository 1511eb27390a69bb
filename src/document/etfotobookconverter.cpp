#include "document/etfotobookconverter.h"

#include "core/etlogging.h"
#include "core/etuserquestions.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagefactory.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDebug>

namespace {

constexpr int converterSoftBindings = ETFotoBookConverter::Hardcover | ETFotoBookConverter::Softcover
    | ETFotoBookConverter::Booklet;
constexpr int converterMaterialBindings = ETFotoBookConverter::Cromolinen | ETFotoBookConverter::Leather;
// Templates of any orientation.
constexpr int converterAnyOrientation = 63;

}

ETFotoBookConverter::ETFotoBookConverter(ETPhotoFunModel *model, const ETProductType &target)
    : m_model(model)
    , m_source(model ? model->productType() : ETProductType())
    , m_target(target)
{
}

bool ETFotoBookConverter::bindingQuestion(int from, int to, bool *innerPagesAffected)
{
    bool affected = false;
    if (from == Clamp) {
        affected = true;
    } else if (from & converterSoftBindings) {
        affected = to == Clamp;
    } else if (from & converterMaterialBindings) {
        if (to != Hardcover)
            return false;
    }
    if (innerPagesAffected)
        *innerPagesAffected = affected;
    return true;
}

bool ETFotoBookConverter::askBindingChange(int from, int to) const
{
    bool affected = false;
    if (!bindingQuestion(from, to, &affected))
        return true;
    return ETUserQuestions::instance()->askPageCountChange(affected, to == Booklet);
}

bool ETFotoBookConverter::changePageCount(int count)
{
    // Pages with content go without asking when nobody asked for the conversion; an editor
    // showing the book follows the book's signal.
    if (auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(m_model))
        book->setNormalPageCount(count, m_interactive);
    else
        m_model->pageListModel()->setNormalPageCount(count, !m_interactive);
    return m_model->numberOfNormalPages() == count;
}

bool ETFotoBookConverter::convert()
{
    if (!m_model)
        return false;
    if (m_source.orientation() != m_target.orientation()) {
        qWarning() << "ETFotoBookConverter::convert: die Orientierung der Bücher stimmt nicht überein. Es wird nicht "
                      "konvertiert";
        return false;
    }
    if (m_source == m_target) {
        // Callers convert to the type they want without asking first; nothing to do.
        qCDebug(lumoDocument) << "ETFotoBookConverter::convert: Quell- und Zielbuch stimmen überein, keine Konvertierung";
        return false;
    }
    const int from = m_source.binding();
    const int to = m_target.binding();
    if (m_interactive && from != to && !askBindingChange(from, to))
        return false;
    const int maxPages = m_target.maxPages();
    if (maxPages < m_model->numberOfNormalPages() && !changePageCount(maxPages))
        return false;
    const int minPages = m_target.minPages();
    if (m_model->numberOfNormalPages() < minPages && !changePageCount(minPages))
        return false;

    rebuildCovers(from, to);
    const QPointF factors = m_source.sizeRatio(m_target);
    for (ETPhotoFunPage *page : m_model->pages())
        page->areasOfType(ETPhotoFunArea::AllTypes).scaleAll(factors);
    m_model->setProductType(m_target);

    const QList<ETPhotoFunPage *> pages = m_model->pages();
    if (!pages.isEmpty() && pages.first()->isPageType(ETPhotoFunPageProperties::FullCover)) {
        ETPhotoFunPage *first = pages.first();
        if (ETPhotoFunTemplate *content = first->background()->templateForType(ETPhotoFunBackground::Content1)) {
            ETPhotoFunTemplate *matching =
                ETPhotoFunTemplateRegistry::instance()->templatesForProduct(content, m_target);
            if (matching) {
                m_model->pageListModel()->setPageTemplate(matching, first, ETPhotoFunPageListModel::Once, 0);
            } else {
                qWarning() << "ETFotoBookConverter::convert() konnte kein passendes Template finden!";
            }
        }
    }
    for (ETPhotoFunPage *page : m_model->pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::ImageBackgroundType)) {
            if (auto *background = qobject_cast<ETPhotoFunImageBackground *>(area))
                background->refitImage();
        }
    }
    return true;
}

QList<ETPhotoFunPage *> ETFotoBookConverter::coverPages() const
{
    QList<ETPhotoFunPage *> covers;
    if (!m_model)
        return covers;
    for (ETPhotoFunPage *page : m_model->pages()) {
        if (page->isCover())
            covers.append(page);
    }
    if (covers.size() < 2)
        qWarning() << "ETFotoBookConverter::coverPages: Cover hat weniger als 2 Seiten???";
    return covers;
}

void ETFotoBookConverter::rebuildCovers(int from, int to)
{
    if (from == Clamp && (to & converterSoftBindings)) {
        makeFullCover();
    } else if (from & converterSoftBindings) {
        if (to == Clamp)
            makeClampCover();
        else if (to == Cromolinen)
            makeMaterialCover(ETPhotoFunPageProperties::Cromolinen, false);
        else if (to == Leather)
            makeMaterialCover(ETPhotoFunPageProperties::Leather, true);
    } else if (from & converterMaterialBindings) {
        if (to == Hardcover)
            makeFullCover();
        else if (to == Cromolinen)
            makeMaterialCover(ETPhotoFunPageProperties::Cromolinen, false);
        else if (to == Leather)
            makeMaterialCover(ETPhotoFunPageProperties::Leather, true);
    }
}

void ETFotoBookConverter::makeFullCover()
{
    const QList<ETPhotoFunPage *> covers = coverPages();
    if (covers.size() < 2)
        return;
    ETPhotoFunPage *first = covers.first();
    ETPhotoFunPage *last = covers.last();
    first->setPageType(ETPhotoFunPageProperties::FullCover);
    last->setPageType(ETPhotoFunPageProperties::FullCover);
    ETPhotoFunPageFactory factory(m_model, m_target);
    const ETTheme theme = m_model->theme();
    factory.setupFullCover(first, QStringLiteral("cLeeres Cover"), theme);
    factory.setupFullCover(last, m_model->productType().orientation() == 1 ? QStringLiteral("3.1 + Text")
                                                                           : QStringLiteral("quadcover"),
                           theme);
    factory.applyTemplates(covers.at(1),
                           {ETPhotoFunTemplateRegistry::instance()->defaultTemplate(
                                ETPhotoFunTemplate::FotoBookKind, false, true, converterAnyOrientation, theme),
                            ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("emptypage"))},
                           false);
}

void ETFotoBookConverter::makeClampCover()
{
    const QList<ETPhotoFunPage *> covers = coverPages();
    if (covers.size() < 2)
        return;
    covers.first()->setPageType(ETPhotoFunPageProperties::BackCover);
    covers.last()->setPageType(ETPhotoFunPageProperties::FrontCover);
    ETPhotoFunPageFactory factory(m_model, m_target);
    factory.setupBackCover(covers.first());
    factory.setupFrontCover(covers.last());
}

void ETFotoBookConverter::makeMaterialCover(int pageType, bool leather)
{
    const QList<ETPhotoFunPage *> covers = coverPages();
    if (covers.size() < 2)
        return;
    ETPhotoFunPageFactory factory(m_model, m_target);
    for (ETPhotoFunPage *page : {covers.first(), covers.last()}) {
        page->setPageType(pageType);
        if (leather)
            factory.setupLeatherCover(page);
        else
            factory.setupCromolinenCover(page);
    }
    // The covers' layout follows the book's own theme.
    const ETTheme modeTheme = m_model->theme();
    factory.applyTemplates(covers.at(1),
                           {ETPhotoFunTemplateRegistry::instance()->defaultTemplate(
                                ETPhotoFunTemplate::FotoBookKind, false, true, converterAnyOrientation, modeTheme),
                            ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("emptypage"))},
                           false);
}
