/*
 * Compares the German texts that ETHumanReadable returns for numeric codes of bindings, calendar
 * cells, calendar layouts and product groups, and checks the way back from a binding name to its
 * code. One test body serves all the code-to-text tables, because each row carries the lookup
 * function to call along with the code and the expected text. The resource directory is set once
 * before the first test, and the shared objects are reset after the last. The name of group 1 is
 * tested apart, since it depends on the key accounts present when the names are built.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/ethumanreadable.h"
#include "catalog/etkeyaccountmanager.h"
#include "core/etplatformindependent.h"

#include <functional>

namespace {

using Lookup = std::function<QString(int)>;

// Asks for the instance at each call instead of keeping a pointer, because photoGroupName resets
// the object between calls.
ETHumanReadable *readable()
{
    return ETHumanReadable::instance();
}

} // namespace

// Lets a Lookup be stored in a QVariant, as the test data table requires. The macro has to stand
// outside the unnamed namespace and before the first use in addColumn.
Q_DECLARE_METATYPE(Lookup)

class TestHumanReadable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void names_data();
    void names();
    void bindingFromName_data();
    void bindingFromName();
    void photoGroupName_data();
    void photoGroupName();
};

void TestHumanReadable::initTestCase()
{
    // Runs once for the whole class, not before each row.
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
}

void TestHumanReadable::cleanupTestCase()
{
    ETKeyAccountManager::resetForTests();
    ETHumanReadable::resetForTests();
    ETPlatformIndependent::resetForTests();
}

void TestHumanReadable::names_data()
{
    QTest::addColumn<Lookup>("lookup");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // These wrappers give the different methods one common type, so their rows fit in one column.
    // They capture nothing and therefore stay valid after this function has returned and the rows
    // are run.
    const Lookup binding = [](int c) { return readable()->bindingName(c); };
    const Lookup description = [](int c) { return readable()->bindingDescription(c); };
    const Lookup cell = [](int c) { return readable()->addName(c); };
    const Lookup layout = [](int c) { return readable()->calendarLayoutName(c); };
    const Lookup group = [](int c) { return readable()->productGroupName(c); };

    // Known bindings are single powers of two. The last three rows are not: 0 has no bit, 3
    // combines 1 and 2, and 128 is the gap between 64 and 256; they all give the text for an
    // unknown binding.
    const struct { int code; const char *text; } bindings[] = {
        {1, "Leinencover"}, {2, "Hardcover"}, {4, "Softcover"}, {8, "Klarsichtfolie"},
        {16, "Kalender einseitig"}, {32, "Kalender doppelseitig"}, {64, "1-Seiten-Kalender"},
        {256, "Heft"}, {512, "Premiumleinen"}, {1024, "Kunstleder"},
        {0, "unbekannter Bindungstyp"}, {3, "unbekannter Bindungstyp"}, {128, "unbekannter Bindungstyp"},
    };
    for (const auto &b : bindings)
        QTest::addRow("binding %d", b.code) << binding << b.code << QString::fromUtf8(b.text);

    // The line breaks are part of the expected text. Code 5, which combines 1 and 4, gets the same
    // fallback text as an unknown name.
    const struct { int code; const char *text; } descriptions[] = {
        {1, "Hochwertiger Leineneinband mit Klemmbindung – Das Cover trägt ein Foto und einen Titel Ihrer Wahl."},
        {2, "Stabiler und individuell gestaltbarer Festeinband mit Klebebindung.\nDas Cover ist vollständig "
            "gestaltbar."},
        {4, "Individuell gestaltbarer elastischer Einband mit Klebebindung.\nDas Cover ist vollständig gestaltbar."},
        {8, "Die Ringbindung wird durch eine Klarsichtfolie abgeschlossen,\ndurch die man auf die erste Seite des "
            "Booklets sehen kann."},
        {16, "Einseitig bedruckte Kalender eignen sich besonders zum Aufhängen,\nda die leere Seite zur Wand "
             "zeigt, und daher nicht gesehen werden kann."},
        {32, "Doppelseitig bedruckte Kalender eignen sich besonders zum auf-den-Tisch-Legen."},
        {64, "Ein großformatiger Einseitig bedruckter Jahreskalender gibt Übersicht über das gesamte "
             "Kalenderjahr.\nAlles auf einen Blick."},
        {256, "Individuell gestaltbarer flexibler Einband mit Rückstichbindung."},
        {512, "Der hochwertige Premiumleinen-Einband ist in fünf verschiedenen Farben erhältlich: Schwarz, Rot, "
              "Blau, Silber und Crème.\nDas Cover kann nicht gestaltet werden."},
        {1024, "Der hochwertige Kunstleder-Einband ist in drei verschiedenen Farben erhältlich: Schwarz, Braun "
               "und Crème.\nDas Cover kann nicht gestaltet werden."},
        {5, "unbekannter Bindungstyp"},
    };
    // The literals hold umlauts, an accent and a dash, so they are decoded as UTF-8 explicitly.
    for (const auto &d : descriptions)
        QTest::addRow("description %d", d.code) << description << d.code << QString::fromUtf8(d.text);

    // The position is the code, so cells[4] is "Datum So". Codes 0 and 17 lie just outside the
    // known range 1 to 16 and give the fallback text.
    const char *cells[] = {"unbekannter Zellentyp", "Titel", "Datum Mo-Fr", "Datum Sa", "Datum So",
                           "Feiertage", "Kommentare", "Leere Zellen", "Weitere Informationen",
                           "Wochentag Mo-Fr", "Wochentag Sa", "Wochentag So", "Leere Kopfzeile",
                           "Wochentagsanzeige", "Kalenderwoche", "Monatsname", "Jahrname",
                           "unbekannter Zellentyp"};
    // The upper bound is the last index of the array and has to change with it.
    for (int code = 0; code <= 17; ++code)
        QTest::addRow("cell type %d", code) << cell << code << QString::fromUtf8(cells[code]);

    const char *layouts[] = {"Kalendarium", "Tagesanzeige", "Zwei Wochen", "Nur Monatsangabe",
                             "Ein-Tag-pro-Zeile Monat", "Eine-Woche-pro-Zeile Monat", "Jahres Kalendarium",
                             "Deckblatt des Kalendarium", "Eine Zeile pro Monat"};
    for (int code = 0; code <= 8; ++code)
        QTest::addRow("layout %d", code) << layout << code << QString::fromUtf8(layouts[code]);
    // Unlike cell types, layouts have no text for unknown codes: values outside 0 to 8 get the
    // text of layout 0.
    QTest::newRow("layout 42") << layout << 42 << "Kalendarium";
    QTest::newRow("layout -1") << layout << -1 << "Kalendarium";

    // Group 1 is left out because its name varies with the key accounts; see photoGroupName. Codes
    // without a group, here 0 and 512, give an empty text.
    const struct { int code; const char *text; } groups[] = {
        {2, "Geschenke"}, {4, "Kalender"}, {8, "Fotobücher"}, {16, "Gutscheine"}, {32, "Poster"},
        {64, "Grußkarten"}, {128, "Standard-Fotos"}, {0, ""}, {512, ""},
    };
    for (const auto &g : groups)
        QTest::addRow("group %d", g.code) << group << g.code << QString::fromUtf8(g.text);
}

void TestHumanReadable::names()
{
    QFETCH(Lookup, lookup);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(lookup(code), text);
}

void TestHumanReadable::bindingFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    // The match is exact: lower case, a trailing space and an empty name all give 0. The fallback
    // text also gives 0, so it does not turn back into a binding.
    const struct { const char *name; int code; } rows[] = {
        {"Leinencover", 1}, {"Hardcover", 2}, {"Softcover", 4}, {"Klarsichtfolie", 8},
        {"Kalender einseitig", 16}, {"Kalender doppelseitig", 32}, {"1-Seiten-Kalender", 64},
        {"Heft", 256}, {"Premiumleinen", 512}, {"Kunstleder", 1024},
        {"hardcover", 0}, {"Hardcover ", 0}, {"", 0}, {"unbekannter Bindungstyp", 0},
    };
    // Gives the row for the empty name a readable label in the test output.
    for (const auto &r : rows)
        QTest::newRow(r.name[0] ? r.name : "empty") << QString::fromUtf8(r.name) << r.code;
}

void TestHumanReadable::bindingFromName()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(readable()->bindingFromName(name), code);
}

void TestHumanReadable::photoGroupName_data()
{
    QTest::addColumn<QList<uint>>("keyAccountTypes");
    QTest::addColumn<QString>("name");
    // Type 128 among the key accounts makes the difference: with it group 1 is "Premium-Fotos",
    // without it just "Fotos".
    QTest::newRow("standard prints offered") << QList<uint>{1, 128} << "Premium-Fotos";
    QTest::newRow("no standard prints") << QList<uint>{1, 8} << "Fotos";
}

void TestHumanReadable::photoGroupName()
{
    QFETCH(QList<uint>, keyAccountTypes);
    QFETCH(QString, name);
    ETKeyAccountManager *accounts = ETKeyAccountManager::instance();
    // Without this, type 128 from the first row would still be registered in the second.
    accounts->clearKeyAccounts();
    int id = 1;
    for (uint type : keyAccountTypes) {
        // Every type gets an account number of its own: {1, 128} is registered as accounts 1 and
        // 2.
        accounts->addKeyAccount(id, type, id);
        ++id;
    }
    // Comes after the accounts are registered, so that the names are built anew from them and not
    // kept from an earlier row.
    ETHumanReadable::resetForTests();
    QCOMPARE(readable()->productGroupName(1), name);

    // Built once: a later change of the key accounts does not rename the group.
    accounts->clearKeyAccounts();
    // No reset lies between the two comparisons, so the first row still expects "Premium-Fotos"
    // although no key account is left.
    QCOMPARE(readable()->productGroupName(1), name);
    // Drops the name built for this row before another test asks for one.
    ETHumanReadable::resetForTests();
}

LUMO_TEST(TestHumanReadable)
#include "tst_humanreadable.moc"
