/*
 * Turns the pages of a designed product into child jobs and then treats them as one job.
 * createChildJobs reads the document and passes what it builds to addJob, which takes ownership
 * and joins up the signals. Running, counting and both order records then walk the list in the
 * order it was filled, with shared counters handed from child to child. The other methods help a
 * derived product write its backgrounds and contents, as XML parts or as order text lines.
 */
#include "order/etoptimizejobcompositum.h"

#include "catalog/etproductcontent.h"
#include "catalog/etproductregistry.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "items/etitemprintfun.h"
#include "order/etoptimizejobarea.h"
#include "order/etoptimizejobqpbfile.h"
#include "order/etoptimizejobtextareas.h"
#include "templates/etphotofuntemplate.h"

#include <QRegularExpression>

#include <algorithm>

// The child list is still empty after this. A derived class calls createChildJobs in its own
// constructor, as the photo book does, once the item is set here.
ETOptimizeJobCompositum::ETOptimizeJobCompositum(ETItemPrintFun *item)
    : m_item(item)
{
}

ETOptimizeJobCompositum::~ETOptimizeJobCompositum()
{
    // The list owns its jobs, so a job may be added once and must not be deleted elsewhere.
    qDeleteAll(m_children);
}

ETPhotoFunModel *ETOptimizeJobCompositum::model() const
{
    // The item is asked on each call and no pointer is kept; callers must expect null.
    return m_item ? m_item->model() : nullptr;
}

void ETOptimizeJobCompositum::addJob(ETOptimizeJob *child)
{
    if (!child)
        return;
    m_children.append(child);
    // Signal is tied to signal, so a listener connects to the composite alone and still hears the
    // children.
    connect(child, &ETOptimizeJob::didSomeHeavyStuff, this, &ETOptimizeJob::didSomeHeavyStuff);
    connect(child, &ETOptimizeJob::workingOnImage, this, &ETOptimizeJob::workingOnImage);
    connect(child, &ETOptimizeJob::failureReported, this, &ETOptimizeJob::failureReported);
}

bool ETOptimizeJobCompositum::run(bool useOriginalFiles)
{
    for (ETOptimizeJob *child : std::as_const(m_children)) {
        // Later children are not started once one fails. The project copy, which createChildJobs
        // adds last, is therefore reached after the pictures and texts have succeeded.
        if (!child->run(useOriginalFiles))
            return false;
    }
    return true;
}

void ETOptimizeJobCompositum::setSkip(bool skip)
{
    // The choice goes to the children present now and is not kept, so a job added later does not
    // receive it.
    for (ETOptimizeJob *child : std::as_const(m_children))
        child->setSkip(skip);
}

int ETOptimizeJobCompositum::steps() const
{
    int total = 0;
    for (const ETOptimizeJob *child : m_children)
        total += child->steps();
    return total;
}

int ETOptimizeJobCompositum::needsWork() const
{
    int total = 0;
    for (const ETOptimizeJob *child : m_children)
        total += child->needsWork();
    return total;
}

QString ETOptimizeJobCompositum::toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter)
{
    QString text;
    // The counters pass from child to child, so numbering runs on across the product. The line
    // break follows an empty text too; collapseLines takes out the blank lines this leaves.
    for (ETOptimizeJob *child : std::as_const(m_children))
        text += child->toOrderTxt(fileCounter, textCounter, pdfCounter) + QLatin1Char('\n');
    return text;
}

void ETOptimizeJobCompositum::buildZARO(QDomDocument &document, QDomElement parent, int *partCounter)
{
    for (ETOptimizeJob *child : std::as_const(m_children))
        child->buildZARO(document, parent, partCounter);
}

void ETOptimizeJobCompositum::setPrepared(bool prepared)
{
    // True is recorded without touching the children. isPrepared reads this flag only while the
    // list is empty; otherwise the children's own state decides.
    m_ownPrepared = prepared;
    if (!prepared) {
        for (ETOptimizeJob *child : std::as_const(m_children))
            child->setPrepared(false);
    }
}

bool ETOptimizeJobCompositum::isPrepared() const
{
    for (const ETOptimizeJob *child : m_children) {
        if (!child->isPrepared())
            return false;
    }
    // A composite whose children all succeeded is done, whether or not it was told so.
    return m_children.isEmpty() ? m_ownPrepared : true;
}

// Writes nothing by default; the photo book has its own version.
void ETOptimizeJobCompositum::buildPartsElement(QDomDocument &, QDomElement)
{
}

// Fills the list in four groups: background pictures, image areas, texts, project copy. Running
// and both order records follow that order. A second call on the same object would append the same
// parts again.
void ETOptimizeJobCompositum::createChildJobs()
{
    ETPhotoFunModel *document = model();
    if (!document)
        return;
    const int numbering = document->productType().productionPageNumbering();
    const QList<ETPhotoFunPage *> pages = document->pages();
    auto nonEmpty = [](const ETPhotoFunPage *page) {
        return page->pageType() != ETPhotoFunPageProperties::EmptyPage;
    };
    // The sorts below are stable, so areas with equal z keep the order in which the page or bundle
    // lists them.
    auto byZ = [](ETPhotoFunArea *a, ETPhotoFunArea *b) { return a->zPosition() < b->zPosition(); };

    QList<ETOptimizeJobImageBackgroundArea *> backgroundJobs;
    for (ETPhotoFunPage *page : pages) {
        if (!nonEmpty(page))
            continue;
        QList<ETPhotoFunArea *> backgrounds = page->areasOfType(ETPhotoFunArea::ImageBackgroundType).toList();
        std::stable_sort(backgrounds.begin(), backgrounds.end(), byZ);
        for (ETPhotoFunArea *area : backgrounds) {
            auto *background = dynamic_cast<ETPhotoFunImageBackground *>(area);
            if (!background)
                continue;
            auto *job = new ETOptimizeJobImageBackgroundArea(m_item, background, ETOptimizeJobArea::spreadKind(page),
                                                             numbering);
            addJob(job);
            backgroundJobs.append(job);
        }
    }

    // A bundle that turns up again is dropped, since its images would otherwise be prepared and
    // ordered twice.
    QList<ETPhotoFunPageBundle> bundles;
    for (const ETPhotoFunPageBundle &bundle : document->pageBundles()) {
        if (!bundles.contains(bundle))
            bundles.append(bundle);
    }
    QList<ETOptimizeJobImageArea *> imageJobs;
    for (const ETPhotoFunPageBundle &bundle : std::as_const(bundles)) {
        QList<ETPhotoFunArea *> images = bundle.areasOfType(ETPhotoFunArea::ImageType).toList();
        std::stable_sort(images.begin(), images.end(), byZ);
        for (ETPhotoFunArea *area : images) {
            auto *image = dynamic_cast<ETPhotoFunImage *>(area);
            // An empty frame or one without a valid size gets no job, and so leaves no entry in
            // the order records either.
            if (!image || image->isEmpty() || !image->hasValidSize())
                continue;
            // Images are collected per bundle, so the spread kind comes from the page the image
            // itself belongs to.
            auto *job = new ETOptimizeJobImageArea(m_item, image, ETOptimizeJobArea::spreadKind(image->parentPage()),
                                                   numbering);
            addJob(job);
            imageJobs.append(job);
        }
    }

    for (ETPhotoFunPage *page : pages) {
        if (!nonEmpty(page))
            continue;
        const int kind = ETOptimizeJobArea::spreadKind(page);
        const ETPhotoFunPageBundle bundle = page->pageBundle();
        // For kind 1 one text job serves the whole bundle, made when its first page comes up. A
        // page of kind 0 gets a job of its own, and pages of other kinds are passed over.
        if (!(kind == 0 || (kind == 1 && bundle.firstPage() == page)))
            continue;
        QList<ETPhotoFunArea *> texts = bundle.areasOfType(ETPhotoFunArea::TextType | ETPhotoFunArea::CalendariumType).toList();
        std::stable_sort(texts.begin(), texts.end(), byZ);
        QList<ETPhotoFunAbstractTextArea *> textAreas;
        for (ETPhotoFunArea *area : texts) {
            if (auto *text = dynamic_cast<ETPhotoFunAbstractTextArea *>(area))
                textAreas.append(text);
        }
        // Added even when no text area was found, so a page without text has its text job as well.
        addJob(new ETOptimizeJobTextAreas(m_item, textAreas, page, numbering));
    }

    // Must come after the loops above, because it takes the finished lists of image and background
    // jobs. Those jobs stay owned by the child list.
    addJob(new ETOptimizeJobQpbFile(document, imageJobs, backgroundJobs));
}

ETPhotoFunTemplate *ETOptimizeJobCompositum::backgroundTemplate(const ETPhotoFunPage *page)
{
    return page ? page->background()->templateForType(ETPhotoFunBackground::ContentBackground) : nullptr;
}

bool ETOptimizeJobCompositum::keepsSides(const ETPhotoFunTemplate *photoFunTemplate, const ETPhotoFunPage *page)
{
    // The pages of a bundle are asked for the template of its content type (a background is
    // kept under its content type, not under its kind): only a template that every page of the
    // spread carries, or one that is never centred, is printed page by page.
    return photoFunTemplate->doNotCenter() || page->pageBundle().hasSameTemplate(photoFunTemplate->backgroundType());
}

// With colour variant 212, a left page that keeps its side gives "1212", its right neighbour
// "3212", and a centred background "2212". A null template or page gives an empty string.
QString ETOptimizeJobCompositum::backgroundId(const ETPhotoFunTemplate *photoFunTemplate, const ETPhotoFunPage *page)
{
    if (!photoFunTemplate || !page)
        return QString();
    QString side = QStringLiteral("2");
    if (keepsSides(photoFunTemplate, page))
        side = page->pagePosition() == ETPhotoFunPageListModel::LeftPage ? QStringLiteral("1") : QStringLiteral("3");
    return side + QString::number(photoFunTemplate->multicolorId());
}

QString ETOptimizeJobCompositum::sidePdf(const ETPhotoFunTemplate *photoFunTemplate, const ETPhotoFunPage *page)
{
    if (!photoFunTemplate || !page)
        return QString();
    // Stays in force for a page that keeps its side but is neither left nor right, whereas
    // backgroundId gives such a page "3".
    QString suffix = QStringLiteral("_center.pdf");
    if (keepsSides(photoFunTemplate, page)) {
        if (page->pagePosition() == ETPhotoFunPageListModel::LeftPage)
            suffix = QStringLiteral("_left.pdf");
        else if (page->pagePosition() == ETPhotoFunPageListModel::RightPage)
            suffix = QStringLiteral("_right.pdf");
    }
    QString path = photoFunTemplate->contentPath();
    // The suffix brings its own extension because it takes the place of ".pdf": "bg.pdf" becomes
    // "bg_left.pdf". The match is case-sensitive and covers each occurrence in the path.
    path.replace(QStringLiteral(".pdf"), suffix);
    return path;
}

int ETOptimizeJobCompositum::contentArticleId(const ETPhotoFunTemplate *photoFunTemplate) const
{
    const ETPhotoFunModel *document = model();
    if (!photoFunTemplate || !document)
        return 0;
    // Looked up by the document's product type and the template's price class. The callers leave
    // out art_id when the result is 0.
    const ETProductContent *product =
        ETProductRegistry::instance()->contentProduct(document->productType(), photoFunTemplate->priceClass().toString());
    return product ? product->artIdAtOrderLevel() : 0;
}

void ETOptimizeJobCompositum::backgroundPartElement(QDomDocument &document, QDomElement parent,
                                                    const ETPhotoFunPage *page, const ETPhotoFunTemplate *background,
                                                    int pagePosition, int *partCounter) const
{
    if (!background)
        return;
    // The ending of the PDF name decides the kind: without ".pdf" the background is a colour, told
    // by its id instead of a file.
    if (!background->pdfName().endsWith(QStringLiteral(".pdf"))) {
        QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("bg"), pagePosition, -1);
        part.setAttribute(QStringLiteral("background_id"), backgroundId(background, page));
        // A negative hue means none is set, and the fading is then left out with it.
        if (background->backgroundHue() >= 0) {
            part.setAttribute(QStringLiteral("background_hue"), background->backgroundHue());
            part.setAttribute(QStringLiteral("background_fading"), background->backgroundFading());
        }
        return;
    }
    // Layer 5 is also what backgroundOrderLines writes as ALPDFLAYER, so the two records have to
    // change together.
    QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("mask"), pagePosition, 5);
    part.setAttribute(QStringLiteral("filename"), sidePdf(background, page));
    if (const int articleId = contentArticleId(background))
        part.setAttribute(QStringLiteral("art_id"), articleId);
}

QStringList ETOptimizeJobCompositum::backgroundOrderLines(const ETPhotoFunPage *page,
                                                         const ETPhotoFunTemplate *background, int pagePosition,
                                                         int *pdfCounter)
{
    if (!background)
        return {};
    // In these lines the index is always written, 0 included.
    auto line = [](const QString &key, int index, const QString &value) {
        // The value is filled in last, so a percent sign in a path is not taken for a placeholder.
        return QStringLiteral("%1%2=%3").arg(key).arg(index).arg(value);
    };
    if (background->pdfName().endsWith(QStringLiteral(".pdf"))) {
        int ownCounter = 1;
        int *counter = pdfCounter ? pdfCounter : &ownCounter;
        // One number ties the three lines together. With the counter at 4 and page position 7 they
        // are ALPDF4, ALPDFPAGE4=7 and ALPDFLAYER4=5, and the counter moves on to 5.
        const int n = (*counter)++;
        return {line(QStringLiteral("ALPDF"), n, sidePdf(background, page)),
                line(QStringLiteral("ALPDFPAGE"), n, QString::number(pagePosition)),
                line(QStringLiteral("ALPDFLAYER"), n, QStringLiteral("5"))};
    }
    // Colour lines are indexed by page position, so the PDF counter stays where it was.
    QStringList lines = {line(QStringLiteral("ALREARID"), pagePosition, backgroundId(background, page))};
    if (background->backgroundHue() >= 0) {
        lines.append(line(QStringLiteral("ALREARHUE"), pagePosition, QString::number(background->backgroundHue())));
        lines.append(line(QStringLiteral("ALREARFADING"), pagePosition, QString::number(background->backgroundFading())));
    }
    return lines;
}

bool ETOptimizeJobCompositum::hasTheme() const
{
    const ETPhotoFunModel *document = model();
    if (!document)
        return false;
    const QString id = document->themeId();
    return !id.isEmpty() && id.compare(QStringLiteral("normal"), Qt::CaseInsensitive) != 0;
}

QString ETOptimizeJobCompositum::collapseLines(const QStringList &lines)
{
    static const QRegularExpression lineBreaks(QStringLiteral("(\\s*\\n)+"));
    // The added break makes the block end in a line break. Blanks at the end of a line vanish
    // together with the empty lines after it.
    QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    text.replace(lineBreaks, QStringLiteral("\n"));
    // Every picture and text of a cover names the title's position, a key without index: the
    // product's block says it once.
    static const QLatin1StringView titlePosition("ALTITLEPOS=");
    if (!text.contains(titlePosition))
        return text;
    QStringList kept;
    bool told = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The first title position stands, even if a later one has another value. The split leaves
        // an empty last piece, so joining restores the final line break.
        if (line.startsWith(titlePosition)) {
            if (told)
                continue;
            told = true;
        }
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

QStringList ETOptimizeJobCompositum::contentPdfLines(const ETPhotoFunTemplate *photoFunTemplate, int pagePosition,
                                                     int layer, int *pdfCounter)
{
    if (!photoFunTemplate)
        return {};
    // Returns before the counter moves, so a content without a PDF leaves no gap in the numbers.
    if (photoFunTemplate->pdfName().isEmpty()) {
        qWarning("merkwürdiger Content ohne Pfad kann nicht an die Produktion übergeben werden");
        return {};
    }
    // The counter must not be null here; backgroundOrderLines, by contrast, can do without one.
    const int n = (*pdfCounter)++;
    QStringList lines = {QStringLiteral("ALPDF%1=%2").arg(n).arg(photoFunTemplate->contentPath()),
                         QStringLiteral("ALPDFPAGE%1=%2").arg(n).arg(pagePosition)};
    if (layer >= 0)
        lines.append(QStringLiteral("ALPDFLAYER%1=%2").arg(n).arg(layer));
    return lines;
}

void ETOptimizeJobCompositum::setPrintFunPages(QDomElement &printfun, const ETPhotoFunModel *document)
{
    printfun.setAttribute(QStringLiteral("max_page"), document->numberOfNormalPages());
    printfun.setAttribute(QStringLiteral("show_page_no"),
                          document->pageNumbersVisible() ? QStringLiteral("1") : QStringLiteral("0"));
    printfun.setAttribute(QStringLiteral("positioning"), QStringLiteral("2"));
}
