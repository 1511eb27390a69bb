#pragma once

#include <QByteArray>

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

} // namespace HostileXml
