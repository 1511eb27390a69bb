/*
 * Holds ETSettingsIni::write and ETSettingsIni::read against QSettings, which is the reference
 * through LumoTest::qtWriteSettings and LumoTest::qtReadSettings. Going out, a map of values
 * becomes text that must match QSettings' bytes; coming in, raw text must give the same keys,
 * values and verdict on its format. Three further tests pin down where the two part ways: the case
 * of a group named general, keys and marks that QSettings would lose, and values left undecoded.
 * The tests share no state, so their order does not matter.
 */
#include "core/etsettingsini.h"

#include "lumotest.h"
#include "qtsettingsfile.h"

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>

using Values = ETSettingsIni::Values;

// The text of the settings file, as QSettings reads and writes it.
class TestSettingsIni : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row that one adds, so the two names must change together.
    void writtenAsQtWritesIt_data();
    void writtenAsQtWritesIt();
    void groupNamedGeneral();
    void writtenBackWhole();
    void readAsQtReadsIt_data();
    void readAsQtReadsIt();
    void streamedValuesStayAsWritten();
};

void TestSettingsIni::writtenAsQtWritesIt_data()
{
    QTest::addColumn<Values>("values");
    QByteArray allBytes;
    // One array holding each byte value once, from NUL to 0xff, so that no byte can miss its
    // escape unnoticed.
    for (int b = 0; b < 256; ++b)
        allBytes += char(b);
    QTest::newRow("umlauts")
        << Values{{QStringLiteral("plain"), QStringLiteral("Hauptstraße 1, 53111 Köln äöüÄÖÜ €")}};
    // Written plain, these characters would end the value, start a comment, open a quote or split
    // the text into a list.
    QTest::newRow("ini characters") << Values{{QStringLiteral("special"), QStringLiteral("a=b;c \"d\" \\ e")},
                                              {QStringLiteral("comma"), QStringLiteral("x,y")}};
    QTest::newRow("line ends and tabs")
        << Values{{QStringLiteral("multi"), QStringLiteral("Zeile 1\nZeile 2\r\n\tEnde\v\f\a\b")}};
    QTest::newRow("blanks at the ends") << Values{{QStringLiteral("spaces"), QStringLiteral("  lead and trail  ")},
                                                  {QStringLiteral("blank"), QStringLiteral(" ")},
                                                  {QStringLiteral("empty"), QString()}};
    // A leading "@" marks a typed value in this format, so a text that starts with one gets a
    // second: "@home" is stored as "@@home". Without that, "@Size(1 2)" would come back as a QSize
    // instead of a text.
    QTest::newRow("at sign") << Values{{QStringLiteral("at"), QStringLiteral("@home")},
                                       {QStringLiteral("atat"), QStringLiteral("@@x")},
                                       {QStringLiteral("size text"), QStringLiteral("@Size(1 2)")}};
    // The length 4 counts a, NUL, 1 and b; without it the NUL would end the string. The characters
    // after the escapes are hex digits on purpose: \x2 followed by a plain 3 would be read as the
    // single character \x23, so the digit has to be escaped as well.
    QTest::newRow("nul and control characters")
        << Values{{QStringLiteral("nul"), QString::fromUtf16(u"a\0" u"1b", 4)},
                  {QStringLiteral("control"), QStringLiteral("\x01\x02" "3\x1f" "f\x7f")}};
    // The edge cases are lists of one and of none, which have no comma to show that they are
    // lists.
    QTest::newRow("string lists") << Values{{QStringLiteral("list"), QStringList{"x", "y,z", "", " s ", "@a", "ä"}},
                                            {QStringLiteral("one"), QStringList{QStringLiteral("one")}},
                                            {QStringLiteral("none"), QStringList{}}};
    QTest::newRow("mixed list") << Values{{QStringLiteral("mixed"), QVariantList{1, QStringLiteral("a"), QSize(1, 2)}}};
    QTest::newRow("numbers and booleans") << Values{{QStringLiteral("int"), 42},
                                                    {QStringLiteral("negative"), -17},
                                                    {QStringLiteral("long"), Q_INT64_C(9000000000)},
                                                    {QStringLiteral("double"), 1.5},
                                                    {QStringLiteral("on"), true},
                                                    {QStringLiteral("off"), false},
                                                    {QStringLiteral("as text"), QStringLiteral("1")}};
    // The five bytes are 0x01, A, 0xff, 9 and z. A and 9 are hex digits right after an escaped
    // byte, so A written plain behind \x1 would read as 0x1a.
    QTest::newRow("byte arrays") << Values{{QStringLiteral("all bytes"), allBytes},
                                           {QStringLiteral("hex after escape"), QByteArray("\x01" "A\xff" "9z", 5)},
                                           {QStringLiteral("empty bytes"), QByteArray()}};
    QTest::newRow("geometry") << Values{{QStringLiteral("mainwindow/size"), QSize(640, 480)},
                                        {QStringLiteral("mainwindow/pos"), QPoint(-3, 4)},
                                        {QStringLiteral("mainwindow/maximized"), false},
                                        {QStringLiteral("rect"), QRect(1, 2, 3, 4)}};
    // Only the first slash separates section from key: "a/b/c" goes into [a] as b\c. Keys without
    // a group, such as "top", go under [General], which is why a group really called General needs
    // a header of its own.
    QTest::newRow("groups") << Values{{QStringLiteral("customer_data/name"), QStringLiteral("Erika")},
                                      {QStringLiteral("customer_data/street"), QStringLiteral("Hauptstraße 1")},
                                      {QStringLiteral("a/b/c"), QStringLiteral("deep")},
                                      {QStringLiteral("General/x"), QStringLiteral("g")},
                                      {QStringLiteral("top"), QStringLiteral("t")}};
    // Keys use percent escapes instead of backslashes: a blank is %20 and the euro sign %U20AC.
    // The emoji lies beyond 16 bits and takes two such escapes, one for each half of its surrogate
    // pair.
    QTest::newRow("key characters") << Values{{QStringLiteral("key with space"), 1},
                                              {QStringLiteral("Ümlaut"), 2},
                                              {QStringLiteral("a%b=c;d"), 3},
                                              {QStringLiteral("€ und 😀"), 4},
                                              {QStringLiteral("Grüße/straße"), 5}};
    QTest::newRow("nothing") << Values{};
}

// Byte for byte as QSettings writes the same values, and read back as QSettings reads them.
void TestSettingsIni::writtenAsQtWritesIt()
{
    QFETCH(Values, values);
    const QByteArray text = ETSettingsIni::write(values);
    QCOMPARE(text, LumoTest::qtWriteSettings(values));
    Values read;
    QVERIFY(ETSettingsIni::read(text, &read));
    const LumoTest::QtSettingsReading qt = LumoTest::qtReadSettings(text);
    QVERIFY(!qt.formatError);
    // Compared with QSettings' reading rather than with the input, because the text does not keep
    // every type: the number 42 is stored as bare digits and comes back as a text. The keys have
    // no such loss, so they are held against the input.
    QCOMPARE(read, qt.values);
    QCOMPARE(read.keys(), values.keys());
}

// QSettings writes a group named "general" in any case as "[%General]" and reads it back as
// "General"; here it keeps its case.
void TestSettingsIni::groupNamedGeneral()
{
    // Three groups that differ only in case, and a key without a group that belongs in the real
    // [General] section; mixing them up would merge or rename entries. The values are texts, so
    // the result can be compared with the input itself.
    const Values values{{QStringLiteral("general/y"), QStringLiteral("1")},
                        {QStringLiteral("GENERAL/z"), QStringLiteral("2")},
                        {QStringLiteral("General/x"), QStringLiteral("3")},
                        {QStringLiteral("w"), QStringLiteral("4")}};
    const QByteArray text = ETSettingsIni::write(values);
    QCOMPARE(LumoTest::qtReadSettings(text).values, values);
    Values read;
    QVERIFY(ETSettingsIni::read(text, &read));
    QCOMPARE(read, values);
}

// Keys no QSettings call can name (read from sections "[]" or "[a\b]") and a byte order mark
// within a text stay as they are when written again, where QSettings' own text loses them.
void TestSettingsIni::writtenBackWhole()
{
    // A leading, a trailing and a doubled slash: QSettings tidies such keys in its own calls,
    // turning "a//b" into "a/b", so they can only come from a file.
    const Values values{{QStringLiteral("/lead"), QStringLiteral("1")},
                        {QStringLiteral("a/trail/"), QStringLiteral("2")},
                        {QStringLiteral("a//b"), QStringLiteral("3")},
                        {QStringLiteral("mark"), QString::fromUtf16(u"\n\uFEFFb")}};
    const QByteArray text = ETSettingsIni::write(values);
    Values read;
    QVERIFY(ETSettingsIni::read(text, &read));
    QCOMPARE(read, values);
    const LumoTest::QtSettingsReading qt = LumoTest::qtReadSettings(text);
    // Just the key list and the one value under an ordinary key are compared, since QSettings
    // cannot look up a value under the three odd keys.
    QCOMPARE(qt.values.keys(), values.keys());
    QCOMPARE(qt.values.value(QStringLiteral("mark")), values.value(QStringLiteral("mark")));
}

void TestSettingsIni::readAsQtReadsIt_data()
{
    // Raw bytes rather than QString, because some rows hold a byte order mark or invalid UTF-8
    // that a conversion would change before the reader saw it.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("hand edited") << QByteArray("; Kommentar\n[General]\n  IconSizeLeft = 90  \n"
                                               "name = \"  quoted  \" ; trailing\n\n[customer_data]\r\ncity=Bonn\r\n");
    QTest::newRow("no final line end") << QByteArray("[General]\nv=1\nw=last");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfv=1\n");
    QTest::newRow("keys before any section") << QByteArray("v=1\n[s]\nw=2\n");
    QTest::newRow("section again") << QByteArray("[s]\na=1\n[t]\nb=2\n[s]\na=3\nc=4\n");
    QTest::newRow("continued line") << QByteArray("v=eins\\\nzwei\nw=x\\\r\ny\nu=a\\\n\rb\n");
    QTest::newRow("quotes over lines") << QByteArray("v=\"a\nb\"\nw=1\n[s]\nx=\"open\n");
    // \x41 and octal \101 both mean A, and the z ends the hex digits before it. \q is no known
    // escape and the last \x has no digits. In w, \x110000 is one past the last Unicode code
    // point, and \777777 is 0x3ffff, too large for one 16-bit unit.
    QTest::newRow("escapes") << QByteArray("v=\\x41\\x42z\\101\\0\\7\\q\\\"\\'\\?\\a\\x\n"
                                           "w=\\x110000\\777777\n");
    // Blanks around a plain value are trimmed, so these values put an escape exactly where the
    // trimming takes place, and the last one ends in a bare backslash.
    QTest::newRow("escape at the end") << QByteArray("a=x  \\\\\nb=y  \\x20  \nc=z  \\");
    // The text stops while the reader is still collecting digits, with no line end to close the
    // escape.
    QTest::newRow("hex escape at the end") << QByteArray("c=z  \\x");
    QTest::newRow("octal escape at the end") << QByteArray("c=z  \\12");
    // Only commas outside quotes split: l has the four entries "a", "b", "c, d" and "@e", the
    // doubled "@" being undone for each entry.
    QTest::newRow("lists") << QByteArray("l=a, b ,\"c, d\", @@e\nm=@Size(1 2), x\nn=,\no=\"a\" b, \"c\"  \n"
                                         "p=a\\ ,b\n");
    // Well-formed values stand beside near misses, such as two blanks between the numbers, a
    // missing bracket or a lone "@", to check that both readers draw the line at the same place.
    QTest::newRow("special forms")
        << QByteArray("s=@Size(640 480)\np=@Point(-1 2)\nr=@Rect(1 2 3 4)\nb=@ByteArray(\\0\\xff)\n"
                      "i=@Invalid()\nbad=@Size(1  2)\nstr=@String(a\\0b)\nopen=@Size(1 2\nat=@@x\nlone=@\n"
                      "odd=@Point(1)2)\n");
    // %2F and a backslash both stand for a slash inside a key, so k%2Fl in [a%20b] is "a b/k/l".
    // The keys with %zz, a bare % or the short %U12 are malformed escapes.
    QTest::newRow("escaped keys") << QByteArray("[%General]\nx=1\n[a%20b]\nk%2Fl=1\n%U20ACeuro=2\nbad%zz=3\n"
                                                "%=4\nend%=5\nwide%U12=6\nsep\\ar=7\n");
    QTest::newRow("general in any case")
        << QByteArray("[general]\na=1\n[GENERAL]\nb=2\n[%general]\nc=3\n[ General ]\nd=4\n");
    QTest::newRow("line without equals") << QByteArray("[General]\nkein Gleichheitszeichen\nv=1\n");
    QTest::newRow("section without bracket") << QByteArray("[General\nv=1\n[s] nachher\nw=2\n");
    QTest::newRow("only comments") << QByteArray("; a\n;b\n   ; c");
    // 0xff and 0xfe never occur in UTF-8, and 0xc3 opens a two-byte character that is cut off here
    // by a line end or by a backslash.
    QTest::newRow("invalid UTF-8") << QByteArray("v=\xff\xfe\nw=\xc3\nx=a\xc3\\nb\n\xff=1\n");
    // QSettings lists them but cannot give their values.
    QTest::newRow("empty keys") << QByteArray("=x\n[s]\n=y\nz=1\n");
    QTest::newRow("letter case") << QByteArray("[Sec]\nKey=1\nkey=2\n[sec]\nKey=3\n");
    QTest::newRow("empty values") << QByteArray("v=\nw=   \nx=\"\"\n");
    QTest::newRow("line ends only") << QByteArray("\r\n\r\n\n");
    QTest::newRow("equals in quotes") << QByteArray("\"a=b\"=c\nd=\"e=f\"\n");
    // A list of 100001 empty entries, where work growing with the square of the length would
    // become noticeable.
    QTest::newRow("many commas") << QByteArray("v=") + QByteArray(100000, ',') + QByteArray("\n");
    QTest::newRow("nothing") << QByteArray();
}

void TestSettingsIni::readAsQtReadsIt()
{
    QFETCH(QByteArray, text);
    Values read;
    const bool whole = ETSettingsIni::read(text, &read);
    const LumoTest::QtSettingsReading qt = LumoTest::qtReadSettings(text);
    // read returns false exactly where QSettings reports a format error, and the keys and values
    // must agree in that case too.
    QCOMPARE(!whole, qt.formatError);
    QCOMPARE(read.keys(), qt.values.keys());
    // The keys were compared above with these included. A line "=y" in section [s] gives the key
    // "s/", hence the test for a final slash as well as for an empty key.
    read.removeIf([](const auto &entry) { return entry.key().isEmpty() || entry.key().endsWith(u'/'); });
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        QCOMPARE(it.value(), qt.values.value(it.key()));
    // Written back, QSettings reads the same.
    QCOMPARE(LumoTest::qtReadSettings(ETSettingsIni::write(read)).values, read);
}

// A data-stream value is kept as written: one QSettings wrote keeps its meaning, and a hostile
// one (a list that claims four thousand million entries) is never decoded.
void TestSettingsIni::streamedValuesStayAsWritten()
{
    // Dates and times have no readable form in an INI file, so QSettings stores them as escaped
    // QDataStream bytes.
    const QByteArray written = LumoTest::qtWriteSettings(
        Values{{QStringLiteral("date"), QDate(2024, 3, 5)},
               {QStringLiteral("stamp"), QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3), Qt::UTC)},
               {QStringLiteral("list"), QVariantList{QDate(2024, 3, 5), QStringLiteral("x")}}});
    const QByteArray hostile("[General]\nbomb=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\n");
    Values read;
    QVERIFY(ETSettingsIni::read(written, &read));
    // The type shows that read kept the stored form instead of building a QDate; QSettings decodes
    // the date further down, from the text written back.
    QCOMPARE(read.value(QStringLiteral("date")).metaType(), QMetaType::fromType<ETSettingsStreamedValue>());
    QCOMPARE(ETSettingsIni::write(read), written);
    const LumoTest::QtSettingsReading qt = LumoTest::qtReadSettings(ETSettingsIni::write(read));
    QCOMPARE(qt.values.value(QStringLiteral("date")), QDate(2024, 3, 5));

    // The map still holds the three entries from before. The last comparison therefore also
    // requires read to replace the old content, or they would be written out next to bomb.
    QVERIFY(ETSettingsIni::read(hostile, &read));
    QCOMPARE(read.value(QStringLiteral("bomb")).metaType(), QMetaType::fromType<ETSettingsStreamedValue>());
    QCOMPARE(ETSettingsIni::write(read), hostile);
}

// The .moc include below brings in moc's output for the Q_OBJECT class defined in this .cpp;
// without it the class does not link.
LUMO_TEST(TestSettingsIni)
#include "tst_settingsini.moc"
