/*
 * Holds ETXmlWriter to the bytes that xmlDocumentBytes() gives for the same DOM document, and pins
 * down what it does with broken surrogates and with attribute order. documentWith() builds a
 * document around one text and one value, and writtenLikeDom() sends that document through the
 * writer by way of writeDomElement(). The data rows vary the text and the value. The attribute
 * test needs no DOM: it calls the writer directly and compares with a literal.
 */
#include "core/etxmlhelpers.h"
#include "core/etxmlwriter.h"

#include "lumotest.h"

#include <QDomDocument>

#include <list>

namespace {

// Writes the element's subtree through the writer as a writer of the program would: the
// attributes in the order the DOM hands them out, which is no order at all.
void writeDomElement(ETXmlWriter &writer, const QDomElement &element, std::list<QByteArray> &names)
{
    // The writer gets only a view of the name, and endElement() is not told the name again, so the
    // bytes are kept in the list until finish() has run. Appending to a std::list leaves the
    // earlier entries where they are.
    names.push_back(element.tagName().toLatin1());
    writer.startElement(QLatin1StringView(names.back()));
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        names.push_back(attributes.item(i).nodeName().toLatin1());
        writer.attribute(QLatin1StringView(names.back()), attributes.item(i).nodeValue());
    }
    // Children go out in document order. Nodes that are neither element nor text are passed over;
    // documentWith() makes none.
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            writeDomElement(writer, child.toElement(), names);
        else if (child.isText())
            writer.text(child.nodeValue());
    }
    writer.endElement();
}

QByteArray writtenLikeDom(const QDomDocument &document)
{
    ETXmlWriter writer;
    std::list<QByteArray> names;
    writeDomElement(writer, document.documentElement(), names);
    return writer.finish();
}

// A document with the text and the value in every place a writer puts them.
QDomDocument documentWith(const QString &text, const QString &value)
{
    QDomDocument document;
    QDomElement root = appendChildElement(document, document, QStringLiteral("root"));
    root.setAttribute(QStringLiteral("b"), value);
    root.setAttribute(QStringLiteral("a"), QStringLiteral("plain"));
    root.setAttribute(QStringLiteral("n"), 42);
    appendTextElement(document, root, QStringLiteral("text"), text);
    appendChildElement(document, root, QStringLiteral("empty"));
    QDomElement nested = appendChildElement(document, root, QStringLiteral("nested"));
    nested.setAttribute(QStringLiteral("z"), QStringLiteral("1"));
    nested.setAttribute(QStringLiteral("y"), value);
    appendChildElement(document, nested, QStringLiteral("inner"));
    appendTextElement(document, root, QStringLiteral("blank"), QString());
    // Text, an element and text again under one parent: indentation added between these children
    // would become part of the content.
    QDomElement mixed = appendTextElement(document, root, QStringLiteral("mixed"), text);
    appendChildElement(document, mixed, QStringLiteral("b"));
    mixed.appendChild(document.createTextNode(QStringLiteral("after")));
    return document;
}

} // namespace

// The project file is written straight into bytes; they must be the bytes the DOM writer
// gave, so that files and the tests that compare them stay as they were.
class TestXmlWriter : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the rows through the name, the test's own plus "_data", and runs the test once
    // for each row.
    void sameBytesAsTheDomWriter_data();
    void sameBytesAsTheDomWriter();
    void leavesOutHalvesOfSurrogatePairs();
    void attributesInNameOrder();
};

void TestXmlWriter::sameBytesAsTheDomWriter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Seite 1" << "bild.jpg";
    QTest::newRow("markup") << "<p a=\"b\">x &amp; y</p> ]]>" << "<a href=\"x\">&'";
    QTest::newRow("white space") << "a\tb\nc\rd  " << " a\tb\nc\rd ";
    QTest::newRow("controls") << QStringLiteral("a\x01" "b\x0b" "c\x1f" "d\x7f") << QStringLiteral("\x02" "x\x0c");
    QTest::newRow("non-ASCII") << "Grüße € Ω" << "/home/jörg/Ürlaub/ß.jpg";
    // Each of these characters takes two UTF-16 units; U+10000 and U+10FFFF are the first and the
    // last that do.
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"\U0001F600 \U00010000") << QString::fromUcs4(U"x\U0010FFFF");
    QTest::newRow("noncharacters") << QStringLiteral("a\uFFFEb\uFFFFc\uFFFD") << QStringLiteral("\uFFFF");
    QTest::newRow("empty") << QString() << QString();
}

void TestXmlWriter::sameBytesAsTheDomWriter()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const QDomDocument document = documentWith(text, value);
    const QByteArray expected = xmlDocumentBytes(document);
    QCOMPARE(writtenLikeDom(document), expected);
}

void TestXmlWriter::leavesOutHalvesOfSurrogatePairs()
{
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    // No half stands next to its partner: the text is a, high, b, low and the value is low, c,
    // high. With the halves dropped, "ab" and "c" remain, which is what the expected document is
    // built from.
    const QDomDocument broken =
        documentWith(QStringLiteral("a") + high + QStringLiteral("b") + low, low + QStringLiteral("c") + high);
    const QByteArray written = writtenLikeDom(broken);
    QCOMPARE(written, xmlDocumentBytes(documentWith(QStringLiteral("ab"), QStringLiteral("c"))));
    QDomDocument readBack;
    QVERIFY(readBack.setContent(written));
}

void TestXmlWriter::attributesInNameOrder()
{
    // The calls come in the order z, m, a, big, a and are expected as a, big, m, z. The second "a"
    // replaces the first value, so the writer cannot put an attribute out for good before the
    // start tag is complete.
    ETXmlWriter writer(16);
    writer.startElement(QLatin1StringView("r"));
    writer.attribute(QLatin1StringView("z"), QLatin1StringView("last"));
    writer.attribute(QLatin1StringView("m"), -5);
    writer.attribute(QLatin1StringView("a"), QStringLiteral("first"));
    writer.attribute(QLatin1StringView("big"), std::numeric_limits<qint64>::min());
    writer.attribute(QLatin1StringView("a"), "again");
    writer.startElement(QLatin1StringView("c"));
    writer.attribute(QLatin1StringView("y"), 0);
    writer.attribute(QLatin1StringView("x"), 1);
    // Neither element is ended by the test, so finish() has to close both: "c" has no content and
    // closes itself, "r" gets an end tag.
    QCOMPARE(writer.finish(), QByteArray("<r a=\"again\" big=\"-9223372036854775808\" m=\"-5\" z=\"last\">\n"
                                         " <c x=\"1\" y=\"0\"/>\n"
                                         "</r>\n"));
}

LUMO_TEST(TestXmlWriter)
#include "tst_xmlwriter.moc"
