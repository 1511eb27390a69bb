#include "heldfolder.h"
#include "heldpicturefiles.h"
#include "lumotest.h"
#include "lumotestutil.h"
#include "orderfixture.h"
#include "windowfilelooks.h"
#include "../items/photofixture.h"

#include "app/etapplicationcontroller.h"
#include "app/etprogramstarthandler.h"
#include "browse/eteditwindoweasycorrect.h"
#include "core/etconfigeditor.h"
#include "core/etconfiggeneral.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"
#include "ui/etactionregistry.h"
#include "ui/etamountlineedit.h"
#include "ui/etprogrammode.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderfotocontroller.h"
#include "wizard/etorderitemdelegate.h"
#include "wizard/etordermodefactory.h"
#include "wizard/etorderproxy.h"
#include "wizard/etorderproxyview.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>

#include <memory>

namespace {

// A test picture whose picture can turn out unreadable after it was ordered.
class FotoModePhoto : public OrderTestPhoto
{
    Q_OBJECT

public:
    bool valid = true;
    // What the basket shows of the picture; nothing by default.
    QImage picture;
    bool isValid() override { return valid; }
    QImage scaledImage(const QSize &size) override
    {
        return picture.isNull() ? QImage() : picture.scaled(size, Qt::KeepAspectRatio);
    }
};

// The pixels of a card that differ between two shots of it.
QList<QPoint> fotoModeChangedPixels(const QImage &before, const QImage &after)
{
    QList<QPoint> changed;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                changed.append(QPoint(x, y));
        }
    }
    return changed;
}

// The hatching of the parts a print cuts off.
int fotoModeRedPixels(const QImage &card)
{
    int red = 0;
    for (int y = 0; y < card.height(); ++y) {
        for (int x = 0; x < card.width(); ++x) {
            const QColor colour = card.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() < 80 && colour.blue() < 80)
                ++red;
        }
    }
    return red;
}

// The middle of the picture's black mark, above the card's band.
QPointF fotoModeMarkCentre(const QImage &card, int band)
{
    QPointF sum;
    int count = 0;
    for (int y = 0; y < card.height() - band; ++y) {
        for (int x = 0; x < card.width(); ++x) {
            const QColor colour = card.pixelColor(x, y);
            if (colour.red() < 40 && colour.green() < 40 && colour.blue() < 40) {
                sum += QPointF(x, y);
                ++count;
            }
        }
    }
    return count ? sum / count : QPointF(-1, -1);
}

// The pictures of a test; they outlive the basket lines that name them.
std::vector<std::unique_ptr<FotoModePhoto>> &fotoModePhotos()
{
    static std::vector<std::unique_ptr<FotoModePhoto>> photos;
    return photos;
}

FotoModePhoto *newFotoModePhoto(bool valid = true)
{
    fotoModePhotos().push_back(std::make_unique<FotoModePhoto>());
    fotoModePhotos().back()->valid = valid;
    return fotoModePhotos().back().get();
}

// The photo-print page of one mode built by its factory, with its controller, list and model.
class FotoModePage
{
public:
    explicit FotoModePage(int typeMask)
        : m_factory(std::make_unique<ETOrderModeFactory>(typeMask))
    {
        m_factory->build();
        m_page.reset(ETApplicationController::instance()->mode(m_factory->modeId())->rightPage());
    }

    ETOrderFotoController *controller() const { return m_factory->fotoController(); }
    ETOrderProxyView *view() const { return m_factory->listView(); }
    ETOrderProxy *model() const { return view()->orderModel(); }
    QWidget *page() const { return m_page.get(); }
    template<typename T>
    T *child(const QString &name) const
    {
        return m_page->findChild<T *>(name);
    }

    // New pictures, owned by the fixture, handed to the controller as a selection would be.
    QList<FotoModePhoto *> addPhotos(int count)
    {
        QList<FotoModePhoto *> photos;
        ETOrderableItemList items;
        for (int i = 0; i < count; ++i) {
            photos.append(newFotoModePhoto());
            items.append(photos.last());
        }
        controller()->addList(items);
        return photos;
    }

    void select(const QList<int> &rows) const
    {
        QItemSelectionModel *selection = view()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(model()->index(row), QItemSelectionModel::Select);
    }

    QList<unsigned> amounts() const
    {
        QList<unsigned> result;
        for (ETOrderItem *line : model()->rows())
            result.append(line->amount());
        return result;
    }

    QStringList products() const
    {
        QStringList result;
        for (ETOrderItem *line : model()->rows())
            result.append(line->product() ? line->product()->visibleName() : QString());
        return result;
    }

private:
    std::unique_ptr<ETOrderModeFactory> m_factory;
    std::unique_ptr<QWidget> m_page;
};

ETOrder *photoOrder()
{
    return ETOrderGroup::instance()->orderForKeyAccount(1);
}

// A second budget format, so that the budget list has a choice.
const QByteArray s_budgetProducts =
    "<productlist>"
    "<product format_id=\"10\" visible_name=\"A budget\"><prices><price price=\"50\" art_id=\"1010\"/></prices>"
    "<order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=PRINT</line></order_txt_lines></product>"
    "<product format_id=\"11\" visible_name=\"B budget\"><prices><price price=\"60\" art_id=\"1011\"/></prices>"
    "<order_txt_lines head=\"[PHOTOPRODUCT]\"><line>TYPE=PRINT</line></order_txt_lines></product>"
    "</productlist>";

QByteArray defaultXml(const QByteArray &extra)
{
    return "<config><currency>EUR</currency><orderways>both</orderways>"
           "<hidepricesforcdorders enabled=\"no\"/>"
           "<keyaccount type=\"foto\">1</keyaccount><keyaccount type=\"book\">2</keyaccount>"
           "<keyaccount type=\"budgetfoto\">5</keyaccount><keyaccount type=\"card\">6</keyaccount>"
        + extra + "</config>";
}

} // namespace

// The photo-print mode: its list of print lines over the basket's print orders, the
// controls that change the selected lines, the basket-wide options and the leave question
// of the image DVD.
class TestOrderFotoMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void modelFollowsTheBasket();
    void addingPictures_data();
    void addingPictures();
    void unreadablePictureStaysAtZero();
    void damagedPicturesAreNamed();
    void controlsChangeTheSelectedLines();
    void selectedLineShownInTheControls();
    void formatBoxRefillReachesOnlyTheFinalFormat();
    void removingTheSelection();
    void budgetMode();
    void paperTypes_data();
    void paperTypes();
    void imageDvdBoxFollowsThePhotoOrder();
    void leavingWithImageDvd_data();
    void leavingWithImageDvd();
    void droppedFilesBecomeLines();
    void droppedFolderOfAListThatWentAddsNothing();
    void linesMoveBetweenLists();
    void iconSize();
    void startPicturesTakenOnce();
    void doubleClickOnACardWithItsEditor();
    void correctionOfALine();
    void correctionOfAPictureNotAtHand_data();
    void correctionOfAPictureNotAtHand();
    void cardEditor_data();
    void cardEditor();
    void cardsShowQualityAndState();
    void addedBeforeItsSizeIsKnown();

private:
    std::unique_ptr<OrderFixture> m_fixture;
    QTemporaryDir m_pictures;
};

void TestOrderFotoMode::init()
{
    ETApplicationController::resetForTests();
    PhotoFixture::resetSettings();
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    PhotoFixture::restart();
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
    QVERIFY(m_fixture->resources().write(QStringLiteral("productlist.5.xml"), s_budgetProducts));
    m_fixture->reload();
    QVERIFY(photoOrder());
}

void TestOrderFotoMode::cleanup()
{
    ETRequesterController::clearAnswers();
    ETApplicationController::resetForTests();
    ETProgramStartHandler::resetForTests();
    m_fixture.reset();
    fotoModePhotos().clear();
    PhotoFixture::resetSettings();
    PhotoFixture::restart();
}

void TestOrderFotoMode::modelFollowsTheBasket()
{
    // Lines already in the basket are listed from the start.
    FotoModePhoto *before = newFotoModePhoto();
    QVERIFY(photoOrder()->addItem(before, m_fixture->product(QStringLiteral("B")), 2, -1));
    FotoModePage mode(33);
    QAbstractItemModelTester tester(mode.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(mode.model()->rowCount(), 1);

    const QList<FotoModePhoto *> photos = mode.addPhotos(3);
    QCOMPARE(mode.model()->rowCount(), 4);
    const QModelIndex second = mode.model()->index(1);
    ETOrderItem *line = mode.model()->orderItem(second);
    QCOMPARE(line->item(), photos.at(0));
    QCOMPARE(second.data(ETOrderProxy::AmountRole).toUInt(), 1u);
    QCOMPARE(second.data(ETOrderProxy::ProductNameRole).toString(), QStringLiteral("A"));
    QCOMPARE(second.data(ETOrderProxy::OrderItemRole).value<ETOrderItem *>(), line);
    QCOMPARE(second.data(Qt::ToolTipRole).toString(), line->priceText());
    QCOMPARE(second.data(Qt::SizeHintRole).toSize(), mode.model()->iconSize());
    QVERIFY(!mode.model()->index(4).isValid());

    // A line that leaves its order elsewhere leaves the list; emptying the basket empties it.
    photoOrder()->remove(line);
    QCOMPARE(mode.model()->rowCount(), 3);
    QVERIFY(!mode.model()->rows().contains(line));
    ETOrderGroup::instance()->removeAll();
    QCOMPARE(mode.model()->rowCount(), 0);

    // A line put into a watched order by someone else is not listed.
    QVERIFY(photoOrder()->addItem(before, m_fixture->product(QStringLiteral("A")), 1, -1));
    QCOMPARE(mode.model()->rowCount(), 0);
}

void TestOrderFotoMode::addingPictures_data()
{
    QTest::addColumn<QList<bool>>("valid");
    QTest::addColumn<QString>("currentProduct");
    QTest::addColumn<QStringList>("expectedProducts");

    QTest::newRow("readable pictures") << QList<bool>{true, true} << "A" << QStringList{"A", "A"};
    QTest::newRow("current format") << QList<bool>{true} << "C" << QStringList{"C"};
    QTest::newRow("unreadable picture refused") << QList<bool>{true, false, true} << "A" << QStringList{"A", "A"};
    QTest::newRow("no product at all") << QList<bool>{true} << "" << QStringList{};
}

void TestOrderFotoMode::addingPictures()
{
    QFETCH(QList<bool>, valid);
    QFETCH(QString, currentProduct);
    QFETCH(QStringList, expectedProducts);

    FotoModePage mode(33);
    mode.controller()->setCurrentProduct(currentProduct);
    ETOrderableItemList items;
    for (bool readable : valid)
        items.append(newFotoModePhoto(readable));
    if (currentProduct.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "ETOrderProxy::add can not find product for Testbild");
    else if (valid.contains(false))
        QTest::ignoreMessage(QtWarningMsg, "Item konnte nicht in Warenkorb eingefügt werden.");
    QSignalSpy selectLast(mode.model(), &ETOrderProxy::selectLastItem);
    mode.controller()->addList(items);

    QCOMPARE(mode.products(), expectedProducts);
    QCOMPARE(photoOrder()->count(), expectedProducts.size());
    QCOMPARE(mode.amounts(), QList<unsigned>(expectedProducts.size(), 1u));
    QCOMPARE(selectLast.count(), expectedProducts.isEmpty() ? 0 : 1);
    if (!expectedProducts.isEmpty()) {
        // The last new line is selected alone.
        QCOMPARE(mode.view()->selectedOrderItems(), ETOrderItemList{mode.model()->rows().last()});
    }
}

void TestOrderFotoMode::unreadablePictureStaysAtZero()
{
    FotoModePage mode(33);
    const QList<FotoModePhoto *> photos = mode.addPhotos(2);
    photos.at(1)->valid = false;
    mode.select({0, 1});
    mode.child<ETAmountLineEdit>(QStringLiteral("amountEditor"))->setValue(4);
    QCOMPARE(mode.amounts(), (QList<unsigned>{4, 0}));
}

void TestOrderFotoMode::damagedPicturesAreNamed()
{
    FotoModePage mode(33);
    mode.controller()->setCurrentProduct(QStringLiteral("A"));
    FotoModePhoto *whole = newFotoModePhoto();
    FotoModePhoto *damaged = newFotoModePhoto();
    damaged->setBroken(true);
    ETRequesterController::queueAnswer(ETUserQuestions::Ok);
    mode.controller()->addList({whole, damaged});

    // Only the whole picture is ordered; one box says which one was not, and why.
    QCOMPARE(mode.model()->rowCount(), 1);
    QCOMPARE(mode.model()->rows().first()->item(), whole);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Bilder beschädigt"));
    QVERIFY(boxes.first().text.contains(damaged->visibleDescription()));
    QVERIFY(boxes.first().text.contains(QStringLiteral("beschädigt")));
}

void TestOrderFotoMode::controlsChangeTheSelectedLines()
{
    FotoModePage mode(33);
    mode.addPhotos(3);
    mode.select({0, 2});
    QCOMPARE(mode.amounts(), (QList<unsigned>{1, 1, 1}));

    mode.child<ETAmountLineEdit>(QStringLiteral("amountEditor"))->setValue(3);
    QCOMPARE(mode.amounts(), (QList<unsigned>{3, 1, 3}));

    auto *optimisation = mode.child<QCheckBox>(QStringLiteral("optimizationBox"));
    QVERIFY(optimisation->isChecked());
    optimisation->click();
    QList<bool> optimised;
    for (ETOrderItem *line : mode.model()->rows())
        optimised.append(line->optimization());
    QCOMPARE(optimised, (QList<bool>{false, true, false}));

    auto *classic = mode.page()->findChildren<QRadioButton *>().at(1);
    QCOMPARE(classic->text(), QStringLiteral("Klassisches Bildformat (2:3)"));
    classic->click();
    QList<int> crops;
    for (ETOrderItem *line : mode.model()->rows())
        crops.append(line->cropType());
    QCOMPARE(crops, (QList<int>{2, 1, 2}));

    // A format changes the selected lines and becomes the format of pictures added later.
    auto *format = mode.child<QComboBox>(QStringLiteral("formatBox"));
    QCOMPARE(format->currentText(), QStringLiteral("A"));
    format->setCurrentText(QStringLiteral("B"));
    QCOMPARE(mode.products(), (QStringList{"B", "A", "B"}));
    QCOMPARE(mode.controller()->currentProduct(), m_fixture->product(QStringLiteral("B")));
    mode.addPhotos(1);
    QCOMPARE(mode.products().last(), QStringLiteral("B"));
    // A name no product of the mode has changes nothing.
    mode.select({0});
    mode.controller()->changeProductsInSelectedItems(QStringLiteral("Buch"));
    QCOMPARE(mode.products().first(), QStringLiteral("B"));
    // The prices follow the quantities: 3 + 3 at 200, 1 at 100, 1 new at 200.
    QCOMPARE(photoOrder()->totalPrice(), qint64(1500));

    // A new default in the settings shows in the box and reaches pictures added later.
    ETConfigEditor::instance()->setDefaultOptimization(false);
    QVERIFY(!optimisation->isChecked());
    mode.addPhotos(1);
    QVERIFY(!mode.model()->rows().last()->optimization());
}

void TestOrderFotoMode::selectedLineShownInTheControls()
{
    FotoModePage mode(33);
    mode.addPhotos(3);
    auto *amount = mode.child<ETAmountLineEdit>(QStringLiteral("amountEditor"));
    auto *format = mode.child<QComboBox>(QStringLiteral("formatBox"));
    mode.select({0});
    amount->setValue(2);
    mode.model()->rows().at(1)->setAmount(3);
    mode.model()->rows().at(1)->setProduct(m_fixture->product(QStringLiteral("C")));

    // Extending the selection by the line of 3 in "C": the controls show it and the whole
    // selection takes its values.
    mode.view()->selectionModel()->select(mode.model()->index(1), QItemSelectionModel::Select);
    QCOMPARE(amount->value(), 3);
    QCOMPARE(format->currentText(), QStringLiteral("C"));
    QCOMPARE(mode.amounts(), (QList<unsigned>{3, 3, 1}));
    QCOMPARE(mode.products(), (QStringList{"C", "C", "A"}));
    // Offered are the formats of the line's key account, the image DVD included.
    QStringList offered;
    for (int i = 0; i < format->count(); ++i)
        offered << format->itemText(i);
    QVERIFY(offered.contains(QStringLiteral("B")));
    QVERIFY(!offered.contains(QStringLiteral("A budget")));
}

void TestOrderFotoMode::formatBoxRefillReachesOnlyTheFinalFormat()
{
    FotoModePage mode(33);
    mode.addPhotos(2);
    auto *format = mode.child<QComboBox>(QStringLiteral("formatBox"));
    for (ETOrderItem *line : mode.model()->rows())
        line->setProduct(m_fixture->product(QStringLiteral("C")));
    // A box showing other formats is filled anew when a line is shown.
    {
        const QSignalBlocker quiet(format);
        format->clear();
        format->addItem(QStringLiteral("X"));
    }
    QStringList taken;
    for (ETOrderItem *line : mode.model()->rows()) {
        connect(line, &ETOrderItem::changed, this,
                [&taken](ETOrderItem *changed) { taken << changed->product()->visibleName(); });
    }
    mode.select({0, 1});
    QCOMPARE(format->currentText(), QStringLiteral("C"));
    QVERIFY(format->count() > 1);
    // Neither the empty box nor its first format reached the lines on the way.
    QVERIFY2(taken.isEmpty(), qPrintable(taken.join(QLatin1Char(','))));
    QCOMPARE(mode.products(), (QStringList{"C", "C"}));
    QCOMPARE(mode.controller()->currentProduct(), m_fixture->product(QStringLiteral("C")));
}

void TestOrderFotoMode::removingTheSelection()
{
    // Both print lists share the remove action; only the one on screen acts on it.
    FotoModePage budget(128);
    budget.addPhotos(2);
    budget.select({0, 1});
    FotoModePage mode(33);
    mode.addPhotos(3);
    mode.page()->show();
    QVERIFY(QTest::qWaitForWindowExposed(mode.page()));
    QAction *remove = ETActionRegistry::instance()->action(ETActionRegistry::RemoveSelection);
    mode.select({});
    QVERIFY(!remove->isEnabled());
    mode.select({0, 2});
    QVERIFY(remove->isEnabled());
    ETOrderItem *kept = mode.model()->rows().at(1);

    remove->trigger();
    QCOMPARE(mode.model()->rows(), ETOrderItemList{kept});
    QCOMPARE(photoOrder()->orderItems(), QList<ETOrderItem *>{kept});
    QVERIFY(!remove->isEnabled());
    QCOMPARE(budget.model()->rowCount(), 2);
    QCOMPARE(ETOrderGroup::instance()->orderForKeyAccount(5)->count(), 2);
}

void TestOrderFotoMode::budgetMode()
{
    // Budget prints are optimised whatever the editor's default says.
    ETConfigEditor::instance()->setDefaultOptimization(false);
    FotoModePage mode(128);
    QCOMPARE(ETApplicationController::instance()->mode(ModeBudgetOrder)->controller(), mode.controller());
    QVERIFY(qobject_cast<QTabWidget *>(mode.page())->tabText(0).endsWith(QStringLiteral(" Bestellung")));
    for (const char *name : {"indexCaption", "optimizationBox", "imageDvdBox", "webAlbumBox"})
        QVERIFY2(!mode.page()->findChild<QWidget *>(QLatin1String(name)), name);
    for (QRadioButton *button : mode.page()->findChildren<QRadioButton *>())
        QVERIFY(!button->text().contains(QStringLiteral("Glänzend")));

    mode.addPhotos(2);
    QCOMPARE(mode.products(), (QStringList{"A budget", "A budget"}));
    for (ETOrderItem *line : mode.model()->rows()) {
        QVERIFY(line->optimization());
        QCOMPARE(line->order()->keyAccountId(), 5);
    }
    // One format for all budget prints: changing it with one line selected changes every line.
    mode.select({0});
    mode.child<QComboBox>(QStringLiteral("formatBox"))->setCurrentText(QStringLiteral("B budget"));
    QCOMPARE(mode.products(), (QStringList{"B budget", "B budget"}));
}

void TestOrderFotoMode::paperTypes_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("checked");

    QTest::newRow("three types")
        << QByteArray("<papertypes><p type=\"1\"/><p type=\"2\"/><p type=\"3\"/></papertypes>")
        << QStringList{"Glänzend", "Matt", "Seidenmatt"} << QList<int>{1, 2, 3} << "Glänzend";
    QTest::newRow("matt and silk") << QByteArray("<papertypes><p type=\"2\"/><p type=\"3\"/></papertypes>")
                                   << QStringList{"Matt", "Seidenmatt"} << QList<int>{2, 3} << "";
    QTest::newRow("one type") << QByteArray("<papertypes><p type=\"2\"/></papertypes>") << QStringList{}
                              << QList<int>{} << "";
}

void TestOrderFotoMode::paperTypes()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, buttons);
    QFETCH(QList<int>, ids);
    QFETCH(QString, checked);
    QVERIFY(m_fixture->resources().write(QStringLiteral("default.xml"), defaultXml(config)));
    m_fixture->reload();

    FotoModePage mode(33);
    const QStringList paperNames{"Glänzend", "Matt", "Seidenmatt"};
    QList<QRadioButton *> papers;
    for (QRadioButton *button : mode.page()->findChildren<QRadioButton *>()) {
        if (paperNames.contains(button->text()))
            papers.append(button);
    }
    QStringList texts;
    QList<int> buttonIds;
    QString checkedText;
    for (QRadioButton *button : papers) {
        texts << button->text();
        buttonIds << button->group()->id(button);
        if (button->isChecked())
            checkedText = button->text();
    }
    QCOMPARE(texts, buttons);
    QCOMPARE(buttonIds, ids);
    QCOMPARE(checkedText, checked);
    // The basket keeps its paper until one is chosen.
    QCOMPARE(ETOrderGroup::instance()->paperType(), 1);
    if (!papers.isEmpty()) {
        papers.last()->click();
        QCOMPARE(ETOrderGroup::instance()->paperType(), ids.last());
    }
}

void TestOrderFotoMode::imageDvdBoxFollowsThePhotoOrder()
{
    FotoModePage mode(33);
    auto *box = mode.child<QCheckBox>(QStringLiteral("imageDvdBox"));
    QVERIFY(box);
    QVERIFY(!box->isEnabled());
    QVERIFY(!box->isChecked());

    mode.addPhotos(2);
    QVERIFY(box->isEnabled());
    box->click();
    QVERIFY(ETOrderGroup::instance()->imageDVD());
    QVERIFY(photoOrder()->dvdOrderItem());
    QCOMPARE(mode.model()->rowCount(), 2);

    // Removing one picture keeps the DVD; removing the last takes it away.
    mode.select({0});
    mode.controller()->removeSelectedOrderItems();
    QVERIFY(box->isChecked());
    QVERIFY(photoOrder()->dvdOrderItem());
    mode.select({0});
    mode.controller()->removeSelectedOrderItems();
    QVERIFY(!box->isEnabled());
    QVERIFY(!box->isChecked());
    QVERIFY(!photoOrder()->dvdOrderItem());
    QCOMPARE(photoOrder()->count(), 0);
}

void TestOrderFotoMode::leavingWithImageDvd_data()
{
    QTest::addColumn<bool>("dvd");
    QTest::addColumn<bool>("toMode");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("questions");

    using B = ETRequesterController;
    QTest::newRow("no DVD") << false << true << int(B::No) << true << 0;
    QTest::newRow("DVD, yes") << true << true << int(B::Yes) << true << 1;
    QTest::newRow("DVD, no") << true << true << int(B::No) << false << 1;
    QTest::newRow("DVD, program ends") << true << false << int(B::No) << true << 0;
}

void TestOrderFotoMode::leavingWithImageDvd()
{
    QFETCH(bool, dvd);
    QFETCH(bool, toMode);
    QFETCH(int, answer);
    QFETCH(bool, leaves);
    QFETCH(int, questions);

    FotoModePage mode(33);
    mode.addPhotos(1);
    if (dvd)
        mode.child<QCheckBox>(QStringLiteral("imageDvdBox"))->click();
    ETRequesterController::clearRecordedBoxes();
    ETRequesterController::queueAnswer(answer);
    ETProgramMode *target = toMode ? ETApplicationController::instance()->mode(ModeHomePage) : nullptr;
    QCOMPARE(mode.controller()->mayLeaveTo(target), leaves);
    const QList<ETRequesterController::Box> boxes = ETRequesterController::recordedBoxes();
    QCOMPARE(boxes.size(), questions);
    if (questions > 0)
        QCOMPARE(boxes.first().title, ETRequesterController::instance()->titleAttention());
}

void TestOrderFotoMode::droppedFilesBecomeLines()
{
    const QImage picture = PhotoFixture::markedPicture({40, 30}, Qt::gray);
    QVERIFY(!PhotoFixture::writePicture(m_pictures, QStringLiteral("set/a.jpg"), picture).isEmpty());
    QVERIFY(!PhotoFixture::writePicture(m_pictures, QStringLiteral("set/b.jpg"), picture).isEmpty());
    const QString single = PhotoFixture::writePicture(m_pictures, QStringLiteral("c.jpg"), picture);
    const QString notes = PhotoFixture::writeBytes(m_pictures, QStringLiteral("notes.txt"), "no picture");
    QVERIFY(!single.isEmpty() && !notes.isEmpty());

    FotoModePage mode(33);
    mode.page()->resize(900, 700);
    mode.page()->show();
    QVERIFY(QTest::qWaitForWindowExposed(mode.page()));
    mode.controller()->setCurrentProduct(QStringLiteral("B"));
    mode.child<ETAmountLineEdit>(QStringLiteral("amountEditor"))->setValue(1);

    QWidget *target = mode.view()->viewport();
    const auto drop = [target](const QList<QUrl> &urls, const QString &text = QString()) {
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        const QPoint point(20, 20);
        // Without a windowing system's drag the events propose no action of their own.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(Qt::CopyAction);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(Qt::CopyAction);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent dropEvent(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropEvent.setDropAction(Qt::CopyAction);
        QApplication::sendEvent(target, &dropEvent);
        return true;
    };

    // The folder is read away from the window's thread: its pictures, and the files dropped
    // with it, come when the read is done, without waiting for the pictures' files, which
    // do not answer either.
    auto files = std::make_unique<HeldPictureFiles>(m_pictures.path());
    auto held = std::make_unique<HeldFolder>(m_pictures.filePath(QStringLiteral("set")));
    QVERIFY(drop({QUrl::fromLocalFile(m_pictures.filePath(QStringLiteral("set"))), QUrl::fromLocalFile(single),
                  QUrl::fromLocalFile(notes)}));
    QTRY_VERIFY(held->isWaiting());
    QCOMPARE(mode.model()->rowCount(), 0);
    held->release();
    QTRY_COMPARE(mode.model()->rowCount(), 3);
    QVERIFY(!held->readOnWindow());
    held.reset();
    files.reset();
    QStringList names;
    for (ETOrderItem *line : mode.model()->rows())
        names << line->item()->visibleDescription();
    names.sort();
    QCOMPARE(names, (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(mode.products(), QStringList(3, QStringLiteral("B")));
    QCOMPARE(mode.amounts(), QList<unsigned>(3, 1u));
    QCOMPARE(mode.view()->selectedOrderItems(), ETOrderItemList{mode.model()->rows().last()});

    // The same picture dropped again is ordered once more, as a line of its own.
    QVERIFY(drop({QUrl::fromLocalFile(single)}));
    QCOMPARE(mode.model()->rowCount(), 4);
    QCOMPARE(mode.model()->rows().at(3)->item(), mode.model()->rows().at(2)->item());
    QVERIFY(mode.model()->rows().at(3) != mode.model()->rows().at(2));

    // Text is no picture.
    QVERIFY(!drop({}, QStringLiteral("a.jpg")));
    QCOMPARE(mode.model()->rowCount(), 4);
    QCOMPARE(photoOrder()->count(), 4);

    // A folder without a picture, or a file that is none, is told where it was dropped, as
    // the editor's page tells it.
    QVERIFY(QDir().mkpath(m_pictures.filePath(QStringLiteral("leer"))));
    const QString told = QStringLiteral("Unter den gezogenen Dateien ist kein Bild.");
    for (const QString &nothing : {m_pictures.filePath(QStringLiteral("leer")), notes}) {
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QVERIFY(drop({QUrl::fromLocalFile(nothing)}));
        QTRY_COMPARE(QToolTip::text(), told);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(mode.model()->rowCount(), 4);
    }
}

void TestOrderFotoMode::droppedFolderOfAListThatWentAddsNothing()
{
    const QImage picture = PhotoFixture::markedPicture({40, 30}, Qt::gray);
    QVERIFY(!PhotoFixture::writePicture(m_pictures, QStringLiteral("set/a.jpg"), picture).isEmpty());
    const QString set = m_pictures.filePath(QStringLiteral("set"));
    HeldFolder held(set);
    auto mode = std::make_unique<FotoModePage>(33);
    mode->controller()->setCurrentProduct(QStringLiteral("B"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(set)});
    QVERIFY(!mode->model()->dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex()));
    QTRY_VERIFY(held.isWaiting());
    // The list goes while its drop is read; the answer reaches nobody.
    mode.reset();
    held.release();
    QTRY_VERIFY(!held.isWaiting());
    QCoreApplication::processEvents();
    QCOMPARE(photoOrder()->count(), 0);
}

void TestOrderFotoMode::linesMoveBetweenLists()
{
    FotoModePage prints(33);
    FotoModePage budget(128);
    prints.addPhotos(2);
    ETOrderItem *line = prints.model()->rows().first();

    line->setProduct(m_fixture->product(QStringLiteral("A budget")));
    QCOMPARE(prints.model()->rowCount(), 1);
    QCOMPARE(budget.model()->rows(), ETOrderItemList{line});
    line->setProduct(m_fixture->product(QStringLiteral("B")));
    QCOMPARE(budget.model()->rowCount(), 0);
    QCOMPARE(prints.model()->rows().last(), line);
}

void TestOrderFotoMode::iconSize()
{
    FotoModePage mode(33);
    auto *slider = mode.child<QSlider>(QStringLiteral("orderIconSize"));
    QCOMPARE(slider->value(), ETConfigGeneral::instance()->iconSizeRight);
    slider->setValue(300);
    QCOMPARE(mode.model()->iconSize(), QSize(300, 300));
    QCOMPARE(mode.view()->gridSize(), QSize(310, 310));
    QCOMPARE(ETConfigGeneral::instance()->iconSizeRight, 300);
}

void TestOrderFotoMode::startPicturesTakenOnce()
{
    const QImage picture = PhotoFixture::markedPicture({40, 30}, Qt::gray);
    const QString a = PhotoFixture::writePicture(m_pictures, QStringLiteral("start/a.jpg"), picture);
    const QString b = PhotoFixture::writePicture(m_pictures, QStringLiteral("start/b.jpg"), picture);
    const QString notes = PhotoFixture::writeBytes(m_pictures, QStringLiteral("start.txt"), "no picture");
    const QString c = PhotoFixture::writePicture(m_pictures, QStringLiteral("share/c.jpg"), picture);
    const QString share = QFileInfo(c).absolutePath();
    ETProgramStartHandler::instance()->setStartImages({a, notes, share, b});

    // A folder among them, of a share that does not answer: the start goes on, and the
    // pictures come once listed, in the list's order, without waiting for their files.
    HeldFolder held(share);
    HeldPictureFiles files(m_pictures.path());
    FotoModePage mode(33);
    mode.controller()->activate();
    QTRY_VERIFY(held.isWaiting());
    QCOMPARE(mode.model()->rowCount(), 0);
    QVERIFY(ETProgramStartHandler::instance()->startImages().isEmpty());
    held.release();
    QTRY_COMPARE(mode.model()->rowCount(), 3);
    QStringList names;
    for (ETOrderItem *line : mode.model()->rows())
        names << line->item()->visibleDescription();
    QCOMPARE(names, (QStringList{"a.jpg", "c.jpg", "b.jpg"}));
    QVERIFY(!held.readOnWindow());
    mode.controller()->activate();
    QCoreApplication::processEvents();
    QCOMPARE(mode.model()->rowCount(), 3);
}

void TestOrderFotoMode::doubleClickOnACardWithItsEditor()
{
    const QString file = PhotoFixture::writePicture(m_pictures, QStringLiteral("doppelklick.jpg"),
                                                    PhotoFixture::markedPicture({60, 40}, Qt::gray));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    FotoModePage mode(33);
    mode.controller()->addImageList({photo});
    QWidget *window = mode.view()->window();
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QModelIndex first = mode.model()->index(0);
    // The current card gets its controls, which lie over the whole card.
    mode.view()->setCurrentIndex(QModelIndex());
    mode.view()->setCurrentIndex(first);
    ETOrderItemDelegateEditor *editor = nullptr;
    QTRY_VERIFY((editor = mode.view()->viewport()->findChild<ETOrderItemDelegateEditor *>()) != nullptr);
    QVERIFY(editor->isVisible());

    int shown = 0;
    ETEditWindowEasyCorrect::setScriptForTests([&shown](ETEditWindowEasyCorrect &) {
        ++shown;
        return false;
    });
    QTest::mouseDClick(editor, Qt::LeftButton, {}, editor->rect().center());
    ETEditWindowEasyCorrect::setScriptForTests({});
    QCOMPARE(shown, 1);
}

void TestOrderFotoMode::correctionOfALine()
{
    const QString file = PhotoFixture::writePicture(m_pictures, QStringLiteral("korrektur.jpg"),
                                                    PhotoFixture::markedPicture({60, 40}, Qt::gray));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    FotoModePage mode(33);
    mode.controller()->addImageList({photo});
    ETOrderItem *line = mode.model()->rows().first();
    line->setAmount(2);
    line->setProduct(m_fixture->product(QStringLiteral("B")));
    const QModelIndex first = mode.model()->index(0);

    // Cancelled: nothing changes.
    ETEditWindowEasyCorrect::setScriptForTests([](ETEditWindowEasyCorrect &window) {
        window.labCorrectionBox()->setChecked(false);
        return false;
    });
    mode.view()->edit(first);
    QCOMPARE(mode.model()->rows().first(), line);
    QVERIFY(line->optimization());

    // Accepted without a change to the picture: the line takes the lab correction's state.
    ETEditWindowEasyCorrect::setScriptForTests([](ETEditWindowEasyCorrect &window) {
        window.labCorrectionBox()->setChecked(false);
        return true;
    });
    mode.view()->edit(first);
    QCOMPARE(mode.model()->rows().first(), line);
    QVERIFY(!line->optimization());

    // A turned picture: a new picture in the line's place, with the line's settings.
    ETEditWindowEasyCorrect::setScriptForTests([](ETEditWindowEasyCorrect &window) {
        window.rotateCW();
        window.labCorrectionBox()->setChecked(false);
        return true;
    });
    mode.view()->edit(first);
    ETEditWindowEasyCorrect::setScriptForTests({});
    QCOMPARE(mode.model()->rowCount(), 1);
    ETOrderItem *corrected = mode.model()->rows().first();
    QVERIFY(corrected != line);
    QVERIFY(corrected->item() != photo);
    QCOMPARE(corrected->amount(), 2u);
    QCOMPARE(corrected->product(), m_fixture->product(QStringLiteral("B")));
    QVERIFY(!corrected->optimization());
    QCOMPARE(photoOrder()->orderItems(), QList<ETOrderItem *>{corrected});

    // The picture's file is gone when the change is to be made: the customer is told, and the
    // line keeps its picture and its optimisation as on cancelling.
    ETOrderableItem *shown = corrected->item();
    ETRequesterController::queueAnswer(ETRequesterController::Ok);
    ETEditWindowEasyCorrect::setScriptForTests([shown](ETEditWindowEasyCorrect &window) {
        window.rotateCW();
        window.labCorrectionBox()->setChecked(true);
        QFile::remove(shown->pictureFile());
        return true;
    });
    mode.view()->edit(mode.model()->index(0));
    ETEditWindowEasyCorrect::setScriptForTests({});
    QCOMPARE(mode.model()->rows(), ETOrderItemList{corrected});
    QCOMPARE(corrected->item(), shown);
    QVERIFY(!corrected->optimization());
    QCOMPARE(ETRequesterController::recordedBoxes().size(), 1);
}

void TestOrderFotoMode::correctionOfAPictureNotAtHand_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("told");
    QTest::newRow("file that does not answer, then answers") << false << QStringLiteral("„h01.jpg“ antwortet nicht");
    QTest::newRow("damaged file") << true << QStringLiteral("„h01.jpg“ konnte nicht gelesen werden");
}

// A double click on a card whose picture is not at hand: the correction window comes at once
// and never has the window's thread read the file; it says why its picture is not there, takes
// no change meanwhile, and shows the picture once the file answers.
void TestOrderFotoMode::correctionOfAPictureNotAtHand()
{
    QFETCH(bool, damaged);
    QFETCH(QString, told);
    const QString file = PhotoFixture::writePicture(m_pictures, QStringLiteral("h01.jpg"),
                                                    PhotoFixture::markedPicture({60, 40}, Qt::gray));
    if (damaged)
        QVERIFY(LumoTest::writeFile(file, "no picture"));
    ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(file));
    QVERIFY(photo);
    FotoModePage mode(33);
    mode.controller()->addImageList({photo});
    ETOrderItem *line = mode.model()->rows().first();

    // The damaged file is watched, not held.
    HeldPictureFiles held(m_pictures.path(), {damaged ? QStringLiteral("anders.jpg") : QStringLiteral("h01.jpg")});
    QString note;
    bool changeable = true;
    bool shownOnceAnswered = false;
    ETEditWindowEasyCorrect::setScriptForTests([&](ETEditWindowEasyCorrect &window) {
        auto *accept = window.findChild<QPushButton *>(QStringLiteral("acceptButton"));
        auto *says = window.findChild<QLabel *>(QStringLiteral("pictureNote"));
        note = says && says->isVisibleTo(&window) ? says->text() : QString();
        changeable = accept->isEnabled() || window.tabs()->isEnabled();
        held.release();
        shownOnceAnswered = !damaged && QTest::qWaitFor([accept] { return accept->isEnabled(); }, 10000);
        window.rotateCW();
        return true;
    });
    mode.view()->edit(mode.model()->index(0));
    ETEditWindowEasyCorrect::setScriptForTests({});

    QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
    QVERIFY2(note.contains(told), qPrintable(note));
    QVERIFY(!changeable);
    QCOMPARE(shownOnceAnswered, !damaged);
    // Accepted once shown: the line takes the turned picture; a picture never shown changes nothing.
    QCOMPARE(mode.model()->rowCount(), 1);
    QCOMPARE(mode.model()->rows().first()->item() != photo, !damaged);
    QVERIFY(damaged || mode.model()->rows().first() != line);
}

void TestOrderFotoMode::cardEditor_data()
{
    QTest::addColumn<int>("typeMask");
    QTest::newRow("prints") << 33;
    QTest::newRow("budget prints") << 128;
}

void TestOrderFotoMode::cardEditor()
{
    QFETCH(int, typeMask);
    FotoModePage mode(typeMask);
    mode.page()->resize(900, 700);
    mode.page()->show();
    QVERIFY(QTest::qWaitForWindowExposed(mode.page()));
    mode.addPhotos(2);

    // The new last line is current and has the editor on its card.
    ETOrderItem *line = mode.model()->rows().last();
    auto *editor = mode.view()->viewport()->findChild<ETOrderItemDelegateEditor *>();
    QVERIFY(editor);
    QCOMPARE(editor->orderItem(), line);
    QCOMPARE(editor->geometry(), mode.view()->visualRect(mode.model()->index(1)));
    const bool full = typeMask != 128;
    QCOMPARE(editor->isFull(), full);
    QCOMPARE(editor->formatBox()->isVisible(), full);
    QCOMPARE(editor->turnButton()->isVisible(), full);
    QCOMPARE(editor->optimizationBox()->isVisible(), full);

    editor->quantityBox()->setValue(7);
    QCOMPARE(line->amount(), 7u);
    QCOMPARE(mode.model()->rows().first()->amount(), 1u);
    if (!full)
        return;
    editor->optimizationBox()->click();
    QVERIFY(!line->optimization());
    // Only the formats the picture can be printed in.
    QStringList offered;
    for (int i = 0; i < editor->formatBox()->count(); ++i) {
        offered << editor->formatBox()->itemText(i);
        QVERIFY(line->item()->acceptsProduct(m_fixture->product(offered.last())));
    }
    QVERIFY(offered.contains(QStringLiteral("C")));
    editor->formatBox()->setCurrentText(QStringLiteral("C"));
    QCOMPARE(line->product(), m_fixture->product(QStringLiteral("C")));
    editor->turnButton()->click();
    editor->turnButton()->click();
    QCOMPARE(line->quarterTurns(), 2);
    // The editor follows changes made elsewhere.
    line->setAmount(3);
    QCOMPARE(editor->quantityBox()->value(), 3);
}

void TestOrderFotoMode::cardsShowQualityAndState()
{
    FotoModePage mode(33);
    mode.page()->resize(900, 700);
    mode.page()->show();
    QVERIFY(QTest::qWaitForWindowExposed(mode.page()));
    const QList<FotoModePhoto *> photos = mode.addPhotos(2);
    // A wide light picture with a black mark in its top-left corner, so that turns and cuts show.
    photos.first()->picture = PhotoFixture::markedPicture({240, 120}, QColor(200, 230, 255));
    ETOrderItem *line = mode.model()->rows().first();
    const QRect card = mode.view()->visualRect(mode.model()->index(0));
    QVERIFY(!card.isEmpty());
    const auto shot = [&] { return mode.view()->viewport()->grab().toImage().copy(card); };
    constexpr int band = 18;

    // The first (unselected) card as ordered first: the mark in the picture's top-left corner.
    const QImage plain = shot();
    QCOMPARE(fotoModeRedPixels(plain), 0);
    QVERIFY(fotoModeMarkCentre(plain, band).x() < card.width() / 2.0);

    // Turned: the mark goes to the right.
    line->incrementQuarterTurns();
    const QImage turned = shot();
    QVERIFY(fotoModeMarkCentre(turned, band).x() > card.width() / 2.0);
    QCOMPARE(fotoModeRedPixels(turned), 0);

    // Cut to 3:2: the parts the print loses are hatched.
    line->setCropping(2);
    const QImage cut = shot();
    QVERIFY(fotoModeRedPixels(cut) > 0);

    // Without optimisation: "Opt. aus" in the top-right corner, nothing else changes.
    line->setEnableOptimization(false);
    const QImage noted = shot();
    const QList<QPoint> note = fotoModeChangedPixels(cut, noted);
    QVERIFY(!note.isEmpty());
    for (const QPoint &pixel : note) {
        QVERIFY2(pixel.x() > card.width() / 2 && pixel.y() < card.height() / 3,
                 qPrintable(QStringLiteral("%1,%2").arg(pixel.x()).arg(pixel.y())));
    }

    // The band under the card has the colour of its print quality.
    QCOMPARE(noted.pixelColor(card.width() - 4, card.height() - 9), line->item()->qualityColor(line->product()));
}

// A picture of a share that does not answer, "Hinzufügen" to the prints before anything read
// its size: its line comes, is priced, drawn and current at once, its quality not known (a
// white band) while the size is read away from the window's thread, which looks at none of
// its files. Once read, the card and its editor show the picture's quality by themselves.
void TestOrderFotoMode::addedBeforeItsSizeIsKnown()
{
    const QString file = PhotoFixture::writePicture(m_pictures, QStringLiteral("share/weit.jpg"),
                                                    PhotoFixture::markedPicture({60, 40}, Qt::gray));
    QVERIFY(!file.isEmpty());
    const QString share = QFileInfo(file).absolutePath();
    // As a folder's listing hands it over.
    ETImage *photo = ETItemRegistry::imageForListedFile(file);
    FotoModePage mode(33);
    mode.page()->resize(900, 700);
    mode.page()->show();
    QVERIFY(QTest::qWaitForWindowExposed(mode.page()));
    mode.controller()->setCurrentProduct(QStringLiteral("B"));
    // The card as the list draws it (its editor lies over it in the list).
    const auto band = [&mode] {
        QImage card(160, 160, QImage::Format_RGB32);
        QPainter painter(&card);
        QStyleOptionViewItem option;
        option.rect = card.rect();
        mode.view()->itemDelegate()->paint(&painter, option, mode.model()->index(0));
        painter.end();
        return card.pixelColor(150, 150);
    };

    WindowFileLooks looks(share);
    HeldPictureFiles held(share);
    mode.controller()->addList({photo});
    QCOMPARE(mode.model()->rowCount(), 1);
    ETOrderItem *line = mode.model()->rows().first();
    QCOMPARE(line->item(), photo);
    QCOMPARE(line->totalPrice(), qint64(200));
    QCOMPARE(line->quality(), ETOrderableItem::UnknownQuality);
    const QColor unknown(Qt::white);
    QCOMPARE(band(), unknown);
    auto *editor = mode.view()->viewport()->findChild<ETOrderItemDelegateEditor *>();
    QVERIFY(editor);
    QCOMPARE(editor->orderItem(), line);
    QCOMPARE(editor->formatBox()->palette().color(QPalette::Button), unknown);
    QTRY_VERIFY(held.isHolding(file));
    // Asked again while the look waits: still not known, and the window goes on.
    QCOMPARE(line->quality(), ETOrderableItem::UnknownQuality);

    QSignalSpy repaints(mode.model(), &QAbstractItemModel::dataChanged);
    held.release();
    // The fixture's formats have no print size: the picture's quality is the lowest.
    const QColor known = ETOrderableItem::colorOfQualityClass(0);
    QTRY_COMPARE(editor->formatBox()->palette().color(QPalette::Button), known);
    QVERIFY(!repaints.isEmpty());
    QCOMPARE(repaints.first().first().toModelIndex(), mode.model()->index(0));
    QCOMPARE(band(), known);
    QCOMPARE(line->quality(), 0);
    QVERIFY2(looks.paths().isEmpty(), qPrintable(looks.paths().join(QLatin1Char(' '))));
    QVERIFY2(held.openedOnWindow().isEmpty(), qPrintable(held.openedOnWindow().join(QLatin1Char(' '))));
}

LUMO_TEST(TestOrderFotoMode)
#include "tst_orderfotomode.moc"
