/*
 * Describes a photo book to production in two forms, XML parts and order text lines. The
 * constructor builds the child jobs; buildPartsElement and toOrderTxt then combine their records
 * with the book's own backgrounds, contents and page settings. Both treat the first page as the
 * cover at position 0 and take the inner pages with their printed positions from countedPages.
 * Each form has its own sequence of groups, and its counters run through all groups, so moving a
 * group changes the numbers of those after it.
 */
#include "order/etoptimizejobfotobook.h"

#include "core/etxmlhelpers.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "items/etitemfotobook.h"
#include "templates/etphotofuntemplate.h"
#include "templates/ettheme.h"

#include <QDebug>

namespace {

// The cover colour of clamp, cromolinen and leather covers: black, red, blue by their variant.
QString fotoBookCoverColour(int variant)
{
    // Two variants share each colour: 2 and 222 both give "#ff0000". An unlisted variant is
    // written as its plain number, so 7 gives "7".
    switch (variant) {
    case 1:
    case 212:
        return QStringLiteral("#000000");
    case 2:
    case 222:
        return QStringLiteral("#ff0000");
    case 3:
    case 227:
        return QStringLiteral("#0000ff");
    default:
        return QString::number(variant);
    }
}

// With these bindings the cover is described by a colour on the printfun element or by ALCOLOR, in
// place of a background part.
bool fotoBookColouredBinding(int binding)
{
    return binding == 1 || binding == 512 || binding == 1024;
}

} // namespace

ETOptimizeJobFotoBook::ETOptimizeJobFotoBook(ETItemFotoBook *item)
    : ETOptimizeJobCompositum(item)
{
    // Possible here because the base class has already stored the item that model() reads.
    createChildJobs();
}

ETPhotoFunPage *ETOptimizeJobFotoBook::cover() const
{
    const ETPhotoFunModel *document = model();
    // A book without pages has no cover; the callers go on with the inner pages.
    if (!document || document->pages().isEmpty())
        return nullptr;
    return document->pages().first();
}

bool ETOptimizeJobFotoBook::coverIsColoured() const
{
    const ETPhotoFunModel *document = model();
    return document && fotoBookColouredBinding(document->productType().binding());
}

QList<QPair<ETPhotoFunPage *, int>> ETOptimizeJobFotoBook::countedPages() const
{
    QList<QPair<ETPhotoFunPage *, int>> counted;
    const ETPhotoFunModel *document = model();
    if (!document)
        return counted;
    // Under numbering 1 the positions move up by one: page number 5 is reported at position 6.
    // Under any other numbering it stays 5.
    const int extra = document->productType().productionPageNumbering() == 1 ? 1 : 0;
    const QList<ETPhotoFunPage *> pages = document->pages();
    // Starts at 1 because the cover, page 0 of the list, is written separately.
    for (qsizetype i = 1; i < pages.size(); ++i) {
        ETPhotoFunPage *page = pages.at(i);
        // Empty pages and pages without a positive number have no position in production, so none
        // of their contents or backgrounds are written.
        if (page->pageType() == ETPhotoFunPageProperties::EmptyPage || page->pageNumber() <= 0)
            continue;
        counted.append({page, page->pageNumber() + extra});
    }
    return counted;
}

// A null page gives an empty list, so the result of cover() can be passed in unchecked.
QList<ETPhotoFunTemplate *> ETOptimizeJobFotoBook::templatesForMask(const ETPhotoFunPage *page, int mask)
{
    QList<ETPhotoFunTemplate *> templates;
    if (!page)
        return templates;
    for (ETPhotoFunTemplate *photoFunTemplate : page->backgroundTemplates(mask)) {
        const int type = photoFunTemplate->type();
        // Some types displace others on the same page: 16 suppresses 512, and 256 suppresses 2.
        // The whole page is asked, so this also holds when the displacing type lies outside the
        // mask.
        if (type == 512 && page->hasTemplateOfType(16))
            continue;
        if (type == 2 && page->hasTemplateOfType(256))
            continue;
        templates.append(photoFunTemplate);
    }
    return templates;
}

QString ETOptimizeJobFotoBook::contentPartType(int contentType, int pagePosition)
{
    switch (contentType) {
    case 2:
        return QStringLiteral("mask");
    case 32:
        // The same content type is named by its place: "cover" at position 0, "content" on an
        // inner page.
        return pagePosition == 0 ? QStringLiteral("cover") : QStringLiteral("content");
    case 512:
        return QStringLiteral("layer");
    default:
        return QStringLiteral("content");
    }
}

// The numbers keep the content types apart, from 10 for type 512 up to 6030 for type 2, all above
// the 5 of a PDF background. For an unlisted type the -1 makes the order text omit its layer line.
int ETOptimizeJobFotoBook::contentLayer(int contentType)
{
    switch (contentType) {
    case 2:
        return 6030;
    case 4:
        return 6020;
    case 16:
        return 20;
    case 32:
        return 2000;
    case 64:
        return 4000;
    case 128:
        return 6000;
    case 256:
        return 6010;
    case 512:
        return 10;
    default:
        return -1;
    }
}

void ETOptimizeJobFotoBook::contentPartElement(QDomDocument &document, QDomElement parent,
                                               const ETPhotoFunTemplate *photoFunTemplate, int pagePosition,
                                               int *partCounter) const
{
    if (!photoFunTemplate)
        return;
    // Refused before addPartElement is called, so no empty part is created and the counter is not
    // used.
    if (photoFunTemplate->pdfName().isEmpty()) {
        qWarning("merkwürdiger Content ohne Pfad kann nicht an die Produktion übergeben werden");
        return;
    }
    const int type = photoFunTemplate->type();
    QDomElement part = addPartElement(document, parent, partCounter, contentPartType(type, pagePosition), pagePosition,
                                      contentLayer(type));
    part.setAttribute(QStringLiteral("filename"), photoFunTemplate->contentPath());
    if (const int articleId = contentArticleId(photoFunTemplate))
        part.setAttribute(QStringLiteral("art_id"), articleId);
}

QStringList ETOptimizeJobFotoBook::contentOrderLines(const ETPhotoFunTemplate *photoFunTemplate, int pagePosition,
                                                    int *pdfCounter)
{
    // The template is checked here as well, because its type is read before contentPdfLines can
    // make its own null check.
    return contentPdfLines(photoFunTemplate, pagePosition,
                           photoFunTemplate ? contentLayer(photoFunTemplate->type()) : -1, pdfCounter);
}

void ETOptimizeJobFotoBook::buildPartsElement(QDomDocument &document, QDomElement orderPosition)
{
    ETPhotoFunModel *book = model();
    // Both elements are made before the document is checked, so the order position has them even
    // without a book. A QDomElement is a handle to its node, so attributes set later still reach
    // the tree.
    QDomElement parts = appendChildElement(document, orderPosition, QStringLiteral("parts"));
    QDomElement printfun = appendChildElement(document, orderPosition, QStringLiteral("printfun"));
    if (!book)
        return;
    // One count runs through all groups below: cover background, page backgrounds, cover contents,
    // page contents, child jobs, then the templates of mask 2.
    int partCounter = 0;
    ETPhotoFunPage *coverPage = cover();
    const QList<QPair<ETPhotoFunPage *, int>> counted = countedPages();
    const int binding = book->productType().binding();

    if (coverPage) {
        const ETPhotoFunTemplate *coverBackground = backgroundTemplate(coverPage);
        if (coverIsColoured()) {
            // The XML gets the translated colour while the order text gets the bare variant: 222
            // is "#ff0000" here and ALCOLOR=222 there.
            if (coverBackground)
                printfun.setAttribute(QStringLiteral("color"), fotoBookCoverColour(coverBackground->multicolorId()));
            if (binding == 1) {
                // The title's position is the front cover's, as the order text's ALTITLEPOS says:
                // a clamp book has two cover rows, so a fixed row would be an inner page.
                const ETPhotoFunPage *front = book->pageListModel()->frontCover();
                const bool imageAbove = (front ? front : coverPage)->isImageAboveText();
                printfun.setAttribute(QStringLiteral("title_position"), imageAbove ? QStringLiteral("1") : QStringLiteral("2"));
            }
        } else {
            backgroundPartElement(document, parts, coverPage, coverBackground, 0, &partCounter);
        }
    }
    for (const auto &[page, position] : counted)
        backgroundPartElement(document, parts, page, backgroundTemplate(page), position, &partCounter);
    for (const ETPhotoFunTemplate *photoFunTemplate : templatesForMask(coverPage, ContentMask))
        contentPartElement(document, parts, photoFunTemplate, 0, &partCounter);
    for (const auto &[page, position] : counted) {
        for (const ETPhotoFunTemplate *photoFunTemplate : templatesForMask(page, ContentMask))
            contentPartElement(document, parts, photoFunTemplate, position, &partCounter);
    }
    // The base version is named explicitly: it lets the child jobs write into this parts element
    // and carry on its count.
    ETOptimizeJobCompositum::buildZARO(document, parts, &partCounter);
    setPrintFunPages(printfun, book);
    // Mask 2 has a pass of its own so that these parts follow the pictures and texts. The cover is
    // not asked for them.
    for (const auto &[page, position] : counted) {
        for (const ETPhotoFunTemplate *photoFunTemplate : templatesForMask(page, 2))
            contentPartElement(document, parts, photoFunTemplate, position, &partCounter);
    }
    if (hasTheme())
        printfun.setAttribute(QStringLiteral("content_id"), book->themeId());
}

QString ETOptimizeJobFotoBook::toOrderTxt(int *, int *, int *)
{
    ETPhotoFunModel *book = model();
    if (!book)
        return QString();
    // The caller's counters are ignored: numbering starts at 1 again for each book.
    int fileCounter = 1;
    int textCounter = 1;
    int pdfCounter = 1;
    ETPhotoFunPage *coverPage = cover();
    const QList<QPair<ETPhotoFunPage *, int>> counted = countedPages();

    QStringList lines;
    lines.append(orderLine(QStringLiteral("ALMAXPAGE"), 0, book->numberOfNormalPages()));
    lines.append(orderLine(QStringLiteral("ALPAGENUMBER"), 0, book->pageNumbersVisible() ? 1 : 0));
    lines.append(QStringLiteral("ALPOSITIONING=2"));
    if (hasTheme()) {
        const ETTheme theme = book->theme();
        lines.append(orderLine(QStringLiteral("ALCONTENTID"), 0, book->themeId()));
        lines.append(orderLine(QStringLiteral("ALCONTENTEXPIRY"), 0, theme.expiryDateText()));
    }
    // Contents take their PDF numbers before the child jobs and the backgrounds. After three
    // content PDFs, and if the child jobs take no number, the first PDF background becomes ALPDF4.
    for (const ETPhotoFunTemplate *photoFunTemplate : templatesForMask(coverPage, ContentMask))
        lines.append(contentOrderLines(photoFunTemplate, 0, &pdfCounter));
    for (const auto &[page, position] : counted) {
        for (const ETPhotoFunTemplate *photoFunTemplate : templatesForMask(page, ContentMask))
            lines.append(contentOrderLines(photoFunTemplate, position, &pdfCounter));
    }
    lines.append(ETOptimizeJobCompositum::toOrderTxt(&fileCounter, &textCounter, &pdfCounter));
    if (coverPage) {
        const ETPhotoFunTemplate *coverBackground = backgroundTemplate(coverPage);
        if (coverIsColoured()) {
            if (coverBackground)
                lines.append(QStringLiteral("ALCOLOR=%1").arg(coverBackground->multicolorId()));
        } else {
            lines.append(backgroundOrderLines(coverPage, coverBackground, 0, &pdfCounter));
        }
    }
    for (const auto &[page, position] : counted)
        lines.append(backgroundOrderLines(page, backgroundTemplate(page), position, &pdfCounter));
    // Joins the pieces and removes the blank lines between the children's texts.
    return collapseLines(lines);
}
