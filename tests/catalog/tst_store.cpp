/*
 * Checks how a store turns its fields into a one-line text and into HTML, how lists of stores are
 * searched, and how the shared store list and the selected store's name work together. The
 * one-line text is the link between them: it is kept as the selected name and later compared with
 * the stores to find an id or the HTML. List and name are static, so they are cleared after each
 * test.
 */
#include "lumotest.h"

#include "catalog/etstore.h"

#include <QPointer>

class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void texts_data();
    void texts();
    void lookups();
    void selectedStore();
    void newListDeletesOldStores();
};

void TestStore::cleanup()
{
    ETStore::clearStores();
    ETStore::setSelectedStoreName(QString());
}

void TestStore::texts_data()
{
    QTest::addColumn<QStringList>("fields"); // name, street, zip, city
    QTest::addColumn<QString>("oneLine");
    QTest::addColumn<QString>("html");
    QTest::newRow("example") << QStringList{"Studio Nord", "Musterweg 1", "12345", "Musterstadt"}
                             << "12345 Musterstadt, Studio Nord, Musterweg 1"
                             << "Studio Nord<br>Musterweg 1<br>12345 Musterstadt<br>";
    // The one-line text loses the space after its last comma, while the HTML keeps an empty line
    // for the street.
    QTest::newRow("empty street") << QStringList{"Studio Nord", "", "12345", "Musterstadt"}
                                  << "12345 Musterstadt, Studio Nord," << "Studio Nord<br><br>12345 Musterstadt<br>";
    // White space is tidied in the joined line and not field by field: "Muster  stadt  " leaves
    // one space before the comma. The HTML keeps it as entered.
    QTest::newRow("white space runs") << QStringList{"  Studio\t\tNord ", "Musterweg\n1", " 12345", "Muster  stadt  "}
                                      << "12345 Muster stadt , Studio Nord , Musterweg 1"
                                      << "  Studio\t\tNord <br>Musterweg\n1<br> 12345 Muster  stadt  <br>";
    // Only the HTML escapes markup; the one-line text stays raw.
    QTest::newRow("markup from the server")
        << QStringList{"<b>Laden</b> & Co", "<img src=\"/etc/passwd\">", "\"1\"", "<a href=x>Stadt</a>"}
        << "\"1\" <a href=x>Stadt</a>, <b>Laden</b> & Co, <img src=\"/etc/passwd\">"
        << "&lt;b&gt;Laden&lt;/b&gt; &amp; Co<br>&lt;img src=&quot;/etc/passwd&quot;&gt;<br>&quot;1&quot; "
           "&lt;a href=x&gt;Stadt&lt;/a&gt;<br>";
}

void TestStore::texts()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, oneLine);
    QFETCH(QString, html);
    const ETStore store(4711, fields.at(0), fields.at(1), fields.at(2), fields.at(3));
    QCOMPARE(store.id(), 4711);
    QCOMPARE(store.oneLineText(), oneLine);
    QCOMPARE(store.htmlText(), html);
    QVERIFY(store.matchesText(oneLine));
    // The match is exact, so a single added space is enough to miss.
    QVERIFY(!store.matchesText(oneLine + QLatin1Char(' ')));
}

void TestStore::lookups()
{
    ETStore first(1, QStringLiteral("A"), QStringLiteral("Weg 1"), QStringLiteral("1"), QStringLiteral("X"));
    // Differs from the first store only by a second space in the street, which the one-line text
    // drops, so both texts are equal.
    ETStore twin(2, QStringLiteral("A"), QStringLiteral("Weg  1"), QStringLiteral("1"), QStringLiteral("X"));
    ETStore other(3, QStringLiteral("B"), QStringLiteral("Weg 2"), QStringLiteral("2"), QStringLiteral("Y"));
    const QList<ETStore *> list = {&first, &twin, &other};
    QCOMPARE(ETStore::oneLineTexts(list),
             (QStringList{QStringLiteral("1 X, A, Weg 1"), QStringLiteral("1 X, A, Weg 1"), QStringLiteral("2 Y, B, Weg 2")}));
    // Equal texts always find the first.
    QCOMPARE(ETStore::findByText(list, QStringLiteral("1 X, A, Weg 1")), &first);
    QCOMPARE(ETStore::idForText(list, QStringLiteral("1 X, A, Weg 1")), 1);
    QCOMPARE(ETStore::idForText(list, QStringLiteral("2 Y, B, Weg 2")), 3);
    // An unknown text gives the id 0, where the find methods give null.
    QCOMPARE(ETStore::idForText(list, QStringLiteral("9 Z, C, Weg 9")), 0);
    QVERIFY(!ETStore::findByText(list, QString()));
    QCOMPARE(ETStore::findById(list, 3), &other);
    QVERIFY(!ETStore::findById(list, 4));
    QCOMPARE(ETStore::idForText({}, QStringLiteral("1 X, A, Weg 1")), 0);
}

void TestStore::selectedStore()
{
    QVERIFY(ETStore::selectedStoreName().isEmpty());
    QVERIFY(ETStore::selectedStoreHtml().isEmpty());
    // A name alone gives no HTML; a store with the same text must be in the list. The name is
    // compared unescaped, and only the HTML is escaped.
    ETStore::setSelectedStoreName(QStringLiteral("12345 Musterstadt, <i>Nord</i>, Weg 1"));
    QVERIFY(ETStore::selectedStoreHtml().isEmpty());
    ETStore::appendStore(new ETStore(5, QStringLiteral("<i>Nord</i>"), QStringLiteral("Weg 1"), QStringLiteral("12345"),
                                     QStringLiteral("Musterstadt")));
    QCOMPARE(ETStore::selectedStoreHtml(), QStringLiteral("&lt;i&gt;Nord&lt;/i&gt;<br>Weg 1<br>12345 Musterstadt<br>"));
    QCOMPARE(ETStore::idForText(ETStore::stores(), ETStore::selectedStoreName()), 5);
    ETStore::setSelectedStoreName(QString());
    QVERIFY(ETStore::selectedStoreHtml().isEmpty());
}

void TestStore::newListDeletesOldStores()
{
    auto *old = new ETStore(1, QStringLiteral("A"), QString(), QString(), QString());
    // Turns null when the store is destroyed. It shows that clearStores() deletes the stores, so
    // they must be created with new.
    const QPointer<ETStore> watch(old);
    ETStore::appendStore(old);
    // A null pointer is not added, so the size stays 1.
    ETStore::appendStore(nullptr);
    QCOMPARE(ETStore::stores().size(), 1);
    ETStore::clearStores();
    QVERIFY(watch.isNull());
    QVERIFY(ETStore::stores().isEmpty());
}

LUMO_TEST(TestStore)
#include "tst_store.moc"
