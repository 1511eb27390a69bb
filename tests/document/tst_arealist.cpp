/*
 * Checks the ordered collection of areas: sorting and renumbering by stacking position, walking
 * and counting by type, lookup by rectangle, point or handle, and removal. Most tests fill the
 * list with loose areas that have no page, so that numbers set on them stay untouched until the
 * list itself renumbers them. The last two use a fixture book, because handle search and detaching
 * concern the page as well. Two orders have to be kept apart: the order of the list, which walking
 * and handle search follow, and the z position, which sorting and renumbering use.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "document/etphotofunarealist.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"

#include <memory>
#include <vector>

namespace {

// Areas outside any page, owned by the test.
struct LooseAreas
{
    // The list only points to the areas; this vector keeps them alive. It is declared first, so it
    // is destroyed after the list.
    std::vector<std::unique_ptr<TestFrame>> owned;
    ETPhotoFunAreaList list;

    // The z position is set without notification and before the area joins the list, so the test
    // starts from exactly the number given. Areas count as empty unless the caller says otherwise.
    TestFrame *add(int type, double z, const QRect &rect = QRect(0, 0, 100, 100), bool empty = true)
    {
        auto *frame = new TestFrame(nullptr, rect);
        frame->setType(type);
        frame->setZPosition(z, false);
        frame->setEmpty(empty);
        owned.emplace_back(frame);
        list.append(frame);
        return frame;
    }
};

} // namespace

class TestAreaList : public QObject
{
    Q_OBJECT

private slots:
    void renumbering();
    void tooManyPictures();
    void zOfEmptyList();
    void walkingAndCounting();
    void contentEmptiness();
    void pointConversion_data();
    void pointConversion();
    void handleAtGoesByListOrder();
    void removingDetaches();
};

// The positions are deliberately mixed, with a duplicate 2, a text below the pictures and a
// background above some of them, so that sorting and renumbering give visibly different results.
void TestAreaList::renumbering()
{
    LooseAreas areas;
    TestFrame *background = areas.add(ETPhotoFunArea::ImageBackgroundType, 4);
    TestFrame *first = areas.add(ETPhotoFunArea::ImageType, 5);
    TestFrame *second = areas.add(ETPhotoFunArea::ImageType, 2);
    TestFrame *third = areas.add(ETPhotoFunArea::ImageType, 2);
    auto *text = new TestTextArea(nullptr, QRect(0, 0, 10, 10));
    std::unique_ptr<TestTextArea> ownedText(text);
    text->setZPosition(1, false);
    areas.list.append(text);
    TestFrame *grid = areas.add(ETPhotoFunArea::CalendariumType, 7);

    // Equal positions keep their order in the list: second and third both have 2 and stay in that
    // sequence.
    QCOMPARE(areas.list.sortedByZPosition().toList(),
             (QList<ETPhotoFunArea *>{text, second, third, background, first, grid}));
    // Renumbering works per kind. The background goes to 0, pictures count up from 1 in sorted
    // order, texts start at 1000 however low they were, and a calendar grid keeps its number.
    areas.list.normalizeZPositions();
    QCOMPARE(background->zPosition(), 0.0);
    QCOMPARE(second->zPosition(), 1.0);
    QCOMPARE(third->zPosition(), 2.0);
    QCOMPARE(first->zPosition(), 3.0);
    QCOMPARE(text->zPosition(), 1000.0);
    QCOMPARE(grid->zPosition(), 7.0);
}

void TestAreaList::tooManyPictures()
{
    LooseAreas areas;
    // Dummies count as pictures here. Numbering starts at 1, so the one at index 999 receives
    // 1000, the first number used for texts.
    for (int i = 0; i < 1001; ++i)
        areas.add(ETPhotoFunArea::DummyType, i);
    // The thousandth and the thousand-and-first picture reach the texts' numbers: one warning
    // for the page, not one per picture.
    QTest::ignoreMessage(QtWarningMsg, "Fehler bei ETPhotoFunAreaList::normalizeZPositions. Zuviele Bilder auf Seite");
    // ignoreMessage() absorbs one warning and fails the test if none comes; this line turns a
    // second one into a failure. Both have to be set up before the call.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Zuviele Bilder")));
    areas.list.normalizeZPositions();
    // Numbering is not capped: the last picture gets 1001 despite the warning.
    QCOMPARE(areas.list.last()->zPosition(), 1001.0);
}

void TestAreaList::zOfEmptyList()
{
    const ETPhotoFunAreaList empty;
    // 0 is the answer for an empty list only, not a lower limit, as the minimum of -2 further down
    // shows.
    QCOMPARE(empty.maxZPosition(), 0.0);
    QCOMPARE(empty.minZPosition(), 0.0);
    LooseAreas areas;
    areas.add(ETPhotoFunArea::ImageType, 3);
    areas.add(ETPhotoFunArea::ImageType, -2);
    QCOMPARE(areas.list.maxZPosition(), 3.0);
    QCOMPARE(areas.list.minZPosition(), -2.0);
}

void TestAreaList::walkingAndCounting()
{
    LooseAreas areas;
    TestFrame *a = areas.add(ETPhotoFunArea::ImageType, 1, QRect(0, 0, 10, 10), true);
    TestFrame *dummy = areas.add(ETPhotoFunArea::DummyType, 2);
    TestFrame *b = areas.add(ETPhotoFunArea::ImageType, 3, QRect(10, 0, 10, 10), false);
    TestFrame *c = areas.add(ETPhotoFunArea::ImageType, 4, QRect(20, 0, 10, 10), true);
    TestFrame *grid = areas.add(ETPhotoFunArea::CalendariumType, 5);

    // A null start means "from the beginning".
    QCOMPARE(areas.list.nextImageArea(nullptr), a);
    // The dummy between a and b is skipped.
    QCOMPARE(areas.list.nextImageArea(a), b);
    QCOMPARE(areas.list.nextImageArea(c), nullptr);
    // The start has to be of the type searched for: from the dummy nothing is found, although b
    // and c follow it.
    QCOMPARE(areas.list.nextImageArea(dummy), nullptr);
    QCOMPARE(areas.list.nextNonEmptyImageArea(nullptr), b);
    QCOMPARE(areas.list.nextNonEmptyImageArea(b), nullptr);
    QCOMPARE(areas.list.nextCalendarium(nullptr), grid);
    QCOMPARE(areas.list.nextCalendarium(grid), nullptr);
    QCOMPARE(areas.list.nextTextArea(nullptr), nullptr);

    QCOMPARE(areas.list.countImageAreas(nullptr, false), 3);
    // The start itself is counted: b and c.
    QCOMPARE(areas.list.countImageAreas(b, false), 2);
    QCOMPARE(areas.list.countImageAreas(b, true), 0);
    // Even with all types allowed only a and c count; the dummy and the grid are empty too but are
    // not image areas.
    QCOMPARE(areas.list.countEmptyImageAreas(ETPhotoFunArea::AllTypes), 2);
    // The rectangle must match exactly and the type as well, while areaAt() needs only a point
    // inside.
    QCOMPARE(areas.list.findArea(QRect(10, 0, 10, 10), ETPhotoFunArea::ImageType), b);
    QCOMPARE(areas.list.findArea(QRect(10, 0, 10, 10), ETPhotoFunArea::TextType), nullptr);
    QCOMPARE(areas.list.areaAt(QPoint(25, 5), ETPhotoFunArea::ImageType), c);
    // Types are bits and can be combined; the result keeps the list order.
    QCOMPARE(areas.list.areasOfType(ETPhotoFunArea::DummyType | ETPhotoFunArea::CalendariumType).toList(),
             (QList<ETPhotoFunArea *>{dummy, grid}));
}

void TestAreaList::contentEmptiness()
{
    LooseAreas areas;
    // A list without areas has no content, the same answer as for a list of empty frames.
    QVERIFY(areas.list.hasNoContent());
    areas.add(ETPhotoFunArea::ImageType, 1);
    areas.add(ETPhotoFunArea::ImageType, 2);
    QVERIFY(areas.list.hasNoContent());
    // A calendar grid never reports empty.
    areas.add(ETPhotoFunArea::CalendariumType, 3, QRect(0, 0, 10, 10), false);
    QVERIFY(!areas.list.hasNoContent());
}

void TestAreaList::pointConversion_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("local");
    // A 200 x 100 frame at (100, 100); turning goes about (100, 50) of the frame.
    QTest::newRow("unrotated") << 0 << QPoint(150, 120) << QPoint(50, 20);
    // The frame-relative point (50, 20) is (-50, -30) from the turning point. Undoing a clockwise
    // quarter turn makes that (-30, 50), which gives (70, 100).
    QTest::newRow("quarter turn") << 90 << QPoint(150, 120) << QPoint(70, 100);
    QTest::newRow("half turn") << 180 << QPoint(150, 120) << QPoint(150, 80);
}

void TestAreaList::pointConversion()
{
    QFETCH(int, rotation);
    QFETCH(QPoint, point);
    QFETCH(QPoint, local);
    LooseAreas areas;
    TestFrame *frame = areas.add(ETPhotoFunArea::ImageType, 1, QRect(100, 100, 200, 100));
    frame->rotateBy(rotation);
    QCOMPARE(areas.list.convertTemplatePoint2AreaTemplatePoint(point, frame), local);

    // An area that is not in the list cannot be converted for: a warning is logged and (0, 0)
    // returned, which a caller cannot tell from a real origin.
    TestFrame stranger(nullptr, QRect(0, 0, 10, 10));
    QTest::ignoreMessage(QtWarningMsg,
                         "Fehler bei QPoint ETPhotoFunAreaList::convertTemplatePoint2AreaTemplatePoint !");
    QCOMPARE(areas.list.convertTemplatePoint2AreaTemplatePoint(point, &stranger), QPoint(0, 0));
}

void TestAreaList::handleAtGoesByListOrder()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *lower = fixture.addFrame(page, QRect(100, 100, 400, 400));
    TestFrame *upper = fixture.addFrame(page, QRect(300, 300, 400, 400));
    // The lower frame's bottom-right handle lies inside the later frame, which covers it.
    QCOMPARE(lower->handleAtLocal(1.0, QPoint(408, 408)).kind(), int(ETPhotoFunAreaHandle::BottomRight));
    QVERIFY(!page->areas().handleAt(QPoint(508, 508), 1.0).isValid());
    // Higher z does not matter, only the list order.
    lower->setZPosition(50, true);
    QVERIFY(!page->areas().handleAt(QPoint(508, 508), 1.0).isValid());
    // Outside the later frame the search does reach the earlier one: its top-left handle is
    // centred at 100 - 8 = 92.
    const ETPhotoFunAreaHandle handle = page->areas().handleAt(QPoint(92, 92), 1.0);
    QCOMPARE(handle.kind(), int(ETPhotoFunAreaHandle::TopLeft));
    QCOMPARE(handle.area(), lower);
    QCOMPARE(page->areas().handleAt(QPoint(708, 708), 1.0).area(), upper);
}

void TestAreaList::removingDetaches()
{
    DocumentFixture fixture;
    ETPhotoFunPage *page = fixture.book(2)->pages().at(3);
    TestFrame *image = fixture.addFrame(page, QRect(0, 0, 10, 10));
    TestFrame *dummy = fixture.addFrame(page, QRect(0, 0, 10, 10));
    dummy->setType(ETPhotoFunArea::DummyType);
    // This is a copy of the page's list. The image is appended a second time to check that removal
    // takes out duplicates as well.
    ETPhotoFunAreaList list = page->areas();
    list.append(image);
    list.removeAreasOfType(ETPhotoFunArea::ImageType);
    QCOMPARE(list.toList(), QList<ETPhotoFunArea *>{dummy});
    // Removal reaches beyond the copy: the area loses its page and its rectangle becomes null,
    // even though the page still lists it.
    QCOMPARE(image->parentPage(), nullptr);
    QCOMPARE(image->positionRect(), QRect());
    // The page's own list still holds the area it owns.
    QVERIFY(page->containsArea(image));
}

LUMO_TEST(TestAreaList)
#include "tst_arealist.moc"
