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

enum class XmlLexicalFinding { None, TooManyAttributes, DeclaresEntities, DeclaresMarkup };

// What a lexical pass finds before any parser runs.
// Attributes: Qt's stream reader compares every attribute of an element with all earlier ones,
// so an element with some hundred thousand attributes takes minutes inside the reader before
// it reports the element at all; this pass counts them first. In well-formed XML every
// attribute has exactly one "=" outside quotes between "<name" and ">"; comments, CDATA
// sections and processing instructions are skipped because their text may look like a tag.
// Document type: no file the program reads has one with declarations. Entities expand, and
// attribute defaults are added to every matching element by both parsers, past every count
// of written attributes; declaring either turns a small file into a huge document.
template<typename Char>
XmlLexicalFinding xmlLexicalFinding(const Char *data, qsizetype size)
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
        if (startsWith(i, "!DOCTYPE")) {
            XmlLexicalFinding finding = XmlLexicalFinding::None;
            char16_t quote = 0;
            bool inSubset = false;
            for (i += 8; i < size; ++i) {
                const char16_t c = at(i);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'[') {
                    inSubset = true;
                } else if (inSubset && c == u']') {
                    inSubset = false;
                } else if (inSubset && c == u'<' && at(i + 1) == u'!') {
                    if (startsWith(i, "<!ENTITY"))
                        return XmlLexicalFinding::DeclaresEntities;
                    finding = XmlLexicalFinding::DeclaresMarkup;
                } else if (!inSubset && c == u'>') {
                    break;
                }
            }
            if (finding != XmlLexicalFinding::None)
                return finding;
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
                    return XmlLexicalFinding::TooManyAttributes;
            } else if (c == u'>' || c == u'<') {
                break;
            }
        }
    }
    return XmlLexicalFinding::None;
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
    switch (xmlLexicalFinding(data, size)) {
    case XmlLexicalFinding::TooManyAttributes:
        return refusedXml(QStringLiteral("more than %1 attributes in one element")
                              .arg(ETXmlBounds::maxAttributesPerElement));
    case XmlLexicalFinding::DeclaresEntities:
        return refusedXml(QStringLiteral("the document type declares entities"));
    case XmlLexicalFinding::DeclaresMarkup:
        return refusedXml(QStringLiteral("the document type declares markup"));
    case XmlLexicalFinding::None:
        break;
    }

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
