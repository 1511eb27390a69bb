#include "core/etxmlbounds.h"

#include <QXmlStreamReader>

namespace {

char16_t xmlBoundsUnit(char c)
{
    return uchar(c);
}

char16_t xmlBoundsUnit(char16_t c)
{
    return c;
}

// Whether no start tag carries more than the bound of attributes. Qt's stream reader compares
// every attribute of an element with all earlier ones, so an element with some hundred
// thousand attributes takes minutes inside the reader before it reports the element at all;
// this lexical pass counts them first. In well-formed XML every attribute has exactly one "="
// outside quotes between "<name" and ">"; comments, CDATA sections and processing
// instructions are skipped because their text may look like a tag.
template<typename Char>
bool xmlAttributesWithinBound(const Char *data, qsizetype size)
{
    const auto at = [&](qsizetype i) { return i < size ? xmlBoundsUnit(data[i]) : char16_t(0); };
    const auto startsWith = [&](qsizetype i, const char *text) {
        for (; *text; ++text, ++i) {
            if (at(i) != char16_t(*text))
                return false;
        }
        return true;
    };
    const auto skipPast = [&](qsizetype i, const char *end) {
        while (i < size && !startsWith(i, end))
            ++i;
        return i + qsizetype(qstrlen(end));
    };

    qsizetype i = 0;
    while (i < size) {
        if (at(i++) != u'<')
            continue;
        if (startsWith(i, "!--")) {
            i = skipPast(i + 3, "-->");
            continue;
        }
        if (startsWith(i, "![CDATA[")) {
            i = skipPast(i + 8, "]]>");
            continue;
        }
        if (at(i) == u'?') {
            i = skipPast(i + 1, "?>");
            continue;
        }
        // Declarations and end tags carry no attributes.
        if (at(i) == u'!' || at(i) == u'/')
            continue;
        int attributes = 0;
        char16_t quote = 0;
        for (; i < size; ++i) {
            const char16_t c = at(i);
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'=') {
                if (++attributes > ETXmlBounds::maxAttributesPerElement)
                    return false;
            } else if (c == u'>' || c == u'<') {
                break;
            }
        }
    }
    return true;
}

ETXmlParseResult refusedXml(const QString &reason)
{
    ETXmlParseResult result;
    result.status = ETXmlParseResult::Refused;
    result.refusal = reason;
    return result;
}

ETXmlParseResult malformedXml(const QString &message, int line, int column)
{
    ETXmlParseResult result;
    result.status = ETXmlParseResult::Malformed;
    result.errorMessage = message;
    result.errorLine = line;
    result.errorColumn = column;
    return result;
}

// The stream reader does not build a tree and reads no external entity or document type, so
// it measures the document cheaply before the DOM parses it.
template<typename Input, typename Char>
ETXmlParseResult parseWithinXmlBounds(const Input &input, const Char *data, qsizetype size)
{
    if (size > ETXmlBounds::maxBytes)
        return refusedXml(QStringLiteral("larger than %1 bytes").arg(ETXmlBounds::maxBytes));
    if (!xmlAttributesWithinBound(data, size))
        return refusedXml(QStringLiteral("more than %1 attributes in one element")
                              .arg(ETXmlBounds::maxAttributesPerElement));

    QXmlStreamReader reader(input);
    int depth = 0;
    qint64 nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty())
                return refusedXml(QStringLiteral("the document type declares entities"));
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > ETXmlBounds::maxDepth)
                return refusedXml(QStringLiteral("more than %1 levels of nesting").arg(ETXmlBounds::maxDepth));
            nodes += 1 + reader.attributes().size();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                ++nodes;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            ++nodes;
            break;
        default:
            break;
        }
        if (nodes > ETXmlBounds::maxNodes)
            return refusedXml(QStringLiteral("more than %1 nodes").arg(ETXmlBounds::maxNodes));
    }
    if (reader.hasError())
        return malformedXml(reader.errorString(), int(reader.lineNumber()), int(reader.columnNumber()));

    ETXmlParseResult result;
    QString message;
    int line = 0;
    int column = 0;
    if (!result.document.setContent(input, false, &message, &line, &column))
        return malformedXml(message, line, column);
    result.status = ETXmlParseResult::Parsed;
    return result;
}

} // namespace

ETXmlParseResult parseBoundedXml(const QString &text)
{
    return parseWithinXmlBounds(text, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

ETXmlParseResult parseBoundedXml(const QByteArray &data)
{
    return parseWithinXmlBounds(data, data.constData(), data.size());
}
