/*
 * Answers two questions about an area's HTML by loading it into a temporary text document: does it
 * fit its box at 200 dots per inch, and does it say only a placeholder. Derived kinds supply the
 * HTML through text(). Since building a document is costly, the fit result is cached in
 * m_fitCheck, and the placeholder test first searches the raw HTML for the words.
 */
#include "document/etphotofunabstracttextarea.h"

#include "document/etphotofuntextdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTextFrame>

#include <algorithm>

namespace {

// Texts are laid out at 200 dots per inch on screen and in print.
constexpr double textAreaDotsPerMetre = 200 / 0.0254;

// 254 tenths of a millimetre are 0.0254 m, which gives 200 pixels.
int textAreaPixels(int tenthsOfMillimetre)
{
    return qRound(tenthsOfMillimetre / 10000.0 * textAreaDotsPerMetre);
}

// Whether every word of the placeholder occurs in the HTML: a text without one of them cannot
// say the placeholder, and is told apart without laying it out.
bool textAreaMayHold(const QString &html, const QString &placeholder)
{
    // The words are sought one by one because markup may stand between them, as in "Ihr
    // <b>Text</b>". A false hit costs only the full comparison in holdsPlaceholder().
    const QStringList words = placeholder.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return std::all_of(words.cbegin(), words.cend(), [&html](const QString &word) {
        return html.contains(word.toHtmlEscaped(), Qt::CaseInsensitive);
    });
}

} // namespace

ETPhotoFunAbstractTextArea::ETPhotoFunAbstractTextArea(ETPhotoFunPage *page, const QRect &rect, int rotation,
                                                       bool editable)
    : ETPhotoFunArea(page, rect, rotation, editable)
{
}

ETPhotoFunAbstractTextArea::ETPhotoFunAbstractTextArea(const ETPhotoFunAreaGeometry &geometry, bool editable)
    : ETPhotoFunArea(geometry, editable)
{
}

bool ETPhotoFunAbstractTextArea::isQualityOk() const
{
    const QRect box = positionRect();
    const QString html = text();
    const QString font = QGuiApplication::font().key();
    // Only the size of the box counts, so moving the area keeps the answer. The application font
    // is part of the key because text without a font of its own is laid out in it.
    if (m_fitCheck.box == box.size() && m_fitCheck.text == html && m_fitCheck.font == font)
        return m_fitCheck.fits;
    const int width = textAreaPixels(box.width());
    const int height = textAreaPixels(box.height());

    // Point sizes are laid out for this device, that is at 200 dpi.
    QImage device(1, 1, QImage::Format_RGB32);
    // 7874 dots per metre are 200 dpi, the density textAreaPixels() uses; with different
    // densities, text and box would be measured on different scales.
    device.setDotsPerMeterX(7874);
    device.setDotsPerMeterY(7874);

    ETPhotoFunTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setPageSize(QSizeF(width, height));
    document.setHtml(html);
    // Done after setHtml(), which rebuilds the document's content. A root margin would narrow the
    // lines and add to the height.
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    format.setMargin(0);
    document.rootFrame()->setFrameFormat(format);

    // Even an empty document has the height of one line, so it needs its own test to fit a very
    // low box.
    const bool fits = document.toPlainText().isEmpty() || height >= document.size().height();
    m_fitCheck = {html, box.size(), font, fits};
    return fits;
}

bool ETPhotoFunAbstractTextArea::isSpineText() const
{
    return false;
}

bool ETPhotoFunAbstractTextArea::centersVertically() const
{
    return isSpineText();
}

QString ETPhotoFunAbstractTextArea::layoutPlaceholder()
{
    // The context and source text are the lookup key of the translation; changing either loses it.
    return QCoreApplication::translate("ETPhotoFunAreaList", "-- Ihr Text --");
}

bool ETPhotoFunAbstractTextArea::holdsPlaceholder() const
{
    const QString html = text();
    const QString templateText = QStringLiteral("Ihr Text");
    const QString layoutText = layoutPlaceholder();
    const bool mayHoldTemplateText = textAreaMayHold(html, templateText);
    if (!mayHoldTemplateText && !textAreaMayHold(html, layoutText))
        return false;
    ETPhotoFunTextDocument document;
    document.setHtml(html);
    // simplified() turns line breaks and runs of spaces into single spaces, so "ihr", a line break
    // and "TEXT" still match. The whole text must match: "Ihr Text hier" is no placeholder.
    const QString plain = document.toPlainText().simplified();
    return (mayHoldTemplateText && plain.compare(templateText, Qt::CaseInsensitive) == 0)
        || plain.compare(layoutText.simplified(), Qt::CaseInsensitive) == 0;
}
