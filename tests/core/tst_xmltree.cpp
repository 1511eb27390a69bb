/*
 * Parses the same XML with QDomDocument and with parseBoundedXmlTree and requires both to give the
 * same result. For well-formed input, two recursive dump functions turn each tree into one string,
 * so a single comparison covers names, values, attributes, text and child order. For malformed
 * input, the error message, line and column must match as well. A last test checks navigation and
 * attribute lookups against fixed values, including queries on a null element.
 */
#include "core/etxmlbounds.h"
#include "core/etxmltree.h"

#include "lumotest.h"

#include <QDomDocument>

namespace {

// A node as the readers see it, with everything below it: name, value, attributes in name
// order and the joined text of an element.
QString dumpDom(const QDomNode &node)
{
    // For <r a="1"><c/></r> the result is r[]{a=1}text: (c[]{}text:), where the empty brackets are
    // the value of an element and each child sits in its own parentheses.
    QString dump = node.nodeName() + QLatin1Char('[') + node.nodeValue() + QLatin1Char(']');
    if (node.isElement()) {
        QStringList attributes;
        const QDomNamedNodeMap map = node.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes.append(map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue());
        // QDomNamedNodeMap promises no order, so both dumps sort; without this, equal elements
        // could give different strings.
        attributes.sort();
        dump += QLatin1Char('{') + attributes.join(QLatin1Char(',')) + QStringLiteral("}text:")
            + node.toElement().text();
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        dump += QStringLiteral(" (") + dumpDom(child) + QLatin1Char(')');
    return dump;
}

// Has to build its string in exactly the format of dumpDom, since the two are compared character
// by character. A change to one needs the same change in the other.
QString dumpTree(const ETXmlElement &node)
{
    QString dump = node.nodeName() + QLatin1Char('[') + node.nodeValue() + QLatin1Char(']');
    if (node.isElement()) {
        QStringList attributes;
        for (int i = 0; i < node.attributeCount(); ++i)
            attributes.append(node.attributeName(i).toString() + QLatin1Char('=') + node.attributeValue(i).toString());
        attributes.sort();
        dump += QLatin1Char('{') + attributes.join(QLatin1Char(',')) + QStringLiteral("}text:") + node.text();
    }
    for (ETXmlElement child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        dump += QStringLiteral(" (") + dumpTree(child) + QLatin1Char(')');
    return dump;
}

} // namespace

// The read-only tree stands in for the DOM in the readers of project files, template
// packages and product lists, so it must answer exactly as the DOM does.
class TestXmlTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row added
    // there.
    void answersAsTheDom_data();
    void answersAsTheDom();
    void malformedAsTheDom_data();
    void malformedAsTheDom();
    void elementQueries();
};

// Every row must be accepted by QDomDocument. No expected output is stored here; it is computed
// from the DOM at run time.
void TestXmlTree::answersAsTheDom_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("attributes and text") << QByteArray("<r a=\"1\" b=\"x y\"><c>text</c><c/></r>");
    QTest::newRow("white space between elements") << QByteArray("<r>\n <a/>\n <b> </b>\n</r>");
    QTest::newRow("any white space outside CDATA")
        << QByteArray("<r><a>&#160;&#x2003;&#9; &#10;</a><b><![CDATA[ ]]></b><c> x </c></r>");
    QTest::newRow("references") << QByteArray("<r a=\"&lt;&amp;&quot;&#65;\">&lt;p&gt; &amp; &#x20AC;</r>");
    // Under the XML rules a literal tab or newline in an attribute value becomes a space, while
    // one written as &#10; stays a newline, so this row holds both kinds.
    QTest::newRow("attribute values normalised") << QByteArray("<r a=\"1\t2\n3\" b=\"x&#10;y\" c=\"\"/>");
    QTest::newRow("comments and instructions") << QByteArray("<r><!--c-->t<?pi some data?><e/><!----></r>");
    QTest::newRow("mixed content") << QByteArray("<r>a<b>c<i>d</i></b>e<![CDATA[<f>]]>g</r>");
    QTest::newRow("prefixed names")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                      "<image xlink:href=\"a.jpg\" xlink:href-master=\"/b/a.jpg\"/></svg>");
    QTest::newRow("around the document element")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<!-- before --><?p x?><r/><!-- after -->\n");
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows: \x9fe would be read as one escape.
    QTest::newRow("UTF-8") << QByteArray("<r n=\"Gr\xc3\xbc\xc3\x9f" "e\">\xe2\x82\xac \xf0\x9f\x98\x80</r>");
    // The bytes FC and DF are single ISO-8859-1 characters and do not form valid UTF-8 here, so
    // the row depends on the declared encoding being used.
    QTest::newRow("declared encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r n=\"Gr\xfc\xdf" "e\"/>");
}

// Checks three ways to a tree: from bytes, from a decoded string and from an existing DOM. The
// string comes from toString(-1), which adds no indentation or line breaks that could turn into
// extra text.
void TestXmlTree::answersAsTheDom()
{
    QFETCH(QByteArray, xml);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    // The dump starts at the document element, so comments and instructions outside it are parsed
    // but do not appear in the compared strings.
    const QString expected = dumpDom(document.documentElement());

    const ETXmlParseResult parsed = parseBoundedXmlTree(xml);
    QCOMPARE(parsed.status, ETXmlParseResult::Parsed);
    QCOMPARE(dumpTree(parsed.tree), expected);
    // As text already decoded, and copied from the DOM.
    QCOMPARE(dumpTree(parseBoundedXmlTree(document.toString(-1)).tree), dumpDom(document.documentElement()));
    QCOMPARE(dumpTree(ETXmlTree::fromDom(document.documentElement())), expected);
}

void TestXmlTree::malformedAsTheDom_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unclosed") << QByteArray("<r><a>");
    QTest::newRow("crossed") << QByteArray("<r><a></r></a>");
    QTest::newRow("attribute twice") << QByteArray("<r a=\"1\" a=\"2\"/>");
    QTest::newRow("two document elements") << QByteArray("<a/><b/>");
    // XML predefines only lt, gt, amp, apos and quot; nbsp would need a declaration in a DTD.
    QTest::newRow("undeclared entity") << QByteArray("<r>x&nbsp;y</r>");
    QTest::newRow("control character") << QByteArray("<r>\x01</r>");
    QTest::newRow("text only") << QByteArray("just text");
}

// The expected error details come from the DOM in the same run, so the tree parser is held to the
// wording and positions of the Qt version in use.
void TestXmlTree::malformedAsTheDom()
{
    QFETCH(QByteArray, xml);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    QVERIFY(!document.setContent(xml, false, &message, &line, &column));

    const ETXmlParseResult parsed = parseBoundedXmlTree(xml);
    QCOMPARE(parsed.status, ETXmlParseResult::Malformed);
    QVERIFY(parsed.tree.isNull());
    QCOMPARE(parsed.errorMessage, message);
    QCOMPARE(parsed.errorLine, line);
    QCOMPARE(parsed.errorColumn, column);
}

void TestXmlTree::elementQueries()
{
    const ETXmlElement root =
        parseBoundedXmlTree(QByteArray("<r a=\"\" b=\"2\"><x n=\"1\"/>t<y/><x n=\"2\"><z/></x></r>")).tree;
    QCOMPARE(root.tagName(), QStringLiteral("r"));
    QVERIFY(root.hasName(QLatin1StringView("r")));

    // Present but empty is not missing.
    QVERIFY(root.hasAttribute(u"a"));
    // An empty QString compares equal to a null one, so the comparison below shows only that the
    // default was not used. This null check is what tells an empty value from a missing one.
    QVERIFY(!root.attributeView(u"a").isNull());
    QCOMPARE(root.attribute(u"a", QStringLiteral("def")), QString());
    QVERIFY(!root.hasAttribute(u"c"));
    QVERIFY(root.attributeView(u"c").isNull());
    QCOMPARE(root.attribute(QLatin1StringView("c"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(root.attribute(QStringLiteral("b")), QStringLiteral("2"));

    const ETXmlElement first = root.firstChildElement(u"x");
    QCOMPARE(first.attribute(u"n"), QStringLiteral("1"));
    QCOMPARE(first.nextSiblingElement().tagName(), QStringLiteral("y"));
    // The named search passes over both the text t and the element y to reach the second x.
    const ETXmlElement second = first.nextSiblingElement(u"x");
    QCOMPARE(second.attribute(u"n"), QStringLiteral("2"));
    QVERIFY(second.nextSiblingElement().isNull());
    QCOMPARE(second.firstChildElement().parentElement().attribute(u"n"), QStringLiteral("2"));
    QVERIFY(root.parentElement().isNull());
    QVERIFY(root.firstChildElement(u"z").isNull()); // grandchildren are not searched

    // The text node between the elements is a node, not an element.
    const ETXmlElement text = first.nextSibling();
    QVERIFY(!text.isElement());
    QCOMPARE(text.nodeName(), QStringLiteral("#text"));
    QCOMPARE(text.nodeValue(), QStringLiteral("t"));
    // A text node has the node name #text but an empty name().
    QVERIFY(text.name().isEmpty());
    QCOMPARE(text.attributeCount(), 0);
    QCOMPARE(text.nextSiblingElement().tagName(), QStringLiteral("y"));

    // An element outlives the result it came from.
    ETXmlElement kept;
    {
        const ETXmlParseResult parsed = parseBoundedXmlTree(QByteArray("<r><k v=\"w\"/></r>"));
        kept = parsed.tree.firstChildElement();
    }
    QCOMPARE(kept.attribute(u"v"), QStringLiteral("w"));

    // A default-constructed element must answer every query with null, empty or the given default,
    // so lookups can be chained without a check at each step.
    const ETXmlElement null;
    QVERIFY(null.isNull());
    QVERIFY(null.firstChildElement().isNull());
    QVERIFY(null.firstChild().isNull());
    QCOMPARE(null.attribute(u"a", QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(null.text(), QString());
    QVERIFY(ETXmlTree::fromDom(QDomElement()).isNull());
}

LUMO_TEST(TestXmlTree)
#include "tst_xmltree.moc"
