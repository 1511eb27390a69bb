#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

// XML documents an attacker would send, generated rather than stored: the XML readers' tests
// and the fuzz seeds use them.
namespace HostileXml {

// One entity of that many characters, used that many times: a small file that expands
// into a huge document.
inline QByteArray entityAmplification(int entityLength, int uses)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"" + QByteArray(entityLength, 'x')
                     + "\">]>\n<r>";
    for (int i = 0; i < uses; ++i)
        xml += "&e;";
    return xml + "</r>";
}

// Ten levels of ten entities each.
inline QByteArray billionLaughs()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level < 10; ++level) {
        xml += "<!ENTITY lol" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            xml += "&lol" + QByteArray::number(level - 1) + ";";
        xml += "\">\n";
    }
    return xml + "]>\n<lolz>&lol9;</lolz>";
}

inline QByteArray externalEntity(const QByteArray &url)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]>\n<r>&x;</r>";
}

inline QByteArray parameterEntity(const QByteArray &url)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]>\n<r/>";
}

// An attribute default of that many characters, added by the parser to that many elements.
inline QByteArray attributeDefaultAmplification(int defaultLength, int elements)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ATTLIST e a CDATA \"" + QByteArray(defaultLength, 'x')
           + "\">]>\n<r>" + QByteArray("<e/>").repeated(elements) + "</r>";
}

// That many defaulted attributes on one element, none of them written in its start tag.
inline QByteArray manyAttributeDefaults(int count)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ATTLIST r";
    for (int i = 0; i < count; ++i)
        xml += " a" + QByteArray::number(i) + " CDATA \"" + QByteArray::number(i) + "\"";
    return xml + ">]>\n<r/>";
}

inline QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

inline QByteArray attributes(int count)
{
    QByteArray xml = "<r";
    for (int i = 0; i < count; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return xml + "/>";
}

inline QByteArray elements(qint64 count)
{
    return "<r>" + QByteArray("<e/>").repeated(count) + "</r>";
}

inline QByteArray withoutDeclaration(const QByteArray &xml)
{
    return xml.startsWith("<?xml") ? xml.mid(xml.indexOf("?>") + 2) : xml;
}

// The document in another encoding behind a declaration in ASCII that names it. The stream
// reader reads the declaration as UTF-8, then decodes the bytes again from the first one in
// the named encoding and goes on at the character numbered by the declaration's length: the
// document sits there behind white space in that encoding, where a scan of the bytes finds no
// markup. With namedFirst the declaration names that one first, for a reader that takes the
// first name it finds.
inline QByteArray declaredIn(const char *encoding, const QByteArray &xml, const char *namedFirst = nullptr)
{
    QByteArray declaration = "<?xml version=\"1.0\"";
    if (namedFirst)
        declaration += QByteArray(" encoding=\"") + namedFirst + "\"";
    declaration += QByteArray(" encoding=\"") + encoding + "\"?>";
    QStringEncoder encode(encoding);
    const QByteArray space = encode(QStringLiteral(" "));
    QByteArray bytes = declaration;
    while (bytes.size() % space.size() != 0)
        bytes += ' ';
    while (bytes.size() < space.size() * (declaration.size() + 4))
        bytes += space;
    return bytes + QByteArray(encode(QString::fromUtf8(withoutDeclaration(xml))));
}

// The document in UTF-16 or UTF-32 (little-endian) with an unpaired high surrogate in place of
// each "#": Qt's encoders and decoders pass such a code unit through, so it is written here
// unit by unit. With `marked` a byte-order mark leads.
inline QByteArray withUnpairedSurrogate(int unitBytes, const QByteArray &xml, bool marked = true)
{
    QString text = (marked ? QStringLiteral("\uFEFF") : QString()) + QString::fromUtf8(xml);
    text.replace(QLatin1Char('#'), QChar(0xD800));
    QByteArray bytes;
    for (const QChar unit : std::as_const(text)) {
        for (int i = 0; i < unitBytes; ++i)
            bytes += char(i < 2 ? (unit.unicode() >> (8 * i)) & 0xff : 0);
    }
    return bytes;
}

// The document in UTF-7 behind a declaration that names it: every "<" is written "+ADw-", so
// the bytes hold no markup the parser does not read.
inline QByteArray inUtf7(const QByteArray &xml)
{
    QByteArray body = withoutDeclaration(xml);
    return "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + body.replace("+", "+-").replace("<", "+ADw-");
}

} // namespace HostileXml
