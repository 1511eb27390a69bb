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
    // Qt's UTF-16 and UTF-32 decoders pass an unpaired surrogate through, and both parsers
    // then read it as "?": such a text is no text, as bytes that are no UTF-8 are none.
    if constexpr (sizeof(Char) == sizeof(char16_t)) {
        if (!QStringView(data, size).isValidUtf16())
            return malformedXml(QStringLiteral("encoding error"), 1, 1);
    }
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

bool xmlBoundsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// "<?xml" at that place, in any case: the stream reader takes the upper-case form for a
// declaration too (and then refuses it).
bool xmlBoundsTargetAt(const QByteArray &bytes, qsizetype i)
{
    return i + 5 <= bytes.size() && bytes.at(i) == '<' && bytes.at(i + 1) == '?'
        && QByteArrayView(bytes).sliced(i + 2, 3).compare("xml", Qt::CaseInsensitive) == 0;
}

bool xmlBoundsTargetFrom(const QByteArray &bytes, qsizetype from)
{
    for (qsizetype i = bytes.indexOf("<?", from); i >= 0; i = bytes.indexOf("<?", i + 2)) {
        if (xmlBoundsTargetAt(bytes, i))
            return true;
    }
    return false;
}

// The declaration "<?xml ...?>" at the start of a document read as ASCII: version, encoding
// and standalone in that order, as the stream reader takes them.
struct XmlAsciiDeclaration {
    bool present = false;    // "<?xml" and white space, in any case
    bool wellFormed = false; // and the pseudo-attributes up to "?>" as the reader wants them
    bool namesEncoding = false;
    QByteArray encoding;
    qsizetype end = 0; // after "?>"
};

XmlAsciiDeclaration xmlAsciiDeclaration(const QByteArray &bytes, qsizetype start)
{
    XmlAsciiDeclaration declaration;
    if (!xmlBoundsTargetAt(bytes, start) || start + 5 >= bytes.size() || !xmlBoundsSpace(bytes.at(start + 5)))
        return declaration;
    declaration.present = true;
    const QByteArrayView view(bytes);
    qsizetype i = start + 5;
    const auto skipSpace = [&] {
        const qsizetype from = i;
        while (i < view.size() && xmlBoundsSpace(view.at(i)))
            ++i;
        return i > from;
    };
    // White space, the name, "=" and a quoted value; `i` is left where it was when that
    // is not what follows.
    const auto pseudoAttribute = [&](QByteArrayView name, QByteArray *value) {
        const qsizetype before = i;
        if (skipSpace() && view.sliced(i).startsWith(name)) {
            i += name.size();
            skipSpace();
            if (i < view.size() && view.at(i) == '=') {
                ++i;
                skipSpace();
                const char quote = i < view.size() ? view.at(i) : '\0';
                const qsizetype close = quote == '"' || quote == '\'' ? view.indexOf(quote, i + 1) : -1;
                if (close > i) {
                    *value = view.sliced(i + 1, close - i - 1).toByteArray();
                    i = close + 1;
                    return true;
                }
            }
        }
        i = before;
        return false;
    };
    QByteArray ignored;
    if (!pseudoAttribute("version", &ignored))
        return declaration;
    declaration.namesEncoding = pseudoAttribute("encoding", &declaration.encoding);
    pseudoAttribute("standalone", &ignored);
    skipSpace();
    if (view.sliced(i).startsWith("?>")) {
        declaration.wellFormed = true;
        declaration.end = i + 2;
    }
    return declaration;
}

// The declared name for a log line; a name is short, a hostile one need not be.
QString xmlBoundsEncodingName(const XmlAsciiDeclaration &declaration)
{
    return QString::fromLatin1(declaration.encoding.left(40));
}

// How the parser is handed a document given as bytes, so that it reads exactly the
// characters the bounds are measured on.
struct XmlBytesReading {
    enum Kind { AsBytes, AsText, Refused, Malformed };
    Kind kind = AsBytes;
    QString text;    // AsText: the characters, the declaration's encoding spent
    QString message; // Refused, Malformed
};

// Bytes that are no text in their encoding: the parser refuses them too.
void xmlBoundsEncodingError(XmlBytesReading &reading)
{
    reading.kind = XmlBytesReading::Malformed;
    reading.message = QStringLiteral("encoding error");
    reading.text.clear();
}

// The stream reader takes the encoding from a byte-order mark or a first "<" in UTF-16 or
// UTF-32, else reads UTF-8 until the declaration names another encoding; then it decodes the
// whole document again in that one. A declaration read as ASCII that names UTF-16 or UTF-32
// would thus hide the document from a scan of its bytes. So the bytes go to the parser only
// when it reads them as UTF-8 throughout; any other document is decoded here, in the
// encoding the parser would choose, measured as text and handed over as text, which the
// parser takes as it stands.
XmlBytesReading xmlBytesReading(const QByteArray &data)
{
    XmlBytesReading reading;
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(data, u'<');
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decode(*marked);
        reading.kind = XmlBytesReading::AsText;
        reading.text = decode(data);
        if (decode.hasError())
            xmlBoundsEncodingError(reading);
        return reading;
    }
    const qsizetype start = marked ? 3 : 0;
    const XmlAsciiDeclaration declaration = xmlAsciiDeclaration(data, start);
    const bool namesUtf8 = declaration.namesEncoding
        && QStringConverter::encodingForName(declaration.encoding.constData()) == QStringConverter::Utf8;
    const bool utf8Throughout = !declaration.present || (declaration.wellFormed && (!declaration.namesEncoding || namesUtf8));
    if (utf8Throughout && !xmlBoundsTargetFrom(data, declaration.present ? start + 2 : start)
        && QByteArrayView(data).isValidUtf8())
        return reading;

    reading.kind = XmlBytesReading::AsText;
    // A byte-order mark of UTF-8 outranks the declaration.
    if (!marked && declaration.wellFormed && declaration.namesEncoding && !namesUtf8) {
        QStringDecoder declared(declaration.encoding.constData());
        if (!declared.isValid()) {
            reading.kind = XmlBytesReading::Malformed;
            reading.message = QStringLiteral("Encoding %1 is unsupported").arg(xmlBoundsEncodingName(declaration));
            return reading;
        }
        reading.text = declared(data);
        // Latin-1 and the like read the declaration as ASCII does; UTF-16, UTF-32 or EBCDIC
        // named in an ASCII declaration are not the encoding the document is written in.
        if (!reading.text.startsWith(QLatin1String(data.constData(), declaration.end))) {
            reading.kind = XmlBytesReading::Refused;
            reading.message = QStringLiteral("the declaration names the encoding %1 but is not written in it")
                                  .arg(xmlBoundsEncodingName(declaration));
            reading.text.clear();
        } else if (declared.hasError()) {
            xmlBoundsEncodingError(reading);
        }
        return reading;
    }
    QStringDecoder decode(QStringConverter::Utf8);
    reading.text = decode(data);
    if (decode.hasError())
        xmlBoundsEncodingError(reading);
    return reading;
}

// Bytes in the encoding the parser reads them in, measured in the characters it will see.
ETXmlParseResult parseBoundedXmlBytes(const QByteArray &data, const ETXmlLimits &limits, XmlBoundsTarget target)
{
    if (data.size() > ETXmlBounds::maxBytes)
        return refusedXml(QStringLiteral("larger than %1 bytes").arg(ETXmlBounds::maxBytes));
    const XmlBytesReading reading = xmlBytesReading(data);
    switch (reading.kind) {
    case XmlBytesReading::AsBytes:
        break;
    case XmlBytesReading::AsText:
        return parseWithinXmlBounds(reading.text, reinterpret_cast<const char16_t *>(reading.text.utf16()),
                                    reading.text.size(), limits, target);
    case XmlBytesReading::Refused:
        return refusedXml(reading.message);
    case XmlBytesReading::Malformed:
        return malformedXml(reading.message, 1, 1);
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
