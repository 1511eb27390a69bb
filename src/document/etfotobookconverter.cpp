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
constexpr char converterFewCovers[] = "ETFotoBookConverter::coverPages: Cover hat weniger als 2 Seiten???";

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

    const QPointF factors = m_source.sizeRatio(m_target);
    for (ETPhotoFunPage *page : m_model->pages())
        page->areasOfType(ETPhotoFunArea::AllTypes).scaleAll(factors);
    m_model->setProductType(m_target);
    // After the type: covers made or dressed now take the new book's page sizes.
    rebuildCovers();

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
        qWarning() << converterFewCovers;
    return covers;
}

bool ETFotoBookConverter::coversRedesigned(int from, int to)
{
    if (from == Clamp)
        return (to & converterSoftBindings) != 0;
    if (from & converterSoftBindings)
        return to == Clamp || (to & converterMaterialBindings) != 0;
    if (from & converterMaterialBindings)
        return to == Hardcover || (to & converterMaterialBindings) != 0;
    return false;
}

void ETFotoBookConverter::rebuildCovers()
{
    // The covers a new book of the type has before its inner pages and after them.
    const QList<int> structure = m_target.pageTypes(1);
    const qsizetype innerAt = structure.indexOf(ETPhotoFunPageProperties::NormalPage);
    const QList<int> wantedBefore = innerAt < 0 ? structure : structure.mid(0, innerAt);
    const QList<int> wantedAfter = innerAt < 0 ? QList<int>() : structure.mid(innerAt + 1);

    QList<ETPhotoFunPage *> covers;
    QList<int> types;
    QList<int> wantedTypes = wantedBefore;
    for (ETPhotoFunPage *page : m_model->pages()) {
        types << page->pageType();
        if (page->isCover())
            covers << page;
        else
            wantedTypes << page->pageType();
    }
    wantedTypes << wantedAfter;
    // The book has the covers of the type already: they stay as they are.
    if (types == wantedTypes)
        return;
    // A single cover page is no cover to build on (a book without any gets the new ones).
    if (covers.size() == 1) {
        qWarning() << converterFewCovers;
        return;
    }

    // The book's first and last cover stay as the new book's first and last, the ones between
    // them (the spine) as the ones between; the rest is made anew or goes.
    const QList<int> wanted = wantedBefore + wantedAfter;
    QList<ETPhotoFunPage *> kept(wanted.size(), nullptr);
    if (!covers.isEmpty() && !wanted.isEmpty()) {
        kept.first() = covers.first();
        if (wanted.size() > 1)
            kept.last() = covers.last();
        for (qsizetype i = 1; i + 1 < wanted.size() && i + 1 < covers.size(); ++i)
            kept[i] = covers.at(i);
    }
    ETPhotoFunPageListModel *list = m_model->pageListModel();
    for (ETPhotoFunPage *page : std::as_const(covers)) {
        if (!kept.contains(page))
            list->removePage(page);
    }
    // Between the covers the customer designs the kept ones stay as he made them; a binder
    // or a material brings its own design for the front and the back. A spine is the same
    // in every binding: it keeps what it has, the customer's spine text too.
    const bool redesigned = coversRedesigned(m_source.binding(), m_target.binding());
    const ETTheme theme = m_model->theme();
    QList<ETPhotoFunPage *> made;
    QList<ETPhotoFunPage *> redress;
    const auto place = [&](qsizetype i, int row) {
        if (ETPhotoFunPage *page = kept.at(i)) {
            page->setPageType(wanted.at(i));
            list->movePage(row, page);
            if (redesigned && !page->isSpine())
                redress << page;
            return;
        }
        ETPhotoFunPage *page = m_model->createPage(row, wanted.at(i), theme);
        list->insertPage(row, page);
        made << page;
    };
    for (qsizetype i = 0; i < wantedBefore.size(); ++i)
        place(i, int(i));
    for (qsizetype i = wantedBefore.size(); i < wanted.size(); ++i)
        place(i, list->rowCount());

    // The covers redesigned are dressed as the new ones were made, now that each stands in its
    // place. A full cover takes its final layout at once, not the empty one of a new page
    // first: its pictures and texts go into the frames of that layout, as in any change of
    // layout.
    auto *book = qobject_cast<ETPhotoFunModelFotoBook *>(m_model);
    ETPhotoFunPageFactory factory(m_model, m_target);
    for (ETPhotoFunPage *page : std::as_const(redress)) {
        const QString layout = book ? book->newCoverLayout(page) : QString();
        if (page->pageType() == ETPhotoFunPageProperties::FullCover && !layout.isEmpty())
            factory.setupFullCover(page, layout, theme);
        else
            factory.setupPage(page, list->indexOf(page), theme, list->pagePosition(page));
    }
    if (book) {
        book->dressNewCovers(made);
        book->updateSpineText();
    }
}
