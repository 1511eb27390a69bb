/*
 * Writes a calendar's order in two forms, XML parts and order text lines, from the same list of
 * pages with their positions. countedPages builds that list without the cover, which both forms
 * write separately at position 1. For each page the templates of its background are looked up by
 * type and handed to a helper that writes the element or the lines, while the child jobs set up in
 * the constructor add their entries through the base class in between. The counters run on from
 * call to call, so moving a call can change the numbering of what follows it.
 */
#include "order/etoptimizejobcalendar.h"

#include "core/etlogging.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpageproperties.h"
#include "items/etitemcalendar.h"
#include "order/etoptimizejobarea.h"
#include "templates/etphotofuntemplate.h"
#include "templates/ettheme.h"

#include <QDebug>

ETOptimizeJobCalendar::ETOptimizeJobCalendar(ETItemCalendar *item)
    : ETOptimizeJobCompositum(item)
{
    createChildJobs();
}

// The index must not be negative, as just the upper end is checked. A missing model or a calendar
// with too few pages gives null, so callers can ask for the cover at 1 or the page at 2 without
// knowing the page count.
ETPhotoFunPage *ETOptimizeJobCalendar::pageAt(int index) const
{
    const ETPhotoFunModel *document = model();
    if (!document)
        return nullptr;
    const QList<ETPhotoFunPage *> pages = document->pages();
    return index < pages.size() ? pages.at(index) : nullptr;
}

// A null page gives a null template, which contentPartElement takes as nothing to write. Callers
// here ask for type 4 as the page content and type 2 as the mask.
ETPhotoFunTemplate *ETOptimizeJobCalendar::templateOfType(const ETPhotoFunPage *page, int contentType)
{
    return page ? page->background()->templateForType(contentType) : nullptr;
}

// Pairs each page to be written with its position in the order. Both output forms use this list,
// so a page left out here is missing from the backgrounds, contents and masks alike.
QList<QPair<ETPhotoFunPage *, int>> ETOptimizeJobCalendar::countedPages() const
{
    QList<QPair<ETPhotoFunPage *, int>> counted;
    const ETPhotoFunModel *document = model();
    if (!document)
        return counted;
    const QList<ETPhotoFunPage *> pages = document->pages();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        ETPhotoFunPage *page = pages.at(i);
        // The cover is the second page when there are two.
        if (i == 1)
            continue;
        // Pages numbered 0 or below are left out, so the lowest position handed out is 2 and
        // position 1 stays free for the cover.
        if (page->pageType() == ETPhotoFunPageProperties::EmptyPage || page->pageNumber() <= 0)
            continue;
        // The calendar's back takes no design and is printed plain; it carries the number of
        // the last month, whose place it would take.
        if (ETOptimizeJobArea::spreadKind(page) == 2)
            continue;
        // Positions are one above the page number because the cover takes 1: page 1 goes to
        // position 2, page 12 to position 13.
        counted.append({page, page->pageNumber() + 1});
    }
    return counted;
}

void ETOptimizeJobCalendar::contentPartElement(QDomDocument &document, QDomElement parent,
                                               const ETPhotoFunTemplate *photoFunTemplate, int pagePosition,
                                               int *partCounter) const
{
    if (!photoFunTemplate)
        return;
    // Leaves before addPartElement, so a template without a PDF name produces a warning but no
    // half-filled part.
    if (photoFunTemplate->pdfName().isEmpty()) {
        qWarning("merkwürdiger Content ohne Pfad kann nicht an die Produktion übergeben werden");
        return;
    }
    QString type = QStringLiteral("content");
    // The mask test comes first, so a template of type 2 is a mask at whatever position it stands.
    if (photoFunTemplate->type() == 2)
        type = QStringLiteral("mask");
    else if (pagePosition == 0)
        type = QStringLiteral("cover");
    QDomElement part = addPartElement(document, parent, partCounter, type, pagePosition, -1);
    part.setAttribute(QStringLiteral("filename"), photoFunTemplate->contentPath());
    // An article id of 0 counts as none, and the attribute is then left out.
    if (const int articleId = contentArticleId(photoFunTemplate))
        part.setAttribute(QStringLiteral("art_id"), articleId);
}

QStringList ETOptimizeJobCalendar::contentOrderLines(const ETPhotoFunTemplate *photoFunTemplate, int pagePosition,
                                                    int *pdfCounter)
{
    return contentPdfLines(photoFunTemplate, pagePosition, -1, pdfCounter);
}

// With binding 1 the cover gets no background part: its colour and title position become
// attributes of the printfun element instead. With other bindings the cover background is an
// ordinary part at position 1.
void ETOptimizeJobCalendar::coverBackgrounds2ZARO(QDomDocument &document, QDomElement parts, QDomElement printfun,
                                                  int *partCounter) const
{
    ETPhotoFunPage *coverPage = pageAt(1);
    if (!coverPage)
        return;
    // Not null here, since pageAt returned a page and does so just when there is a model.
    const ETPhotoFunModel *document_ = model();
    const ETPhotoFunTemplate *background = backgroundTemplate(coverPage);
    if (document_->productType().binding() == 1) {
        // Without a background template the variant is 0, which falls to the default and gives
        // black. Variant 222, for example, gives #ff0000.
        const int variant = background ? background->multicolorId() : 0;
        QString colour;
        switch (variant) {
        case 2:
        case 222:
            colour = QStringLiteral("#ff0000");
            break;
        case 3:
        case 227:
            colour = QStringLiteral("#0000ff");
            break;
        case 1:
        case 212:
            colour = QStringLiteral("#000000");
            break;
        default:
            qCDebug(lumoOrder, "ETOptimizeJobCalendar::coverBackgrounds2ZARO: illegal backgroundcolor: %d (using black as default)",
                    variant);
            colour = QStringLiteral("#000000");
        }
        printfun.setAttribute(QStringLiteral("color"), colour);
        // The page after the cover decides the title position: 1 if its image stands above the
        // text, 2 if not or if there is no such page.
        const ETPhotoFunPage *third = pageAt(2);
        printfun.setAttribute(QStringLiteral("title_position"),
                              third && third->isImageAboveText() ? QStringLiteral("1") : QStringLiteral("2"));
        return;
    }
    backgroundPartElement(document, parts, coverPage, background, 1, partCounter);
}

// Parts are written in a fixed sequence with one shared counter: backgrounds, contents of type 4,
// the child jobs' parts, then masks of type 2. Both the parts and printfun elements are appended
// before the model is checked, so they exist, empty, even without a model.
void ETOptimizeJobCalendar::buildPartsElement(QDomDocument &document, QDomElement orderPosition)
{
    ETPhotoFunModel *calendar = model();
    QDomElement parts = appendChildElement(document, orderPosition, QStringLiteral("parts"));
    QDomElement printfun = appendChildElement(document, orderPosition, QStringLiteral("printfun"));
    if (!calendar)
        return;
    int partCounter = 0;
    const QList<QPair<ETPhotoFunPage *, int>> counted = countedPages();
    ETPhotoFunPage *coverPage = pageAt(1);
    coverBackgrounds2ZARO(document, parts, printfun, &partCounter);
    for (const auto &[page, position] : counted)
        backgroundPartElement(document, parts, page, backgroundTemplate(page), position, &partCounter);
    if (coverPage)
        contentPartElement(document, parts, templateOfType(coverPage, 4), 1, &partCounter);
    for (const auto &[page, position] : counted)
        contentPartElement(document, parts, templateOfType(page, 4), position, &partCounter);
    ETOptimizeJobCompositum::buildZARO(document, parts, &partCounter);
    setPrintFunPages(printfun, calendar);
    if (coverPage)
        contentPartElement(document, parts, templateOfType(coverPage, 2), 1, &partCounter);
    for (const auto &[page, position] : counted)
        contentPartElement(document, parts, templateOfType(page, 2), position, &partCounter);
    if (hasTheme())
        printfun.setAttribute(QStringLiteral("content_id"), calendar->themeId());
}

// The caller's counters are ignored; the calendar numbers its entries from 1 with its own, passed
// on to the child jobs and the line helpers. Without a model the text is empty.
QString ETOptimizeJobCalendar::toOrderTxt(int *, int *, int *)
{
    ETPhotoFunModel *calendar = model();
    if (!calendar)
        return QString();
    int fileCounter = 1;
    int textCounter = 1;
    int pdfCounter = 1;
    const QList<QPair<ETPhotoFunPage *, int>> counted = countedPages();
    const bool twoPages = calendar->pages().size() >= 2;
    ETPhotoFunPage *first = pageAt(0);

    QStringList lines;
    lines.append(QStringLiteral("ALPOSITIONING=2"));
    if (hasTheme()) {
        lines.append(orderLine(QStringLiteral("ALCONTENTID"), 0, calendar->themeId()));
        lines.append(orderLine(QStringLiteral("ALCONTENTEXPIRY"), 0, calendar->theme().expiryDateText()));
    }
    // The cover's contents come from the first page, written at position 1.
    lines.append(contentOrderLines(templateOfType(first, 4), 1, &pdfCounter));
    // The theme "normal" writes contents, child jobs, masks and then backgrounds. Any other theme
    // writes the child jobs first, then masks and contents, and no background lines.
    if (calendar->themeId() == QLatin1String("normal")) {
        for (const auto &[page, position] : counted)
            lines.append(contentOrderLines(templateOfType(page, 4), position, &pdfCounter));
        lines.append(ETOptimizeJobCompositum::toOrderTxt(&fileCounter, &textCounter, &pdfCounter));
        lines.append(contentOrderLines(templateOfType(first, 2), 1, &pdfCounter));
        for (const auto &[page, position] : counted)
            lines.append(contentOrderLines(templateOfType(page, 2), position, &pdfCounter));
        // Guards the page at index 1, so coverPage is not null in this block.
        if (twoPages) {
            ETPhotoFunPage *coverPage = pageAt(1);
            const ETPhotoFunTemplate *background = backgroundTemplate(coverPage);
            // The text form passes the colour variant on as its number, such as ALCOLOR=222, where
            // the XML form turns it into a colour value. Without a background template the line is
            // left out.
            if (calendar->productType().binding() == 1) {
                if (background)
                    lines.append(QStringLiteral("ALCOLOR=%1").arg(background->multicolorId()));
            } else {
                lines.append(backgroundOrderLines(coverPage, background, 1, &pdfCounter));
            }
        }
        for (const auto &[page, position] : counted)
            lines.append(backgroundOrderLines(page, backgroundTemplate(page), position, &pdfCounter));
    } else {
        lines.append(ETOptimizeJobCompositum::toOrderTxt(&fileCounter, &textCounter, &pdfCounter));
        lines.append(contentOrderLines(templateOfType(first, 2), 1, &pdfCounter));
        for (const auto &[page, position] : counted)
            lines.append(contentOrderLines(templateOfType(page, 2), position, &pdfCounter));
        for (const auto &[page, position] : counted)
            lines.append(contentOrderLines(templateOfType(page, 4), position, &pdfCounter));
    }
    return collapseLines(lines);
}
