// libFuzzer target: the bounded XML parse behind readXmlFile and readScrambledXmlFile. Besides
// crashes it reports every document that is parsed although it lies beyond a bound.

#include "core/etxmlbounds.h"

#include <QDomNamedNodeMap>

#include <cstdlib>

namespace {

// Elements and attributes of the subtree; aborts when the element lies beyond the depth or
// carries more attributes than allowed.
qint64 checkedXmlNodes(const QDomElement &element, int depth)
{
    if (depth > ETXmlBounds::maxDepth || element.attributes().size() > ETXmlBounds::maxAttributesPerElement)
        std::abort();
    qint64 nodes = 1 + element.attributes().size();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkXmlResult(parseBoundedXml(bytes));
    checkXmlResult(parseBoundedXml(QString::fromUtf8(bytes)));
    return 0;
}
