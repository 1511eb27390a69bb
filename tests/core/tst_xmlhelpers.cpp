/*
 * Checks the XML helpers in two parts: reading and writing values in a document, and saving a
 * document to disk with one backup beside it. The reader tests run table rows through the DOM
 * functions and, for many of them, the ETXmlElement functions too, so that both trees give the
 * same answers. The save tests work in a temporary folder and compare the files' bytes or the
 * folder's listing afterwards. Failures are brought about by a lowered file size limit, a full
 * disk, faults set in ETSafeFile, or a forked child killed at a chosen step. Those ETSafeFile
 * settings belong to the process, so tests that set them in the parent reset them through a scope
 * guard, while the child's settings end with it.
 */
#include "core/etfiledigest.h"
#include "core/etxmlbounds.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "core/etsafefile.h"

#include "fulldisk.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "smallext4.h"

#include <QFontInfo>
#include <QTemporaryDir>

#include <QScopeGuard>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

// One element <e .../> whose attributes are given as raw XML text.
QDomElement elementWith(const QString &attributes)
{
    // The attribute text goes in unescaped, so a null or empty string gives a bare <e /> and
    // stands for a missing attribute. The element returned stays usable after this document is
    // gone, because DOM nodes are reference counted.
    QDomDocument document;
    const bool parsed = document.setContent(QStringLiteral("<e %1/>").arg(attributes));
    Q_ASSERT(parsed);
    return document.documentElement();
}

// The same element in the read-only tree.
ETXmlElement treeElementWith(const QString &attributes)
{
    // Takes the same text as elementWith, so one table row can be held against both kinds of tree.
    return parseBoundedXmlTree(QStringLiteral("<e %1/>").arg(attributes)).tree;
}

// For tests that need children or text: takes a whole document and returns its root element, which
// outlives the local document as in elementWith.
QDomElement parsedElement(const QString &xml)
{
    QDomDocument document;
    const bool parsed = document.setContent(xml);
    Q_ASSERT(parsed);
    return document.documentElement();
}

// Builds <root><text>...</text></root>. The save tests tell generations of a file apart by the
// word put in here, so the word must not occur in the markup.
QDomDocument smallDocument(const QString &text)
{
    QDomDocument document;
    QDomElement root = appendChildElement(document, document, QStringLiteral("root"));
    appendTextElement(document, root, QStringLiteral("text"), text);
    return document;
}

// A file that is missing or cannot be opened reads as empty bytes, as does a folder. A contains()
// check on the result therefore also fails when the file is not there.
QByteArray xmlTestRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lowers the largest file this process may write, so that a save runs into a real write
// error (EFBIG) although the tests run as root.
class FileSizeLimit
{
public:
    // Works for the whole process, so whatever else writes a file while the object lives is
    // limited too; keep its scope as narrow as the one save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limits are read first because the destructor puts them back and the new limit is
        // built from them.
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Going over the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write returns EFBIG instead and the save can report it.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Just the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal handler does, so there is no moment at which the low
    // limit holds and SIGXFSZ would end the process.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // Both limits as they were found, soft and hard.
    rlimit m_old{};
    // What handled SIGXFSZ before, put back by the destructor.
    void (*m_oldHandler)(int) = nullptr;
};

// Saves the document in a child of the test that is killed at its step `step` of the steps
// that can be killed (links, renames, folder syncs, journal notes) below the folder, as a
// program killed there would be. True when it was killed there; false when the save ended
// (then `saved` tells how).
bool saveKilledAt(int step, const QString &folder, const QDomDocument &document, const QFileInfo &file, bool named,
                  bool withoutHardLinks, bool *saved)
{
    // The child starts with a copy of the parent's memory, so whatever the program noted of files
    // it saved or read earlier holds in the child too. What the child sets or notes from here on
    // does not reach the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        // Set in the child alone, so the parent's next save runs without the kill and the fault,
        // and with its own choice of temporary files.
        ETSafeFile::setNamedTemporaryFilesForTests(named);
        if (withoutHardLinks) {
            // The folder ends in a slash here and in the call that sets the kill, so a path such
            // as /tmp/ab/x does not count as being below /tmp/a.
            ETSafeFile::Fault fault{folder + QLatin1Char('/'), -1};
            fault.withoutHardLinks = true;
            ETSafeFile::setFaultForTests(fault);
        }
        // Set last, right before the save, so that the steps counted are those of this save.
        ETSafeFile::setKillAtForTests(step, folder + QLatin1Char('/'));
        // _exit leaves without running destructors or exit handlers. A normal return would unwind
        // into the parent's test, where the copied QTemporaryDir would delete the folder the
        // parent still needs.
        ETWriteFailure failure;
        ::_exit(saveXmlDocument(document, file, &failure) ? 0 : 1);
    }
    // If the fork or the wait fails, the function returns false and leaves *saved alone. Callers
    // start it as false, so their check for "killed or saved" then fails.
    int status = 0;
    // A child that saved exits with 0 and sets *saved; one whose save failed exits with 1 and
    // leaves it false.
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    *saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Only SIGKILL counts as the planned end. A child that crashed by another signal gives false
    // here and false in *saved, which the callers report as a failure.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

// QtTest runs the private slots as tests and takes the rows for a slot X from X_data, so the two
// names must stay paired. Two slots, findChildByAttribute and escapeXml, have the name of the
// function they test and hide it inside the class; the calls there need the leading ::.
class TestXmlHelpers : public QObject
{
    Q_OBJECT

private slots:
    // From here to documentBytesIgnoreAttributeOrder the tests work in memory; no file is touched.
    void stringReaders_data();
    void stringReaders();
    void stringReadersWithoutElement();
    void intReaders_data();
    void intReaders();
    void doubleReaders_data();
    void doubleReaders();
    void parseBoolWords_data();
    void parseBoolWords();
    void boolReaders_data();
    void boolReaders();
    void productKind_data();
    void productKind();
    void dateTime_data();
    void dateTime();
    void colors_data();
    void colors();
    void font_data();
    void font();
    void sizeAttributes_data();
    void sizeAttributes();
    void childLookups();
    void findChildByAttribute_data();
    void findChildByAttribute();
    void escapeXml_data();
    void escapeXml();
    void buildDocument();
    void documentBytes();
    void documentBytesIgnoreAttributeOrder();

    // The tests from here on write real files, each in its own temporary folder.
    void saveWritesUtf8WithoutDeclaration();
    void saveKeepsOneBackup();
    void saveThroughALinkKeepsACopy();
    void saveBelowAFileFails();
    void saveOverADirectoryFails();
    void saveWriteErrorKeepsOldFile();
    void saveGoesOnWhenBackupImpossible();
    void backupOnlyOfAWholeDocument_data();
    void backupOnlyOfAWholeDocument();
    void fileAndBackupGoTogether_data();
    void fileAndBackupGoTogether();
    void earlierBackupStaysWithoutANewOne_data();
    void earlierBackupStaysWithoutANewOne();
    void longNamesSaveAgain_data();
    void longNamesSaveAgain();
    void aKilledSaveIsPutRightByTheNext_data();
    void aKilledSaveIsPutRightByTheNext();
    void aProjectWrittenAgainInItsStampIsRead_data();
    void aProjectWrittenAgainInItsStampIsRead();
};

// The two value columns exist because the readers differ: attributeString hands the text on as it
// stands but takes an empty attribute for a missing one, while the others collapse blanks and let
// an empty attribute count as an empty value.
void TestXmlHelpers::stringReaders_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("nodeValue");   // attributeString
    QTest::addColumn<QString>("trimmedValue"); // elementAttribute and namedNodeMapValue

    // A null attribute string leaves the element bare, so the default is returned by both kinds of
    // reader.
    QTest::newRow("missing") << QString() << "def" << "def";
    QTest::newRow("empty") << "a=\"\"" << "def" << "";
    // Three blanks are a value to attributeString, which returns them; for the trimming readers
    // nothing is left, and that gives an empty string rather than the default.
    QTest::newRow("blanks only") << "a=\"   \"" << "   " << "";
    QTest::newRow("inner runs") << "a=\"  x    y \"" << "  x    y " << "x y";
    QTest::newRow("plain") << "a=\"Wert\"" << "Wert" << "Wert";
}

// Runs one row through each string reader, first on the DOM, then on the tree parsed from the same
// text.
void TestXmlHelpers::stringReaders()
{
    QFETCH(QString, attributes);
    QFETCH(QString, nodeValue);
    QFETCH(QString, trimmedValue);
    const QDomElement element = elementWith(attributes);
    const QString a = QStringLiteral("a");
    const QString def = QStringLiteral("def");

    QCOMPARE(attributeString(element, a, def), nodeValue);
    QCOMPARE(elementAttribute(element, a, def), trimmedValue);
    QCOMPARE(namedNodeMapValue(element.attributes(), a, def), trimmedValue);
    // The default goes in as capitals to show that it is lowered as well: in the "missing" row DEF
    // must come back as def.
    QCOMPARE(elementAttributeLower(element, a, QStringLiteral("DEF")), trimmedValue.toLower());

    // The tree's readers follow the same two rules.
    const ETXmlElement tree = treeElementWith(attributes);
    QCOMPARE(attributeString(tree, a, def), nodeValue);
    QCOMPARE(elementAttribute(tree, a, def), trimmedValue);
    QCOMPARE(elementAttributeLower(tree, a, QStringLiteral("DEF")), trimmedValue.toLower());
}

// A text node has no attributes, and null nodes, elements and maps have none either. The readers
// must return the default for them.
void TestXmlHelpers::stringReadersWithoutElement()
{
    const QDomElement root = parsedElement(QStringLiteral("<r a=\"x\">text</r>"));
    const QDomNode textNode = root.firstChild();
    QVERIFY(textNode.isText());
    const QString def = QStringLiteral("def");

    QCOMPARE(attributeString(textNode, QStringLiteral("a"), def), def);
    QCOMPARE(attributeString(QDomNode(), QStringLiteral("a"), def), def);
    QCOMPARE(elementAttribute(QDomElement(), QStringLiteral("a"), def), def);
    QCOMPARE(namedNodeMapValue(QDomNamedNodeMap(), QStringLiteral("a"), def), def);
}

// The default is 7 and the answer for unreadable text is 0, so a row shows which of the two paths
// was taken. Missing and empty attributes take the default; a value that is there but is no int
// gives 0.
void TestXmlHelpers::intReaders_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("expected");

    QTest::newRow("missing") << QString() << 7;
    QTest::newRow("empty") << "n=\"\"" << 7;
    QTest::newRow("number") << "n=\"42\"" << 42;
    QTest::newRow("negative") << "n=\"-3\"" << -3;
    // Blanks around a number do no harm, but the rest must be a number as a whole: "12abc" gives
    // 0, not 12.
    QTest::newRow("blanks around") << "n=\" 12 \"" << 12;
    QTest::newRow("trailing letters") << "n=\"12abc\"" << 0;
    QTest::newRow("word") << "n=\"abc\"" << 0;
    QTest::newRow("decimal point") << "n=\"1.5\"" << 0;
    // 99999999999 does not fit into 32 bits. The result is 0, neither the default nor a cut-off
    // number.
    QTest::newRow("beyond int") << "n=\"99999999999\"" << 0;
}

// The int readers share one rule, so a single expected column serves the DOM node, the DOM
// attribute map and the tree.
void TestXmlHelpers::intReaders()
{
    QFETCH(QString, attributes);
    QFETCH(int, expected);
    const QDomElement element = elementWith(attributes);
    const QString n = QStringLiteral("n");

    QCOMPARE(attributeInt(element, n, 7), expected);
    QCOMPARE(elementInt(element, n, 7), expected);
    QCOMPARE(namedNodeMapInt(element.attributes(), n, 7), expected);
    const ETXmlElement tree = treeElementWith(attributes);
    QCOMPARE(attributeInt(tree, n, 7), expected);
    QCOMPARE(elementInt(tree, n, 7), expected);
}

// The same rule as for the int readers: 2.5 comes back for a missing or empty attribute, 0.0 for
// text that is no number.
void TestXmlHelpers::doubleReaders_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<double>("expected");

    QTest::newRow("missing") << QString() << 2.5;
    QTest::newRow("empty") << "d=\"\"" << 2.5;
    QTest::newRow("point") << "d=\"0.25\"" << 0.25;
    QTest::newRow("exponent") << "d=\"1e3\"" << 1000.0;
    // Locale-independent: a German decimal comma is no number.
    QTest::newRow("comma") << "d=\"0,25\"" << 0.0;
    // Like the comma row, this tells unreadable text from a missing attribute: the answer is 0.0
    // and not the default 2.5.
    QTest::newRow("word") << "d=\"x\"" << 0.0;
}

// The row's text is read through the DOM node, the DOM attribute map and both tree functions, with
// 2.5 as the default.
void TestXmlHelpers::doubleReaders()
{
    QFETCH(QString, attributes);
    QFETCH(double, expected);
    const QDomElement element = elementWith(attributes);

    QCOMPARE(attributeDouble(element, QStringLiteral("d"), 2.5), expected);
    QCOMPARE(namedNodeMapDouble(element.attributes(), QStringLiteral("d"), 2.5), expected);
    const ETXmlElement tree = treeElementWith(attributes);
    QCOMPARE(attributeDouble(tree, u"d", 2.5), expected);
    QCOMPARE(elementDouble(tree, u"d", 2.5), expected);
}

// Four words count, yes, true, no and false, and the digits 1 and 0, in upper or lower case and
// with blanks around them. Anything else in the table, such as "y", "on" or "2", leaves the
// decision to the default.
void TestXmlHelpers::parseBoolWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 the default

    QTest::newRow("yes") << "yes" << 1;
    QTest::newRow("Yes with blanks") << "  Yes " << 1;
    QTest::newRow("TRUE") << "TRUE" << 1;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("no") << "no" << 0;
    QTest::newRow("No with blanks") << " No  " << 0;
    QTest::newRow("FaLsE") << "FaLsE" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("y") << "y" << -1;
    QTest::newRow("on") << "on" << -1;
    QTest::newRow("2") << "2" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("null") << QString() << -1;
}

void TestXmlHelpers::parseBoolWords()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // Both defaults are tried because one alone could match by chance. For "y" the answer must
    // follow the default, false and then true; for "yes" it must be true both times.
    for (const bool defaultValue : {false, true}) {
        const bool wanted = expected < 0 ? defaultValue : expected == 1;
        QCOMPARE(parseBool(text, defaultValue), wanted);
        // The QStringView overload must agree with the QString one, for a null string too.
        QCOMPARE(parseBool(QStringView(text), defaultValue), wanted);
    }
}

// The two result columns hold the same value in each row here. They stay apart because they stand
// for different readers; the second also serves elementBool on the tree.
void TestXmlHelpers::boolReaders_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("nodeReader"); // attributeBool; 1 true, 0 false, -1 the default
    QTest::addColumn<int>("mapReader");  // namedNodeMapBool

    QTest::newRow("missing") << QString() << -1 << -1;
    QTest::newRow("empty") << "b=\"\"" << -1 << -1;
    QTest::newRow("Yes") << "b=\" Yes \"" << 1 << 1;
    QTest::newRow("FALSE") << "b=\"FALSE\"" << 0 << 0;
    // "On" is not among the words parseBool knows, so the attribute is treated like a missing one
    // instead of being read as false.
    QTest::newRow("On") << "b=\"On\"" << -1 << -1;
    QTest::newRow("1") << "b=\"1\"" << 1 << 1;
}

// As in parseBoolWords, each row runs with both defaults, so that -1 shows as an answer that
// changes with the default.
void TestXmlHelpers::boolReaders()
{
    QFETCH(QString, attributes);
    QFETCH(int, nodeReader);
    QFETCH(int, mapReader);
    const QDomElement element = elementWith(attributes);
    const ETXmlElement tree = treeElementWith(attributes);
    for (const bool defaultValue : {false, true}) {
        QCOMPARE(attributeBool(element, QStringLiteral("b"), defaultValue),
                 nodeReader < 0 ? defaultValue : nodeReader == 1);
        QCOMPARE(namedNodeMapBool(element.attributes(), QStringLiteral("b"), defaultValue),
                 mapReader < 0 ? defaultValue : mapReader == 1);
        QCOMPARE(attributeBool(tree, u"b", defaultValue), nodeReader < 0 ? defaultValue : nodeReader == 1);
        QCOMPARE(elementBool(tree, u"b", defaultValue), mapReader < 0 ? defaultValue : mapReader == 1);
    }
}

// The word is compared without regard to case, as product_calendar and Product_Coupon show. An
// unknown word gives 0, the same as PRODUCT_NULL; the default 99 is kept for an empty or missing
// attribute.
void TestXmlHelpers::productKind_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("expected");

    QTest::newRow("foto") << "k=\"PRODUCT_FOTO\"" << 1;
    QTest::newRow("gift") << "k=\"PRODUCT_GIFT\"" << 2;
    QTest::newRow("calendar lower case") << "k=\"product_calendar\"" << 4;
    // PRODUCT_FOTOBOOK begins with PRODUCT_FOTO, so this row also shows that the whole word is
    // compared: the answer is 8 and not 1.
    QTest::newRow("fotobook") << "k=\"PRODUCT_FOTOBOOK\"" << 8;
    QTest::newRow("coupon") << "k=\"Product_Coupon\"" << 16;
    QTest::newRow("poster") << "k=\"PRODUCT_POSTER\"" << 32;
    QTest::newRow("null word") << "k=\"PRODUCT_NULL\"" << 0;
    QTest::newRow("unknown") << "k=\"PRODUCT_CARD\"" << 0;
    QTest::newRow("empty") << "k=\"\"" << 99;
    QTest::newRow("missing") << QString() << 99;
}

void TestXmlHelpers::productKind()
{
    QFETCH(QString, attributes);
    QFETCH(int, expected);
    QCOMPARE(attributeProductKind(elementWith(attributes), QStringLiteral("k"), 99), expected);
}

// The text is twelve digits, year to minute without separators: 200901311230 is 31 January 2009,
// 12:30. The default is text in the same form and is read the same way.
void TestXmlHelpers::dateTime_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime lunch(QDate(2009, 1, 31), QTime(12, 30));
    QTest::newRow("full") << "t=\"200901311230\"" << QString() << lunch;
    // Ten digits end after the hour. That is not filled up with zero minutes but gives an invalid
    // time, as does a day that does not exist in the next row.
    QTest::newRow("hour missing minutes") << "t=\"2009013112\"" << QString() << QDateTime();
    QTest::newRow("day 32") << "t=\"200901321230\"" << QString() << QDateTime();
    QTest::newRow("missing, default text") << QString() << "200901311230" << lunch;
    QTest::newRow("empty, default text") << "t=\"\"" << "200901311230" << lunch;
    QTest::newRow("missing, no default") << QString() << QString() << QDateTime();
}

// Validity is compared first, and the time only where one is expected. The time spec is checked
// too, because the digits name no zone and must be taken as local time.
void TestXmlHelpers::dateTime()
{
    QFETCH(QString, attributes);
    QFETCH(QString, defaultText);
    QFETCH(QDateTime, expected);
    const QDateTime read = attributeDateTime(elementWith(attributes), QStringLiteral("t"), defaultText);
    QCOMPARE(read.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(read, expected);
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
    }
}

// Colours treat an empty attribute unlike the number readers do: it is an unreadable colour and
// gives an invalid one, even when a valid default was passed. Only a missing attribute takes the
// default.
void TestXmlHelpers::colors_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QColor>("defaultColor");
    QTest::addColumn<QColor>("expected"); // invalid: expect an invalid colour
    QTest::addColumn<int>("expectedAlpha");

    const QColor blue(Qt::blue);
    QTest::newRow("missing, valid default") << QString() << blue << blue << 255;
    // There are two kinds of invalid result, told apart by their alpha: 0 when the attribute is
    // missing and the default is invalid, 255 when the attribute's text is no colour.
    QTest::newRow("missing, invalid default") << QString() << QColor() << QColor() << 0;
    QTest::newRow("empty, valid default") << "c=\"\"" << blue << QColor() << 255;
    QTest::newRow("six digits with blanks") << "c=\" #ff0000 \"" << blue << QColor(Qt::red) << 255;
    // A three-digit colour has each digit doubled, so #0f0 is #00ff00. Five digits fit no such
    // form and give an invalid colour.
    QTest::newRow("three digits") << "c=\"#0f0\"" << blue << QColor(Qt::green) << 255;
    QTest::newRow("keyword") << "c=\"white\"" << blue << QColor(Qt::white) << 255;
    QTest::newRow("five digits") << "c=\"#12345\"" << blue << QColor() << 255;
    QTest::newRow("no colour") << "c=\"nocolour\"" << blue << QColor() << 255;
}

// Reads the colour by way of the node, the attribute map and the tree, then holds the three
// results against the same expectation.
void TestXmlHelpers::colors()
{
    QFETCH(QString, attributes);
    QFETCH(QColor, defaultColor);
    QFETCH(QColor, expected);
    QFETCH(int, expectedAlpha);
    const QDomElement element = elementWith(attributes);
    const QColor fromNode = attributeColor(element, QStringLiteral("c"), defaultColor);
    const QColor fromMap = readColorAttribute(element.attributes(), QStringLiteral("c"), defaultColor);
    const QColor fromTree = attributeColor(treeElementWith(attributes), u"c", defaultColor);

    for (const QColor &read : {fromNode, fromMap, fromTree}) {
        QCOMPARE(read.isValid(), expected.isValid());
        // For an invalid colour the components say nothing, so they are compared for valid ones
        // only. The alpha is checked either way, as it carries the difference between the two
        // invalid results.
        if (expected.isValid())
            QCOMPARE(read, expected);
        QCOMPARE(read.alpha(), expectedAlpha);
    }
}

// Without attributes the font is Arial at 12 points. The 0 in the size column stands for a
// different outcome, in which the reader leaves the size at whatever the toolkit uses.
void TestXmlHelpers::font_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize"); // 0: the toolkit's default size

    QTest::newRow("nothing given") << QString() << false << false << "Arial" << 12;
    QTest::newRow("bold and italic") << "bold=\"true\" italic=\" true \"" << true << true << "Arial" << 12;
    // The bold and italic flags do not follow parseBool: just the word true in lower case counts,
    // with blanks around it allowed. "True" and "yes" are read as false.
    QTest::newRow("capital True is no bold") << "bold=\"True\" italic=\"yes\"" << false << false << "Arial" << 12;
    QTest::newRow("face") << "face=\"  DejaVu   Sans \"" << false << false << "DejaVu Sans" << 12;
    QTest::newRow("only fontsize") << "fontsize=\"14\"" << false << false << "Arial" << 14;
    QTest::newRow("size wins over fontsize") << "size=\"20\" fontsize=\"14\"" << false << false << "Arial" << 20;
    // A size attribute that is there hides fontsize even when it is of no use: size 0 with
    // fontsize 14 ends at the toolkit's size, not at 14.
    QTest::newRow("size 0 keeps the default") << "size=\"0\" fontsize=\"14\"" << false << false << "Arial" << 0;
    QTest::newRow("size no number") << "size=\"big\"" << false << false << "Arial" << 0;
}

// QFont::family() returns the name asked for rather than the font found, so the test does not need
// Arial or DejaVu Sans to be installed.
void TestXmlHelpers::font()
{
    QFETCH(QString, attributes);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, family);
    QFETCH(int, pointSize);

    const QFont font = readFont(elementWith(attributes));
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.family(), family);
    // The toolkit's default size depends on where the test runs, so it is asked for here instead
    // of being written into the table.
    QCOMPARE(font.pointSize(), pointSize > 0 ? pointSize : QFont().pointSize());
}

// Width and height are read independently, and a missing or unreadable one counts as 0. "12px"
// gives 0 and not 12, the same strictness as in the int readers.
void TestXmlHelpers::sizeAttributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("both") << "width=\"640\" height=\"480\"" << QSize(640, 480);
    QTest::newRow("height missing") << "width=\"640\"" << QSize(640, 0);
    QTest::newRow("no number") << "width=\"wide\" height=\"12px\"" << QSize(0, 0);
    QTest::newRow("none") << QString() << QSize(0, 0);
}

void TestXmlHelpers::sizeAttributes()
{
    QFETCH(QString, attributes);
    QFETCH(QSize, expected);
    QCOMPARE(readSizeAttributes(elementWith(attributes)), expected);
}

// The sample has a comment before the first <a>, two children of the same name, a nested <b>, an
// empty element and one with blanks, so that one document covers each lookup.
void TestXmlHelpers::childLookups()
{
    const QDomElement root = parsedElement(QStringLiteral(
        "<r><!--note--><a>first <b>bold</b> end</a><a>second</a><empty/><spaced>  v  </spaced></r>"));

    // The first <a> wins over the second, and its text is joined across the nested element: "first
    // " + "bold" + " end".
    QCOMPARE(childNamed(root, QStringLiteral("a")).toElement().text(), QStringLiteral("first bold end"));
    QVERIFY(childNamed(root, QStringLiteral("b")).isNull()); // grandchildren are not searched
    QVERIFY(childNamed(QDomNode(), QStringLiteral("a")).isNull());

    const QString def = QStringLiteral("def");
    // childText returns the default for an empty element just as for a missing one, and it keeps
    // blanks at the ends, unlike the trimming attribute readers.
    QCOMPARE(childText(root, QStringLiteral("a"), def), QStringLiteral("first bold end"));
    QCOMPARE(childText(root, QStringLiteral("empty"), def), def);
    QCOMPARE(childText(root, QStringLiteral("missing"), def), def);
    QCOMPARE(childText(root, QStringLiteral("spaced"), def), QStringLiteral("  v  "));

    // The tree is made from the DOM element here, where treeElementWith has it parsed from text,
    // so this also checks that the conversion keeps text and nested elements.
    const ETXmlElement tree = ETXmlTree::fromDom(root);
    QCOMPARE(childText(tree, u"a", def), QStringLiteral("first bold end"));
    QCOMPARE(childText(tree, u"empty", def), def);
    QCOMPARE(childText(tree, u"missing", def), def);
    QCOMPARE(childText(tree, u"spaced", def), QStringLiteral("  v  "));
}

// An empty value matches a node without the attribute as well, and the search covers child nodes
// of other kinds. Looking for an empty id passes element 1a, which has one, and stops at the
// comment before it reaches the element without an id.
void TestXmlHelpers::findChildByAttribute_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectedNode"); // description of the node found, empty: none

    QTest::newRow("exact value") << "id" << "2" << "element 2";
    QTest::newRow("first of two equal") << "id" << "1" << "element 1a";
    QTest::newRow("case matters") << "kind" << "Photo" << "";
    QTest::newRow("no such value") << "id" << "9" << "";
    QTest::newRow("empty value finds the comment") << "id" << "" << "comment";
    // No child has an attribute of this name, so the very first child already matches the empty
    // value.
    QTest::newRow("empty value, unknown attribute") << "nothing" << "" << "element 1a";
}

// The attribute n labels the elements, so the test can tell which of two with the same id was
// found.
void TestXmlHelpers::findChildByAttribute()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expectedNode);
    const QDomElement root = parsedElement(QStringLiteral(
        "<r><e id=\"1\" kind=\"photo\" n=\"element 1a\"/><!--comment--><e id=\"1\" n=\"element 1b\"/>"
        "<e id=\"2\" n=\"element 2\"/><e n=\"no id\"/></r>"));

    // The :: is needed: without it the name means this test slot, which takes no arguments.
    const QDomNode found = ::findChildByAttribute(root, name, value);
    if (expectedNode.isEmpty()) {
        QVERIFY(found.isNull());
        return;
    }
    // A comment has no attributes, so it is described by its own text; toElement() on it would
    // give a null element and an empty label.
    const QString description = found.isComment() ? found.nodeValue() : found.toElement().attribute(QStringLiteral("n"));
    QCOMPARE(description, expectedNode);
}

// Five characters are replaced: <, >, &, the quote and the apostrophe. Text beyond ASCII stays as
// it is.
void TestXmlHelpers::escapeXml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("mixed") << "a<b & 'x'" << "a&lt;b &amp; &apos;x&apos;";
    QTest::newRow("quote and greater") << "\"q\" > p" << "&quot;q&quot; &gt; p";
    // The function does not look for entities that are already there, so text must be escaped once
    // only: a second pass turns &amp; into &amp;amp;.
    QTest::newRow("entity escaped again") << "&amp;" << "&amp;amp;";
    QTest::newRow("umlauts untouched") << "Grüße" << "Grüße";
    QTest::newRow("empty") << "" << "";
}

void TestXmlHelpers::escapeXml()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::escapeXml(text), expected);
}

// Builds a document with the writing helpers and compares the exact bytes, so the layout is fixed
// along with the content: one blank of indent for each level, and an element that holds just text
// on a single line.
void TestXmlHelpers::buildDocument()
{
    QDomDocument document;
    // The document is passed twice, as the maker of the new element and as its parent, because the
    // root hangs directly below the document.
    QDomElement root = appendChildElement(document, document, QStringLiteral("order"));
    appendTextElement(document, root, QStringLiteral("name"), QStringLiteral("A & B"));
    appendIntElement(document, root, QStringLiteral("qty"), -12);
    // 5000000000 is more than 32 bits can hold, so the value must go through as a 64-bit number.
    appendIntElement(document, root, QStringLiteral("total"), Q_INT64_C(5000000000));
    QDomElement flags = appendChildElement(document, root, QStringLiteral("flags"));
    // The attribute "on" is set before "off" but is written after it, since the attributes are put
    // in the order of their names. The values are the words yes and no.
    setBoolAttribute(flags, QStringLiteral("on"), true);
    setBoolAttribute(flags, QStringLiteral("off"), false);

    QCOMPARE(xmlDocumentBytes(document),
             QByteArray("<order>\n <name>A &amp; B</name>\n <qty>-12</qty>\n <total>5000000000</total>\n"
                        " <flags off=\"no\" on=\"yes\"/>\n</order>\n"));
    // The element returned is the one in the document and not a copy, which is why attributes set
    // on it after it was appended show up in the bytes.
    QCOMPARE(root.lastChild().toElement(), flags);
}

// Sends one document with the less common node kinds through the writer: declaration, doctype,
// comment, processing instruction, mixed content and CDATA.
void TestXmlHelpers::documentBytes()
{
    const QByteArray source = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                              "<!DOCTYPE order SYSTEM \"order.dtd\">\n"
                              "<order zeta=\"1\" alpha=\"a&quot;&lt;&#10;b\" mid=\"\">"
                              "<!--note--><?app go?><text>x &amp; &lt;y&gt;</text>"
                              "<mixed>a<b/>c</mixed><data><![CDATA[<raw>]]></data></order>";
    QDomDocument document;
    QVERIFY(document.setContent(source));

    // The declaration names UTF-8 although the source named another encoding, because that is what
    // the bytes are now. The line break in the attribute stays &#10;, since a raw one would be
    // read back as a blank. The mixed element gets no indent, which would become part of its text.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE order SYSTEM \"order.dtd\">\n"
                                "<order alpha=\"a&quot;&lt;&#10;b\" mid=\"\" zeta=\"1\">\n"
                                " <!--note-->\n <?app go?>\n <text>x &amp; &lt;y&gt;</text>\n"
                                " <mixed>a<b/>c</mixed>\n <data><![CDATA[<raw>]]></data>\n</order>\n";
    QCOMPARE(xmlDocumentBytes(document), expected);

    // The text reads back as the same document.
    QDomDocument again;
    QVERIFY(again.setContent(xmlDocumentBytes(document)));
    // The second writing must equal the first. This holds because the parser drops text made of
    // blanks alone, so the indents of the first writing do not pile up.
    QCOMPARE(xmlDocumentBytes(again), expected);
}

// QDom keeps attributes in a hash, so their own order is not fixed. Sorting by name makes two
// equal documents give equal bytes, which the save tests rely on when they compare files.
void TestXmlHelpers::documentBytesIgnoreAttributeOrder()
{
    QDomDocument first;
    QDomDocument second;
    QDomElement a = appendChildElement(first, first, QStringLiteral("e"));
    QDomElement b = appendChildElement(second, second, QStringLiteral("e"));
    const QStringList names = {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("x"),
                               QStringLiteral("y"), QStringLiteral("rotation"), QStringLiteral("file")};
    // Each value is the length of its name, such as 5 for width and 8 for rotation, so a value
    // that ended up at the wrong name would show.
    for (const QString &name : names)
        a.setAttribute(name, name.size());
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        b.setAttribute(*it, it->size());

    QCOMPARE(xmlDocumentBytes(first), xmlDocumentBytes(second));
    QCOMPARE(xmlDocumentBytes(first),
             QByteArray("<e file=\"4\" height=\"6\" rotation=\"8\" width=\"5\" x=\"1\" y=\"1\"/>\n"));
}

// A document without a declaration is saved without one, and its text is written as UTF-8.
void TestXmlHelpers::saveWritesUtf8WithoutDeclaration()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));

    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("Grüße")), QFileInfo(path)));
    // The literal is split before the last e because a hex escape takes in as many hex digits as
    // follow: \x9fe would be read as a single character.
    QCOMPARE(xmlTestRead(path), QByteArray("<root>\n <text>Gr\xc3\xbc\xc3\x9f" "e</text>\n</root>\n"));
    // There was no file before this save, so there is nothing to back up and no backup may appear.
    QVERIFY(!QFileInfo::exists(path + QLatin1Char('~')));
}

// Saves three generations. After the second the backup holds "one", after the third it holds
// "two", and "one" is gone.
void TestXmlHelpers::saveKeepsOneBackup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    const QString backup = path + QLatin1Char('~');

    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("one")), QFileInfo(path)));
    const QByteArray first = xmlTestRead(path);
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("two")), QFileInfo(path)));
    const QByteArray second = xmlTestRead(path);
    QCOMPARE(xmlTestRead(backup), first);
    QVERIFY(second.contains("two"));

    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("three")), QFileInfo(path)));
    QCOMPARE(xmlTestRead(backup), second);
    QVERIFY(xmlTestRead(path).contains("three"));
    // Nothing but the file and its one backup is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The backup of a file reached through a link is a file of its own with the old content;
// the link keeps leading to the saved file.
void TestXmlHelpers::saveThroughALinkKeepsACopy()
{
    // The first save goes to the real file, so that the save through the link finds old content to
    // back up.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.xml"));
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("one")), QFileInfo(target)));
    QVERIFY(QFile::link(target, path));

    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("two")), QFileInfo(path)));
    const QFileInfo backup(path + QLatin1Char('~'));
    // If the link itself were made the backup, out.xml~ would lead to real.xml and show the new
    // content instead of the old.
    QVERIFY(!backup.isSymLink());
    QVERIFY(xmlTestRead(backup.filePath()).contains("one"));
    QVERIFY(xmlTestRead(path).contains("two"));
}

// The parent of the target is a plain file, so no folder can be made or written there. The save
// must return false and leave that file as it was.
void TestXmlHelpers::saveBelowAFileFails()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    QVERIFY(LumoTest::writeFile(blocker, "not a folder"));

    // The message has to be announced before the save. QtTest then swallows it, and it fails the
    // test if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write .*plain-file/out.xml")));
    QVERIFY(!saveXmlDocument(smallDocument(QStringLiteral("x")), QFileInfo(blocker + QStringLiteral("/out.xml"))));
    QCOMPARE(xmlTestRead(blocker), QByteArray("not a folder"));
}

// The target's name is taken by a folder. The save must give up and not remove the folder to make
// room.
void TestXmlHelpers::saveOverADirectoryFails()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("folder.xml"));
    QVERIFY(QDir().mkdir(target));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write .*folder.xml")));
    QVERIFY(!saveXmlDocument(smallDocument(QStringLiteral("x")), QFileInfo(target)));
    QVERIFY(QFileInfo(target).isDir());
}

// The document holds 65536 letters and the limit is 4096 bytes, so the write fails part of the way
// through. The old file must still be there byte for byte.
void TestXmlHelpers::saveWriteErrorKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xml"));
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("old")), QFileInfo(path)));
    const QByteArray old = xmlTestRead(path);

    const QDomDocument large = smallDocument(QString(64 * 1024, QLatin1Char('x')));
    // Declared outside the block so that the limit is lifted before the checks run; it starts as
    // true so that only the save's own answer can make the test pass.
    bool saved = true;
    {
        const FileSizeLimit limit(4096);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write .*big.xml")));
        saved = saveXmlDocument(large, QFileInfo(path));
    }
    QVERIFY(!saved);
    QCOMPARE(xmlTestRead(path), old);
    // No half-written temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.xml")});
}

// A backup that cannot be made is worth a warning but must not stop the user's save.
void TestXmlHelpers::saveGoesOnWhenBackupImpossible()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    // The first content is much longer than the next one. If the new text were written over the
    // old without cutting it, the exact comparison at the end would find the rest.
    QVERIFY(saveXmlDocument(smallDocument(QString(2000, QLatin1Char('o'))), QFileInfo(path)));
    // A folder of the backup's name that cannot be removed blocks the backup.
    QVERIFY(LumoTest::writeFile(path + QStringLiteral("~/inside"), "x"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not keep a backup of .*out.xml")));
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("new")), QFileInfo(path)));
    QCOMPARE(xmlTestRead(path), QByteArray("<root>\n <text>new</text>\n</root>\n"));
}

void TestXmlHelpers::backupOnlyOfAWholeDocument_data()
{
    // What the program saved there before in this run (null: nothing, the file is another's),
    // what the file holds at the next save (null: as the program saved it), and whether that
    // becomes the backup.
    QTest::addColumn<QByteArray>("saved");
    // Null and empty differ in this table: QByteArray() leaves the file as it is, while
    // QByteArray("") writes a file of no bytes.
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<bool>("backedUp");
    // Instead of saving `saved`, the program opened the file holding it (a project opened).
    QTest::addColumn<bool>("opened");
    // The last eight bytes of this text are </root> and its line break. Zeroing them keeps the
    // file's size, so the size alone cannot tell that the end is gone. Cutting nine bytes also
    // takes the line break before the tag and leaves the root open.
    const QByteArray whole("<root>\n <text>two</text>\n</root>\n");
    QByteArray zeroed = whole;
    zeroed.replace(zeroed.size() - 8, 8, QByteArray(8, '\0'));
    QTest::newRow("whole") << QByteArray() << whole << true << false;
    QTest::newRow("empty") << QByteArray() << QByteArray("") << false << false;
    QTest::newRow("cut") << QByteArray() << QByteArray("<root>\n <text>tw") << false << false;
    // The length is given because the text begins with a zero byte; without it the array would be
    // empty and the row would repeat the one for an empty file.
    QTest::newRow("no XML") << QByteArray() << QByteArray("\0\0\0\0", 4) << false << false;
    QTest::newRow("as saved") << whole << QByteArray() << true << false;
    // A parse would refuse this text; what the program saved and checked is not parsed again.
    QTest::newRow("as saved, never parsed again") << QByteArray("<root>\x01</root>\n") << QByteArray() << true
                                                  << false;
    QTest::newRow("saved, cut at the end since") << whole << whole.chopped(9) << false << false;
    QTest::newRow("saved, end zeroed since") << whole << zeroed << false << false;
    QTest::newRow("saved, written whole by another since")
        << whole << QByteArray("<root><text>x</text></root>") << true << false;
    // Opening a file counts like saving it: its content is taken for whole until the file changes,
    // and the rows after this one change it.
    QTest::newRow("as opened") << whole << QByteArray() << true << true;
    QTest::newRow("opened, cut at the end since") << whole << whole.chopped(9) << false << true;
    QTest::newRow("opened, end zeroed since") << whole << zeroed << false << true;
}

void TestXmlHelpers::backupOnlyOfAWholeDocument()
{
    // An empty or cut file, as a full disk left it in an older version or someone cut it
    // since the program saved it, never pushes the last good copy out of the backup.
    QFETCH(QByteArray, saved);
    // Null when the file is to stay as it was saved or opened.
    QFETCH(QByteArray, current);
    QFETCH(bool, backedUp);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    const QString backup = path + QLatin1Char('~');
    const QByteArray good("<root>\n <text>one</text>\n</root>\n");
    // The earlier good copy is put in place before anything else. Neither way of preparing the
    // project pushes it out, since there is no file at the project's path yet.
    QVERIFY(LumoTest::writeFile(backup, good));
    if (opened) {
        QVERIFY(LumoTest::writeFile(path, saved));
        // Reading the project is what makes the program know its content; the tree itself is not
        // used.
        QVERIFY(!readXmlTreeFileWithoutReport(QFileInfo(path)).isNull());
    } else if (!saved.isNull()) {
        QVERIFY(saveXmlBytes(saved, QFileInfo(path)));
    }
    if (!current.isNull())
        QVERIFY(LumoTest::writeFile(path, current));
    // Taken after the last change to the file, as this is what the backup must hold when the file
    // is judged whole.
    const QByteArray before = xmlTestRead(path);

    // An empty file is passed over without a word. One that has content but is no whole document
    // is named in a warning, which must be announced before the save.
    if (!backedUp && !before.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no whole document; the backup")));
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("three")), QFileInfo(path)));
    QVERIFY(xmlTestRead(path).contains("three"));
    QCOMPARE(xmlTestRead(backup), backedUp ? before : good);
}

// The rows choose how temporary files are made, whether the folder refuses hard links, and whether
// a backup exists before the failing save.
void TestXmlHelpers::fileAndBackupGoTogether_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("withoutHardLinks");
    QTest::addColumn<bool>("earlierBackup");
    QTest::newRow("nameless") << false << false << true;
    QTest::newRow("named") << true << false << true;
    QTest::newRow("without hard links") << true << true << true;
    QTest::newRow("first backup") << false << false << false;
}

// A save that fails while the new file is put in place leaves the file and its backup as
// they were: the backup of the save before is not pushed out by the file that stays.
void TestXmlHelpers::fileAndBackupGoTogether()
{
    QFETCH(bool, named);
    QFETCH(bool, withoutHardLinks);
    QFETCH(bool, earlierBackup);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("buch.xml"));
    const QString backup = path + QLatin1Char('~');
    // The settings stay until they are taken back, so the guard below resets them even when a
    // failed check returns early; otherwise the tests that follow would run with them.
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    const auto cleanUp = qScopeGuard([] {
        ETSafeFile::setFaultForTests(std::nullopt);
        ETSafeFile::setNamedTemporaryFilesForTests(false);
    });
    if (earlierBackup)
        QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("eins")), QFileInfo(path)));
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("zwei")), QFileInfo(path)));
    // The state that a failed save must leave behind, names and bytes together. With an earlier
    // backup it is "zwei" in the project and "eins" in the backup; without one it is the project
    // alone.
    QMap<QString, QByteArray> before;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        before.insert(name, xmlTestRead(dir.filePath(name)));
    QCOMPARE(before.size(), earlierBackup ? 2 : 1);
    const auto contents = [&dir] {
        QMap<QString, QByteArray> found;
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            found.insert(name, xmlTestRead(dir.filePath(name)));
        return found;
    };

    int failures = 0;
    // Each round lets one more change of a name go through before the failure: none in the first,
    // one in the second, and so on. The loop ends with the first round in which the save also
    // makes its new backup.
    for (;; ++failures) {
        // Stops a save that fails forever; the bound just has to lie above the number of steps.
        QVERIFY2(failures < 20, "a step still fails");
        for (const QString &name : contents().keys())
            QVERIFY(QFile::remove(dir.filePath(name)));
        // The folder is set up anew in each round, so that what one round left cannot help or
        // hinder the next.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY(LumoTest::writeFile(dir.filePath(it.key()), it.value()));
        ETSafeFile::Fault fault{dir.path() + QLatin1Char('/'), -1, EIO};
        fault.nameChangesBeforeFailure = failures;
        fault.withoutHardLinks = withoutHardLinks;
        ETSafeFile::setFaultForTests(fault);
        ETWriteFailure failure;
        const bool saved = saveXmlDocument(smallDocument(QStringLiteral("drei")), QFileInfo(path), &failure);
        // Taken back before the folder is read and before the next round writes its files, so that
        // only the save itself meets the fault.
        ETSafeFile::setFaultForTests(std::nullopt);
        const QString step = QStringLiteral("step %1: %2").arg(failures).arg(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u", "));
        // A save that reports failure must have undone what it did: the same names with the same
        // bytes, and no temporary file or spare.
        if (!saved) {
            QVERIFY2(contents() == before, qPrintable(step));
            continue;
        }
        QVERIFY2(xmlTestRead(path).contains("drei"), qPrintable(step));
        QCOMPARE(contents().size(), 2);
        // A save can succeed in two ways. If the new backup holds "zwei", no step is left to fail
        // and the loop is done. Otherwise the failure hit the backup alone, and the backup must
        // still be the earlier one.
        if (xmlTestRead(backup).contains("zwei"))
            break;
        // The earlier backup could not be kept aside: it stays as it was, the save goes on.
        QVERIFY2(xmlTestRead(backup) == before.value(QFileInfo(backup).fileName()), qPrintable(step));
    }
    // If the first round had already gone through, the fault would not have touched the save and
    // the test would have shown nothing.
    QVERIFY(failures > 0);
}

// Each kind of full disk goes with its own reason why the backup needs a copy: a link on the
// mounted disk, refused hard links with the injected fault.
void TestXmlHelpers::earlierBackupStaysWithoutANewOne_data()
{
    QTest::addColumn<LumoTest::FullDisk::Kind>("kind");
    // The project is reached through a link, which takes a copy as its backup; the disk has
    // room for the new file alone.
    QTest::newRow("through a link, tmpfs") << LumoTest::FullDisk::Mounted;
    // A FAT stick: no second names, and no room for the copy.
    QTest::newRow("without hard links, injected") << LumoTest::FullDisk::Injected;
}

// A save that cannot make a new backup keeps the one it had: the project holds the new
// generation, its backup the one before the one that was there.
void TestXmlHelpers::earlierBackupStaysWithoutANewOne()
{
    QFETCH(LumoTest::FullDisk::Kind, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("stick"));
    LumoTest::FullDisk disk(kind, folder);
    // Mounting needs rights that the tests may not have. The row is then skipped rather than
    // failed.
    if (!disk.ready())
        QSKIP("no tmpfs can be mounted here (the tests do not run as root)");
    const bool throughLink = kind == LumoTest::FullDisk::Mounted;
    const QString path = folder + QStringLiteral("/Urlaub.qpb");
    // When the link is made, the file it leads to does not exist yet; the first save creates it by
    // writing through the link. Both names are the same in the row without a link.
    const QString real = throughLink ? folder + QStringLiteral("/echt.qpb") : path;
    const QString backup = path + QLatin1Char('~');
    if (throughLink)
        QVERIFY(QFile::link(real, path));
    const auto cleanUp = qScopeGuard([] { ETSafeFile::setFaultForTests(std::nullopt); });
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("eins")), QFileInfo(path)));
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("zwei")), QFileInfo(path)));
    // After two saves the project holds "zwei" and the backup "eins". The third save must leave
    // these bytes alone.
    const QByteArray generationZero = xmlTestRead(backup);
    QVERIFY(generationZero.contains("eins"));
    QVERIFY(xmlTestRead(real).contains("zwei"));
    if (throughLink) {
        // One page for the new file, none for the copy.
        QVERIFY(disk.makeFull(4096));
    } else {
        // The fault is aimed at the backup's path and not at the folder, so that the new project
        // file still gets written while its backup fails for lack of room.
        ETSafeFile::Fault fault{backup, 0, ENOSPC};
        fault.withoutHardLinks = true;
        fault.copiesToo = true;
        ETSafeFile::setFaultForTests(fault);
    }
    // The pattern covers the whole message, with both paths escaped because the dots in them would
    // match other characters. The user must learn the reason and that the old backup is still
    // there.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not keep a backup of %1 \\(the disk is "
                                                                         "full\\); the backup %2 stays as it was$")
                                                              .arg(QRegularExpression::escape(path),
                                                                   QRegularExpression::escape(backup))));
    QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("drei")), QFileInfo(path)));
    QVERIFY(xmlTestRead(real).contains("drei"));
    QCOMPARE(xmlTestRead(backup), generationZero);
    // What may be in the folder afterwards: the backup and the real file and, on the mounted disk,
    // the link and the file that fills it up. A temporary file left behind would break the
    // comparison.
    QStringList expected{QFileInfo(backup).fileName(), QFileInfo(real).fileName()};
    if (throughLink)
        expected << QStringLiteral(".filler") << QFileInfo(path).fileName();
    // The listing comes in the order of names, so the expected names are sorted as well.
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

// The file system's limit of 255 counts bytes, not letters. A temporary name adds a dot and six
// characters: 248 + 7 = 255 still fits, but for the backup's name, one byte longer, it is 256.
void TestXmlHelpers::longNamesSaveAgain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("named");
    const QString suffix = QStringLiteral(".qpb");
    for (const bool named : {false, true}) {
        const char *road = named ? ", named temporary file" : "";
        // The backup's spare passes the limit where the project's does not.
        QTest::addRow("248 bytes%s", road) << QString(244, QLatin1Char('u')) + suffix << named;
        // From 249 bytes on, the project's own temporary name is too long as well: 249 + 7 = 256.
        // The names must be cut to fit.
        QTest::addRow("249 bytes%s", road) << QString(245, QLatin1Char('u')) + suffix << named;
        // No backup can have a name one byte longer.
        QTest::addRow("255 bytes%s", road) << QString(251, QLatin1Char('u')) + suffix << named;
        // The cut falls inside the two bytes of an umlaut.
        QTest::addRow("254 bytes, umlaut at the cut%s", road)
            << QString(247, QLatin1Char('u')) + QStringLiteral("ä") + QStringLiteral("n") + suffix << named;
    }
}

// A project whose name takes (nearly) all the room the file system gives a name is saved
// again and again; its backup follows where its name fits.
void TestXmlHelpers::longNamesSaveAgain()
{
    QFETCH(QString, name);
    QFETCH(bool, named);
    // Guards the table: the lengths are made up of counted letters, and the umlaut takes two
    // bytes, as in 247 + 2 + 1 + 4 = 254.
    QVERIFY(QFile::encodeName(name).size() >= 248 && QFile::encodeName(name).size() <= 255);
    ETSafeFile::setNamedTemporaryFilesForTests(named);
    const auto cleanUp = qScopeGuard([] { ETSafeFile::setNamedTemporaryFilesForTests(false); });
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The backup's name is one byte longer than the project's, so a project name of 255 bytes
    // leaves no room for it.
    const bool backupFits = QFile::encodeName(name).size() < 255;
    const QStringList generations{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")};
    for (const QString &generation : generations) {
        // The first save has nothing to back up and so gives no warning. The second and third must
        // each warn with the system's text for a name that is too long.
        if (!backupFits && generation != generations.first())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not keep a backup of .* \\(%1\\)$")
                                                                      .arg(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))));
        ETWriteFailure failure;
        QVERIFY2(saveXmlDocument(smallDocument(generation), QFileInfo(path), &failure), qPrintable(failure.describe()));
        QVERIFY(xmlTestRead(path).contains(generation.toUtf8()));
    }
    // Three saves leave the project with "drei" and, where the name fits, the backup with "zwei";
    // nothing else may remain, temporary files with cut names included.
    QStringList expected{name};
    if (backupFits) {
        QVERIFY(xmlTestRead(path + QLatin1Char('~')).contains("zwei"));
        expected << name + QLatin1Char('~');
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
}

// The last row also uses named temporary files, so it combines two handicaps: no files without a
// name, and no second name for a file.
void TestXmlHelpers::aKilledSaveIsPutRightByTheNext_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("withoutHardLinks");
    QTest::newRow("nameless temporary files") << false << false;
    QTest::newRow("named temporary files") << true << false;
    QTest::newRow("without hard links") << true << true;
}

// A save killed at any step leaves the project and its backup to the next save of the
// project, which puts back or removes what the killed one left, by its journal: after it the
// folder holds the project, one backup and the copies the customer made meanwhile, whose
// names have the form of the save's spares, and nothing else. Where the file system makes no
// file without a name, a temporary file killed before the journal learnt its file stays, and
// the log names it.
void TestXmlHelpers::aKilledSaveIsPutRightByTheNext()
{
    QFETCH(bool, named);
    QFETCH(bool, withoutHardLinks);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Urlaub.qpb"));
    const QString backup = path + QLatin1Char('~');
    // The state before the killed save, two finished generations: "zwei" in the project, "eins" in
    // the backup.
    const QMap<QString, QByteArray> earlier{{QStringLiteral("Urlaub.qpb"), xmlDocumentBytes(smallDocument(QStringLiteral("zwei")))},
                                            {QStringLiteral("Urlaub.qpb~"), xmlDocumentBytes(smallDocument(QStringLiteral("eins")))}};
    // Both endings, before and backup, are six letters after a dot, just like the ending of a
    // temporary name. The next save may not take these files for its own leftovers by their names.
    const QMap<QString, QByteArray> copies{{QStringLiteral("Urlaub.qpb.before"), "seine Kopie"},
                                           {QStringLiteral("Urlaub.qpb~.backup"), "seine Sicherung"}};
    const auto contents = [&dir] {
        QMap<QString, QByteArray> found;
        for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            found.insert(name, xmlTestRead(dir.filePath(name)));
        return found;
    };
    int step = 0;
    // Counted over all the steps, because just a few of them can leave a file that the next save
    // has to leave alone.
    int temporariesLeft = 0;
    // Kills the save at step 0, then 1, and so on, and lets a second save clean up each time. The
    // round in which the child reaches its end is still checked, and then the loop stops.
    for (;; ++step) {
        QVERIFY2(step < 40, "the save is still killed");
        for (const QString &name : contents().keys())
            QVERIFY(QFile::remove(dir.filePath(name)));
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            QVERIFY(LumoTest::writeFile(dir.filePath(it.key()), it.value()));
        bool saved = false;
        // The child tries to save "drei"; the parent's save of "vier" below is the one that has to
        // deal with what is left.
        const bool killed = saveKilledAt(step, dir.path(), smallDocument(QStringLiteral("drei")), QFileInfo(path), named,
                                         withoutHardLinks, &saved);
        const QString left = QStringLiteral("step %1 left %2").arg(step).arg(contents().keys().join(u", "));
        QVERIFY2(killed || saved, qPrintable(left));
        // The killed save's project file may become the backup only where it got in place:
        // then the next save either finished the killed one or took it back.
        const bool inPlace = xmlTestRead(path).contains("drei");
        // Written after the kill and before the next save, so that they lie among the leftovers
        // when that save looks through them.
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            QVERIFY(LumoTest::writeFile(dir.filePath(it.key()), it.value()));
        const LumoTest::WarningWatch warnings;
        QVERIFY2(saveXmlDocument(smallDocument(QStringLiteral("vier")), QFileInfo(path)), qPrintable(left));
        QMap<QString, QByteArray> expected = copies;
        // A leftover may stay only if the log names it. It is then expected with the bytes it has,
        // so the comparison below still catches one that was left without a word. A warning about
        // one of the customer's copies would raise the count and fail the last check.
        for (const QString &line : warnings.lines()) {
            static const QRegularExpression unknown(QStringLiteral("/(Urlaub\\.qpb~?\\.[A-Za-z0-9]{6}) is not known as a file "
                                                                   "the run made; it is left as it is$"));
            const QRegularExpressionMatch match = unknown.match(line);
            if (match.hasMatch()) {
                ++temporariesLeft;
                expected.insert(match.captured(1), xmlTestRead(dir.filePath(match.captured(1))));
            }
        }
        expected.insert(QStringLiteral("Urlaub.qpb"), xmlDocumentBytes(smallDocument(QStringLiteral("vier"))));
        // If "drei" had reached the project's name, the next save may keep it as the generation
        // before "vier" or take it back. In any other case the backup must be "zwei"; it must not
        // have fallen back to "eins".
        const QString generation = inPlace && xmlTestRead(backup).contains("drei") ? QStringLiteral("drei")
                                                                                    : QStringLiteral("zwei");
        expected.insert(QStringLiteral("Urlaub.qpb~"), xmlDocumentBytes(smallDocument(generation)));
        QVERIFY2(contents() == expected,
                 qPrintable(left + QStringLiteral(", the next save %1").arg(contents().keys().join(u", "))));
        if (!killed)
            break;
    }
    // Kept aside, linked, put in place, synced and noted, step by step.
    QVERIFY2(step > 5, qPrintable(QString::number(step)));
    // Only at the step between the note of a temporary file's name and that of its file, once
    // it is whole: the project's; where the file system gives no second name, also the
    // backup's copy (the journal tries no second name after the first was refused). Killed
    // before the second name that is to hold it was made, a file is proved by the bytes noted
    // with it.
    QCOMPARE(temporariesLeft, named ? (withoutHardLinks ? 2 : 1) : 0);
}

// The two rows decide which file system is used and which of the file's times can give the other
// program's write away.
void TestXmlHelpers::aProjectWrittenAgainInItsStampIsRead_data()
{
    QTest::addColumn<bool>("wholeSeconds");
    QTest::newRow("its time set back") << false;
    QTest::newRow("within the same second") << true;
}

// Another program writes the project the program saved again, as large as it was, and keeps
// its times: it sets the modification time back (only the change time tells), or writes
// within the same second on a file system that keeps whole seconds (no time tells). What the
// program noted of the bytes it saved does not stand for the file then: the next save reads
// it, its backup holds what the other program wrote, and a save killed at any step is put
// right by the next with nothing left beside the project and nothing told.
void TestXmlHelpers::aProjectWrittenAgainInItsStampIsRead()
{
    QFETCH(bool, wholeSeconds);
    QTemporaryDir dir;
    QString folder = dir.path();
    // Declared after the temporary folder and therefore destroyed before it, so the small file
    // system is gone by the time the folder that holds it is removed.
    std::unique_ptr<LumoTest::SmallExt4> disk;
    if (wholeSeconds) {
        disk = std::make_unique<LumoTest::SmallExt4>(dir.filePath(QStringLiteral("ext4")));
        if (!disk->ready())
            QSKIP(LumoTest::SmallExt4::unavailable);
        folder = dir.filePath(QStringLiteral("ext4/projekt"));
        QVERIFY(QDir().mkpath(folder));
    }
    // The program's own notes are taken long after their files' last changes: the time set
    // back is told by the change time alone.
    std::optional<LumoTest::LaterLooks> later;
    // Lives until the end of the test, so it holds for the saves below and is copied into the
    // children as well.
    if (!wholeSeconds)
        later.emplace();
    const QString path = folder + QStringLiteral("/Urlaub.qpb");
    const auto contents = [&folder] {
        QMap<QString, QByteArray> found;
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            found.insert(name, xmlTestRead(folder + QLatin1Char('/') + name));
        return found;
    };
    // "drei" has as many letters as "zwei", so the two documents are equally long and the size
    // does not show that the file was written again.
    const QByteArray other = xmlDocumentBytes(smallDocument(QStringLiteral("drei")));
    // Saved twice, then written again in place: tried anew where the other write did not keep
    // the stamp as the row wants it (a second turned meanwhile, a change time that did not move).
    const auto writtenAgain = [&] {
        // Each attempt starts from an empty folder and saves twice, so that there are a project
        // and a backup and the program has fresh notes of both.
        for (int attempt = 0; attempt < 50; ++attempt) {
            for (const QString &name : contents().keys())
                QFile::remove(folder + QLatin1Char('/') + name);
            struct stat saved {};
            struct stat again {};
            if (!saveXmlDocument(smallDocument(QStringLiteral("eins")), QFileInfo(path))
                || !saveXmlDocument(smallDocument(QStringLiteral("zwei")), QFileInfo(path))
                || ::lstat(QFile::encodeName(path).constData(), &saved) != 0 || saved.st_size != other.size())
                return false;
            // Opened without truncating and written from the first byte on, so the file keeps its
            // inode and its size while its content changes.
            const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            const bool written = handle >= 0 && ::pwrite(handle, other.constData(), size_t(other.size()), 0) == other.size();
            // The access time is left alone and the modification time goes back to the one the
            // save gave. Setting times moves the change time, which no call can set back, and that
            // is what the first row depends on.
            const struct timespec times[2] = {{0, UTIME_OMIT}, saved.st_mtim};
            // In the row with whole seconds no time is set: it relies on the write falling within
            // the same second as the save.
            const bool timed = written && (wholeSeconds || ::futimens(handle, times) == 0);
            if (handle >= 0)
                ::close(handle);
            if (!timed || ::lstat(QFile::encodeName(path).constData(), &again) != 0)
                return false;
            const bool changedKept =
                again.st_ctim.tv_sec == saved.st_ctim.tv_sec && again.st_ctim.tv_nsec == saved.st_ctim.tv_nsec;
            // Inode, size and modification time must be as they were in both rows. The change time
            // must differ in the first row and be the same in the second; otherwise the attempt is
            // thrown away.
            if (again.st_ino == saved.st_ino && again.st_size == saved.st_size
                && again.st_mtim.tv_sec == saved.st_mtim.tv_sec && again.st_mtim.tv_nsec == saved.st_mtim.tv_nsec
                && changedKept == wholeSeconds)
                return true;
        }
        return false;
    };

    QVERIFY(writtenAgain());
    // The program noted the bytes when it saved them, but that note may not stand for the file any
    // longer.
    QVERIFY(!ETFileDigest::known(path));
    // The count before the save. It must have gone up afterwards, which shows that the save read
    // the file instead of relying on its note.
    const int read = ETFileDigest::filesReadForTests();
    {
        const LumoTest::WarningWatch warnings;
        QVERIFY(saveXmlDocument(smallDocument(QStringLiteral("vier")), QFileInfo(path)));
        QCOMPARE(warnings.lines(), QStringList());
    }
    QVERIFY(ETFileDigest::filesReadForTests() > read);
    const QByteArray saved = xmlDocumentBytes(smallDocument(QStringLiteral("vier")));
    // The backup holds "drei", the other program's text. "zwei", which the program itself had
    // saved last, would mean that the note was believed.
    QCOMPARE(contents(), (QMap<QString, QByteArray>{{QStringLiteral("Urlaub.qpb"), saved},
                                                    {QStringLiteral("Urlaub.qpb~"), other}}));

    int step = 0;
    for (;; ++step) {
        QVERIFY2(step < 40, "the save is still killed");
        // The other program's write is repeated before each kill. The child gets the parent's
        // notes through the fork, so the killed save also starts with a note that does not stand
        // for the file.
        QVERIFY(writtenAgain());
        bool done = false;
        const bool killed = saveKilledAt(step, folder, smallDocument(QStringLiteral("fünf")), QFileInfo(path), false,
                                         false, &done);
        const QString left = QStringLiteral("step %1 left %2").arg(step).arg(contents().keys().join(u", "));
        QVERIFY2(killed || done, qPrintable(left));
        // Looked at before the next save, which replaces the project: whether the killed save had
        // got its file in place.
        const bool inPlace = xmlTestRead(path).contains("fünf");
        const LumoTest::WarningWatch warnings;
        QVERIFY2(saveXmlDocument(smallDocument(QStringLiteral("vier")), QFileInfo(path)), qPrintable(left));
        // That the killed save was followed up, and nothing more: no name left or kept.
        QStringList told = warnings.lines();
        // The one kind of message allowed is the report that an earlier run was followed up.
        // Whatever is left in the list after this fails the round.
        told.removeIf([](const QString &line) { return line.contains(QLatin1String(": An earlier run in ")); });
        QVERIFY2(told.isEmpty(), qPrintable(left + QLatin1String(": ") + told.join(u"; ")));
        // As in aKilledSaveIsPutRightByTheNext, the backup is the killed save's text if that was
        // in place and was kept, and otherwise the other program's.
        const QByteArray backup = inPlace && xmlTestRead(path + QLatin1Char('~')).contains("fünf")
            ? xmlDocumentBytes(smallDocument(QStringLiteral("fünf")))
            : other;
        QVERIFY2(contents()
                     == (QMap<QString, QByteArray>{{QStringLiteral("Urlaub.qpb"), saved}, {QStringLiteral("Urlaub.qpb~"), backup}}),
                 qPrintable(left + QStringLiteral(", the next save %1").arg(contents().keys().join(u", "))));
        if (!killed)
            break;
    }
    // Makes sure that the kills really hit: a save that ran through at one of the first steps
    // would have proved little.
    QVERIFY2(step > 5, qPrintable(QString::number(step)));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the code moc makes
// for it has to be included at the end, after the class is complete.
LUMO_TEST(TestXmlHelpers)
#include "tst_xmlhelpers.moc"
