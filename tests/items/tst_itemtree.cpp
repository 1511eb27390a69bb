/*
 * Checks the base classes of the item tree: ids, descriptions, icons, quality classes and order
 * records of single items, and the way a container inserts, moves, removes and announces what it
 * holds. FakeItem, FakeContainer and FixedProduct replace the answers the base classes ask for and
 * count the calls made to them, so a test can tell a silent change of the list from one that
 * updates, copies to the pool and emits signals. init() resets the shared pool, order group and
 * message boxes before each test, and the expected ids depend on that. The items belong to the
 * test and the container only points to them, so cleanup() drops the container first.
 */
#include "lumotest.h"
#include "lumotestutil.h"

#include "catalog/etproductabstract.h"
#include "core/etplatformindependent.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemcontainer.h"
#include "items/etnullitem.h"
#include "items/etorderableitem.h"
#include "items/etthumbnailfactory.h"
#include "order/etordergroup.h"
#include "ui/etrequestercontroller.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>

namespace {

// An orderable item whose answers the test sets.
class FakeItem : public ETOrderableItem
{
    Q_OBJECT

public:
    // With the default id of -1 the item gets the next number from the pool; another id, such as
    // 200001, is kept as given.
    explicit FakeItem(const QString &name, int id = -1)
        : ETOrderableItem(name, id)
    {
    }

    bool containsId(int id) const override { return id == this->id(); }
    bool copyToPool(bool) override
    {
        // Only counts the call and does not mark the item as copied, so a test sees the copied
        // flag exactly as the base class left it.
        ++poolCopies;
        return true;
    }
    QImage fullImage() override { return picture; }
    // Keeps the proportions, so a 40x20 picture asked for in 10x10 comes back as 10x5.
    QImage scaledImage(const QSize &size) override { return picture.scaled(size, Qt::KeepAspectRatio); }
    bool acceptsProduct(ETProductAbstract *) override { return true; }
    bool isValid() override { return true; }
    bool supportsKeyAccount(int) override { return true; }
    // Writes nothing; the order tests call writeOrderAttributes() of the base class directly.
    void writeOrderXml(QDomDocument &, QDomNode, int, ETProductAbstract *, int) override {}
    // The product is ignored, which is why quality() can be called with a null product in the
    // tests.
    double resolutionRatio(ETProductAbstract *) override { return ratio; }

    int poolCopies = 0;
    int iconsBuilt = 0;
    double ratio = 1.0;
    QImage picture;

protected:
    void createIcon() override
    {
        // The count shows whether an icon came from here or was kept from before. The oblong
        // 140x70 shape also tells this icon apart from the square broken-image icon.
        ++iconsBuilt;
        QImage icon(140, 70, QImage::Format_RGB32);
        icon.fill(Qt::blue);
        setIcon(icon);
    }
};

// A container that refuses the items named in `refused` and counts its updates.
class FakeContainer : public ETItemContainer
{
    Q_OBJECT

public:
    // The fixed id 900 lies far above the pool ids a test hands out, so lookups() can tell the
    // container's own id from those of its items.
    FakeContainer()
        : ETItemContainer(QStringLiteral("container"), false, 900)
    {
    }

    bool copyToPool(bool) override
    {
        ++poolCopies;
        return true;
    }
    // Does no work but counts, so tests can check that a batch of changes leads to a single
    // update.
    void update() override { ++updates; }
    bool accepts(ETAbstractItem *item) override { return !refused.contains(item); }

    // Compared by address and not owned; an item may be listed here whether or not the container
    // holds it.
    QSet<ETAbstractItem *> refused;
    int updates = 0;
    int poolCopies = 0;
};

// A product whose key-account type and article id the test sets.
class FixedProduct : public ETProductAbstract
{
public:
    FixedProduct(int keyAccountId, quint32 typeBit, int artId)
        : ETProductAbstract(keyAccountId, QStringLiteral("fixed"))
        , m_typeBit(typeBit)
        , m_artId(artId)
    {
    }
    quint32 keyAccountType() const override { return m_typeBit; }
    int artIdAtOrderLevel() const override { return m_artId; }

private:
    quint32 m_typeBit;
    int m_artId;
};

// Reduces a list to its descriptions in list order, so one comparison checks both content and
// order and a failure prints readable names.
QStringList names(const ETItemList &items)
{
    QStringList list;
    for (const ETAbstractItem *item : items)
        list.append(item->visibleDescription());
    return list;
}

} // namespace

class TestItemTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idsComeFromThePool();
    void changedDescriptionRefreshesPoolCopy();
    void iconIsBuiltOnceAndScaled();
    void brokenItemShowsBrokenIcon();
    void brokenImageIconFromResources_data();
    void brokenImageIconFromResources();
    void qualityClass_data();
    void qualityClass();
    void qualityColors();
    void orderAttributes_data();
    void orderAttributes();
    void placeholderOrderRecord();

    void insertChangesOnlyTheList();
    void appendAndInsertAtAnnounce_data();
    void appendAndInsertAtAnnounce();
    void refusedItemIsNotInserted();
    void addItemsWithoutReference();
    void addItemsWithReferenceReportsRefusals();
    void move_data();
    void move();
    void moveRefusesItemsNotHeld();
    void takeRemovesEveryOccurrence();
    void removeAnnouncesOnRequest();
    void removeAllAnnouncesFormerItems();
    void removeFromAndRemoveLastAreSilent();
    void heldItemChangesAreRepeated();
    void lookups();

private:
    void fill(int count);

    // The container must go before the items it points to. Members are destroyed in reverse order
    // of declaration, which would be the wrong way round, so cleanup() resets both explicitly.
    std::unique_ptr<FakeContainer> m_container;
    std::vector<std::unique_ptr<FakeItem>> m_items;
};

void TestItemTree::init()
{
    ETImageDiskHandlingPool::resetForTests();
    // orderAttributes() changes the input source and the web album setting of this shared object,
    // and they must not carry over into the next test.
    ETOrderGroup::resetForTests();
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::clearAnswers();
    m_container = std::make_unique<FakeContainer>();
}

void TestItemTree::cleanup()
{
    m_container.reset();
    m_items.clear();
}

// Items "a", "b", "c", ... owned by the test; the container holds none of them yet.
void TestItemTree::fill(int count)
{
    // Names are consecutive characters from 'a', so fill(3) gives a, b and c. move() relies on
    // this when it turns a letter back into an index.
    for (int i = 0; i < count; ++i)
        m_items.push_back(std::make_unique<FakeItem>(QString(QChar('a' + i))));
}

void TestItemTree::idsComeFromThePool()
{
    FakeItem first(QStringLiteral("first"));
    FakeItem second(QStringLiteral("second"));
    FakeItem fixed(QStringLiteral("fixed"), 200001);
    ETNullItem placeholder;
    QCOMPARE(first.id(), 1);
    QCOMPARE(second.id(), 2);
    QCOMPARE(fixed.id(), 200001);
    // The placeholder has a fixed id of 1 and so shares it with the first item: ids are not unique
    // once a placeholder is involved.
    QCOMPARE(placeholder.id(), 1);
    QCOMPARE(placeholder.visibleDescription(), QStringLiteral("NullItem"));
    // The third pool number is 3, so neither the fixed id nor the placeholder used one up.
    QCOMPARE(FakeItem(QStringLiteral("third")).id(), 3);
    // Without an object name the description names the object.
    QCOMPARE(first.objectName(), QStringLiteral("first"));
}

void TestItemTree::changedDescriptionRefreshesPoolCopy()
{
    FakeItem item(QStringLiteral("a.jpg"));
    // Set by hand so that the clearing of the flag by a changed description becomes visible below.
    item.setCopied(true);
    QSignalSpy changed(&item, &ETAbstractItem::itemChanged);

    // Setting the same text again counts as no change: no signal, no new pool copy, and the copied
    // flag stays.
    item.setVisibleDescription(QStringLiteral("a.jpg"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(item.poolCopies, 0);
    QVERIFY(item.isCopied());

    item.setVisibleDescription(QStringLiteral("b.jpg"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<ETAbstractItem *>(), &item);
    QCOMPARE(item.poolCopies, 1);
    // The fake copy sets no flag, so this shows that the change itself cleared it.
    QVERIFY(!item.isCopied());
    QCOMPARE(item.visibleDescription(), QStringLiteral("b.jpg"));
}

void TestItemTree::iconIsBuiltOnceAndScaled()
{
    FakeItem item(QStringLiteral("a"));
    QVERIFY(!item.hasIcon());
    QCOMPARE(item.icon().size(), QSize(140, 70));
    QCOMPARE(item.displayIcon().size(), QSize(140, 70));
    // The scaled icon is half the size here, 140x70 becoming 70x35, and comes from the icon
    // already built, as the count of 1 confirms.
    QCOMPARE(item.scaledIcon().size(), QSize(70, 35));
    QCOMPARE(item.iconsBuilt, 1);
    item.waitForIcon();

    item.resetIcon();
    QVERIFY(!item.hasIcon());
    // After a reset, asking for the scaled icon alone is enough to have the full icon built again,
    // which raises the count to 2.
    QCOMPARE(item.scaledIcon().size(), QSize(70, 35));
    QCOMPARE(item.iconsBuilt, 2);
}

void TestItemTree::brokenItemShowsBrokenIcon()
{
    FakeItem item(QStringLiteral("a"));
    // Creates the scaled icon before the item breaks, so that a stale 70x35 version would be
    // noticed below.
    QCOMPARE(item.scaledIcon().size(), QSize(70, 35));
    item.setBroken(true);
    QVERIFY(item.isBroken());
    const QImage broken = ETAbstractItem::brokenImageIcon();
    QCOMPARE(item.icon(), broken);
    // The scaled icon follows the new icon.
    QCOMPARE(item.scaledIcon().size(), QSize(70, 70));
    // Still 1: the broken icon replaces the item's own without createIcon() being called again.
    QCOMPARE(item.iconsBuilt, 1);
    // Containers and the placeholder show the same icon.
    QCOMPARE(m_container->icon(), broken);
    ETNullItem placeholder;
    QCOMPARE(placeholder.icon(), broken);
}

void TestItemTree::brokenImageIconFromResources_data()
{
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<QString>("ownPicture"); // written into the resource directory
    QTest::newRow("shipped picture") << true << QString();
    QTest::newRow("XPM when there is no JPEG") << false << "icons/brokenimage.xpm";
    QTest::newRow("no picture: drawn box") << false << QString();
}

void TestItemTree::brokenImageIconFromResources()
{
    QFETCH(bool, shipped);
    QFETCH(QString, ownPicture);
    QTemporaryDir own;
    // Without the shipped resources the directory is the temporary one, which stays empty unless
    // the row names a picture of its own.
    const QString resources = shipped ? LumoTest::shippedResource(QString()) : own.path();
    if (!ownPicture.isEmpty()) {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(QDir().mkpath(own.filePath(QStringLiteral("icons"))));
        QVERIFY(picture.save(own.filePath(ownPicture)));
    }
    ETPlatformIndependent::resetForTests();
    ETPlatformIndependent::setResourceDirectory(resources);
    const QImage icon = ETAbstractItem::brokenImageIcon();
    // Put back before the first check, because a failing check leaves the function at once and
    // would otherwise leave the setting pointing at a deleted directory.
    ETPlatformIndependent::resetForTests();

    const QString jpeg = resources + QStringLiteral("/icons/brokenimage.jpg");
    // The file the icon should come from: the shipped JPEG, the row's own picture, or nothing when
    // the box has to be drawn.
    const QString picture = shipped ? jpeg : ownPicture.isEmpty() ? QString() : own.filePath(ownPicture);
    // Guards the premise of the rows: a JPEG exists only in the shipped case, so the XPM row
    // really tests the fallback.
    QCOMPARE(QFileInfo::exists(jpeg), shipped);
    if (picture.isEmpty()) {
        QCOMPARE(icon.size(), QSize(60, 60));
        // The middle of the drawn box is white, and a point near its left edge is black.
        QCOMPARE(icon.pixel(30, 30), qRgb(255, 255, 255));
        QCOMPARE(icon.pixel(1, 30), qRgb(0, 0, 0));
        return;
    }
    const QImage loaded(picture);
    QVERIFY(!loaded.isNull());
    QCOMPARE(icon, ETThumbnailFactory::instance()->thumbnail(loaded));
    // The size does not follow the source: the 30x20 XPM also ends up as a 122x122 thumbnail.
    QCOMPARE(icon.size(), QSize(122, 122));
}

void TestItemTree::qualityClass_data()
{
    // The rows fix the limits from both sides. Class 4 starts at 1.0 inclusive, while the lower
    // limits are exclusive: above 0.5 gives 3, above 0.25 gives 2, above 0.125 gives 1, and the
    // rest gives 0. So 0.5001 is class 3 but 0.5 is class 2.
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("expected");
    QTest::newRow("plenty") << 3.0 << 4;
    QTest::newRow("exactly 1") << 1.0 << 4;
    QTest::newRow("just below 1") << 0.999 << 3;
    QTest::newRow("just above 0.5") << 0.5001 << 3;
    QTest::newRow("exactly 0.5") << 0.5 << 2;
    QTest::newRow("exactly 0.25") << 0.25 << 1;
    QTest::newRow("just above 0.125") << 0.1251 << 1;
    QTest::newRow("exactly 0.125") << 0.125 << 0;
    QTest::newRow("nothing") << 0.0 << 0;
    // An unknown size must not fall into class 0, which would show the colour of the worst
    // quality.
    QTest::newRow("size not known yet") << ETOrderableItem::UnknownResolution << ETOrderableItem::UnknownQuality;
}

void TestItemTree::qualityClass()
{
    QFETCH(double, ratio);
    QFETCH(int, expected);
    FakeItem item(QStringLiteral("a"));
    item.ratio = ratio;
    QCOMPARE(item.quality(nullptr), expected);
    QCOMPARE(item.qualityColor(nullptr), ETOrderableItem::colorOfQualityClass(expected));
}

void TestItemTree::qualityColors()
{
    QCOMPARE(ETOrderableItem::colorOfQualityClass(0), QColor(Qt::red).lighter(120));
    QCOMPARE(ETOrderableItem::colorOfQualityClass(1), QColor(0xff, 0x88, 0x00));
    QCOMPARE(ETOrderableItem::colorOfQualityClass(2), QColor(Qt::yellow));
    QCOMPARE(ETOrderableItem::colorOfQualityClass(3), QColor(Qt::green).lighter(150));
    QCOMPARE(ETOrderableItem::colorOfQualityClass(4), QColor(Qt::green));
    // A class beyond the known range gets the same neutral white as an unknown quality.
    QCOMPARE(ETOrderableItem::colorOfQualityClass(5), QColor(Qt::white));
    QCOMPARE(ETOrderableItem::colorOfQualityClass(ETOrderableItem::UnknownQuality), QColor(Qt::white));
}

void TestItemTree::orderAttributes_data()
{
    QTest::addColumn<int>("inputSource");
    QTest::addColumn<bool>("webAlbum");
    QTest::addColumn<uint>("typeBit");
    QTest::addColumn<bool>("withProduct");
    QTest::addColumn<QString>("archive"); // empty: absent

    // The archive value is 1 only when the order is online, the album is on, a product is given
    // and its type qualifies. The next rows change one condition at a time.
    QTest::newRow("online, photo prints into the album") << 0 << true << 1u << true << "1";
    QTest::newRow("online, posters into the album") << 0 << true << 32u << true << "1";
    QTest::newRow("online, photo book not archived") << 0 << true << 8u << true << "0";
    QTest::newRow("online, album off") << 0 << false << 1u << true << "0";
    QTest::newRow("online, no product") << 0 << true << 1u << false << "0";
    // With the other input sources the attribute is left out altogether, which is different from
    // being "0".
    QTest::newRow("order CD: no archive") << 1 << true << 1u << true << "";
    QTest::newRow("asynchronous: no archive") << 2 << true << 1u << true << "";
}

void TestItemTree::orderAttributes()
{
    QFETCH(int, inputSource);
    QFETCH(bool, webAlbum);
    QFETCH(uint, typeBit);
    QFETCH(bool, withProduct);
    QFETCH(QString, archive);

    ETOrderGroup::instance()->setInputSource(inputSource);
    ETOrderGroup::instance()->setCopyToWebAlbum(webAlbum);
    FixedProduct product(1, typeBit, 4711);
    FakeItem item(QStringLiteral("a"));
    QDomDocument document;
    QDomElement position = document.createElement(QStringLiteral("orderposition"));
    item.writeOrderAttributes(document, position, 3, withProduct ? &product : nullptr, 7);

    QCOMPARE(position.attribute(QStringLiteral("quantity")), QStringLiteral("3"));
    // Asking for a missing attribute yields an empty string, so only hasAttribute() can tell a
    // missing attribute from an empty one.
    QCOMPARE(position.hasAttribute(QStringLiteral("archive")), !archive.isEmpty());
    QCOMPARE(position.attribute(QStringLiteral("archive")), archive);
    QCOMPARE(position.attribute(QStringLiteral("art_id")), withProduct ? QStringLiteral("4711") : QString());
    QCOMPARE(position.attribute(QStringLiteral("discount_level")), QStringLiteral("0"));
    QCOMPARE(position.attribute(QStringLiteral("pos")), QStringLiteral("7"));
    QCOMPARE(position.attribute(QStringLiteral("ignore_image_size")), QStringLiteral("1"));
    // Four attributes are written in all rows; art_id needs a product and archive an online order.
    // Online with a product gives 6, online without one 5, and an order CD with a product 5.
    QCOMPARE(position.attributes().count(), archive.isEmpty() ? 5 - !withProduct : 6 - !withProduct);
}

void TestItemTree::placeholderOrderRecord()
{
    ETNullItem placeholder;
    FixedProduct product(1, 1, 815);
    QDomDocument document;
    QDomElement parent = document.createElement(QStringLiteral("orderposition"));
    placeholder.writeOrderXml(document, parent, 2, &product, 5);

    QStringList fields;
    // Collects the children in document order, so the comparison below also fixes the sequence of
    // the fields.
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        fields.append(child.tagName() + QLatin1Char('=') + child.text());
    // Only quantity, art_id and pos come from the arguments (2, 815 and 5). The other values are
    // the placeholder's own constants.
    QCOMPARE(fields, QStringList({"filename=!abort", "quantity=2", "art_id=815", "crc=42", "filesize=4711", "pos=5",
                                  "name=NullItem"}));
    QVERIFY(parent.attributes().isEmpty());
    QVERIFY(!placeholder.isValid());
    QVERIFY(!placeholder.supportsKeyAccount(1));
    QVERIFY(!placeholder.containsId(1));
    QCOMPARE(placeholder.resolutionRatio(nullptr), 1.0);
}

void TestItemTree::insertChangesOnlyTheList()
{
    fill(3);
    QSignalSpy added(m_container.get(), &ETItemContainer::newItemInContainer);
    // A null reference puts the item at the end, while a held reference puts it before that one.
    // The list grows from a to b, a, and then to c, b, a.
    QCOMPARE(m_container->insert(m_items[0].get(), nullptr), m_items[0].get());
    QCOMPARE(m_container->insert(m_items[1].get(), m_items[0].get()), m_items[1].get());
    // A reference the container does not hold puts the item first.
    FakeItem stranger(QStringLiteral("x"));
    QCOMPARE(m_container->insert(m_items[2].get(), &stranger), m_items[2].get());
    QCOMPARE(names(m_container->items()), QStringList({"c", "b", "a"}));
    // insert() is the silent building block: it sends no signal and triggers neither an update nor
    // a pool copy. Other tests use it to set up a container without disturbing their counters.
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_container->updates, 0);
    QCOMPARE(m_container->poolCopies, 0);
}

void TestItemTree::appendAndInsertAtAnnounce_data()
{
    QTest::addColumn<bool>("viaAppend");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    const QStringList appended = {"a", "b", "c"};
    QTest::newRow("append") << true << 0 << appended;
    QTest::newRow("at the front") << false << 0 << QStringList({"c", "a", "b"});
    QTest::newRow("in between") << false << 1 << QStringList({"a", "c", "b"});
    QTest::newRow("at the count") << false << 2 << appended;
    // An index outside 0 to count is not refused; the item is appended instead.
    QTest::newRow("beyond the count") << false << 7 << appended;
    QTest::newRow("negative") << false << -1 << appended;
    // Arithmetic such as decrementing this index would overflow, so it must be caught by
    // comparison alone.
    QTest::newRow("most negative") << false << std::numeric_limits<int>::min() << appended;
}

void TestItemTree::appendAndInsertAtAnnounce()
{
    QFETCH(bool, viaAppend);
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    fill(3);
    m_container->insert(m_items[0].get(), nullptr);
    m_container->insert(m_items[1].get(), nullptr);
    QSignalSpy added(m_container.get(), &ETItemContainer::newItemInContainer);

    FakeItem *item = m_items[2].get();
    QVERIFY(viaAppend ? m_container->append(item) : m_container->insertAt(item, index));

    QCOMPARE(names(m_container->items()), expected);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(0).value<ETItemContainer *>(), m_container.get());
    QCOMPARE(added.first().at(1).value<ETAbstractItem *>(), item);
    // append() and insertAt() each follow a successful insertion with exactly one update and one
    // pool copy.
    QCOMPARE(m_container->updates, 1);
    QCOMPARE(m_container->poolCopies, 1);
}

void TestItemTree::refusedItemIsNotInserted()
{
    fill(1);
    m_container->refused.insert(m_items[0].get());
    QSignalSpy added(m_container.get(), &ETItemContainer::newItemInContainer);
    QVERIFY(!m_container->append(m_items[0].get()));
    QVERIFY(!m_container->insertAt(m_items[0].get(), 0));
    QVERIFY(!m_container->insert(m_items[0].get(), nullptr));
    QVERIFY(!m_container->append(nullptr));
    QCOMPARE(m_container->count(), 0);
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_container->updates, 0);
    // Refusing a single item is reported only through the return value; the message box belongs to
    // addItems().
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestItemTree::addItemsWithoutReference()
{
    fill(3);
    QSignalSpy added(m_container.get(), &ETItemContainer::newItemInContainer);
    QSignalSpy everything(m_container.get(), &ETItemContainer::everythingChanged);
    QVERIFY(m_container->addItems({m_items[0].get(), m_items[1].get(), m_items[2].get()}, nullptr));
    QCOMPARE(names(m_container->items()), QStringList({"a", "b", "c"}));
    // Without a reference each item is announced on its own, yet the whole batch costs one update
    // and one pool copy.
    QCOMPARE(added.count(), 3);
    QCOMPARE(added.at(2).at(1).value<ETAbstractItem *>(), m_items[2].get());
    QCOMPARE(everything.count(), 0);
    QCOMPARE(m_container->updates, 1);
    QCOMPARE(m_container->poolCopies, 1);
    QVERIFY(ETRequesterController::recordedBoxes().isEmpty());
}

void TestItemTree::addItemsWithReferenceReportsRefusals()
{
    fill(4);
    m_container->append(m_items[0].get());
    m_container->refused = {m_items[2].get(), m_items[3].get()};
    QSignalSpy added(m_container.get(), &ETItemContainer::newItemInContainer);
    QSignalSpy everything(m_container.get(), &ETItemContainer::everythingChanged);
    // The answer has to be queued before addItems() runs, because the box for the refused items
    // opens inside that call.
    ETRequesterController::queueAnswer(ETRequesterController::Ok);

    // False means that at least one item was refused, not that nothing happened: b is inserted all
    // the same.
    QVERIFY(!m_container->addItems({m_items[1].get(), m_items[2].get(), m_items[3].get()}, m_items[0].get()));

    QCOMPARE(names(m_container->items()), QStringList({"b", "a"}));
    QCOMPARE(added.count(), 0);
    // With a reference, a single everythingChanged() takes the place of the signals for individual
    // items.
    QCOMPARE(everything.count(), 1);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Bilder vorhanden"));
    // Counts the refused items, 2 of the 3 handed in, and both share one box.
    QVERIFY(boxes.first().text.contains(QStringLiteral("2 Bilder wurden nicht eingefügt")));
}

void TestItemTree::move_data()
{
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");
    // The direction decides the side. Moving a forward to c puts it behind c, while moving d back
    // to b puts it before b.
    QTest::newRow("forward ends behind the reference") << "a" << "c" << "bcade";
    QTest::newRow("backward ends before the reference") << "d" << "b" << "adbce";
    // Each item is placed in the list as the one before left it: a moves forward and gives bcade,
    // then e moves back before c and gives becad.
    QTest::newRow("two in turn") << "ae" << "c" << "becad";
    QTest::newRow("onto itself") << "c" << "c" << "abcde";
}

void TestItemTree::move()
{
    QFETCH(QString, moved);
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    fill(5);
    for (const auto &item : m_items)
        m_container->insert(item.get(), nullptr);
    auto itemNamed = [this](QChar name) { return m_items[name.unicode() - 'a'].get(); };
    ETItemList toMove;
    for (QChar name : moved)
        toMove.append(itemNamed(name));
    QSignalSpy everything(m_container.get(), &ETItemContainer::everythingChanged);

    QVERIFY(m_container->move(toMove, itemNamed(reference.at(0))));

    QCOMPARE(names(m_container->items()).join(QString()), expected);
    // This holds for the row "onto itself" too: a move that leaves the order as it was is still
    // announced and updated.
    QCOMPARE(everything.count(), 1);
    QCOMPARE(m_container->updates, 1);
}

void TestItemTree::moveRefusesItemsNotHeld()
{
    fill(3);
    m_container->insert(m_items[0].get(), nullptr);
    m_container->insert(m_items[1].get(), nullptr);
    QSignalSpy everything(m_container.get(), &ETItemContainer::everythingChanged);
    QVERIFY(!m_container->move({m_items[0].get()}, m_items[2].get()));
    // One item that is not held refuses the whole move. Had a been moved before the check, the
    // list would now read b, a.
    QVERIFY(!m_container->move({m_items[0].get(), m_items[2].get()}, m_items[1].get()));
    QCOMPARE(names(m_container->items()), QStringList({"a", "b"}));
    QCOMPARE(everything.count(), 0);
    QCOMPARE(m_container->updates, 0);
}

void TestItemTree::takeRemovesEveryOccurrence()
{
    fill(2);
    m_container->insert(m_items[0].get(), nullptr);
    m_container->insert(m_items[1].get(), nullptr);
    // The container accepts the same item twice, so the list is now a, b, a.
    m_container->insert(m_items[0].get(), nullptr);
    QSignalSpy removed(m_container.get(), &ETItemContainer::itemRemovedFromContainer);
    QVERIFY(m_container->take(m_items[0].get()));
    QCOMPARE(names(m_container->items()), QStringList{"b"});
    // Both occurrences went with the first call, so a second one finds nothing and returns false.
    QVERIFY(!m_container->take(m_items[0].get()));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(m_container->updates, 0);
}

void TestItemTree::removeAnnouncesOnRequest()
{
    fill(3);
    for (const auto &item : m_items)
        m_container->insert(item.get(), nullptr);
    QSignalSpy removed(m_container.get(), &ETItemContainer::itemRemovedFromContainer);

    // The false argument suppresses only the signal; the update and the pool copy still take
    // place.
    QVERIFY(m_container->remove(m_items[0].get(), false));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(m_container->updates, 1);
    QCOMPARE(m_container->poolCopies, 1);

    QVERIFY(m_container->remove(m_items[1].get()));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).value<ETItemContainer *>(), m_container.get());
    QCOMPARE(removed.first().at(1).value<ETAbstractItem *>(), m_items[1].get());

    // Removing an item that is no longer held returns false and triggers no further update.
    QVERIFY(!m_container->remove(m_items[1].get()));
    QCOMPARE(m_container->updates, 2);

    // A list that is the container's own is safe to hand in.
    m_container->remove(m_container->items());
    // Only c was left, so this call adds one signal to the earlier one and makes 2.
    QCOMPARE(m_container->count(), 0);
    QCOMPARE(removed.count(), 2);
}

void TestItemTree::removeAllAnnouncesFormerItems()
{
    fill(2);
    m_container->insert(m_items[0].get(), nullptr);
    m_container->insert(m_items[1].get(), nullptr);
    // clearAll is the name of two signals, so qOverload is needed to choose the one carrying the
    // container and its items.
    QSignalSpy cleared(m_container.get(), qOverload<ETItemContainer *, ETItemList>(&ETItemContainer::clearAll));
    QSignalSpy clearedPlain(m_container.get(), qOverload<>(&ETItemContainer::clearAll));
    QSignalSpy everything(m_container.get(), &ETItemContainer::everythingChanged);

    m_container->removeAll();

    QCOMPARE(m_container->count(), 0);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(cleared.first().at(0).value<ETItemContainer *>(), m_container.get());
    // The signal hands over the former items in their old order, since the container itself can no
    // longer be asked for them.
    QCOMPARE(cleared.first().at(1).value<ETItemList>(), ETItemList({m_items[0].get(), m_items[1].get()}));
    // The overload without arguments must stay silent, or listeners connected to both would react
    // twice.
    QCOMPARE(clearedPlain.count(), 0);
    QCOMPARE(everything.count(), 1);
    QCOMPARE(m_container->updates, 1);
}

void TestItemTree::removeFromAndRemoveLastAreSilent()
{
    fill(5);
    for (const auto &item : m_items)
        m_container->insert(item.get(), nullptr);
    QSignalSpy removed(m_container.get(), &ETItemContainer::itemRemovedFromContainer);
    QSignalSpy everything(m_container.get(), &ETItemContainer::everythingChanged);

    // A start beyond the end is harmless: with 5 items, index 9 removes nothing.
    m_container->removeFrom(9);
    QCOMPARE(m_container->count(), 5);
    // Removes everything from index 3 on, here d and e. removeLast(2) below then counts from the
    // end and takes b and c.
    m_container->removeFrom(3);
    QCOMPARE(names(m_container->items()), QStringList({"a", "b", "c"}));
    m_container->removeLast(2);
    QCOMPARE(names(m_container->items()), QStringList{"a"});
    QCOMPARE(removed.count(), 0);
    QCOMPARE(everything.count(), 0);
    QCOMPARE(m_container->updates, 0);
}

void TestItemTree::heldItemChangesAreRepeated()
{
    fill(2);
    FakeItem *a = m_items[0].get();
    FakeItem *b = m_items[1].get();
    m_container->append(a);
    m_container->append(b);
    m_container->append(a);
    QSignalSpy changed(m_container.get(), &ETAbstractItem::itemChanged);

    a->setVisibleDescription(QStringLiteral("a2"));
    // The item is held twice but its change is passed on once; a connection for each occurrence
    // would give 2 here.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<ETAbstractItem *>(), a);

    // Dropping the second "a" keeps the first one relaying.
    m_container->removeLast(1);
    a->setVisibleDescription(QStringLiteral("a3"));
    QCOMPARE(changed.count(), 2);

    // This removes the last remaining occurrence, and only then does the relaying of its changes
    // stop.
    m_container->remove(a, false);
    a->setVisibleDescription(QStringLiteral("a4"));
    QCOMPARE(changed.count(), 2);

    m_container->removeAll();
    b->setVisibleDescription(QStringLiteral("b2"));
    QCOMPARE(changed.count(), 2);
}

void TestItemTree::lookups()
{
    // An empty container answers with null images and a null item, so callers have to check for
    // them.
    QVERIFY(m_container->fullImage().isNull());
    QVERIFY(m_container->scaledImage(QSize(10, 10)).isNull());
    QVERIFY(!m_container->firstItem());

    fill(2);
    m_items[0]->picture = QImage(40, 20, QImage::Format_RGB32);
    m_container->append(m_items[0].get());
    m_container->append(m_items[1].get());
    ETNullItem placeholder;
    m_container->append(&placeholder);

    // The container shows the picture of its first item; the second one has none set.
    QCOMPARE(m_container->fullImage().size(), QSize(40, 20));
    QCOMPARE(m_container->scaledImage(QSize(10, 10)).size(), QSize(10, 5));
    QCOMPARE(m_container->firstItem(), m_items[0].get());
    QCOMPARE(m_container->indexOf(m_items[1].get()), 1);
    // A null item is treated like an item that is not held, and gives -1.
    QCOMPARE(m_container->indexOf(nullptr), -1);
    // The container counts as containing its own id as well as the ids of its items.
    QVERIFY(m_container->containsId(900));
    QVERIFY(m_container->containsId(m_items[1]->id()));
    QVERIFY(!m_container->containsId(12345));
    QCOMPARE(m_container->itemWithKey(m_items[1]->id()), m_items[1].get());
    QCOMPARE(m_container->itemWithKey(12345), nullptr);
    QCOMPARE(m_container->itemsWithClass(QStringLiteral("ETNullItem")), ETItemList{&placeholder});
    // Derived classes match too: the three are the two fake items and the placeholder.
    QCOMPARE(m_container->itemsWithClass(QStringLiteral("ETOrderableItem")).size(), 3);
    // The search covers the items held and not the container itself, although the container is of
    // that class.
    QVERIFY(m_container->itemsWithClass(QStringLiteral("ETItemContainer")).isEmpty());
    // The placeholder is a local variable and dies when this function returns, before cleanup()
    // destroys the container. Emptying the container first keeps it from pointing to a dead item.
    m_container->removeAll();
}

LUMO_TEST(TestItemTree)
#include "tst_itemtree.moc"
