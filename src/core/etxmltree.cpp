/*
 * Turns an XML document, from a stream reader or a DOM element, into flat arrays and answers
 * questions about it through light handles. Both sources feed the same builder, which appends
 * nodes in document order and keeps a stack of open elements to link each new node to its parent
 * and previous sibling. Links are indices and names and values are offsets, so growing the storage
 * during the build breaks neither. A handle pairs a counted pointer to the shared tree with one
 * node index, and moving about makes new handles on the same data. Nothing here changes a tree
 * once its handle is returned.
 */
#include "core/etxmltree.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomProcessingInstruction>
#include <QSharedData>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <vector>

// Node links index into nodes, with -1 for no link, and begin/length pairs address strings in
// UTF-16 units. Nodes lie in document order, so a parent has a lower index than its children.
struct ETXmlTreeData : QSharedData
{
    enum Kind : quint8 { Element, Text, CData, Comment, Instruction };

    struct Node
    {
        qint32 parent = -1;
        qint32 firstChild = -1;
        qint32 nextSibling = -1;
        // The name of an element, the value of any other node.
        qint32 textBegin = 0;
        qint32 textLength = 0;
        // An element's attributes; a processing instruction's target in the strings instead.
        qint32 attributeBegin = 0;
        qint32 attributeCount = 0;
        Kind kind = Element;
    };

    struct Attribute
    {
        qint32 nameBegin;
        qint32 nameLength;
        qint32 valueBegin;
        qint32 valueLength;
    };

    // The view points into strings, so it must not be kept across an append, which may move the
    // buffer.
    QStringView view(qint32 begin, qint32 length) const { return QStringView(strings.constData() + begin, length); }

    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    QString strings;
};

namespace {

using TreeNode = ETXmlTreeData::Node;

// Offsets into the tree's one string are 32 bits; bounded documents stay far below.
constexpr qsizetype xmlTreeMaxStrings = std::numeric_limits<qint32>::max() / 2;

// An empty run counts as white space only, as the loop finds nothing against it.
bool xmlTreeSpaceOnly(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Appends nodes in document order, linking each to the element that is open.
class XmlTreeBuilder
{
public:
    explicit XmlTreeBuilder(ETXmlTreeData *data)
        : m_data(data)
    {
    }

    // The test comes after the text has been stored, so the strings may pass the limit by one
    // token; that is why the limit sits at half the 32-bit range and not at its end.
    bool full() const { return m_data->strings.size() > xmlTreeMaxStrings; }
    bool atTopLevel() const { return m_open.empty(); }

    // The node is added before it is pushed, so that addNode() links it to the enclosing element
    // and not to itself. Its attributes begin at the current end of the shared array.
    qint32 startElement(QStringView name)
    {
        const qint32 index = addNode(ETXmlTreeData::Element, name);
        m_data->nodes[index].attributeBegin = qint32(m_data->attributes.size());
        m_open.push_back({index, -1});
        return index;
    }

    // An element's attributes are one unbroken run counted from attributeBegin, so they must be
    // added before the next element's attributes; one added later would be counted but lie outside
    // the run.
    void addAttribute(qint32 element, QStringView name, QStringView value)
    {
        ETXmlTreeData::Attribute attribute;
        attribute.nameBegin = store(name);
        attribute.nameLength = qint32(name.size());
        attribute.valueBegin = store(value);
        attribute.valueLength = qint32(value.size());
        m_data->attributes.push_back(attribute);
        ++m_data->nodes[element].attributeCount;
    }

    void endElement()
    {
        if (!m_open.empty())
            m_open.pop_back();
    }

    // Leaves outside the document element are dropped, which also keeps the document element at
    // index 0.
    void addLeaf(ETXmlTreeData::Kind kind, QStringView text)
    {
        if (!m_open.empty())
            addNode(kind, text);
    }

    void addInstruction(QStringView target, QStringView data)
    {
        if (m_open.empty())
            return;
        const qint32 index = addNode(ETXmlTreeData::Instruction, data);
        // The target goes into the two attribute fields, so code that reads them as a range of
        // attributes must first check that the node is an element.
        m_data->nodes[index].attributeBegin = store(target);
        m_data->nodes[index].attributeCount = qint32(target.size());
    }

private:
    // lastChild is -1 until the element has a child; remembering it lets a child be appended
    // without walking the sibling chain.
    struct Open
    {
        qint32 node;
        qint32 lastChild;
    };

    qint32 store(QStringView text)
    {
        const qint32 begin = qint32(m_data->strings.size());
        m_data->strings.append(text);
        return begin;
    }

    // The index is the array's size before the push, so the links to it are written first and
    // become valid with the push_back below. With a as node 0, its child b as node 1 and a
    // following text as node 2, node 0 gets firstChild 1 and node 1 gets nextSibling 2.
    qint32 addNode(ETXmlTreeData::Kind kind, QStringView text)
    {
        TreeNode node;
        node.kind = kind;
        node.textBegin = store(text);
        node.textLength = qint32(text.size());
        const qint32 index = qint32(m_data->nodes.size());
        if (!m_open.empty()) {
            Open &parent = m_open.back();
            node.parent = parent.node;
            if (parent.lastChild < 0)
                m_data->nodes[parent.node].firstChild = index;
            else
                m_data->nodes[parent.lastChild].nextSibling = index;
            parent.lastChild = index;
        }
        m_data->nodes.push_back(node);
        return index;
    }

    ETXmlTreeData *m_data;
    std::vector<Open> m_open;
};

} // namespace

ETXmlElement::ETXmlElement() = default;
ETXmlElement::~ETXmlElement() = default;
ETXmlElement::ETXmlElement(const ETXmlElement &other) = default;
ETXmlElement &ETXmlElement::operator=(const ETXmlElement &other) = default;
ETXmlElement::ETXmlElement(ETXmlElement &&other) noexcept = default;
ETXmlElement &ETXmlElement::operator=(ETXmlElement &&other) noexcept = default;

// Navigation passes a stored link straight in, so -1 must give a null element. Resetting the
// pointer then keeps a null handle from holding the tree alive. The count lives in the data
// itself, so a handle made from a raw pointer shares it with the existing ones.
ETXmlElement::ETXmlElement(const ETXmlTreeData *data, int index)
    : d(data)
    , m_index(data && index >= 0 ? index : -1)
{
    if (m_index < 0)
        d.reset();
}

// Each conversion copies the whole subtree into a new tree, so repeating it repeats that cost, and
// later changes to the DOM do not show in the copy.
ETXmlElement::ETXmlElement(const QDomElement &element)
    : ETXmlElement(ETXmlTree::fromDom(element))
{
}

// A node that is not an element becomes a null one in toElement() and so gives a null handle.
ETXmlElement::ETXmlElement(const QDomNode &node)
    : ETXmlElement(ETXmlTree::fromDom(node.toElement()))
{
}

bool ETXmlElement::isElement() const
{
    return !isNull() && d->nodes[size_t(m_index)].kind == ETXmlTreeData::Element;
}

QString ETXmlElement::nodeName() const
{
    if (isNull())
        return QString();
    const TreeNode &node = d->nodes[size_t(m_index)];
    switch (node.kind) {
    case ETXmlTreeData::Element:
        return tagName();
    case ETXmlTreeData::Text:
        return QStringLiteral("#text");
    case ETXmlTreeData::CData:
        return QStringLiteral("#cdata-section");
    case ETXmlTreeData::Comment:
        return QStringLiteral("#comment");
    case ETXmlTreeData::Instruction:
        break;
    }
    // An instruction gets here; its target lies in the attribute fields.
    return d->view(node.attributeBegin, node.attributeCount).toString();
}

QString ETXmlElement::tagName() const
{
    return name().toString();
}

QStringView ETXmlElement::name() const
{
    // Other kinds keep their value in the same text fields, which must not pass for a name.
    if (!isElement())
        return QStringView();
    const TreeNode &node = d->nodes[size_t(m_index)];
    return d->view(node.textBegin, node.textLength);
}

bool ETXmlElement::hasName(QAnyStringView name) const
{
    // A null view equals an empty name, so without the null check a null element would match an
    // empty argument.
    return !isNull() && QAnyStringView::equal(this->name(), name);
}

bool ETXmlElement::hasAttribute(QAnyStringView name) const
{
    // Relies on attributeView() giving a non-null view for an attribute that is present but empty.
    return !attributeView(name).isNull();
}

QString ETXmlElement::attribute(QAnyStringView name, const QString &defaultValue) const
{
    const QStringView value = attributeView(name);
    // A present but empty attribute yields an empty string, not the default.
    return value.isNull() ? defaultValue : value.toString();
}

QStringView ETXmlElement::attributeView(QAnyStringView name) const
{
    if (!isElement())
        return QStringView();
    const TreeNode &node = d->nodes[size_t(m_index)];
    // A linear search over the element's own run; of equal names the first wins.
    for (qint32 i = node.attributeBegin, end = node.attributeBegin + node.attributeCount; i < end; ++i) {
        const ETXmlTreeData::Attribute &attribute = d->attributes[size_t(i)];
        if (QAnyStringView::equal(d->view(attribute.nameBegin, attribute.nameLength), name)) {
            // Never a null view for a present value, also an empty one.
            const QStringView value = d->view(attribute.valueBegin, attribute.valueLength);
            // The literal has static storage, so the view stays valid after the call.
            return value.isNull() ? QStringView(u"") : value;
        }
    }
    return QStringView();
}

int ETXmlElement::attributeCount() const
{
    return isElement() ? d->nodes[size_t(m_index)].attributeCount : 0;
}

QStringView ETXmlElement::attributeName(int index) const
{
    // A null handle or a non-element has a count of 0, so this range check also guards the lookup
    // below.
    if (index < 0 || index >= attributeCount())
        return QStringView();
    const auto &attribute = d->attributes[size_t(d->nodes[size_t(m_index)].attributeBegin + index)];
    return d->view(attribute.nameBegin, attribute.nameLength);
}

QStringView ETXmlElement::attributeValue(int index) const
{
    if (index < 0 || index >= attributeCount())
        return QStringView();
    const auto &attribute = d->attributes[size_t(d->nodes[size_t(m_index)].attributeBegin + index)];
    return d->view(attribute.valueBegin, attribute.valueLength);
}

ETXmlElement ETXmlElement::firstChildElement(QAnyStringView tagName) const
{
    if (isNull())
        return ETXmlElement();
    for (qint32 i = d->nodes[size_t(m_index)].firstChild; i >= 0; i = d->nodes[size_t(i)].nextSibling) {
        const TreeNode &child = d->nodes[size_t(i)];
        // The kind is tested first because a text node's value, say b, would otherwise match the
        // name b.
        if (child.kind == ETXmlTreeData::Element
            && (tagName.isEmpty() || QAnyStringView::equal(d->view(child.textBegin, child.textLength), tagName)))
            return ETXmlElement(d.data(), i);
    }
    return ETXmlElement();
}

ETXmlElement ETXmlElement::nextSiblingElement(QAnyStringView tagName) const
{
    if (isNull())
        return ETXmlElement();
    // Starts from any kind of node, so it also finds the element that follows a text or comment
    // handle.
    for (qint32 i = d->nodes[size_t(m_index)].nextSibling; i >= 0; i = d->nodes[size_t(i)].nextSibling) {
        const TreeNode &sibling = d->nodes[size_t(i)];
        if (sibling.kind == ETXmlTreeData::Element
            && (tagName.isEmpty() || QAnyStringView::equal(d->view(sibling.textBegin, sibling.textLength), tagName)))
            return ETXmlElement(d.data(), i);
    }
    return ETXmlElement();
}

ETXmlElement ETXmlElement::parentElement() const
{
    // The builder opens nothing but elements, so a parent is an element; the root's parent of -1
    // gives a null handle.
    return isNull() ? ETXmlElement() : ETXmlElement(d.data(), d->nodes[size_t(m_index)].parent);
}

bool ETXmlElement::hasChildNodes() const
{
    return !isNull() && d->nodes[size_t(m_index)].firstChild >= 0;
}

ETXmlElement ETXmlElement::firstChild() const
{
    return isNull() ? ETXmlElement() : ETXmlElement(d.data(), d->nodes[size_t(m_index)].firstChild);
}

ETXmlElement ETXmlElement::nextSibling() const
{
    return isNull() ? ETXmlElement() : ETXmlElement(d.data(), d->nodes[size_t(m_index)].nextSibling);
}

QString ETXmlElement::text() const
{
    if (isNull())
        return QString();
    // Document order without recursion: down to the first child, else on to the next sibling,
    // else up until an ancestor below this element has one.
    QString text;
    // A handle on a text node has no children and so gives an empty result; nodeValue() returns
    // its text.
    qint32 i = d->nodes[size_t(m_index)].firstChild;
    while (i >= 0) {
        const TreeNode &node = d->nodes[size_t(i)];
        if (node.kind == ETXmlTreeData::Text || node.kind == ETXmlTreeData::CData)
            text.append(d->view(node.textBegin, node.textLength));
        if (node.firstChild >= 0) {
            i = node.firstChild;
            continue;
        }
        // Climbing stops at this element, so its own siblings are not read. Let r be node 0, its
        // child a node 1, the text 1 inside a node 2, and the text 2 after a node 3: from node 2
        // the climb stops at node 1, whose sibling is 3, and from node 3 it reaches node 0, which
        // ends the walk with 12.
        while (i != m_index && d->nodes[size_t(i)].nextSibling < 0)
            i = d->nodes[size_t(i)].parent;
        i = i == m_index ? -1 : d->nodes[size_t(i)].nextSibling;
    }
    return text;
}

QString ETXmlElement::nodeValue() const
{
    // An element's text fields hold its name, so it is turned away here.
    if (isNull() || isElement())
        return QString();
    const TreeNode &node = d->nodes[size_t(m_index)];
    return d->view(node.textBegin, node.textLength).toString();
}

ETXmlElement ETXmlTree::read(QXmlStreamReader &reader, qsizetype documentSize)
{
    QExplicitlySharedDataPointer<ETXmlTreeData> data(new ETXmlTreeData);
    // Names, values and texts take less than the document; markup takes some 50 characters
    // an element and 25 an attribute.
    const qsizetype reserved = std::min(documentSize, xmlTreeMaxStrings);
    // These are estimates: a size of 100000 sets aside 2000 nodes and 4000 attributes, and the
    // arrays grow past that if needed. A size of 0 sets nothing aside.
    data->strings.reserve(reserved);
    data->nodes.reserve(size_t(reserved / 50));
    data->attributes.reserve(size_t(reserved / 25));
    XmlTreeBuilder builder(data.data());
    qint32 root = -1;
    // An error raised in the loop makes atEnd() true, which ends the reading.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // A second element at top level would become a node without a parent, unreachable from
            // the root, so it is an error instead.
            if (root >= 0 && builder.atTopLevel()) {
                reader.raiseError(QStringLiteral("Extra content at end of document."));
                break;
            }
            const qint32 element = builder.startElement(reader.qualifiedName());
            if (root < 0)
                root = element;
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                builder.addAttribute(element, attribute.qualifiedName(), attribute.value());
            break;
        }
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA is tested first so that white space in it is kept, while an ordinary run of
            // only spaces and line breaks adds no node.
            if (reader.isCDATA())
                builder.addLeaf(ETXmlTreeData::CData, reader.text());
            else if (!xmlTreeSpaceOnly(reader.text()))
                builder.addLeaf(ETXmlTreeData::Text, reader.text());
            break;
        case QXmlStreamReader::Comment:
            builder.addLeaf(ETXmlTreeData::Comment, reader.text());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            builder.addInstruction(reader.processingInstructionTarget(), reader.processingInstructionData());
            break;
        // The XML declaration, a document type and unresolved entity references leave no node.
        default:
            break;
        }
        // Placed after the switch so that one test covers each kind of token.
        if (builder.full())
            reader.raiseError(QStringLiteral("Document too large."));
    }
    // A document that breaks off halfway has already built nodes; they are freed with data, and
    // the caller sees no partial tree.
    if (reader.hasError() || root < 0)
        return ETXmlElement();
    return ETXmlElement(data.data(), root);
}

ETXmlElement ETXmlTree::fromDom(const QDomElement &element)
{
    if (element.isNull())
        return ETXmlElement();
    QExplicitlySharedDataPointer<ETXmlTreeData> data(new ETXmlTreeData);
    XmlTreeBuilder builder(data.data());
    // Document order without recursion, as ETXmlElement::text() walks.
    QDomNode node = element;
    for (;;) {
        bool descend = false;
        if (node.isElement()) {
            const qint32 index = builder.startElement(node.nodeName());
            const QDomNamedNodeMap attributes = node.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode attribute = attributes.item(i);
                builder.addAttribute(index, attribute.nodeName(), attribute.nodeValue());
            }
            // The climb below closes an element when it leaves its last child, so one without
            // children is closed here.
            descend = node.hasChildNodes();
            if (!descend)
                builder.endElement();
        } else if (node.isCDATASection()) {
            builder.addLeaf(ETXmlTreeData::CData, node.nodeValue());
        } else if (node.isText()) {
            // Taken as the DOM holds it, without the white-space test that read() makes.
            builder.addLeaf(ETXmlTreeData::Text, node.nodeValue());
        } else if (node.isComment()) {
            builder.addLeaf(ETXmlTreeData::Comment, node.nodeValue());
        } else if (node.isProcessingInstruction()) {
            const QDomProcessingInstruction instruction = node.toProcessingInstruction();
            builder.addInstruction(instruction.target(), instruction.data());
        }
        if (descend) {
            node = node.firstChild();
            continue;
        }
        // Each step up closes the element it arrives at, as its last child is done. The comparison
        // with the starting element comes first, so that element's siblings in the DOM are not
        // copied.
        while (node != element && node.nextSibling().isNull()) {
            node = node.parentNode();
            builder.endElement();
        }
        if (node == element)
            break;
        node = node.nextSibling();
    }
    // The starting element was the first node added, so it is index 0.
    return ETXmlElement(data.data(), 0);
}
