/*
 * Turns the texts and calendar grids of one output page into a page PDF and into the order's
 * records of them. prepareHeavyStuff() is meant to run first: it renders the page into a pool file
 * whose name pdfFileInfo() keeps, and toOrderTxt() and buildZARO() then describe that same file
 * after the texts. hasPrint() decides in each of these steps whether there is a PDF, while
 * labText() and counts() pick the texts that get records. The counters come in as pointers, so
 * numbering can run on from one job to the next.
 */
#include "order/etoptimizejobtextareas.h"

#include "core/etsafefile.h"
#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpageproperties.h"
#include "document/etphotofunpagerenderer.h"
#include "document/etphotofuntext.h"

#include <QDebug>

#include <algorithm>

ETOptimizeJobTextAreas::ETOptimizeJobTextAreas(ETOrderableItem *item,
                                               const QList<ETPhotoFunAbstractTextArea *> &textAreas,
                                               ETPhotoFunPage *page, int mode)
    : ETOptimizeJobArea(mode)
    , m_item(item)
    , m_textAreas(textAreas)
    , m_page(page)
{
}

// A failed attempt is not kept: the result stays empty and the next call tries again. Once a file
// is found, later calls return the same one, so the rendering and both declarations agree on its
// name.
QFileInfo ETOptimizeJobTextAreas::pdfFileInfo()
{
    if (!m_pdfFile) {
        const QFileInfo file = newPoolFile(QStringLiteral("page.pdf"));
        if (file.filePath().isEmpty())
            return QFileInfo();
        m_pdfFile = file;
    }
    return *m_pdfFile;
}

// The cast yields null for a calendar grid and for a null area alike, so both come out empty.
// Trimming serves the test alone: a text with content keeps its leading and trailing white space.
QString ETOptimizeJobTextAreas::labText(const ETPhotoFunAbstractTextArea *area)
{
    const auto *text = qobject_cast<const ETPhotoFunText *>(area);
    if (!text || text->holdsPlaceholder())
        return QString();
    const QString plain = text->plainText();
    return plain.trimmed().isEmpty() ? QString() : plain;
}

// Position plays no part here, unlike in counts(): a text with content calls for the PDF even when
// it gets no record of its own.
bool ETOptimizeJobTextAreas::hasPrint() const
{
    return std::any_of(m_textAreas.cbegin(), m_textAreas.cend(), [](const ETPhotoFunAbstractTextArea *area) {
        return qobject_cast<const ETPhotoFunCalendarium *>(area) || !labText(area).isEmpty();
    });
}

bool ETOptimizeJobTextAreas::prepareHeavyStuff(bool)
{
    // Texts that say nothing print nothing: no page PDF for them.
    if (!hasPrint())
        return true;
    if (!m_page) {
        qWarning("ETOptimizeJobTextAreas: no page PDF");
        return false;
    }
    // Chosen only after the checks above, so a job without print leaves no empty file in the pool.
    const QFileInfo file = pdfFileInfo();
    if (file.filePath().isEmpty()) {
        reportFailure(poolFileFailure(QStringLiteral("page.pdf")));
        return false;
    }
    ETWriteFailure failure;
    const bool written = m_page->isCover()
        ? ETPhotoFunPageRenderer::renderCoverToPdf(file.absoluteFilePath(), m_page, &failure)
        : ETPhotoFunPageRenderer::renderToPdf(file.absoluteFilePath(), m_page, &failure);
    // The pool file exists before rendering, so its existence proves nothing; its size does. The
    // size is read through a new QFileInfo because the kept one may have cached the size of the
    // empty file.
    if (!written || QFileInfo(file.absoluteFilePath()).size() <= 0) {
        // The report names the file and why; without one the job says it.
        if (failure.failed())
            reportFailure(failure);
        else
            qWarning().noquote() << QStringLiteral("page PDF not written: %1").arg(file.absoluteFilePath());
        return false;
    }
    return true;
}

// Being const, this cannot choose a file: before pdfFileInfo() has succeeded once the list is
// empty.
QList<QFileInfo> ETOptimizeJobTextAreas::files() const
{
    if (!m_pdfFile || !hasPrint())
        return {};
    return {*m_pdfFile};
}

QString ETOptimizeJobTextAreas::escapeText(const QString &text)
{
    QString escaped = text;
    // Backslashes must be doubled first; done after the line feeds, this would also double the
    // backslash just written for each of them. Dropping carriage returns turns a CR LF pair into a
    // single \n sequence.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    escaped.remove(QLatin1Char('\r'));
    return escaped;
}

// With a spread kind of 1 every text is taken, wherever it lies; otherwise it must overlap the
// output page. A true result also guarantees that area and page are not null, which the callers
// rely on.
bool ETOptimizeJobTextAreas::counts(const ETPhotoFunAbstractTextArea *area) const
{
    if (!area || !m_page)
        return false;
    if (spreadKind(m_page) == 1)
        return true;
    return area->position().overlapWithPage(m_page) != 0;
}

QRect ETOptimizeJobTextAreas::rectOnPage(const ETPhotoFunAbstractTextArea *area) const
{
    // The area's position is relative to its own parent page, which need not be the output page,
    // so both pages are handed to the base class.
    return ETOptimizeJobArea::rectOnPage(area->positionRect(), area->parentPage(), m_page, false);
}

QString ETOptimizeJobTextAreas::textAreaLines(ETPhotoFunAbstractTextArea *area, int *textCounter)
{
    // An empty text is no text: no lines, and its index stays free.
    const QString text = labText(area);
    if (text.isEmpty() || !counts(area))
        return QString();
    // Without a counter from the caller the lines are numbered 1.
    int ownCounter = 1;
    int *counter = textCounter ? textCounter : &ownCounter;
    const int i = *counter;
    using P = ETPhotoFunPageProperties;
    const int type = m_page->pageType();
    QStringList lines;
    // The text keeps its own escaping: backslash sequences survive the value cleaning.
    lines.append(orderLine(QStringLiteral("ALFREETEXT"), i, escapeText(text)));
    lines.append(orderLine(QStringLiteral("ALTEXTVISIBLE"), i, QStringLiteral("0")));
    lines.append(orderLine(QStringLiteral("ALTEXTPAGE"), i, orderPageNumber(m_page)));
    lines.append(orderLine(QStringLiteral("ALFREETEXTFONT"), i, 1));
    lines.append(orderLine(QStringLiteral("ALFONTSIZE"), i, 10));
    lines.append(orderLine(QStringLiteral("ALTEXTALIGN"), i, QStringLiteral("L")));
    lines.append(orderLine(QStringLiteral("ALFONTCOLOR"), i, QStringLiteral("0,0,0")));
    // The title position is written with index 0 instead of the text's index: it goes below the
    // image (2) unless the page puts the image above the text (1).
    if (type == P::FrontCover)
        lines.append(orderLine(QStringLiteral("ALTITLEPOS"), 0, m_page->isImageAboveText() ? 1 : 2));
    // Both covers go without position lines here, whereas addTextParts() leaves the position out
    // for the front cover alone.
    if (type != P::FrontCover && type != P::BackCover) {
        const QRect rect = rectOnPage(area);
        lines.append(orderLine(QStringLiteral("ALTEXTPOS_X"), i, centerX10(rect)));
        lines.append(orderLine(QStringLiteral("ALTEXTPOS_Y"), i, centerY10(rect)));
        lines.append(orderLine(QStringLiteral("ALTEXTWIDTH"), i, evenWidth10(rect)));
        lines.append(orderLine(QStringLiteral("ALTEXTHEIGHT"), i, evenHeight10(rect)));
        // Brings negative angles into the range 0 to 359: -90 becomes 270, and 90 gives 450 and
        // then 90 again. This holds for angles from -360 upwards.
        lines.append(orderLine(QStringLiteral("ALTEXTROT"), i, (area->rotation() + 360) % 360));
    }
    // Advanced only after the lines are built, so all lines of one text share an index.
    ++*counter;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ETOptimizeJobTextAreas::pdfLines(int *pdfCounter)
{
    int ownCounter = 1;
    int *counter = pdfCounter ? pdfCounter : &ownCounter;
    const int i = *counter;
    QStringList lines;
    lines.append(orderLine(QStringLiteral("ALPDFPAGE"), i, orderPageNumber(m_page)));
    // Chooses the pool file if none is chosen yet, so the name can be declared before anything is
    // rendered.
    lines.append(orderLine(QStringLiteral("ALPDF"), i, pdfFileInfo().fileName()));
    lines.append(orderLine(QStringLiteral("ALPDFLAYER"), i, 5000));
    ++*counter;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Text records and PDF records are numbered by separate counters; the file counter is left
// untouched.
QString ETOptimizeJobTextAreas::toOrderTxt(int *, int *textCounter, int *pdfCounter)
{
    QString text;
    for (ETPhotoFunAbstractTextArea *area : std::as_const(m_textAreas))
        text += textAreaLines(area, textCounter);
    if (hasPrint())
        text += pdfLines(pdfCounter);
    return text;
}

void ETOptimizeJobTextAreas::buildZARO(QDomDocument &document, QDomElement parent, int *partCounter)
{
    for (ETPhotoFunAbstractTextArea *area : std::as_const(m_textAreas))
        addTextParts(area, document, parent, partCounter);
    if (hasPrint())
        addPdfPart(document, parent, partCounter);
}

void ETOptimizeJobTextAreas::addTextParts(ETPhotoFunAbstractTextArea *area, QDomDocument &document,
                                          QDomElement parent, int *partCounter)
{
    // Must stay ahead of the page and area accesses below, as it also rules out null for both.
    if (!counts(area))
        return;
    // The plain text, which the declaration's writer escapes once; an empty one gives no part.
    const QString text = labText(area);
    const bool positioned = m_page->pageType() != ETPhotoFunPageProperties::FrontCover;
    const QRect rect = rectOnPage(area);
    // A text of 4500 characters gives three parts, starting at 0, 2000 and 4000; mid() cuts the
    // last one to the remaining 500. Each part repeats the same format and position, and the parts
    // follow in reading order.
    for (qsizetype start = 0; start < text.size(); start += TextPartLength) {
        QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("text"),
                                          orderPageNumber(m_page), -1);
        part.setAttribute(QStringLiteral("text"), text.mid(start, TextPartLength));
        part.setAttribute(QStringLiteral("visible"), QStringLiteral("0"));
        part.setAttribute(QStringLiteral("font_family"), QStringLiteral("Arial"));
        part.setAttribute(QStringLiteral("font_height"), 10);
        part.setAttribute(QStringLiteral("alignment"), QStringLiteral("L"));
        part.setAttribute(QStringLiteral("font_color"), QStringLiteral("#000000"));
        part.setAttribute(QStringLiteral("font_style"), QStringLiteral("b"));
        if (positioned) {
            part.setAttribute(QStringLiteral("position_x"), centerX10(rect));
            part.setAttribute(QStringLiteral("position_y"), centerY10(rect));
            part.setAttribute(QStringLiteral("width"), evenWidth10(rect));
            part.setAttribute(QStringLiteral("height"), evenHeight10(rect));
            part.setAttribute(QStringLiteral("rotation"), (area->rotation() + 360) % 360);
        }
    }
}

void ETOptimizeJobTextAreas::addPdfPart(QDomDocument &document, QDomElement parent, int *partCounter)
{
    // The layer is the same 5000 that pdfLines() writes as ALPDFLAYER; keep the two equal.
    QDomElement part = addPartElement(document, parent, partCounter, QStringLiteral("pdf"), orderPageNumber(m_page), 5000);
    // A new QFileInfo reads the size from disk, where the kept one could still report the file as
    // empty. The size is therefore right only after prepareHeavyStuff() has written the PDF.
    const QFileInfo file(pdfFileInfo().absoluteFilePath());
    part.setAttribute(QStringLiteral("filename"), partFileName(file));
    part.setAttribute(QStringLiteral("filesize"), file.size());
}
