#include "core/etxmlbounds.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

enum class XmlBoundsFinding {
    None,
    TooDeep,
    TooManyAttributes,
    TooManyNodes,
    DeclaresEntities,
    DeclaresMarkup,
    DeeperThanLimit,
    MoreElementsThanLimit
};

// Measures a document in one lexical pass before any parser sees it, so the DOM is built only
// for documents within every bound.
// Attributes: Qt's stream reader compares every attribute of an element with all earlier ones,
// so an element with some hundred thousand attributes takes minutes inside the reader before
// it reports the element at all. In well-formed XML every attribute has exactly one "=" outside
// quotes between "<name" and ">". Nesting and nodes are counted as the parser would find them:
// start tags open a level unless they end in "/>", end tags close one; elements, attributes,
// text runs that are not white space, comments, CDATA sections and processing instructions
// count as nodes. A malformed document may be measured wrongly past its first error, but the
// parser stops there too.
// Document type: no file the program reads has one with declarations. Entities expand, and
// attribute defaults are added to every matching element by both parsers, past every count
// of written attributes; declaring either turns a small file into a huge document. Anything
// else inside the internal subset is refused as well, so that no text there can hide the
// document from this pass.
template<typename Char>
class XmlBoundsScanner
{
public:
    XmlBoundsScanner(const Char *data, qsizetype size, const ETXmlLimits &limits)
        : m_data(data)
        , m_size(size)
        , m_limits(limits)
    {
    }

    XmlBoundsFinding scan()
    {
        qsizetype i = skipXmlDeclaration();
        bool text = false;
        while (i < m_size) {
            const char16_t c = m_data[i];
            if (c != u'<') {
                // White space between tags is no node; any other character makes the run one.
                if (!text && c != u' ' && c != u'\n' && c != u'\r' && c != u'\t')
                    text = true;
                ++i;
                continue;
            }
            if (text) {
                text = false;
                if (!addNodes(1))
                    return XmlBoundsFinding::TooManyNodes;
            }
            ++i;
            if (startsWith(i, "!--")) {
                i = skipPast(i + 3, "-->");
                if (!addNodes(1))
                    return XmlBoundsFinding::TooManyNodes;
            } else if (startsWith(i, "![CDATA[")) {
                const qsizetype start = i + 8;
                i = skipPast(start, "]]>");
                if (!whiteSpaceOnly(start, i - 3) && !addNodes(1))
                    return XmlBoundsFinding::TooManyNodes;
            } else if (at(i) == u'?') {
                i = skipPast(i + 1, "?>");
                if (!addNodes(1))
                    return XmlBoundsFinding::TooManyNodes;
            } else if (startsWith(i, "!DOCTYPE")) {
                const XmlBoundsFinding finding = scanDocumentType(i);
                if (finding != XmlBoundsFinding::None)
                    return finding;
            } else if (at(i) == u'/') {
                --m_depth;
                i = skipPast(i + 1, ">");
            } else if (at(i) != u'!') {
                const XmlBoundsFinding finding = scanStartTag(i);
                if (finding != XmlBoundsFinding::None)
                    return finding;
            }
        }
        return XmlBoundsFinding::None;
    }

private:
    char16_t at(qsizetype i) const { return i < m_size ? char16_t(m_data[i]) : char16_t(0); }

    bool startsWith(qsizetype i, const char *text) const
    {
        for (; *text; ++text, ++i) {
            if (at(i) != char16_t(uchar(*text)))
                return false;
        }
        return true;
    }

    qsizetype skipPast(qsizetype i, const char *end) const
    {
        const char16_t first = char16_t(uchar(*end));
        for (; i < m_size; ++i) {
            if (m_data[i] == first && startsWith(i, end))
                return i + qsizetype(qstrlen(end));
        }
        return m_size;
    }

    bool whiteSpaceOnly(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to && i < m_size; ++i) {
            const char16_t c = m_data[i];
            if (c != u' ' && c != u'\n' && c != u'\r' && c != u'\t')
                return false;
        }
        return true;
    }

    bool addNodes(qint64 count)
    {
        m_nodes += count;
        return m_nodes <= ETXmlBounds::maxNodes;
    }

    // The declaration "<?xml ...?>" is no node of the document.
    qsizetype skipXmlDeclaration() const
    {
        qsizetype i = 0;
        if constexpr (sizeof(Char) == 1) {
            if (m_size >= 3 && uchar(m_data[0]) == 0xEF && uchar(m_data[1]) == 0xBB && uchar(m_data[2]) == 0xBF)
                i = 3;
        } else if (m_size > 0 && m_data[0] == u'\xFEFF') {
            i = 1;
        }
        if (startsWith(i, "<?xml") && (at(i + 5) == u' ' || at(i + 5) == u'\t' || at(i + 5) == u'\n'
                                       || at(i + 5) == u'\r' || at(i + 5) == u'?'))
            return skipPast(i + 5, "?>");
        return i;
    }

    // From right after "<"; leaves `i` after the tag's ">".
    XmlBoundsFinding scanStartTag(qsizetype &i)
    {
        int attributes = 0;
        char16_t quote = 0;
        char16_t previous = 0;
        for (; i < m_size; ++i) {
            const char16_t c = m_data[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'=') {
                if (++attributes > ETXmlBounds::maxAttributesPerElement)
                    return XmlBoundsFinding::TooManyAttributes;
            } else if (c == u'>') {
                ++i;
                break;
            } else if (c == u'<') {
                break;
            }
            previous = c;
        }
        if (++m_depth > ETXmlBounds::maxDepth)
            return XmlBoundsFinding::TooDeep;
        if (m_depth > m_limits.maxDepth)
            return XmlBoundsFinding::DeeperThanLimit;
        if (previous == u'/')
            --m_depth;
        // Nodes first: the common bound names the refusal when a reader sets no tighter one.
        if (!addNodes(1 + attributes))
            return XmlBoundsFinding::TooManyNodes;
        return ++m_elements > m_limits.maxElements ? XmlBoundsFinding::MoreElementsThanLimit : XmlBoundsFinding::None;
    }

    // From right after "<", at "!DOCTYPE"; leaves `i` after the declaration's ">".
    XmlBoundsFinding scanDocumentType(qsizetype &i) const
    {
        XmlBoundsFinding finding = XmlBoundsFinding::None;
        char16_t quote = 0;
        bool inSubset = false;
        for (i += 8; i < m_size; ++i) {
            const char16_t c = m_data[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'[') {
                inSubset = true;
            } else if (inSubset && c == u']') {
                inSubset = false;
            } else if (inSubset && c == u'<') {
                if (startsWith(i, "<!ENTITY"))
                    return XmlBoundsFinding::DeclaresEntities;
                finding = XmlBoundsFinding::DeclaresMarkup;
            } else if (!inSubset && c == u'>') {
                ++i;
                break;
            }
        }
        return finding;
    }

    const Char *m_data;
    qsizetype m_size;
    ETXmlLimits m_limits;
    int m_depth = 0;
    qint64 m_elements = 0;
    qint64 m_nodes = 0;
};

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

// The refusal for a log line, or an empty text within the bounds.
template<typename Char>
QString xmlBoundsRefusalOf(const Char *data, qsizetype size, const ETXmlLimits &limits, ETXmlParseResult::Limit *limit)
{
    *limit = ETXmlParseResult::NoLimit;
    if (size > ETXmlBounds::maxBytes)
        return QStringLiteral("larger than %1 bytes").arg(ETXmlBounds::maxBytes);
    switch (XmlBoundsScanner<Char>(data, size, limits).scan()) {
    case XmlBoundsFinding::TooDeep:
        return QStringLiteral("more than %1 levels of nesting").arg(ETXmlBounds::maxDepth);
    case XmlBoundsFinding::TooManyAttributes:
        return QStringLiteral("more than %1 attributes in one element").arg(ETXmlBounds::maxAttributesPerElement);
    case XmlBoundsFinding::TooManyNodes:
        return QStringLiteral("more than %1 nodes").arg(ETXmlBounds::maxNodes);
    case XmlBoundsFinding::DeclaresEntities:
        return QStringLiteral("the document type declares entities");
    case XmlBoundsFinding::DeclaresMarkup:
        return QStringLiteral("the document type declares markup");
    case XmlBoundsFinding::DeeperThanLimit:
        *limit = ETXmlParseResult::DepthLimit;
        return QStringLiteral("more than %1 levels of nesting").arg(limits.maxDepth);
    case XmlBoundsFinding::MoreElementsThanLimit:
        *limit = ETXmlParseResult::ElementLimit;
        return QStringLiteral("more than %1 elements").arg(limits.maxElements);
    case XmlBoundsFinding::None:
        break;
    }
    return QString();
}

enum class XmlBoundsTarget { Dom, Tree };

template<typename Input, typename Char>
ETXmlParseResult parseWithinXmlBounds(const Input &input, const Char *data, qsizetype size,
                                      const ETXmlLimits &limits = ETXmlLimits(),
                                      XmlBoundsTarget target = XmlBoundsTarget::Dom)
{
    ETXmlParseResult::Limit limit = ETXmlParseResult::NoLimit;
    const QString refusal = xmlBoundsRefusalOf(data, size, limits, &limit);
    if (!refusal.isEmpty()) {
        ETXmlParseResult result = refusedXml(refusal);
        result.limit = limit;
        return result;
    }

    ETXmlParseResult result;
    if (target == XmlBoundsTarget::Tree) {
        QXmlStreamReader reader(input);
        reader.setNamespaceProcessing(false);
        result.tree = ETXmlTree::read(reader, size);
        if (reader.hasError())
            return malformedXml(reader.errorString(), int(reader.lineNumber()), int(reader.columnNumber()));
        result.status = result.tree.isNull() ? ETXmlParseResult::Malformed : ETXmlParseResult::Parsed;
        return result;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!result.document.setContent(input, false, &message, &line, &column))
        return malformedXml(message, line, column);
    result.status = ETXmlParseResult::Parsed;
    return result;
}

// Bytes in the encoding their declaration names: the byte scan reads any encoding that keeps
// ASCII as single bytes; UTF-16 and UTF-32 are measured in the characters the parser will see.
ETXmlParseResult parseBoundedXmlBytes(const QByteArray &data, const ETXmlLimits &limits, XmlBoundsTarget target)
{
    if (data.size() > ETXmlBounds::maxBytes)
        return refusedXml(QStringLiteral("larger than %1 bytes").arg(ETXmlBounds::maxBytes));
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(data, u'<');
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decode(*encoding);
        const QString text = decode(data);
        if (decode.hasError())
            return malformedXml(QStringLiteral("encoding error"), 1, 1);
        return parseWithinXmlBounds(text, reinterpret_cast<const char16_t *>(text.utf16()), text.size(), limits,
                                    target);
    }
    return parseWithinXmlBounds(data, data.constData(), data.size(), limits, target);
}

} // namespace

ETXmlParseResult parseBoundedXml(const QString &text)
{
    return parseWithinXmlBounds(text, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

QString xmlBoundsRefusal(const QString &text)
{
    ETXmlParseResult::Limit limit;
    return xmlBoundsRefusalOf(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), ETXmlLimits(), &limit);
}

ETXmlParseResult parseBoundedXml(const QByteArray &data)
{
    return parseBoundedXml(data, ETXmlLimits());
}

ETXmlParseResult parseBoundedXml(const QByteArray &data, const ETXmlLimits &limits)
{
    return parseBoundedXmlBytes(data, limits, XmlBoundsTarget::Dom);
}

ETXmlParseResult parseBoundedXmlTree(const QString &text, const ETXmlLimits &limits)
{
    return parseWithinXmlBounds(text, reinterpret_cast<const char16_t *>(text.utf16()), text.size(), limits,
                                XmlBoundsTarget::Tree);
}

ETXmlParseResult parseBoundedXmlTree(const QByteArray &data, const ETXmlLimits &limits)
{
    return parseBoundedXmlBytes(data, limits, XmlBoundsTarget::Tree);
}
