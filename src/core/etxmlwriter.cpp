/*
 * Writes an XML document as indented UTF-8 into one byte array. A start tag stays open after its
 * name is written: attributes collect, already escaped, in a side buffer until the next element,
 * text or end closes the tag, and then go out sorted by name. Two flags, for text and for a start
 * tag just written, decide whether a tag gets its own line, and a stack of open names supplies end
 * tags and depth. Attributes must therefore come before any content of their element. Names are
 * written as given, without escaping.
 */
#include "core/etxmlwriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Makes the sort in closeStartTag() go by byte value, so Z comes before a.
std::string_view xmlWriterName(QLatin1StringView name)
{
    return std::string_view(name.data(), size_t(name.size()));
}

// Appends without QByteArray::append's overlap checks, which the many short pieces of a
// large document otherwise pay for each time.
void xmlWriterAppend(QByteArray &out, const char *data, qsizetype size)
{
    // data must not point into out, since the resize may move the buffer before the copy.
    const qsizetype at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size_t(size));
}

void xmlWriterAppend(QByteArray &out, QLatin1StringView text)
{
    xmlWriterAppend(out, text.data(), text.size());
}

template<size_t N>
char *xmlWriterPut(char *out, const char (&text)[N])
{
    // N counts the literal's closing zero, which is left out: a literal of four characters has N 5
    // and writes four bytes. The caller must have made room.
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// Appends the UTF-16 or Latin-1 text as escaped UTF-8.
template<typename Char>
void xmlWriterEscape(QByteArray &out, const Char *text, qsizetype length, bool attribute)
{
    // The buffer first grows to the worst case and is cut back at the end: two characters reserve
    // 12 bytes at first.
    const qsizetype start = out.size();
    // No character takes more than six bytes: "&quot;", or three for one UTF-16 unit.
    out.resize(start + length * 6);
    char *p = out.data() + start;
    for (qsizetype i = 0; i < length; ++i) {
        // Latin-1 must arrive as an unsigned type: 0xE9 then becomes U+00E9 and the bytes C3 A9,
        // where a signed char would widen to 0xFFE9.
        const char16_t c = char16_t(text[i]);
        if (c < 0x80) {
            switch (c) {
            case u'<':
                p = xmlWriterPut(p, "&lt;");
                break;
            case u'>':
                p = xmlWriterPut(p, "&gt;");
                break;
            case u'&':
                p = xmlWriterPut(p, "&amp;");
                break;
            case u'"':
                p = xmlWriterPut(p, "&quot;");
                break;
            case u'\t':
                // A parser turns a raw tab or line break in an attribute value into a space, so
                // there they go out as character references.
                p = attribute ? xmlWriterPut(p, "&#9;") : (*p = '\t', p + 1);
                break;
            case u'\n':
                p = attribute ? xmlWriterPut(p, "&#10;") : (*p = '\n', p + 1);
                break;
            case u'\r':
                p = attribute ? xmlWriterPut(p, "&#13;") : (*p = '\r', p + 1);
                break;
            default:
                // XML 1.0 does not allow the other control characters, so they are dropped.
                if (c >= 0x20)
                    *p++ = char(c);
                break;
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            // A pair takes four bytes and the ++i below consumes its second half: D83D DE00 is
            // U+1F600 and becomes F0 9F 98 80. Half a pair is dropped.
            if (i + 1 < length && QChar::isLowSurrogate(char16_t(text[i + 1]))) {
                const char32_t u = QChar::surrogateToUcs4(c, char16_t(text[++i]));
                *p++ = char(0xF0 | (u >> 18));
                *p++ = char(0x80 | ((u >> 12) & 0x3F));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            }
        } else if (!QChar::isLowSurrogate(c) && c != 0xFFFE && c != 0xFFFF) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(p - out.constData());
}

} // namespace

ETXmlWriter::ETXmlWriter(qsizetype expectedBytes)
{
    m_bytes.reserve(std::max<qsizetype>(expectedBytes, 256));
}

void ETXmlWriter::startElement(QLatin1StringView name)
{
    // Text directly before the tag suppresses the line break, which would otherwise become part of
    // the content.
    const bool afterText = m_wroteText;
    m_wroteText = false;
    if (m_inStartTag)
        closeStartTag(false);
    // The name is pushed only afterwards, so the document element has depth 0.
    if (!afterText)
        indent(m_open.size());
    m_bytes.append('<');
    xmlWriterAppend(m_bytes, name);
    m_open.append(name);
    m_inStartTag = true;
    m_lastWasStart = true;
}

ETXmlWriter::PendingAttribute &ETXmlWriter::pendingAttribute(QLatin1StringView name)
{
    // Setting a name again reuses its record, so the last value wins; the earlier bytes stay
    // unused in m_values until the tag closes.
    for (PendingAttribute &attribute : m_attributes) {
        if (attribute.name == name)
            return attribute;
    }
    m_attributes.append({name, 0, 0});
    return m_attributes.back();
}

void ETXmlWriter::attribute(QLatin1StringView name, QStringView value)
{
    if (!m_inStartTag)
        return;
    PendingAttribute &attribute = pendingAttribute(name);
    // Offsets, not pointers, because m_values may move as it grows.
    attribute.begin = m_values.size();
    xmlWriterEscape(m_values, value.utf16(), value.size(), true);
    attribute.end = m_values.size();
}

void ETXmlWriter::attribute(QLatin1StringView name, QLatin1StringView value)
{
    if (!m_inStartTag)
        return;
    PendingAttribute &attribute = pendingAttribute(name);
    attribute.begin = m_values.size();
    xmlWriterEscape(m_values, reinterpret_cast<const uchar *>(value.data()), value.size(), true);
    attribute.end = m_values.size();
}

void ETXmlWriter::attribute(QLatin1StringView name, qint64 value)
{
    // The longest qint64, -9223372036854775808, has 20 characters, so the conversion cannot run
    // out of room.
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    attribute(name, QLatin1StringView(digits, written.ptr - digits));
}

void ETXmlWriter::text(QStringView text)
{
    // Even an empty text closes the start tag, so the element then gets a separate end tag instead
    // of the short form.
    m_wroteText = true;
    if (m_inStartTag)
        closeStartTag(false);
    xmlWriterEscape(m_bytes, text.utf16(), text.size(), false);
}

void ETXmlWriter::endElement()
{
    if (m_open.isEmpty())
        return;
    // A tag still open here has no content, so the short form ends it. m_wroteText is already
    // false, as startElement() cleared it and text() would have closed the tag.
    if (m_inStartTag) {
        closeStartTag(true);
        m_lastWasStart = false;
        m_open.removeLast();
        return;
    }
    const bool afterText = m_wroteText;
    m_wroteText = false;
    const QLatin1StringView name = m_open.back();
    m_open.removeLast();
    // The name is already off the stack, so the end tag lines up with its start tag.
    if (!afterText && !m_lastWasStart)
        indent(m_open.size());
    xmlWriterAppend(m_bytes, "</", 2);
    xmlWriterAppend(m_bytes, name);
    m_bytes.append('>');
    m_lastWasStart = false;
}

QByteArray ETXmlWriter::finish()
{
    while (!m_open.isEmpty())
        endElement();
    m_bytes.append('\n');
    // The exchange leaves the writer with an empty buffer.
    return std::exchange(m_bytes, QByteArray());
}

void ETXmlWriter::closeStartTag(bool empty)
{
    // Mostly written in order already and seldom more than a handful: an insertion sort keeps
    // equal names in their order and needs no buffer, where std::stable_sort takes one from
    // the heap for every tag.
    PendingAttribute *const first = m_attributes.begin();
    PendingAttribute *const last = m_attributes.end();
    // The sum must match the bytes written below exactly. The 4 stands for a space, an equals sign
    // and two quotes: name a with value 1 in an empty element gives 2 + 1 + 1 + 4 = 8.
    qsizetype length = empty ? 2 : 1;
    for (PendingAttribute *i = first; i != last; ++i) {
        // Counted before the sort can move this record to another place.
        length += i->name.size() + (i->end - i->begin) + 4;
        for (PendingAttribute *j = i; j != first && xmlWriterName(j->name) < xmlWriterName((j - 1)->name); --j)
            std::swap(*j, *(j - 1));
    }
    // One growth of the document for the whole rest of the tag.
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + length);
    char *out = m_bytes.data() + at;
    for (const PendingAttribute *attribute = first; attribute != last; ++attribute) {
        *out++ = ' ';
        std::memcpy(out, attribute->name.data(), size_t(attribute->name.size()));
        out += attribute->name.size();
        out = xmlWriterPut(out, "=\"");
        std::memcpy(out, m_values.constData() + attribute->begin, size_t(attribute->end - attribute->begin));
        out += attribute->end - attribute->begin;
        *out++ = '"';
    }
    if (empty)
        out = xmlWriterPut(out, "/>");
    else
        *out++ = '>';
    Q_ASSERT(out == m_bytes.constData() + m_bytes.size());
    m_attributes.clear();
    // resize(0) keeps the memory for the next tag's values, whose offsets start at 0 again.
    m_values.resize(0);
    m_inStartTag = false;
}

void ETXmlWriter::indent(qsizetype depth)
{
    // The document's first tag starts its first line.
    if (m_bytes.isEmpty())
        return;
    // Each level adds one space.
    m_bytes.append('\n');
    m_bytes.append(depth, ' ');
}
