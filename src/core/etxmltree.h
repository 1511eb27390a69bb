#pragma once

#include <QAnyStringView>
#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QStringView>

class QDomElement;
class QDomNode;
class QXmlStreamReader;
struct ETXmlTreeData;

// An element of a read-only XML tree: what the program's readers of project files, template
// packages and product lists ask of a document, without the weight of Qt's DOM. The tree
// keeps every name, value and text in one string and its nodes in one array, so building it
// costs a fraction of a DOM and dropping it is a handful of frees.
//
// It answers as QDomElement does for a document parsed without namespace processing: names
// are qualified names, text runs of white space only (outside CDATA) are dropped, text()
// joins the text and CDATA below the element, comments and processing instructions stay as
// nodes. A null element answers every question with its null or default answer.
//
// An element keeps its tree alive, as a DOM node keeps its document. A DOM element converts
// into a tree of its own (a copy of its subtree), for callers that still build a DOM.
// firstChild() and nextSibling() walk every node, as QDomNode does: a handle may then stand
// for a text, CDATA, comment or processing-instruction node, which has no name and no
// attributes of an element.
class ETXmlElement
{
public:
    ETXmlElement();
    ETXmlElement(const QDomElement &element);
    ETXmlElement(const QDomNode &node);
    ~ETXmlElement();
    ETXmlElement(const ETXmlElement &other);
    ETXmlElement &operator=(const ETXmlElement &other);
    ETXmlElement(ETXmlElement &&other) noexcept;
    ETXmlElement &operator=(ETXmlElement &&other) noexcept;

    bool isNull() const { return m_index < 0; }
    bool isElement() const;
    // As QDomNode::nodeName(): the tag name, "#text", "#cdata-section", "#comment" or a
    // processing instruction's target.
    QString nodeName() const;
    QString tagName() const;
    QStringView name() const;
    bool hasName(QAnyStringView name) const;

    bool hasAttribute(QAnyStringView name) const;
    // The value as written (after the parser's normalisation); the default when missing.
    QString attribute(QAnyStringView name, const QString &defaultValue = QString()) const;
    // The value without a copy, valid while the element's tree lives; a null view when missing.
    QStringView attributeView(QAnyStringView name) const;
    int attributeCount() const;
    QStringView attributeName(int index) const;
    QStringView attributeValue(int index) const;

    // Child elements of that name, or of any name when the name is empty.
    ETXmlElement firstChildElement(QAnyStringView tagName = {}) const;
    ETXmlElement nextSiblingElement(QAnyStringView tagName = {}) const;
    ETXmlElement parentElement() const;
    bool hasChildNodes() const;
    ETXmlElement firstChild() const;
    ETXmlElement nextSibling() const;

    // The text and CDATA of every node below, joined.
    QString text() const;
    // As QDomNode::nodeValue(): the text of a text, CDATA or comment node, the data of a
    // processing instruction, a null text for an element.
    QString nodeValue() const;

private:
    friend class ETXmlTree;
    ETXmlElement(const ETXmlTreeData *data, int index);

    QExplicitlySharedDataPointer<const ETXmlTreeData> d;
    int m_index = -1;
};

// Builds trees. The reader's bounds are the caller's: see parseBoundedXmlTree (etxmlbounds.h),
// which measures a document before it reaches the reader.
class ETXmlTree
{
public:
    // The document element read to the end of the document; a null element when the reader
    // reports an error (left in the reader) or the document has no element. The size of the
    // document in characters, when known, lets the tree take its memory at once.
    static ETXmlElement read(QXmlStreamReader &reader, qsizetype documentSize = 0);
    // A tree of its own holding a copy of the DOM element's subtree.
    static ETXmlElement fromDom(const QDomElement &element);
};
