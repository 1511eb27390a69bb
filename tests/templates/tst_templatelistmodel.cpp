/*
 * Runs a template list model, and the view that shows it, against a registry filled from packages
 * written into a temporary setup. init() builds that setup and an unfilled model for each run. The
 * tests then set category and kind as plain members and call a filter setter or updateTemplates()
 * to refill the rows. Expected template names, row counts and sizes are therefore tied to what the
 * package helper writes. Most checks read the model directly, while the later ones go through the
 * view, its drop events and its context menu, with a fake editor recording what reaches it.
 */
#include "lumotest.h"
#include "fakeeditortarget.h"
#include "photofunfixture.h"
#include "templatetabpackages.h"

#include "app/etapplicationcontroller.h"
#include "calendar/etcalendariumcolorschema.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etphotofuntemplatelistview.h"

#include <QAbstractItemModelTester>
#include <QDataStream>
#include <QMenu>
#include <QMimeData>

#include <memory>

// The template grid: the model's filters and refills, thumbnail sizes and caching, drag
// data, drops and the view's context menu.
class TestTemplateListModel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each test function and around each data row, so no
    // filter, cached thumbnail or colour change in the model carries over from one row to the
    // next.
    void init();
    void cleanup();

    void modelTesterOverFilterChanges();
    void newModelStaysEmpty();
    void coverFilterFollowsTheProductOnCoverPages();
    void clampCoverShowsFrontCoversWithoutSubCategory();
    void countAndSubCategoryClearEachOther_data();
    void countAndSubCategoryClearEachOther();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void themeContentSizeNeedsARow();
    void dataRoles();
    void thumbnailsAreCachedAcrossRefills();
    void dragGivesOneEntryInIndexOrder();
    void dropsOnlyWhenEnabled();
    void addAndRemoveTemplates();
    void resizeIconsFollowsRowZero();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuChoiceGoesToTheEditor();

private:
    // Gives back m_model itself, not a new model. The pointer stays valid until cleanup(), and
    // callers must not delete it.
    ETPhotoFunTemplateListModel *layoutsModel();
    static QStringList names(const ETPhotoFunTemplateList &list);

    // Declared ahead of m_model so that implicit destruction, which runs in reverse order, also
    // drops the model before the fixture.
    std::unique_ptr<PhotoFunFixture> m_fixture;
    std::unique_ptr<ETPhotoFunTemplateListModel> m_model;
};

LUMO_TEST(TestTemplateListModel)

void TestTemplateListModel::init()
{
    // The order matters: the fixture must exist before packages can be written into it, and the
    // packages must be written before the registry loads them. The model comes last and finds a
    // loaded registry. If isValid() fails, QVERIFY returns here and QtTest does not run the test
    // function, so no test meets a null m_model.
    m_fixture = std::make_unique<PhotoFunFixture>();
    QVERIFY(m_fixture->isValid());
    ETApplicationController::resetForTests();
    TemplateTabPackages::write(*m_fixture);
    PhotoFunFixture::loadRegistry();
    m_model = std::make_unique<ETPhotoFunTemplateListModel>();
}

void TestTemplateListModel::cleanup()
{
    // Takes things down in the reverse order of init(): the model first, as its list holds
    // template pointers, then the application state, then the fixture the packages were written
    // to.
    m_model.reset();
    ETApplicationController::resetForTests();
    m_fixture.reset();
}

QStringList TestTemplateListModel::names(const ETPhotoFunTemplateList &list)
{
    // Keeps the order of the list, and duplicates too, so a comparison with the result checks the
    // sorting of the rows as well as their content.
    QStringList found;
    for (const ETPhotoFunTemplate *t : list)
        found << t->name();
    return found;
}

ETPhotoFunTemplateListModel *TestTemplateListModel::layoutsModel()
{
    // The three members are plain assignments that leave the rows alone. setProductType() has to
    // come last, because it does the refill and must see the category and kind already set. The
    // result is the five layouts that several tests count from.
    m_model->category = QStringLiteral("Layouts");
    m_model->kindMask = 4;
    m_model->flag = false;
    m_model->setProductType(ETProductType(6));
    return m_model.get();
}

void TestTemplateListModel::modelTesterOverFilterChanges()
{
    // The tester listens to the model's signals and checks its consistency on each change,
    // reporting a violation as a failure of this test. It has to be attached before the first
    // refill. The calls below therefore matter even where no row count follows them.
    QAbstractItemModelTester tester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ETPhotoFunTemplateListModel *model = layoutsModel();
    QCOMPARE(model->rowCount(), 5);
    model->setCountFilter(3);
    QCOMPARE(model->rowCount(), 2);
    model->setPageType(64);
    model->setCoverFilter(1);
    model->templateConfigChanged(ETPhotoFunTemplateConfig(0, 0));
    // Adds a template by hand on top of whatever the filters left, so the removal below has at
    // least one row to work on when the refills gave none.
    model->addTemplates(ETPhotoFunTemplateList(ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Eins"))));
    // Hands the model its own list, the case where the argument and the rows being removed are the
    // same templates. Nothing may be left afterwards.
    model->removeTemplates(model->templates());
    QCOMPARE(model->rowCount(), 0);
}

void TestTemplateListModel::newModelStaysEmpty()
{
    // A local model is used because it has no kind set. Each setter below may refill, yet without
    // a kind no template matches, even with a wide page type or with negative values in the
    // configuration.
    ETPhotoFunTemplateListModel model;
    model.setProductType(ETProductType(6));
    model.setPageType(4095);
    model.setCountFilter(0);
    model.templateConfigChanged(ETPhotoFunTemplateConfig(-3, -3));
    QCOMPARE(model.rowCount(), 0);
    model.kindMask = 4;
    QCOMPARE(model.rowCount(), 0); // setting the kind does not refill
    model.updateTemplates();
    QVERIFY(model.rowCount() > 0);
}

void TestTemplateListModel::coverFilterFollowsTheProductOnCoverPages()
{
    ETPhotoFunTemplateListModel *model = layoutsModel();
    // With page type 64 the cover filter is derived from the product: the three product changes
    // below give 2, 1 and 512 without any call to setCoverFilter().
    model->setPageType(64);
    model->setProductType(ETProductType(15)); // hardcover
    QCOMPARE(model->coverFilter(), 2);
    QCOMPARE(names(model->templates()), QStringList{QStringLiteral("Umschlag")});
    model->setProductType(ETProductType(6)); // clamp
    QCOMPARE(model->coverFilter(), 1);
    QCOMPARE(names(model->templates()), QStringList{QStringLiteral("Einband")});
    model->setProductType(ETProductType(30)); // cromolinen
    QCOMPARE(model->coverFilter(), 512);
    // Leaving the cover page resets the derived filter to 0, so the rows are inner layouts again.
    model->setPageType(16);
    QCOMPARE(model->coverFilter(), 0);
    // Nothing fits the square book; a product type set without a refill shows nothing yet.
    QCOMPARE(model->rowCount(), 0);
    // The second argument suppresses the refill. The product is already changed, but the rows stay
    // those of the previous product until updateTemplates() is called.
    model->setProductType(ETProductType(6), false);
    QCOMPARE(model->rowCount(), 0);
    model->updateTemplates();
    QCOMPARE(model->rowCount(), 5);
}

void TestTemplateListModel::clampCoverShowsFrontCoversWithoutSubCategory()
{
    m_model->category = QStringLiteral("Hintergrund");
    m_model->kindMask = 4;
    // This first refill runs without a sub-category; the next line narrows the list to the two
    // templates under "Farben".
    m_model->setProductType(ETProductType(6));
    m_model->setSubCategoryFilter(QStringLiteral("Farben"));
    QCOMPARE(names(m_model->templates()), QStringList({QStringLiteral("Rot"), QStringLiteral("Blau")}));
    // The clamp cover's linen has the sub-category "Stoff": the filter's text is not used.
    m_model->setCoverFilter(1);
    QCOMPARE(names(m_model->templates()), QStringList{QStringLiteral("Leinencover")});
    // Full covers are told apart by sub-category, but the cover filter cleared it.
    m_model->setCoverFilter(2);
    QCOMPARE(names(m_model->templates()), QStringList({QStringLiteral("Deckel"), QStringLiteral("Deckel Stein")}));
}

void TestTemplateListModel::countAndSubCategoryClearEachOther_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("subCategory");
    QTest::addColumn<int>("cover");

    // The values after the step name are the state expected once the step has run: count,
    // sub-category, cover. For the first row, setting count 3 must leave an empty sub-category and
    // cover 0.
    QTest::newRow("count clears sub-category and cover") << "count" << 3 << QString() << 0;
    QTest::newRow("sub-category clears count and cover") << "sub" << 0 << "Farben" << 0;
    QTest::newRow("cover clears count and sub-category") << "cover" << 0 << QString() << 2;
    QTest::newRow("page type keeps count and sub-category") << "page" << 2 << "Rot" << 0;
}

void TestTemplateListModel::countAndSubCategoryClearEachOther()
{
    QFETCH(QString, step);
    QFETCH(int, count);
    QFETCH(QString, subCategory);
    QFETCH(int, cover);
    ETPhotoFunTemplateListModel *model = layoutsModel();
    // Each setter wipes what the one before it left. Count 2 is dropped by cover 8, cover 8 by
    // sub-category "Rot", and "Rot" by the second count 2. Each step thus starts from count 2
    // alone, and the "sub" and "cover" rows prove that this count really goes away.
    model->setCountFilter(2);
    model->setCoverFilter(8);
    model->setSubCategoryFilter(QStringLiteral("Rot"));
    model->setCountFilter(2);
    // Now: count 2, no sub-category; put the sub-category back for the page-type row.
    if (step == QLatin1String("page")) {
        model->setSubCategoryFilter(QStringLiteral("Rot"));
        model->setCountFilter(2);
        QCOMPARE(model->subCategoryFilter(), QString());
        return;
    }
    if (step == QLatin1String("count"))
        model->setCountFilter(3);
    else if (step == QLatin1String("sub"))
        model->setSubCategoryFilter(QStringLiteral("Farben"));
    else
        model->setCoverFilter(2);
    QCOMPARE(model->countFilter(), count);
    QCOMPARE(model->subCategoryFilter(), subCategory);
    QCOMPARE(model->coverFilter(), cover);
}

void TestTemplateListModel::thumbnailSizes_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("kindMask");
    QTest::addColumn<int>("productType");
    QTest::addColumn<QSize>("expected");

    // CAL9 is 210 x 297: the ratio 70.
    QTest::newRow("layouts") << "Layouts" << 4 << 109 << QSize(98, 140);
    // The ratio is the width in percent of the height, cut to a whole number: 210 * 100 / 297 =
    // 70. At height 140 that gives 140 * 70 / 100 = 98 for a layout, and twice that, 196, for a
    // background.
    QTest::newRow("backgrounds twice as wide") << "Hintergrund" << 4 << 109 << QSize(196, 140);
    QTest::newRow("card backgrounds single") << "Hintergrund" << 1 << 109 << QSize(98, 140);
    QTest::newRow("calendar backgrounds single") << "Hintergrund" << 256 << 109 << QSize(98, 140);
    // Calendar grids use height 170 in place of 140: 170 * 70 / 100 = 119.
    QTest::newRow("calendar grids") << "Calendarium" << 256 << 109 << QSize(119, 170);
    QTest::newRow("category in any case") << "CALENDARIUM" << 256 << 109 << QSize(119, 170);
    // In landscape the same rule gives 297 * 100 / 210 = 141, and 140 * 141 / 100 = 197 after
    // cutting the fraction.
    QTest::newRow("A4 landscape layouts") << "Layouts" << 4 << 6 << QSize(197, 140);
    // This product and the gift below have no page ratio to go by and get the fixed square of 100
    // x 100.
    QTest::newRow("unknown product") << "Layouts" << 4 << 100 << QSize(100, 100);
    QTest::newRow("gift") << "Hintergrund" << 8 << 200 << QSize(100, 100);
}

void TestTemplateListModel::thumbnailSizes()
{
    QFETCH(QString, category);
    QFETCH(int, kindMask);
    QFETCH(int, productType);
    QFETCH(QSize, expected);
    m_model->category = category;
    m_model->kindMask = kindMask;
    // No refill is asked for, so the list is still empty here. The size has to come from category,
    // kind and product alone, not from a row.
    m_model->setProductType(ETProductType(productType), false);
    QCOMPARE(m_model->thumbnailSize(), expected);
}

void TestTemplateListModel::themeContentSizeNeedsARow()
{
    m_model->category = QStringLiteral("Themeninhalt");
    m_model->kindMask = 4;
    // For this product no theme content matches, and the size falls back to the one a layout would
    // have, 98 x 140. With a row present, as for the next product, the size is 184 x 100 instead.
    m_model->setProductType(ETProductType(109), true);
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->thumbnailSize(), QSize(98, 140));
    m_model->setProductType(ETProductType(6), true);
    QCOMPARE(names(m_model->templates()), QStringList{QStringLiteral("Reise A4")});
    QCOMPARE(m_model->thumbnailSize(), QSize(184, 100));
    QCOMPARE(m_model->index(0).data(Qt::ToolTipRole).toString(), m_model->templates().at(0)->contentDescription());
}

void TestTemplateListModel::dataRoles()
{
    ETPhotoFunTemplateListModel *model = layoutsModel();
    // An index is only good until the next reset, so all checks on this one come before the
    // category changes further down.
    const QModelIndex first = model->index(0);
    const QImage decoration = first.data(Qt::DecorationRole).value<QImage>();
    QCOMPARE(decoration.size(), QSize(197, 140));
    QCOMPARE(first.data(Qt::SizeHintRole).toSize(), QSize(197, 140));
    QVERIFY(!first.data(Qt::DisplayRole).isValid());
    QVERIFY(!QModelIndex().data(Qt::DecorationRole).isValid());
    // The model has five rows, so row 99 yields an invalid index, and templateAt() must answer it
    // with null rather than read past the list.
    QVERIFY(!model->templateAt(model->index(99)));
    QVERIFY(model->flags(first) & Qt::ItemIsDragEnabled);
    QVERIFY(!(model->flags(QModelIndex()) & Qt::ItemIsDragEnabled));

    // Backgrounds are centred in a frame of "#080808".
    m_model->category = QStringLiteral("Hintergrund");
    // Changing the category alone does not refill; this setter does, and it narrows the list to
    // the background that the signal check below expects in row zero.
    m_model->setSubCategoryFilter(QStringLiteral("Rot"));
    const QImage framed = m_model->index(0).data(Qt::DecorationRole).value<QImage>();
    // Twice the layout width: 2 * 197 = 394. The pixels checked are the two opposite corners, the
    // last one at 393, 139 because coordinates start at zero.
    QCOMPARE(framed.size(), QSize(394, 140));
    QCOMPARE(QColor(framed.pixel(0, 0)), QColor(QStringLiteral("#080808")));
    QCOMPARE(QColor(framed.pixel(393, 139)), QColor(QStringLiteral("#080808")));

    QSignalSpy changed(model, &ETPhotoFunTemplateListModel::changeTemplate);
    model->activated(model->index(0));
    // An invalid index must not emit changeTemplate, so only the activation of row zero is
    // counted.
    model->activated(QModelIndex());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<ETPhotoFunTemplate *>()->name(), QStringLiteral("Rot"));
}

void TestTemplateListModel::thumbnailsAreCachedAcrossRefills()
{
    m_model->category = QStringLiteral("Calendarium");
    m_model->kindMask = 256;
    m_model->setProductType(ETProductType(109));
    QCOMPARE(m_model->rowCount(), 1);
    ETPhotoFunTemplate *grid = m_model->templates().at(0);
    // Copies of a QImage share a cache key until one is modified, so equal keys show that the
    // stored thumbnail was handed out again, and a different key that a new one was made.
    // Comparing pixels could not tell the two apart.
    const qint64 first = m_model->thumbnail(grid).cacheKey();
    m_model->updateTemplates();
    QCOMPARE(m_model->index(0).data(Qt::DecorationRole).value<QImage>().cacheKey(), first);
    // A new colour schema changes the template's preview, so its thumbnail is made again.
    ETCalendariumColorSchema schema;
    schema.setName(QStringLiteral("Rot"));
    schema.setGridColor(Qt::red);
    m_model->applyColorSchema(schema);
    QCOMPARE(m_model->rowCount(), 1);
    QVERIFY(m_model->thumbnail(grid).cacheKey() != first);
    // The schema is written into the template's own calendar parameters, not just into the model,
    // so the template stays changed after the refill.
    QCOMPARE(grid->areaDefinitions().at(0).calendariumParameters().colorSchemaName(), QStringLiteral("Rot"));
    // So is a thumbnail of another size.
    const qint64 second = m_model->thumbnail(grid).cacheKey();
    // The key is read through the template pointer, not through a row, so the check holds whether
    // or not the grid is listed for this product.
    m_model->setProductType(ETProductType(6));
    const qint64 otherSize = m_model->thumbnail(grid).cacheKey();
    QVERIFY(otherSize != second);
    // Both sizes are kept: switching back and forth makes nothing anew.
    m_model->setProductType(ETProductType(109));
    QCOMPARE(m_model->thumbnail(grid).cacheKey(), second);
    m_model->setProductType(ETProductType(6));
    QCOMPARE(m_model->thumbnail(grid).cacheKey(), otherSize);
}

void TestTemplateListModel::dragGivesOneEntryInIndexOrder()
{
    ETPhotoFunTemplateListModel *model = layoutsModel();
    QCOMPARE(model->mimeTypes(), QStringList{QStringLiteral("text/template-list")});
    // The indexes are passed as 3, then 1, then an invalid one. The entry must keep that order
    // instead of sorting by row, and skip the invalid index. mimeData() passes ownership to the
    // caller, hence the unique_ptr.
    const std::unique_ptr<QMimeData> data(model->mimeData({model->index(3), model->index(1), QModelIndex()}));
    QCOMPARE(data->formats(), QStringList{QStringLiteral("text/template-list")});
    QByteArray bytes = data->data(QStringLiteral("text/template-list"));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString a;
    QString b;
    stream >> a >> b;
    QCOMPARE(a, model->templates().at(3)->key());
    QCOMPARE(b, model->templates().at(1)->key());
    // Proves that the invalid index left no empty key behind the two real ones.
    QVERIFY(stream.atEnd());
    QCOMPARE(names(ETPhotoFunTemplateList::fromMimeData(data.get())),
             QStringList({QStringLiteral("Drei B"), QStringLiteral("Drei A")}));
    // A repeated index is kept as a repeated template, while row 42, beyond the end, is dropped.
    QCOMPARE(names(model->templatesAt({model->index(1), model->index(1), model->index(42)})),
             QStringList({QStringLiteral("Drei A"), QStringLiteral("Drei A")}));
}

void TestTemplateListModel::dropsOnlyWhenEnabled()
{
    // No kind or category is set, so this model has no rows of its own, and each row counted below
    // was put there by a drop. It is declared before the view so that it outlives it.
    ETPhotoFunTemplateListModel model;
    ETPhotoFunTemplateListView view;
    view.setModel(&model);
    view.show();
    ETPhotoFunTemplateList dragged(ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Zwei")));
    const std::unique_ptr<QMimeData> data(dragged.toMimeData());

    auto drop = [&](const QMimeData *mime) {
        // A drop reaches the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        // Both events go to the viewport, since an item view receives its drags there. The return
        // value tells only whether the enter event was accepted; the drop is sent either way, and
        // its effect is checked through the row count.
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
        return enter.isAccepted();
    };
    QVERIFY(!view.acceptDrops());
    // The same data is accepted further down, so the refusal here comes from the switched-off
    // drops and not from its content.
    QVERIFY(!drop(data.get()));
    QCOMPARE(model.rowCount(), 0);

    view.enableDrops();
    QVERIFY(view.acceptDrops());
    QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(drop(data.get()));
    QCOMPARE(names(model.templates()), QStringList{QStringLiteral("Zwei")});
    // Keys of no template: accepted, nothing added.
    QByteArray unknown;
    {
        QDataStream stream(&unknown, QIODevice::WriteOnly);
        stream << QStringLiteral("gibt es nicht");
    }
    QMimeData other;
    other.setData(QStringLiteral("text/template-list"), unknown);
    QVERIFY(drop(&other));
    QCOMPARE(model.rowCount(), 1);
    QMimeData text;
    // The text is the name of a real template, but the data lacks the "text/template-list" format
    // and must be refused for that.
    text.setText(QStringLiteral("Zwei"));
    QVERIFY(!drop(&text));
    QCOMPARE(model.rowCount(), 1);
}

void TestTemplateListModel::addAndRemoveTemplates()
{
    ETPhotoFunTemplateListModel *model = layoutsModel();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // Adding an empty list must not reset the model, as a reset would cost the view its selection
    // and scroll position for nothing.
    model->addTemplates(ETPhotoFunTemplateList());
    QCOMPARE(resets.size(), 0);
    ETPhotoFunTemplateList twice;
    twice.append(model->templates().at(0));
    // Row zero is now listed twice: 5 + 1 = 6 rows. The model does not filter duplicates when
    // adding.
    model->addTemplates(twice);
    QCOMPARE(model->rowCount(), 6);
    // The list names the template once, but both of its rows go: 6 - 2 = 4, leaving the other
    // layouts in their old order.
    model->removeTemplates(twice);
    QCOMPARE(names(model->templates()),
             QStringList({QStringLiteral("Drei A"), QStringLiteral("Zwei"), QStringLiteral("Drei B"), QStringLiteral("Hundert")}));
}

void TestTemplateListModel::resizeIconsFollowsRowZero()
{
    ETPhotoFunTemplateListView view;
    QCOMPARE(view.iconSize(), QSize(200, 150));
    view.setModel(layoutsModel());
    // The view does not follow the model by itself here: it keeps its 200 x 150 start size until
    // resizeIcons() takes the size of row zero.
    view.resizeIcons();
    QCOMPARE(view.iconSize(), QSize(197, 140));
    // No layout matches this count, so there is no row zero to measure and the icon size becomes
    // invalid instead of keeping the old one.
    m_model->setCountFilter(7);
    view.resizeIcons();
    QVERIFY(!view.iconSize().isValid());
}

void TestTemplateListModel::contextMenuEntries_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("hasEditor");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("entries");

    const QStringList all{QStringLiteral("Auf alle Innenseiten")};
    // An empty list of entries stands for no menu at all. The order of the texts counts too, as
    // they are compared with the actions in menu order.
    QTest::newRow("no editor") << "Drei A" << false << "horizontal" << QStringList();
    QTest::newRow("side by side")
        << "Drei A" << true << "horizontal"
        << QStringList({"Auf alle linken Innenseiten", "Auf alle rechten Innenseiten", "Auf alle Innenseiten"});
    QTest::newRow("stacked") << "Drei A" << true << "vertical"
                             << QStringList({"Auf alle oberen Innenseiten", "Auf alle unteren Innenseiten",
                                             "Auf alle Innenseiten"});
    QTest::newRow("simplex") << "Drei A" << true << "simplex" << all;
    QTest::newRow("one page") << "Drei A" << true << "onepage" << QStringList();
    QTest::newRow("cover layout") << "Umschlag" << true << "horizontal" << QStringList();
    QTest::newRow("foreground mask") << "Maske" << true << "horizontal" << QStringList();
    QTest::newRow("theme content") << "Reise A4" << true << "horizontal" << QStringList();
    QTest::newRow("no template") << "" << true << "horizontal" << QStringList();
}

void TestTemplateListModel::contextMenuEntries()
{
    QFETCH(QString, templateName);
    QFETCH(bool, hasEditor);
    QFETCH(QString, shape);
    QFETCH(QStringList, entries);
    FakeEditorTarget editor;
    // Only "vertical" clears this flag, so the "simplex" and "onepage" rows run with a horizontal
    // editor, and their shorter menus are due to their own flag.
    editor.horizontal = shape != QLatin1String("vertical");
    editor.simplex = shape == QLatin1String("simplex");
    editor.onePage = shape == QLatin1String("onepage");
    if (hasEditor)
        editor.makeCurrent();
    ETPhotoFunTemplateListView view;
    ETPhotoFunTemplate *t = templateName.isEmpty() ? nullptr : ETPhotoFunTemplateRegistry::instance()->findTemplate(templateName);
    // Guards the rows that expect no menu: with a misspelt name the lookup would give null, and
    // they would pass for the wrong reason.
    QCOMPARE(bool(t), !templateName.isEmpty());
    const std::unique_ptr<QMenu> menu(view.createContextMenu(t));
    QStringList found;
    if (menu) {
        for (const QAction *action : menu->actions())
            found << action->text();
    }
    QCOMPARE(found, entries);
    // The list above is empty for a null menu and for a menu without actions alike; this line
    // insists on null.
    QCOMPARE(bool(menu), !entries.isEmpty());
}

void TestTemplateListModel::contextMenuChoiceGoesToTheEditor()
{
    FakeEditorTarget editor;
    editor.horizontal = false;
    ETPhotoFunTemplateListView view;
    ETPhotoFunTemplate *t = ETPhotoFunTemplateRegistry::instance()->findTemplate(QStringLiteral("Zwei"));
    // Without a current editor the choice goes nowhere.
    QAction stray;
    // A usable choice: the last log entry below ends in the same 3. Had it reached the editor, the
    // log would hold a fourth entry.
    stray.setData(3);
    ETPhotoFunTemplateListView::applyMenuChoice(t, &stray);
    editor.makeCurrent();
    const std::unique_ptr<QMenu> menu(view.createContextMenu(t));
    QVERIFY(menu);
    for (const QAction *action : menu->actions())
        ETPhotoFunTemplateListView::applyMenuChoice(t, action);
    // A null action is what QMenu::exec() returns when the menu is closed without a choice. It
    // must add nothing to the log.
    ETPhotoFunTemplateListView::applyMenuChoice(t, nullptr);
    // With a stacked editor the menu lists upper, lower and all pages, and their actions carry 6,
    // 7 and 3 in that order.
    QCOMPARE(editor.log, QStringList({"setTemplateOnAllPages Zwei 0 6", "setTemplateOnAllPages Zwei 0 7",
                                      "setTemplateOnAllPages Zwei 0 3"}));
}

#include "tst_templatelistmodel.moc"
