// libFuzzer target: the bounded XML parse behind readXmlFile and readScrambledXmlFile, into a
// DOM and into the read-only tree. Besides crashes it reports every document that is parsed
// although it lies beyond a bound.

#include "core/etxmlbounds.h"

#include <QDomNamedNodeMap>

#include <cstdlib>

namespace {

int xmlAttributeCount(const QDomElement &element)
{
    return element.attributes().size();
}

int xmlAttributeCount(const ETXmlElement &element)
{
    return element.attributeCount();
}

// Elements and attributes of the subtree; aborts when the element lies beyond the depth or
// carries more attributes than allowed.
template<typename Element>
qint64 checkedXmlNodes(const Element &element, int depth)
{
    const int attributes = xmlAttributeCount(element);
    if (depth > ETXmlBounds::maxDepth || attributes > ETXmlBounds::maxAttributesPerElement)
        std::abort();
    qint64 nodes = 1 + attributes;
    for (Element child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        nodes += checkedXmlNodes(child, depth + 1);
    return nodes;
}

void checkXmlResult(const ETXmlParseResult &result)
{
    if (result.status != ETXmlParseResult::Parsed)
        return;
    const QDomElement root = result.document.documentElement();
    if (!root.isNull() && checkedXmlNodes(root, 1) > ETXmlBounds::maxNodes)
        std::abort();
    if (!result.tree.isNull() && checkedXmlNodes(result.tree, 1) > ETXmlBounds::maxNodes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkXmlResult(parseBoundedXml(bytes));
    checkXmlResult(parseBoundedXml(QString::fromUtf8(bytes)));
    checkXmlResult(parseBoundedXmlTree(bytes));
    checkXmlResult(parseBoundedXmlTree(QString::fromUtf8(bytes)));
    return 0;
}
