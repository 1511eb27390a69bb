#include "document/etphotofuntext.h"

#include "document/etdocumentdialogs.h"
#include "document/etmementoarea.h"
#include "document/etphotofuntextdocument.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

namespace {

// Qt 4 wrote bold as CSS weight 600, which Qt 6 reads as demibold; texts of older projects
// keep their bold when it becomes 700, QFont::Bold in Qt 6.
QString textAreaWithQt6Bold(const QString &html)
{
    static const QRegularExpression legacyBold(QStringLiteral("font-weight\\s*:\\s*600(?![0-9])"));
    QString text = html;
    text.replace(legacyBold, QStringLiteral("font-weight:700"));
    return text;
}

// The text editor makes no tables, and the layout of tables within tables takes twice as long
// for each level: 25 levels from an 8 KB file stopped the program for minutes. A text from a
// file or template with deeper tables keeps its text and loses the table structure.
constexpr int textAreaMaxTableNesting = 3;

int textAreaTableNesting(const QString &html)
{
    static const QRegularExpression tableTag(QStringLiteral("<(/?)table\\b"), QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    int deepest = 0;
    for (auto match = tableTag.globalMatch(html); match.hasNext();) {
        depth = match.next().capturedLength(1) ? std::max(0, depth - 1) : depth + 1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

QString textAreaWithinTableBound(const QString &html)
{
    const int nesting = textAreaTableNesting(html);
    if (nesting <= textAreaMaxTableNesting)
        return html;
    qWarning().noquote() << QStringLiteral("A text holds tables %1 levels deep, more than %2; their structure is dropped")
                                .arg(nesting)
                                .arg(textAreaMaxTableNesting);
    static const QRegularExpression rowEnd(QStringLiteral("</tr\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cellEnd(QStringLiteral("</t[dh]\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression structure(
        QStringLiteral("</?(table|thead|tbody|tfoot|tr|td|th|caption|colgroup|col)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.replace(rowEnd, QStringLiteral("<br />"));
    text.replace(cellEnd, QStringLiteral(" "));
    text.replace(structure, QString());
    return text;
}

// The form in which a text from outside is kept.
QString textAreaStoredForm(const QString &html)
{
    return textAreaWithinTableBound(textAreaWithQt6Bold(html));
}

// Selects the whole text of a document that reads no resources.
QTextCursor textAreaWholeSelection(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

ETPhotoFunText::ETPhotoFunText(const ETPhotoFunAreaGeometry &geometry, bool resizable, const QString &text,
                               bool spineText)
    : ETPhotoFunAbstractTextArea(geometry, resizable)
    , m_text(textAreaStoredForm(text))
    , m_spineText(spineText)
{
}

ETPhotoFunText::ETPhotoFunText(ETPhotoFunPage *page, const QRect &rect, int rotation, bool spineText)
    : ETPhotoFunAbstractTextArea(page, rect, rotation, true)
    , m_spineText(spineText)
{
}

ETPhotoFunText::~ETPhotoFunText() = default;

void ETPhotoFunText::setPosition(const QRect &rect)
{
    ETPhotoFunAbstractTextArea::setPosition(rect);
    contentChanged();
}

bool ETPhotoFunText::startEditing()
{
    editContent();
    return true;
}

bool ETPhotoFunText::canEditContent() const
{
    return true;
}

void ETPhotoFunText::clearContent()
{
    takeText(QString());
}

void ETPhotoFunText::editContent()
{
    // The text editor dialog edits the text in place; the page repaints afterwards.
    ETDocumentDialogs::instance()->editText(this);
    notifyChange();
}

bool ETPhotoFunText::isEmpty() const
{
    return m_text.isEmpty();
}

bool ETPhotoFunText::isText() const
{
    return true;
}

ETMementoPtr ETPhotoFunText::createMemento()
{
    // Font, colour and second text are fixed values: only text and spine flag are restored.
    auto memento = std::make_shared<ETMementoText>(this, position(), parentPage(), isResizable(), m_text, QFont(),
                                                   QColor(Qt::red), QString(), m_spineText);
    memento->setBorder(borderWidth(), borderColor());
    return memento;
}

void ETPhotoFunText::applyMemento(const ETMemento *memento)
{
    const auto *text = dynamic_cast<const ETMementoText *>(memento);
    if (!text)
        return;
    // Taken before the base's restore, whose notification then shows the restored text.
    m_text = text->text();
    m_spineText = text->isSpineText();
    ETPhotoFunAbstractTextArea::applyMemento(memento);
}

int ETPhotoFunText::areaType() const
{
    return TextType;
}

QString ETPhotoFunText::text() const
{
    return m_text;
}

bool ETPhotoFunText::isSpineText() const
{
    return m_spineText;
}

void ETPhotoFunText::setText(const QString &text)
{
    takeText(textAreaStoredForm(text));
}

void ETPhotoFunText::copyTextFrom(const ETPhotoFunText *other)
{
    if (other)
        setText(other->text());
}

void ETPhotoFunText::setPlainText(const QString &plainText)
{
    ETPhotoFunTextDocument document;
    document.setHtml(m_text);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat format = cursor.charFormat();
    cursor = textAreaWholeSelection(document);
    cursor.beginEditBlock();
    cursor.insertText(plainText, format);
    cursor.endEditBlock();
    takeText(document.toHtml());
}

QString ETPhotoFunText::plainText() const
{
    ETPhotoFunTextDocument document;
    document.setHtml(m_text);
    return document.toPlainText();
}

void ETPhotoFunText::setFontPointSize(qreal pointSize)
{
    ETPhotoFunTextDocument document;
    document.setHtml(m_text);
    QTextCursor cursor = textAreaWholeSelection(document);
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    cursor.beginEditBlock();
    cursor.mergeCharFormat(format);
    cursor.endEditBlock();
    takeText(document.toHtml());
}

void ETPhotoFunText::setAlignment(Qt::Alignment alignment)
{
    ETPhotoFunTextDocument document;
    document.setHtml(m_text);
    QTextCursor cursor = textAreaWholeSelection(document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.beginEditBlock();
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
    takeText(document.toHtml());
}

void ETPhotoFunText::takeText(const QString &text)
{
    m_text = text;
    contentChanged();
    notifyChange();
}
