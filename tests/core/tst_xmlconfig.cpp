/*
 * Exercises the XML reading layer end to end: configuration objects with their typed getters and
 * fallback file, the plain and scrambled file readers, the in-memory parsers and their size
 * limits. Inputs are written to temporary or resource directories, read back, and checked three
 * ways: by the values returned, by the warnings logged and by the message boxes recorded in batch
 * mode. Most reading tests run the same input through the DOM and the read-only tree, and many
 * also through the scrambled format, because the readers have to agree. The recorded boxes are
 * shared static state, so they are cleared before each test, and expected log lines have to be
 * announced before the read that produces them.
 */
#include "core/etnamealias.h"
#include "core/etxmlbounds.h"
#include "core/etxmlconfig.h"
#include "ui/etrequestercontroller.h"

#include "configtesthelpers.h"
#include "hostilexml.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "rawnames.h"

#include <QScopeGuard>
#include <QThread>

#include <sys/stat.h>

namespace {

// XOR with a repeating key of nine bytes is its own inverse, so this one function yields what the
// scrambled reader turns back into XML. The key index counts from the first byte of the document:
// a header has to be put in front of the result, never passed in with it, or every following byte
// would meet the wrong key byte.
QByteArray scrambled(const QByteArray &xml)
{
    QByteArray data = xml;
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(data[i] ^ ETXmlScrambleKey[i % 9]);
    return data;
}

// Counts only boxes about an XML file, recognised by the start of their German text, so a box from
// elsewhere would not disturb a test. The count runs from the last clearing of the recorded boxes
// and therefore adds up over several reads within one test.
int xmlWarningBoxes()
{
    int count = 0;
    for (const ETRequesterController::Box &box : ETRequesterController::recordedBoxes()) {
        if (box.text.startsWith(QStringLiteral("Die Datei ")))
            ++count;
    }
    return count;
}

// The log line of a parse error and the logged box of batch mode.
void expectParseErrorLog()
{
    // QTest fails a test when an announced message does not arrive, so these calls demand the
    // lines as well as keep them out of the output. One call covers one read: each expectation is
    // used up by a single message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error parsing .*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Warnung: Die Datei .*")));
}

// The two arguments differ only when the fallback file is tried: the first line names the file
// that was opened, the second the file the object was configured with. For a first attempt both
// are the same path.
void expectCannotOpenLog(const QString &path, const QString &configuredPath)
{
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Achtung: konnte Datei %1 nicht öffnen").arg(path)));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Could not open config file: %1").arg(configuredPath)));
}

// Puts what the row asks for at the path: the content as a file, or a thing no reader may
// open or read whole.
bool makeHostileFile(const QString &path, const QString &special, const QByteArray &content)
{
    // Opening a FIFO for reading blocks until somebody opens it for writing, so a reader that does
    // not look at the file type first would hang the test here.
    if (special == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    // Reading /dev/zero never reaches an end, and the link makes the reader judge the target
    // rather than the name in the folder.
    if (special == QLatin1String("zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (special == QLatin1String("folder"))
        return QDir().mkpath(path);
    // The file begins like XML and is then stretched to one byte over the limit by resize(), so
    // the size alone has to cause the refusal. No content of that length needs to be built in
    // memory.
    if (special == QLatin1String("sparse")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("<r>") == 3 && file.resize(ETXmlBounds::maxBytes + 1);
    }
    return LumoTest::writeFile(path, content);
}

// Elements of a DOM or of the read-only tree.
template<typename Element>
int elementCount(const Element &element)
{
    // Starts at 1 for the element itself and adds each child's subtree, so "<r><e/></r>" gives 2.
    // Text, comments and CDATA are not counted. A null element would also give 1, which is why
    // callers check isNull() first. The recursion goes as deep as the document, which the reader's
    // nesting limit keeps bounded.
    int count = 1;
    for (Element child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        count += elementCount(child);
    return count;
}

// Announces exactly one refusal line with its full wording. A refusal is logged without a box, so
// this has no counterpart to the second line of expectParseErrorLog().
void expectRefusal(const QString &path, const QString &reason)
{
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("XML file %1 refused: %2").arg(path, reason)));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in "_data" supplies the rows for the slot with the same name before the suffix, so
// the two have to be renamed together. init() and cleanup() run around each row, not just around
// each function.
class TestXmlConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void getters_data();
    void getters();
    void missingFileWithoutFallBack_data();
    void missingFileWithoutFallBack();
    void missingFileFallsBackToDefault();
    void bothFilesMissing();
    void malformedFileWarnsOnce();
    void malformedFileShownOnceAcrossObjects();
    void loadReadsAgain();
    void readXmlFileWarnsEveryTime();
    void aFileInAFolderNamedInOtherBytesIsToldByItsName();
    void parseErrorOffTheGuiThreadIsLogged();
    void readXmlFileIgnoresDeclaredEncoding();
    void treeReadsTheTextOfTheDom_data();
    void treeReadsTheTextOfTheDom();

    // From here to the scrambled tests, the cases deal with input limits: what has to be refused,
    // what has to pass just below a limit, and whether the measuring and the parsing see the same
    // characters.
    void hostileFilesRefused_data();
    void hostileFilesRefused();
    void withinBoundsParses_data();
    void withinBoundsParses();
    void harmlessDocumentTypesReadNothing_data();
    void harmlessDocumentTypesReadNothing();
    void boundsMeasureWhatTheParserSees_data();
    void boundsMeasureWhatTheParserSees();
    void declaredEncodingHidesNoMarkup_data();
    void declaredEncodingHidesNoMarkup();
    void bytesReadInTheParsersEncoding_data();
    void bytesReadInTheParsersEncoding();
    void refusedConfigurationKeepsDefaults();

    void scrambledRoundTrip();
    void scrambledFailures_data();
    void scrambledFailures();

    void readIfUnset_data();
    void readIfUnset();
};

void TestXmlConfig::init()
{
    // In batch mode a box is recorded and logged instead of being opened, so a test can run
    // unattended and inspect it afterwards. Clearing the list here lets each test compare against
    // absolute counts.
    ETRequesterController::setBatchMode(true);
    ETRequesterController::clearRecordedBoxes();
}

void TestXmlConfig::cleanup()
{
    // The mode and the prepared answers are static and outlive the test object's functions, so
    // they are put back even after a test that failed halfway: QTest calls cleanup() in that case
    // too.
    ETRequesterController::setBatchMode(false);
    ETRequesterController::clearAnswers();
}

void TestXmlConfig::getters_data()
{
    // All columns are strings, whatever the getter returns, so one table can serve four getters.
    // The function below converts the default before the call and the result after it. The
    // attribute column stays empty for the "text" rows, which do not use it.
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << "text" << "name" << "" << "def" << "Fotoland Müller";
    QTest::newRow("text, first of two") << "text" << "name" << "" << "" << "Fotoland Müller";
    // An empty value counts as missing: an element without text and an attribute with an empty
    // value both give the default. Blanks are not empty, and text and attributes keep them, as the
    // "untrimmed" and " 12 " rows show.
    QTest::newRow("text, empty child") << "text" << "empty" << "" << "def" << "def";
    QTest::newRow("text, missing child") << "text" << "nothing" << "" << "def" << "def";
    QTest::newRow("text, untrimmed") << "text" << "spaced" << "" << "def" << "  v  ";

    QTest::newRow("attribute") << "attribute" << "numbers" << "padded" << "def" << " 12 ";
    QTest::newRow("attribute, empty") << "attribute" << "numbers" << "blank" << "def" << "def";
    QTest::newRow("attribute, missing") << "attribute" << "numbers" << "nothing" << "def" << "def";
    QTest::newRow("attribute, missing element") << "attribute" << "nothing" << "seven" << "def" << "def";

    QTest::newRow("int") << "int" << "numbers" << "seven" << "1" << "7";
    // Numbers, unlike plain attributes, tolerate surrounding blanks: " 12 " reads as 12.
    QTest::newRow("int, blanks") << "int" << "numbers" << "padded" << "1" << "12";
    QTest::newRow("int, negative") << "int" << "numbers" << "negative" << "1" << "-3";
    QTest::newRow("int, empty") << "int" << "numbers" << "blank" << "7" << "7";
    QTest::newRow("int, missing") << "int" << "numbers" << "nothing" << "7" << "7";
    QTest::newRow("int, missing element") << "int" << "nothing" << "seven" << "7" << "7";
    // A value that is present but no number gives 0, not the default: with a default of 7, a word
    // reads as 0 while a missing or empty attribute reads as 7. Callers that need to tell a bad
    // value from a real 0 cannot do so through this getter.
    QTest::newRow("int, word") << "int" << "numbers" << "word" << "7" << "0";
    QTest::newRow("int, trailing letters") << "int" << "numbers" << "mixed" << "7" << "0";

    QTest::newRow("bool, YES") << "bool" << "switches" << "upper" << "false" << "true";
    QTest::newRow("bool, No with blanks") << "bool" << "switches" << "padded" << "true" << "false";
    // For booleans an unknown word does give the default, the opposite of the integer rule. Both
    // defaults are tried, since with one alone a fixed result would pass unnoticed. Case and
    // surrounding blanks do not matter for the known words.
    QTest::newRow("bool, other word") << "bool" << "switches" << "word" << "true" << "true";
    QTest::newRow("bool, other word, default false") << "bool" << "switches" << "word" << "false" << "false";
    QTest::newRow("bool, empty") << "bool" << "switches" << "blank" << "true" << "true";
    QTest::newRow("bool, missing element") << "bool" << "nothing" << "upper" << "false" << "false";
}

void TestXmlConfig::getters()
{
    QFETCH(QString, getter);
    QFETCH(QString, element);
    QFETCH(QString, attribute);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);

    ConfigResourceDir resources;
    // The fixture has to be in the resource directory before the configuration object is built,
    // because the constructor loads the file.
    QVERIFY(resources.copyFixture(QStringLiteral("xmlconfig-values.xml"), QStringLiteral("values.xml")));
    const ETXMLConfig config(QStringLiteral("values.xml"), false);

    QString actual;
    if (getter == QLatin1String("text"))
        actual = config.text(element, defaultValue);
    else if (getter == QLatin1String("attribute"))
        actual = config.attribute(element, attribute, defaultValue);
    else if (getter == QLatin1String("int"))
        actual = QString::number(config.intAttribute(element, attribute, defaultValue.toInt()));
    else
        actual = config.boolAttribute(element, attribute, defaultValue == QLatin1String("true")) ? "true" : "false";
    QCOMPARE(actual, expected);
    // A missing element or an unreadable number is an ordinary case for a getter and must not
    // bring up a box.
    QCOMPARE(xmlWarningBoxes(), 0);
}

void TestXmlConfig::missingFileWithoutFallBack_data()
{
    QTest::addColumn<bool>("relativeResources");
    QTest::newRow("absolute resource directory") << false;
    QTest::newRow("resource directory relative to the working directory") << true;
}

void TestXmlConfig::missingFileWithoutFallBack()
{
    QFETCH(bool, relativeResources);
    ConfigResourceDir resources;
    // A readable default.xml is put in place on purpose. With the fallback switched off it has to
    // stay unused, so the name must come back as "def" and not as the "Fotoland Müller" it
    // contains.
    QVERIFY(resources.copyFixture(QStringLiteral("xmlconfig-values.xml"), QStringLiteral("default.xml")));
    // Swaps the absolute directory set up by the helper for the same directory written relative to
    // the working directory. The expected paths further down are still built from the absolute
    // one.
    if (relativeResources)
        ETPlatformIndependent::setResourceDirectory(QDir::current().relativeFilePath(resources.path()));

    // Both lines name the file's absolute path, whatever form the resource directory has.
    const QString path = resources.filePath(QStringLiteral("absent.xml"));
    expectCannotOpenLog(path, path);
    const ETXMLConfig config(QStringLiteral("absent.xml"), false);
    QVERIFY(config.documentElement().isNull());
    QVERIFY(config.element(QStringLiteral("name")).isNull());
    QCOMPARE(config.text(QStringLiteral("name"), QStringLiteral("def")), QStringLiteral("def"));
}

void TestXmlConfig::missingFileFallsBackToDefault()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("xmlconfig-values.xml"), QStringLiteral("default.xml")));

    const QString path = resources.filePath(QStringLiteral("absent.xml"));
    // A successful fallback does not silence the report: the failed attempt at the configured file
    // is logged first, then default.xml is read without a message.
    expectCannotOpenLog(path, path);
    const ETXMLConfig config(QStringLiteral("absent.xml"), true);
    QCOMPARE(config.documentElement().tagName(), QStringLiteral("settings"));
    QCOMPARE(config.text(QStringLiteral("name")), QStringLiteral("Fotoland Müller"));
    // The object keeps the name it was configured with even though its content came from
    // default.xml.
    QCOMPARE(config.fileName(), QStringLiteral("absent.xml"));
}

void TestXmlConfig::bothFilesMissing()
{
    ConfigResourceDir resources;
    const QString path = resources.filePath(QStringLiteral("absent.xml"));
    const QString defaultPath = resources.filePath(QStringLiteral("default.xml"));

    // Five messages in total: two for the configured file, two for the fallback and one final line
    // saying that default.xml could not be read either.
    expectCannotOpenLog(path, path);
    // The second attempt names the configured file, not "default.xml".
    expectCannotOpenLog(defaultPath, path);
    QTest::ignoreMessage(QtWarningMsg, "Konnte default.xml nicht lesen.");
    const ETXMLConfig config(QStringLiteral("absent.xml"), true);

    QVERIFY(config.documentElement().isNull());
    // With no document at all, each typed getter has to hand back the caller's default instead of
    // failing. The false given for the switch would read as true if the usual fixture had been
    // loaded.
    QCOMPARE(config.intAttribute(QStringLiteral("numbers"), QStringLiteral("seven"), 5), 5);
    QCOMPARE(config.boolAttribute(QStringLiteral("switches"), QStringLiteral("upper"), false), false);
    QCOMPARE(config.attribute(QStringLiteral("numbers"), QStringLiteral("seven"), QStringLiteral("d")),
             QStringLiteral("d"));
}

void TestXmlConfig::malformedFileWarnsOnce()
{
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("xmlconfig-malformed.xml"), QStringLiteral("broken.xml")));
    const QString path = resources.filePath(QStringLiteral("broken.xml"));

    // Three lines for one read: the parse error, the logged box and the configuration object's own
    // complaint that it could not open the file. The last also appears for a file that exists but
    // does not parse.
    expectParseErrorLog();
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Could not open config file: %1").arg(path)));
    const ETXMLConfig config(QStringLiteral("broken.xml"), false);

    QVERIFY(config.documentElement().isNull());
    // Asking for a value after the failed load must not trigger another read, which would show up
    // as an extra box in the count below.
    QCOMPARE(config.boolAttribute(QStringLiteral("switches"), QStringLiteral("upper"), false), false);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Warnung"));
    QCOMPARE(boxes.first().icon, int(ETRequesterController::Warning));
    // The box names the absolute path and the place of the error.
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Die Datei %1 hat an Zeile 5, Spalte ").arg(path)),
             qPrintable(boxes.first().text));
}

void TestXmlConfig::malformedFileShownOnceAcrossObjects()
{
    // A broken "default.xml" is read by every configuration object that falls back on it,
    // and twice by the one that is configured on it; the user sees its error once.
    ConfigResourceDir resources;
    QVERIFY(resources.copyFixture(QStringLiteral("xmlconfig-malformed.xml"), QStringLiteral("default.xml")));

    // Collects the warnings instead of announcing them one by one, since this test counts how
    // often a line appears.
    const CapturedWarnings warnings;
    // Configured on default.xml with fallback on, this object reads the broken file as its own and
    // then again as the fallback, which makes two logged errors. The next object does not find
    // appearance.xml and reads default.xml once, so three errors are logged for one box shown.
    const ETXMLConfig application(QStringLiteral("default.xml"), true);
    const ETXMLConfig appearance(QStringLiteral("appearance.xml"), true);
    QVERIFY(application.documentElement().isNull());
    QVERIFY(appearance.documentElement().isNull());
    QCOMPARE(xmlWarningBoxes(), 1);
    // Each read is still logged.
    QCOMPARE(warnings.messages().filter(QStringLiteral("Error parsing")).size(), 3);

    // A file changed since is a new file: its error is shown again.
    QVERIFY(resources.write(QStringLiteral("default.xml"), "<a>\n<b>\n</a>\n<!-- changed -->"));
    // The fallback is off here, so the changed file is read once and adds one box, from 1 to 2.
    // The content is still malformed but differs from the fixture, which is what makes its error
    // count as new.
    const ETXMLConfig changed(QStringLiteral("default.xml"), false);
    QCOMPARE(xmlWarningBoxes(), 2);
}

void TestXmlConfig::loadReadsAgain()
{
    ConfigResourceDir resources;
    QVERIFY(resources.write(QStringLiteral("live.xml"), "<r><mode value=\"one\"/></r>"));
    ETXMLConfig config(QStringLiteral("live.xml"), false);
    QCOMPARE(config.attribute(QStringLiteral("mode"), QStringLiteral("value")), QStringLiteral("one"));

    QVERIFY(resources.write(QStringLiteral("live.xml"), "<r><mode value=\"two\"/></r>"));
    // The getters answer from the document loaded by the constructor, so the rewritten file stays
    // invisible until load() is called. Without this check a getter that read the file each time
    // would pass as well.
    QCOMPARE(config.attribute(QStringLiteral("mode"), QStringLiteral("value")), QStringLiteral("one"));
    config.load();
    QCOMPARE(config.attribute(QStringLiteral("mode"), QStringLiteral("value")), QStringLiteral("two"));
}

void TestXmlConfig::readXmlFileWarnsEveryTime()
{
    // Outside the configuration files (projects, templates) each read is a user's action.
    const QFileInfo file(LumoTest::dataPath(QStringLiteral("core/xmlconfig-malformed.xml")));
    // The expectation is announced again before the second read because each one is used up by a
    // single message. A reader that remembered shown errors, as the configuration objects do,
    // would leave the second one unmet.
    expectParseErrorLog();
    QVERIFY(readXmlFile(file).isNull());
    expectParseErrorLog();
    QVERIFY(readXmlFile(file).isNull());
    QCOMPARE(xmlWarningBoxes(), 2);

    const QString missing = LumoTest::dataPath(QStringLiteral("core/no-such-file.xml"));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Achtung: konnte Datei %1 nicht öffnen").arg(missing)));
    QVERIFY(readXmlFile(QFileInfo(missing)).isNull());
    // A file that cannot be opened is only logged, so the count stays at the two boxes from the
    // malformed reads.
    QCOMPARE(xmlWarningBoxes(), 2);
}

// The file is read through the program's alias of the folder's name; the customer is told of
// it by the path he knows, not by the program's hidden folder of aliases.
void TestXmlConfig::aFileInAFolderNamedInOtherBytesIsToldByItsName()
{
    QTemporaryDir dir;
    // The byte 0xE4 followed by nothing is no valid UTF-8, so a QString cannot carry this name to
    // the file system and back. The folder is therefore created with the system call on raw bytes.
    const QByteArray native = QFile::encodeName(dir.path()) + "/auftrag_\xe4";
    QCOMPARE(::mkdir(native.constData(), 0700), 0);
    // Qt cannot remove a name in other bytes.
    const auto removeNames = qScopeGuard([native] { RawNames::removeTree(native); });
    QVERIFY(RawNames::writeFile(native + "/batchbook.xml", "<BatchBook>\n<broken"));
    const QString alias = ETNameAlias::pathOf(native);
    QVERIFY(ETNameAlias::originOf(alias).isValid());
    // The byte that cannot be decoded appears as the replacement character U+FFFD in the path
    // shown to the user.
    const QString known = dir.path() + QStringLiteral("/auftrag_\ufffd/batchbook.xml");
    const CapturedWarnings warnings;
    QVERIFY(readXmlFile(QFileInfo(alias + QStringLiteral("/batchbook.xml"))).isNull());
    QCOMPARE(warnings.messages().filter(QStringLiteral("Error parsing %1, line ").arg(known)).size(), 1);
    // No message may mention the alias folder, not even next to the right name. The line above
    // only proves that the real name appears once.
    QVERIFY(warnings.messages().filter(ETNameAlias::folder()).isEmpty());
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Die Datei %1 hat ").arg(known)), qPrintable(boxes.first().text));
}

void TestXmlConfig::parseErrorOffTheGuiThreadIsLogged()
{
    // Outside batch mode: a worker thread must not open a box, it logs instead.
    ETRequesterController::setBatchMode(false);
    const QFileInfo file(LumoTest::dataPath(QStringLiteral("core/xmlconfig-malformed.xml")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error parsing .*")));
    QDomElement root;
    // The lambda writes to a local variable of this function, so the function has to wait for the
    // thread before it reads root. wait() returning true guarantees that the write is finished and
    // visible here.
    QThread *worker = QThread::create([&] { root = readXmlFile(file); });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    QVERIFY(root.isNull());
    // The parse error line above is the whole report: the box never reaches the requester.
    QCOMPARE(xmlWarningBoxes(), 0);
}

void TestXmlConfig::readXmlFileIgnoresDeclaredEncoding()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.xml"));
    // The bytes are UTF-8 although the declaration says ISO-8859-1. Honouring it would turn the
    // two two-byte letters into four characters, giving a name of seven instead of five. The
    // literal is split before the "e" because that letter is a hex digit and would otherwise be
    // taken into the \x9f escape.
    QVERIFY(LumoTest::writeFile(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r n=\"Gr\xc3\xbc\xc3\x9f" "e\"/>"));
    QCOMPARE(readXmlFile(QFileInfo(path)).attribute(QStringLiteral("n")), QStringLiteral("Grüße"));
}

// The tree takes UTF-8 files as they are and decodes the others first: either way it reads
// the text the DOM reads.
void TestXmlConfig::treeReadsTheTextOfTheDom_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray name = "Gr\xc3\xbc\xc3\x9f" "e";
    QTest::newRow("no declaration") << "<r n=\"" + name + "\"/>";
    QTest::newRow("UTF-8 declared") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r n=\"" + name + "\"/>";
    QTest::newRow("utf8 in single quotes") << "<?xml version='1.0' encoding = 'utf8'?><r n=\"" + name + "\"/>";
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF<?xml version=\"1.0\"?><r n=\"" + name + "\"/>";
    QTest::newRow("another encoding declared")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r n=\"" + name + "\"/>";
    // These are Latin-1 bytes with no declaration. The file readers still deliver a text for them,
    // while parseBoundedXml() rejects the same bytes in bytesReadInTheParsersEncoding_data().
    QTest::newRow("broken UTF-8") << QByteArray("<r n=\"Gr\xfc\xdf" "e\"/>");
    const QString text = QStringLiteral("\uFEFF<r n=\"Grüße\"/>");
    // utf16() gives the units in the machine's own byte order, and the leading U+FEFF tells the
    // reader which one that is. Each unit takes two bytes, hence the doubled size.
    QTest::newRow("UTF-16") << QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

void TestXmlConfig::treeReadsTheTextOfTheDom()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.xml"));
    QVERIFY(LumoTest::writeFile(path, content));
    const QString expected = readXmlFile(QFileInfo(path)).attribute(QStringLiteral("n"));
    // Guards the comparison below: if the DOM read nothing, both sides would be empty and the test
    // would pass without having compared a text.
    QVERIFY(expected.startsWith(QLatin1String("Gr")));
    QCOMPARE(readXmlTreeFile(QFileInfo(path)).attribute(u"n"), expected);
}

void TestXmlConfig::hostileFilesRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("special");
    // The reason is compared word for word, so a file refused for some other limit than the one
    // its row aims at fails the test. Rows with a word in "special" leave the content empty,
    // because the file is then made without it.
    QTest::addColumn<QString>("reason");
    const QString entities = QStringLiteral("the document type declares entities");
    const QString notRegular = QStringLiteral("not a regular file");

    // 300 KB that expand to 400 million characters.
    QTest::newRow("entity amplification") << HostileXml::entityAmplification(4000, 100000) << "" << entities;
    QTest::newRow("billion laughs") << HostileXml::billionLaughs() << "" << entities;
    QTest::newRow("external entity") << HostileXml::externalEntity("file:///etc/passwd") << "" << entities;
    QTest::newRow("parameter entity") << HostileXml::parameterEntity("file:///etc/passwd") << "" << entities;
    const QString markup = QStringLiteral("the document type declares markup");
    // 120 KB that gain 20 MB of attributes.
    QTest::newRow("attribute default amplification") << HostileXml::attributeDefaultAmplification(1000, 20000) << ""
                                                     << markup;
    QTest::newRow("many defaults on one element") << HostileXml::manyAttributeDefaults(100000) << "" << markup;
    QTest::newRow("deep nesting") << HostileXml::nested(100000) << ""
                                  << QStringLiteral("more than %1 levels of nesting").arg(ETXmlBounds::maxDepth);
    QTest::newRow("wide element") << HostileXml::attributes(200000) << ""
                                  << QStringLiteral("more than %1 attributes in one element")
                                         .arg(ETXmlBounds::maxAttributesPerElement);
    // The count rows take their numbers from ETXmlBounds, in the input as well as in the message,
    // so a changed limit needs no change here.
    QTest::newRow("too many nodes") << HostileXml::elements(ETXmlBounds::maxNodes) << ""
                                    << QStringLiteral("more than %1 nodes").arg(ETXmlBounds::maxNodes);
    QTest::newRow("larger than the bound") << QByteArray() << "sparse"
                                           << QStringLiteral("larger than %1 bytes").arg(ETXmlBounds::maxBytes);
    QTest::newRow("FIFO") << QByteArray() << "fifo" << notRegular;
    QTest::newRow("link to /dev/zero") << QByteArray() << "zero" << notRegular;
    QTest::newRow("folder") << QByteArray() << "folder" << notRegular;
}

void TestXmlConfig::hostileFilesRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, special);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("list.xml"));
    QVERIFY(makeHostileFile(plain, special, content));
    // Announced before each of the three reads, since a single announcement would cover only the
    // first.
    expectRefusal(plain, reason);
    QVERIFY(readXmlFile(QFileInfo(plain)).isNull());
    // The tree is read within the same bounds.
    expectRefusal(plain, reason);
    QVERIFY(readXmlTreeFile(QFileInfo(plain)).isNull());

    // The older photo-book files are read within the same bounds.
    const QString book = dir.filePath(QStringLiteral("book.dat"));
    // Special files are created as they are and get no header. Real content is scrambled first and
    // the three header bytes are put in front afterwards, so the key starts with the document.
    QVERIFY(makeHostileFile(book, special, content.isEmpty() ? content : "HDR" + scrambled(content)));
    expectRefusal(book, reason);
    QVERIFY(readScrambledXmlFile(QFileInfo(book)).isNull());
    // A refusal goes to the log alone, for all three readers.
    QCOMPARE(xmlWarningBoxes(), 0);
}

void TestXmlConfig::withinBoundsParses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("elements");

    // The counterpart to the refused rows: exactly at the limit is still allowed. The nested
    // document holds one element per level, so its depth is also its element count.
    QTest::newRow("deepest nesting") << HostileXml::nested(ETXmlBounds::maxDepth) << ETXmlBounds::maxDepth;
    QTest::newRow("most attributes") << HostileXml::attributes(ETXmlBounds::maxAttributesPerElement) << 1;
    // The quoted name contains "[" and ">", which would look like the start of an internal
    // declaration block and the end of the document type to a scan that ignored quotes. Two
    // elements remain, r and e.
    QTest::newRow("document type without declarations")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r[1]>.dtd\">\n<r><e/></r>") << 2;
    // Like a big project file: some MB, thousands of elements with many attributes, text,
    // comments and attribute values holding "=", ">" and quotes of the other kind.
    QByteArray project = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE project>\n<project>\n";
    for (int page = 0; page < 400; ++page) {
        project += " <page nr=\"" + QByteArray::number(page) + "\">\n  <!-- <area a=b> -->\n";
        for (int area = 0; area < 20; ++area) {
            project += "  <area";
            // Each value reads like k3='v=3 "x" > y': an equals sign, double quotes and a closing
            // bracket inside single quotes. A scan that lost track of the quotes would end the tag
            // too early or miscount the attributes.
            for (int a = 0; a < 20; ++a)
                project += " k" + QByteArray::number(a) + "='v=" + QByteArray::number(a) + " \"x\" > y'";
            project += "><text><![CDATA[<b c=d>]]> plain &amp; text</text></area>\n";
        }
        project += " </page>\n";
    }
    project += "</project>\n";
    // One project, 400 pages, and for each of the 8,000 areas the area itself and its text
    // element: 1 + 400 + 16,000 = 16,401. The "<area a=b>" in the comments and the "<b c=d>" in
    // the CDATA sections must not be counted.
    QTest::newRow("big project file") << project << 1 + 400 + 400 * 20 * 2;
}

void TestXmlConfig::withinBoundsParses()
{
    QFETCH(QByteArray, content);
    QFETCH(int, elements);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fine.xml"));
    QVERIFY(LumoTest::writeFile(path, content));
    const QDomElement root = readXmlFile(QFileInfo(path));
    QVERIFY(!root.isNull());
    // Comparing the element count as well as the success shows that neither reader cut the
    // document short at a limit.
    QCOMPARE(elementCount(root), elements);
    const ETXmlElement tree = readXmlTreeFile(QFileInfo(path));
    QVERIFY(!tree.isNull());
    QCOMPARE(elementCount(tree), elements);
}

// The bounds are measured before the parser runs, on the same characters it will read: tags
// inside text-like sections, quotes in attribute values and other encodings neither hide
// elements nor invent them.
void TestXmlConfig::boundsMeasureWhatTheParserSees_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal");
    const QString tooDeep = QStringLiteral("more than %1 levels of nesting").arg(ETXmlBounds::maxDepth);
    // One level more than allowed. The rows below use it both where it must be noticed and where
    // it is mere text and must be passed over.
    const QByteArray deeper = HostileXml::nested(ETXmlBounds::maxDepth + 1);
    const auto utf16 = [](const QByteArray &xml) {
        const QString text = QStringLiteral("\uFEFF") + QString::fromUtf8(xml);
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };

    // 2,000 empty elements that never go below the second level. Each has to close the level it
    // opens, or the depth would grow with every sibling. The "/" inside a value comes before the
    // real end of its tag.
    QTest::newRow("empty elements side by side") << "<r>" + QByteArray("<e/><f a='/'/>").repeated(1000) + "</r>"
                                                 << QString();
    QTest::newRow("tags inside CDATA, comments and instructions")
        << "<r><![CDATA[" + deeper + "]]><!-- " + deeper + " --><?p " + deeper + "?></r>" << QString();
    // The root plus maxDepth nested elements is one level too many. Value a holds a double quote
    // and value b holds "'>", so a scan that confused the two kinds of quote could take the nested
    // tags for part of a value and miss the depth.
    QTest::newRow("quotes of the other kind in values")
        << "<r a='\"' b=\"'>\">" + HostileXml::nested(ETXmlBounds::maxDepth) + "</r>" << tooDeep;
    // The root and maxDepth - 1 nested levels reach the limit exactly, three times in a row. It
    // passes only if end tags bring the depth back down between the repetitions.
    QTest::newRow("end tags close their level")
        << "<r>" + HostileXml::nested(ETXmlBounds::maxDepth - 1).repeated(3) + "</r>" << QString();
    // The instruction contains a single unmatched quote. If that opened a quoted text, the end of
    // the document type would be lost; the row expects the normal refusal for markup inside it.
    QTest::newRow("instruction inside the document type")
        << QByteArray("<!DOCTYPE r [<?p \"?>]>\n<r/>") << QStringLiteral("the document type declares markup");
    QTest::newRow("UTF-16 within bounds") << utf16(HostileXml::nested(ETXmlBounds::maxDepth)) << QString();
    QTest::newRow("UTF-16 too deep") << utf16(deeper) << tooDeep;
}

void TestXmlConfig::boundsMeasureWhatTheParserSees()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    // These two take bytes directly, without a file, so neither the file checks nor the log take
    // part and the result object carries the reason.
    const ETXmlParseResult parsed = parseBoundedXml(content);
    const ETXmlParseResult tree = parseBoundedXmlTree(content);
    if (refusal.isEmpty()) {
        // On failure the message shows the refusal and the parser's error together, whichever of
        // them is filled.
        QVERIFY2(parsed.status == ETXmlParseResult::Parsed, qPrintable(parsed.refusal + parsed.errorMessage));
        QVERIFY(!parsed.document.documentElement().isNull());
        QVERIFY2(tree.status == ETXmlParseResult::Parsed, qPrintable(tree.refusal + tree.errorMessage));
        QVERIFY(!tree.tree.isNull());
    } else {
        QCOMPARE(parsed.status, ETXmlParseResult::Refused);
        QCOMPARE(parsed.refusal, refusal);
        QCOMPARE(tree.status, ETXmlParseResult::Refused);
        QCOMPARE(tree.refusal, refusal);
    }
}

// A declaration in ASCII that names UTF-16 or UTF-32 makes the stream reader decode the
// document again in that encoding, and one in UTF-7 turns "+ADw-" into "<": the bounds are
// measured on what the parser reads then. The byte readers and the older photo-book files
// honour the declaration; configuration and project files are read as UTF-8 whatever it says.
void TestXmlConfig::declaredEncodingHidesNoMarkup_data()
{
    // An empty refusal in this table does not mean success, as it does in the previous one: it
    // means the document fails in some way other than being refused with a known text.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal");
    const QString notWrittenIn = QStringLiteral("the declaration names the encoding %1 but is not written in it");
    // The three encodings use two or four bytes per character, so a declaration readable as ASCII
    // contradicts its own claim. That contradiction is the refusal, before the document type
    // behind it matters.
    for (const char *encoding : {"UTF-16LE", "UTF-16BE", "UTF-32"}) {
        const QString refusal = notWrittenIn.arg(QLatin1String(encoding));
        QTest::addRow("attribute default amplification in %s", encoding)
            << HostileXml::declaredIn(encoding, HostileXml::attributeDefaultAmplification(1000, 2000)) << refusal;
        QTest::addRow("many defaults on one element in %s", encoding)
            << HostileXml::declaredIn(encoding, HostileXml::manyAttributeDefaults(2000)) << refusal;
        QTest::addRow("entity amplification in %s", encoding)
            << HostileXml::declaredIn(encoding, HostileXml::entityAmplification(400, 1000)) << refusal;
    }
    // Malformed rather than refused: read as UTF-8, the declaration being no well-formed one.
    QTest::newRow("UTF-8 named first, then UTF-16LE")
        << HostileXml::declaredIn("UTF-16LE", HostileXml::manyAttributeDefaults(2000), "UTF-8") << QString();
    // UTF-7 consists of ASCII bytes, so its declaration can be true. The document has to be
    // decoded first, and only then does the forbidden declaration come to light, hence the
    // different reason.
    QTest::newRow("document type in UTF-7")
        << HostileXml::inUtf7(HostileXml::manyAttributeDefaults(2000))
        << QStringLiteral("the document type declares markup");
}

void TestXmlConfig::declaredEncodingHidesNoMarkup()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    const ETXmlParseResult parsed = parseBoundedXml(content);
    const ETXmlParseResult tree = parseBoundedXmlTree(content);
    // Checked apart from the status, so that a failed parse cannot leave a partial document behind
    // for a caller that looks only at the content.
    QVERIFY(parsed.document.documentElement().isNull());
    QVERIFY(tree.tree.isNull());
    for (const ETXmlParseResult &result : {parsed, tree}) {
        QVERIFY(result.status != ETXmlParseResult::Parsed);
        if (!refusal.isEmpty()) {
            QCOMPARE(result.status, ETXmlParseResult::Refused);
            QCOMPARE(result.refusal, refusal);
        }
    }

    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.dat"));
    // The scrambled reader has to reach the same refusal as the byte readers, since it too follows
    // the declaration once the document is descrambled.
    QVERIFY(LumoTest::writeFile(book, "HDR" + scrambled(content)));
    if (!refusal.isEmpty())
        expectRefusal(book, refusal);
    QVERIFY(readScrambledXmlFile(QFileInfo(book)).isNull());

    // Read as UTF-8, the document is full of NUL characters: malformed, or refused where its
    // bytes happen to look like too many levels.
    const QString plain = dir.filePath(QStringLiteral("list.xml"));
    QVERIFY(LumoTest::writeFile(plain, content));
    // Either outcome is accepted, because which one occurs depends on how the bytes fall when
    // taken as UTF-8. What matters is that nothing is read and that one line is logged for each
    // read.
    const QRegularExpression failed(QStringLiteral("^(Error parsing |XML file .* refused: )"));
    QTest::ignoreMessage(QtWarningMsg, failed);
    QVERIFY(readXmlFileWithoutReport(QFileInfo(plain)).isNull());
    QTest::ignoreMessage(QtWarningMsg, failed);
    QVERIFY(readXmlTreeFileWithoutReport(QFileInfo(plain)).isNull());
    QCOMPARE(xmlWarningBoxes(), 0);
}

// Documents as they come from servers and older files: the byte readers decode them as the
// parser would, the tree and the DOM alike.
void TestXmlConfig::bytesReadInTheParsersEncoding_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name"); // the root's attribute "n"; empty when nothing is read
    const QString name = QStringLiteral("Grüße");
    // QStringEncoder writes no byte-order mark unless told to, which the rows without a mark rely
    // on. Rows that want one put the character in front of the text themselves.
    const auto encoded = [](const char *encoding, const QString &text) {
        QStringEncoder encode(encoding);
        return QByteArray(encode(text));
    };
    const auto declared = [](const char *encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><r n=\"Grüße\"/>").arg(QLatin1String(encoding));
    };

    QTest::newRow("UTF-8 declared") << encoded("UTF-8", declared("UTF-8")) << name;
    QTest::newRow("utf8 in single quotes") << QByteArray("<?xml version='1.0' encoding = 'utf8' ?><r n=\"Gr\xc3\xbc\xc3\x9f" "e\"/>") << name;
    QTest::newRow("ISO-8859-1 declared") << encoded("ISO-8859-1", declared("ISO-8859-1")) << name;
    // The byte 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so
    // this row fails if the two are treated as the same encoding.
    QTest::newRow("windows-1252 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r n=\"Gr\xfc\xdf" "e \x80\"/>")
        << QStringLiteral("Grüße €");
    QTest::newRow("broken UTF-8") << QByteArray("<r n=\"Gr\xfc\xdf" "e\"/>") << QString();
    // Without a mark the encoding has to be recognised from the pattern of zero bytes around the
    // first "<", before the declaration can be read at all.
    QTest::newRow("UTF-16 without byte-order mark") << encoded("UTF-16LE", declared("UTF-16")) << name;
    QTest::newRow("UTF-16BE without byte-order mark") << encoded("UTF-16BE", declared("UTF-16BE")) << name;
    QTest::newRow("UTF-32 without byte-order mark") << encoded("UTF-32LE", declared("UTF-32")) << name;
    // A byte-order mark outranks the declaration.
    QTest::newRow("UTF-16BE mark, UTF-8 declared") << encoded("UTF-16BE", QChar(QChar::ByteOrderMark) + declared("UTF-8")) << name;
    QTest::newRow("UTF-8 mark, ISO-8859-1 declared") << encoded("UTF-8", QChar(QChar::ByteOrderMark) + declared("ISO-8859-1")) << name;
    // An encoding that cannot be decoded, or that cannot be the one the declaration itself is
    // written in, yields nothing rather than a guess.
    QTest::newRow("encoding Qt does not know") << encoded("UTF-8", declared("x-unknown-42")) << QString();
    QTest::newRow("EBCDIC named in ASCII") << encoded("UTF-8", declared("IBM037")) << QString();
    // Decoded without complaint, an unpaired surrogate used to be read as "?".
    const QByteArray surrogate = "<r n=\"Gr#\"/>";
    QTest::newRow("UTF-16 with an unpaired surrogate") << HostileXml::withUnpairedSurrogate(2, surrogate) << QString();
    QTest::newRow("UTF-16 declared, unpaired surrogate")
        << HostileXml::withUnpairedSurrogate(2, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + surrogate, false)
        << QString();
    QTest::newRow("UTF-32 with an unpaired surrogate") << HostileXml::withUnpairedSurrogate(4, surrogate) << QString();
}

void TestXmlConfig::bytesReadInTheParsersEncoding()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    const ETXmlParseResult parsed = parseBoundedXml(content);
    const ETXmlParseResult tree = parseBoundedXmlTree(content);
    // When nothing was read, attribute() on the null element gives an empty string, which matches
    // the empty name of such rows. The status checks below keep that from hiding a document that
    // parsed without the attribute.
    QCOMPARE(parsed.document.documentElement().attribute(QStringLiteral("n")), name);
    QCOMPARE(tree.tree.attribute(u"n"), name);
    QCOMPARE(parsed.status == ETXmlParseResult::Parsed, !name.isEmpty());
    QCOMPARE(tree.status == ETXmlParseResult::Parsed, !name.isEmpty());

    // Configuration files follow a byte-order mark alone, and then read what the bytes give.
    if (const auto marked = QStringConverter::encodingForData(content); marked && *marked != QStringConverter::Utf8) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("marked.xml"));
        QVERIFY(LumoTest::writeFile(path, content));
        // Announced anew for the second reader, as each expectation covers one message.
        if (name.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error parsing ")));
        QCOMPARE(readXmlFileWithoutReport(QFileInfo(path)).attribute(QStringLiteral("n")), name);
        if (name.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error parsing ")));
        QCOMPARE(readXmlTreeFileWithoutReport(QFileInfo(path)).attribute(u"n"), name);
    }

    // The older photo-book files, which start with "<", are read the same way.
    if (!content.startsWith('<'))
        return;
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.dat"));
    QVERIFY(LumoTest::writeFile(book, "HDR" + scrambled(content)));
    if (parsed.status == ETXmlParseResult::Refused)
        expectRefusal(book, parsed.refusal);
    QCOMPARE(readScrambledXmlFile(QFileInfo(book)).attribute(QStringLiteral("n")), name);
}

void TestXmlConfig::harmlessDocumentTypesReadNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // Unlike the refused rows, these document types only name an outside file and declare nothing
    // themselves. They have to parse, and the named file must not be read.
    QTest::newRow("external document type")
        << QByteArray("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>kept</r>");
    QTest::newRow("public document type")
        << QByteArray("<!DOCTYPE r PUBLIC \"-//x//y\" \"file:///etc/passwd\"><r>kept</r>");
    // XInclude is left unprocessed: the include element stays an ordinary empty element and adds
    // no text.
    QTest::newRow("XInclude") << QByteArray("<r xmlns:xi=\"http://www.w3.org/2001/XInclude\">kept"
                                            "<xi:include href=\"/etc/passwd\" parse=\"text\"/></r>");
}

void TestXmlConfig::harmlessDocumentTypesReadNothing()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    QVERIFY(LumoTest::writeFile(path, content));
    const QDomElement root = readXmlFile(QFileInfo(path));
    QCOMPARE(root.tagName(), QStringLiteral("r"));
    // text() joins the text of the whole subtree, so content pulled in from another file at any
    // place would show up next to "kept".
    QCOMPARE(root.text(), QStringLiteral("kept"));
}

void TestXmlConfig::refusedConfigurationKeepsDefaults()
{
    ConfigResourceDir resources;
    // The refused content is placed in default.xml itself, so there is no other file the values
    // could come from.
    QVERIFY(resources.write(QStringLiteral("default.xml"), HostileXml::billionLaughs()));
    expectRefusal(resources.filePath(QStringLiteral("default.xml")), QStringLiteral("the document type declares entities"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not open config file")));
    const ETXMLConfig config(QStringLiteral("default.xml"), false);
    QVERIFY(config.documentElement().isNull());
    QCOMPARE(config.intAttribute(QStringLiteral("numbers"), QStringLiteral("seven"), 5), 5);
    // In contrast to a malformed configuration file, a refused one is reported in the log only.
    QCOMPARE(xmlWarningBoxes(), 0);
}

void TestXmlConfig::scrambledRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.dat"));
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<fotobook title=\"Gr\xc3\xbc\xc3\x9f" "e\"><page nr=\"1\"/></fotobook>";
    // A header without the start byte 0x6B, then the scrambled document.
    QVERIFY(LumoTest::writeFile(path, QByteArray("HDR\x01\x02", 5) + scrambled(xml)));

    const QDomElement root = readScrambledXmlFile(QFileInfo(path));
    QCOMPARE(root.tagName(), QStringLiteral("fotobook"));
    QCOMPARE(root.attribute(QStringLiteral("title")), QStringLiteral("Grüße"));
    QCOMPARE(root.firstChildElement().attribute(QStringLiteral("nr")), QStringLiteral("1"));
}

void TestXmlConfig::scrambledFailures_data()
{
    QTest::addColumn<QByteArray>("content");

    // The start byte 0x6B is the letter "k". This row has it in front but is only four bytes long
    // in all.
    QTest::newRow("four bytes") << QByteArray("k<a>");
    QTest::newRow("no start byte") << QByteArray("<plain>no scramble start here</plain>");
    // Scrambled correctly, so descrambling succeeds and the XML parser is what fails, on the
    // unclosed b element.
    QTest::newRow("not XML after descrambling") << (QByteArray("HDR") + scrambled("<a><b></a>"));
    // The "k" in "book" looks like the start byte, so plain XML must not be taken for a scrambled
    // document from there on.
    QTest::newRow("plain XML with a k") << QByteArray("<book>kind</book>");
    QTest::newRow("empty") << QByteArray();
}

void TestXmlConfig::scrambledFailures()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.dat"));
    QVERIFY(LumoTest::writeFile(path, content));
    QVERIFY(readScrambledXmlFile(QFileInfo(path)).isNull());
    // Each of these failures gives a null element without a box, unlike readXmlFile(), which shows
    // one for malformed XML.
    QCOMPARE(xmlWarningBoxes(), 0);
}

void TestXmlConfig::readIfUnset_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("child");
    QTest::addColumn<qint64>("expectedNumber");
    QTest::addColumn<QString>("expectedText");

    // "Unset" means 0 for a number and empty for a text. A stored value of 0 therefore cannot be
    // told from none and is read again.
    QTest::newRow("unset, read") << false << qint64(0) << "" << "value" << qint64(42) << "42";
    QTest::newRow("set, kept") << false << qint64(7) << "old" << "value" << qint64(7) << "old";
    QTest::newRow("set, forced") << true << qint64(7) << "old" << "value" << qint64(42) << "42";
    // Forcing also overwrites when the child does not exist: the old 7 and "old" are replaced by 0
    // and an empty text, not kept.
    QTest::newRow("forced, child missing") << true << qint64(7) << "old" << "nothing" << qint64(0) << "";
    QTest::newRow("unset, no number") << false << qint64(0) << "" << "word" << qint64(0) << "abc";
    // Larger than 2,147,483,647, the greatest 32-bit value, so the two integer widths have to give
    // different results for this row.
    QTest::newRow("beyond 32 bits") << false << qint64(0) << "" << "big" << Q_INT64_C(5000000000) << "5000000000";
}

void TestXmlConfig::readIfUnset()
{
    QFETCH(bool, force);
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QFETCH(QString, child);
    QFETCH(qint64, expectedNumber);
    QFETCH(QString, expectedText);

    QDomDocument document;
    QVERIFY(document.setContent(QByteArray("<answer><value>42</value><word>abc</word><big>5000000000</big></answer>")));
    const QDomElement parent = document.documentElement();

    // The same row drives three calls on separate variables: a 64-bit number, a 32-bit number and
    // a text. Each starts from the row's old value, so keeping and overwriting can be told apart
    // for each type.
    qint64 wide = number;
    readIntIfUnset(force, wide, child, parent);
    QCOMPARE(wide, expectedNumber);
    int narrow = int(number);
    readIntIfUnset(force, narrow, child, parent);
    // A number that does not fit gives 0 rather than its lower bits: 5,000,000,000 cut to 32 bits
    // would be 705,032,704, a plausible but wrong value.
    QCOMPARE(narrow, expectedNumber > INT_MAX ? 0 : int(expectedNumber));
    QString string = text;
    readStringIfEmpty(force, string, child, parent);
    QCOMPARE(string, expectedText);
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
LUMO_TEST(TestXmlConfig)
#include "tst_xmlconfig.moc"
