#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// Writes an XML document straight into UTF-8 bytes, for writers of large files that need no
// DOM: the bytes are those xmlDocumentBytes() gives for the same elements, attributes and
// texts built as a DOM. No declaration; a new line and one blank per level before every
// start tag and before an end tag that follows a child element; an element without content
// closes as "/>", one with a text (also an empty one) as "<a></a>"; attributes come in name
// order (a name given twice keeps its last value). Attribute values escape & < > " and tab,
// new line and carriage return as character references; texts escape & < > ". Characters XML
// cannot carry (controls, U+FFFE, U+FFFF, halves of surrogate pairs) are left out.
//
// Names are the caller's ASCII literals, written as they are; they must stay valid until their
// tag is closed. Attributes belong to the element just started: once it has a child or a text,
// further ones are ignored.
class ETXmlWriter
{
public:
    explicit ETXmlWriter(qsizetype expectedBytes = 0);

    void startElement(QLatin1StringView name);
    void attribute(QLatin1StringView name, QStringView value);
    void attribute(QLatin1StringView name, QLatin1StringView value);
    void attribute(QLatin1StringView name, const char *value) { attribute(name, QLatin1StringView(value)); }
    void attribute(QLatin1StringView name, const QString &value) { attribute(name, QStringView(value)); }
    void attribute(QLatin1StringView name, qint64 value);
    void attribute(QLatin1StringView name, int value) { attribute(name, qint64(value)); }
    void text(QStringView text);
    void endElement();

    // Closes what is open and hands over the document, ending in a new line.
    QByteArray finish();

private:
    struct PendingAttribute
    {
        QLatin1StringView name;
        qsizetype begin;
        qsizetype end;
    };

    void closeStartTag(bool empty);
    void indent(qsizetype depth);
    PendingAttribute &pendingAttribute(QLatin1StringView name);

    QByteArray m_bytes;
    // The escaped values of the start tag being written, until the tag closes.
    QByteArray m_values;
    QVarLengthArray<PendingAttribute, 16> m_attributes;
    QVarLengthArray<QLatin1StringView, 32> m_open;
    bool m_inStartTag = false;
    bool m_lastWasStart = false;
    bool m_wroteText = false;
};
