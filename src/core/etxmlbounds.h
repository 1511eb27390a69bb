#pragma once

#include "core/etxmltree.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QtGlobal>

// The bounds of every XML document the program reads: configuration files, downloaded lists,
// project files, template packages. Real files stay below a few MB with some thousand
// elements; the bounds lie far above them. Qt's DOM slows down with the square of the nesting
// depth and of the attributes of one element, and it needs about 2 KB for each element that
// has attributes, so a document beyond a bound is refused before the DOM sees it. At the node
// bound the costliest document (half a million elements with one attribute each) takes some
// 1.2 GB and a second or two.
namespace ETXmlBounds {
inline constexpr qint64 maxBytes = 64 * 1024 * 1024;
inline constexpr int maxDepth = 256;
inline constexpr int maxAttributesPerElement = 1000;
// Elements, attributes, text runs (not white space between elements), comments and
// processing instructions together.
inline constexpr qint64 maxNodes = 1000000;
}

// A document parsed within ETXmlBounds. A document type that declares anything (entities,
// attribute defaults, elements) is refused too: expanded entities and defaulted attributes
// turn a small file into a huge document past every other bound.
struct ETXmlParseResult {
    enum Status { Parsed, Refused, Malformed };

    // Refused by a reader's own tighter limit (ETXmlLimits) rather than by ETXmlBounds.
    enum Limit { NoLimit, DepthLimit, ElementLimit };

    Status status = Malformed;
    Limit limit = NoLimit;
    QDomDocument document; // without namespace processing; empty unless Parsed
    ETXmlElement tree;     // the document element when parsed into a tree instead
    QString refusal;       // Refused: the bound, for a log line ("more than 256 levels of nesting")
    QString errorMessage;  // Malformed: the parser's message and place
    int errorLine = 0;
    int errorColumn = 0;
};

// Tighter bounds a reader may set on top of ETXmlBounds, measured in the same pass.
struct ETXmlLimits {
    int maxDepth = ETXmlBounds::maxDepth;
    qint64 maxElements = ETXmlBounds::maxNodes;
};

// Text already decoded; its declared encoding is not consulted.
ETXmlParseResult parseBoundedXml(const QString &text);
// Bytes in the encoding the parser reads them in: the one of a byte-order mark or of a first
// "<" in UTF-16 or UTF-32, else the one their declaration names (UTF-8 without one). The
// bounds are measured on the characters the parser is then handed. A declaration that names
// an encoding it is not written in (UTF-16 in an ASCII declaration) is refused, one that
// names an encoding Qt cannot decode is malformed.
ETXmlParseResult parseBoundedXml(const QByteArray &data);
ETXmlParseResult parseBoundedXml(const QByteArray &data, const ETXmlLimits &limits);

// The same bounds and parse into the program's read-only tree (ETXmlParseResult::tree), which
// costs a fraction of a DOM to build and to drop; the document stays empty.
ETXmlParseResult parseBoundedXmlTree(const QString &text, const ETXmlLimits &limits = ETXmlLimits());
ETXmlParseResult parseBoundedXmlTree(const QByteArray &data, const ETXmlLimits &limits = ETXmlLimits());

// The same measure without the parse, for readers that stream a document instead of building
// its tree: the refusal (as ETXmlParseResult::refusal) or an empty text when the text lies
// within the bounds.
QString xmlBoundsRefusal(const QString &text);
