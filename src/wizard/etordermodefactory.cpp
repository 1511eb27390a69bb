/*
 * Builds the page on which print lines are edited and wires it to the controller, the basket and
 * the settings. The type mask decides what the page offers: a budget page leaves out the index
 * caption, the paper choice, the optimisation box, the DVD part and the web album part. Controls
 * for the selected lines send their changes to m_controller, while paper, DVD and web album go
 * straight to ETOrderGroup, because they hold for the whole basket. The order of building matters:
 * the start values for amount and format are sent before the list exists, the icon size only after
 * the controller has its view.
 */
#include "wizard/etordermodefactory.h"

#include "browse/eticonsizeslider.h"
#include "catalog/ethumanreadable.h"
#include "catalog/etproductabstract.h"
#include "catalog/etproductregistry.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfigeditor.h"
#include "core/etconfiggeneral.h"
#include "items/etorderableitem.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "ui/etactionregistry.h"
#include "ui/etamountlineedit.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "wizard/etorderfotocontroller.h"
#include "wizard/etorderproxy.h"
#include "wizard/etorderproxyview.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The print orders of the basket (photo prints, posters, budget prints).
constexpr int s_orderModePrintTypes = 0xA1;

// The grid of the controls and of the options: tight, columns 1 to 5 even, 6 the widest.
QGridLayout *orderModeGrid(QWidget *owner)
{
    // Column 0 keeps stretch 0 and so stays about as wide as its labels. Columns 1 to 5 weigh 1
    // each and column 6 weighs 3, so the right-hand column takes most of the width left over.
    auto *grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    for (int column = 1; column <= 5; ++column)
        grid->setColumnStretch(column, 1);
    grid->setColumnStretch(6, 3);
    return grid;
}

QPixmap orderModeQualitySquare(const QColor &colour)
{
    // A one pixel wide outline covers one pixel more than the size given to drawRect: 14 by 14
    // from (0, 0) runs along pixels 0 to 14, exactly the edge of the 15 pixel square. With 15 the
    // right and lower sides would fall outside the pixmap.
    QPixmap square(15, 15);
    square.fill(colour);
    QPainter painter(&square);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 14, 14);
    return square;
}

} // namespace

// The controller is created in the call to the base class and then fetched back through
// controller(). The static cast depends on that being the same object, so another controller type
// here means changing the cast as well.
ETOrderModeFactory::ETOrderModeFactory(int typeMask)
    : ETModeFactory("order", new ETOrderFotoController(typeMask))
    , m_typeMask(typeMask)
    , m_controller(static_cast<ETOrderFotoController *>(controller()))
{
}

int ETOrderModeFactory::modeId() const
{
    // 33 is 32 + 1 and has bit 1 set, 128 has not. isBudget() compares with 128 instead, and the
    // two tests agree for these two masks; a new mask has to be checked against both.
    return (m_typeMask & 1) ? ModeOrder : ModeBudgetOrder;
}

void ETOrderModeFactory::build()
{
    ETProgramMode *mode = programMode(modeId());
    // The controller lives as long as its mode.
    m_controller->setParent(mode);
    // Creating the page already connects widgets to the controller and gives it the list, so the
    // mode receives a controller that is fully wired.
    mode->addPage(createPage());
    mode->setController(m_controller);
    mode->setMultiSelectionPossible(true);
}

// For mask 33 the title joins the names of groups 1 and 32 with a plus sign; for 128 it has the
// one group name. The word for the order follows in both cases.
QString ETOrderModeFactory::tabTitle() const
{
    const ETHumanReadable *names = ETHumanReadable::instance();
    const QString groups = isBudget()
        ? names->productGroupName(128)
        : names->productGroupName(1) + QStringLiteral(" + ") + names->productGroupName(32);
    return groups + QLatin1Char(' ') + tr("Bestellung");
}

QWidget *ETOrderModeFactory::createPage()
{
    auto *page = new QTabWidget(parentWidget());
    page->setObjectName(QStringLiteral("orderModePage%1").arg(modeId()));
    applyAppearanceColor(page, ETAppearanceConfig::MainBackgroundColor);
    // Made without a parent, because addTab() below hands it to the tab widget. The parts are
    // children of this tab and go with it.
    auto *tab = new QWidget;
    setGradientBackground(tab, QPointF(0, 0), QPointF(0, 300));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(createControls(tab));
    // Only the list has a stretch factor, so it takes the spare height while the rows around it
    // keep theirs.
    layout->addWidget(createList(tab), 1);
    layout->addWidget(createOptions(tab));
    layout->addWidget(createBottomRow(tab));
    page->addTab(tab, tabTitle());
    return page;
}

QWidget *ETOrderModeFactory::createControls(QWidget *parent)
{
    auto *controls = new QWidget(parent);
    QGridLayout *grid = orderModeGrid(controls);

    if (!isBudget()) {
        grid->addWidget(new QLabel(tr("Beschriftung des Fotoindex-Abzugs:"), controls), 0, 0);
        auto *caption = new QLineEdit(ETOrderGroup::instance()->title(), controls);
        caption->setObjectName(QStringLiteral("indexCaption"));
        caption->setMaxLength(64);
        caption->setMinimumWidth(300);
        caption->setMaximumWidth(500);
        // Connected after the title has been filled in, so that opening the page does not write
        // the title back to the basket. From then on each edit is passed on at once.
        connect(caption, &QLineEdit::textChanged, ETOrderGroup::instance(), &ETOrderGroup::setSubjectOfFotoIndex);
        grid->addWidget(caption, 0, 1, 1, 5, Qt::AlignLeft);
    }

    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(new QLabel(tr("Anzahl:"), controls));
    auto *amount = new ETAmountLineEdit(999, controls);
    amount->setObjectName(QStringLiteral("amountEditor"));
    // Set before the signal is connected, so the controller does not hear of it; the direct call
    // after the connection passes the same 1. createList() gives its model the matching start
    // amount.
    amount->setValue(1);
    m_controller->addWidget(ETOrderFotoController::AmountGroup, amount);
    connect(amount, &ETAmountLineEdit::amountChanged, m_controller,
            &ETOrderFotoController::updateAmountsInSelectedItems);
    m_controller->updateAmountsInSelectedItems(1);
    row->addWidget(amount);
    row->addWidget(new QLabel(tr("Format:"), controls));
    row->addWidget(createFormatBox(controls));
    row->addSpacing(20);
    row->addWidget(createOptimizationBox(controls));
    row->addStretch(1);
    QAction *remove = ETActionRegistry::instance()->action(ETActionRegistry::RemoveSelection);
    // The list has not been created at this point, so there is no selection yet that could be
    // removed.
    remove->setEnabled(false);
    row->addWidget(createActionButton(controls, remove));
    grid->addLayout(row, 1, 0, 1, 7);

    if (ETApplicationConfig::instance()->croppingEnabled()) {
        auto *ratio = new QHBoxLayout;
        auto *label = new QLabel(tr("Seitenverhältnis:"), controls);
        label->setToolTip(tr("Automatische Anpassung des Seitenverhältnisses."));
        ratio->addWidget(label);
        auto *original = new QRadioButton(tr("Original Format"), controls);
        original->setToolTip(tr("Komplettes Motiv auf dem Foto.\nSeitenverhältnis der Bilder bleibt erhalten."));
        original->setChecked(true);
        auto *classic = new QRadioButton(tr("Klassisches Bildformat (2:3)"), controls);
        classic->setToolTip(tr("Seitenverhältnis von Kleinbildkameras (2:3).\nMotiv wird am Rand angeschnitten, z.B "
                               "für Bilderrahmen."));
        // The group has no parent: the controller keeps it with its mode.
        QButtonGroup *group = createButtonGroup();
        group->setParent(m_controller);
        // The ids are the values the controller's slot receives: 1 keeps the whole picture, 2
        // crops to 2:3. idClicked comes only from clicks, so checking the first button above
        // changes no line.
        group->addButton(original, 1);
        group->addButton(classic, 2);
        connect(group, &QButtonGroup::idClicked, m_controller, &ETOrderFotoController::updateCroppingInSelectedItems);
        ratio->addWidget(original);
        ratio->addWidget(classic);
        ratio->addSpacing(10);
        ratio->addStretch(1);
        grid->addLayout(ratio, 2, 0, 1, 7);
    }
    return controls;
}

// The box is filled and set to its start format before anything is connected, so filling it does
// not fire the slots once per entry. The controller gets the format as the visible text, not as a
// product.
QWidget *ETOrderModeFactory::createFormatBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("formatBox"));
    box->setMinimumWidth(120);
    const QList<ETProductAbstract *> products =
        ETProductRegistry::instance()->productsOfType(quint32(m_typeMask), 7);
    for (ETProductAbstract *product : products)
        box->addItem(product->visibleName());
    // A product the controller already has goes before the registry's default. If neither exists,
    // or its name is not among the entries, the box stays on its first entry.
    ETProductAbstract *current = m_controller->currentProduct();
    if (!current)
        current = ETProductRegistry::instance()->defaultImageProduct(quint32(m_typeMask));
    if (current) {
        const int index = box->findText(current->visibleName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    m_controller->addWidget(ETOrderFotoController::FormatGroup, box);
    // Slots run in the order they were connected: the selected lines change first, then the
    // current product is set.
    connect(box, &QComboBox::currentTextChanged, m_controller, &ETOrderFotoController::changeProductsInSelectedItems);
    connect(box, &QComboBox::currentTextChanged, m_controller, &ETOrderFotoController::setCurrentProduct);
    // The start format was chosen before the connections, so it is passed on by hand. With no
    // products the text is empty.
    m_controller->changeProductsInSelectedItems(box->currentText());
    return box;
}

// The budget page gets an empty widget instead of null, so createControls() can add the result
// without a check.
QWidget *ETOrderModeFactory::createOptimizationBox(QWidget *parent)
{
    // Budget prints are always optimised.
    if (isBudget())
        return new QWidget(parent);
    auto *box = new QCheckBox(tr("Optimierung"), parent);
    box->setObjectName(QStringLiteral("optimizationBox"));
    box->setToolTip(tr("Die Automatische Optimierung (Schärfe, Farbe, Kontrast)\nverbessert die Ausbelichtung von "
                       "Bildern, die direkt\naus einer Digitalkamera stammen.\nWenn Sie die Bilder nachbearbeitet haben "
                       "oder\neingescannte Bilder verwenden, sollten Sie die\nOptimierung ausschalten."));
    box->setTristate(false);
    ETConfigEditor *settings = ETConfigEditor::instance();
    box->setChecked(settings->defaultOptimization);
    // clicked comes only from the user, not from setChecked(). When the setting changes, the box
    // follows it without altering the selected lines; with toggled each change of the setting
    // would reach them.
    connect(box, &QCheckBox::clicked, m_controller, &ETOrderFotoController::changeOptimisationInSelectedItems);
    connect(settings, &ETConfigEditor::defaultOptimizationChanged, box, &QCheckBox::setChecked);
    // Pictures added later follow the setting the box now shows.
    connect(settings, &ETConfigEditor::defaultOptimizationChanged, m_controller,
            &ETOrderFotoController::setOptimizationEnabled);
    m_controller->addWidget(ETOrderFotoController::OptimizationGroup, box);
    return box;
}

QWidget *ETOrderModeFactory::createList(QWidget *parent)
{
    ETOrderGroup *basket = ETOrderGroup::instance();
    // The model is given only the orders of this page's types, and these decide which lines it
    // shows.
    auto *model = new ETOrderProxy(basket->ordersForProductTypes(m_typeMask), ETOrderProxy::AcceptsDrops);
    model->setCurrentAmount(1);
    model->setBudget(isBudget());
    model->setOptimizationDefault(isBudget() ? true : ETConfigEditor::instance()->defaultOptimization);
    // 0xA1 is 128 + 32 + 1, so orders outside this page are listened to as well. A line moving
    // from a budget order to a photo order must appear in one list and leave the other, whichever
    // order reports it. checkMovedItem() ignores moves where the model has both orders or neither,
    // such as from type 1 to type 32.
    for (ETOrder *order : basket->ordersForProductTypes(s_orderModePrintTypes))
        connect(order, &ETOrder::orderItemMoved, model, &ETOrderProxy::checkMovedItem);

    m_view = new ETOrderProxyView(model, parent);
    m_view->setObjectName(QStringLiteral("orderItemList"));
    // The model lives as long as its list.
    model->setParent(m_view);
    applyAppearanceColor(m_view, ETAppearanceConfig::Inner);
    // Must come before createBottomRow(), whose slider sends the saved icon size through the
    // controller as soon as it is set.
    m_controller->setView(m_view);
    return m_view;
}

QWidget *ETOrderModeFactory::createOptions(QWidget *parent)
{
    auto *options = new QWidget(parent);
    QGridLayout *grid = orderModeGrid(options);
    if (!isBudget())
        addPaperRow(grid, options);
    addQualityLegend(grid, options);
    // Paper takes columns 0 to 3 of row 0 at most, a label and three buttons, so this part can
    // span columns 4 to 6.
    grid->addWidget(createDvdPart(options), 0, 4, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    // Beside the quality legend, not over its last entry in column 5.
    grid->addWidget(createWebAlbumPart(options), 1, 6, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    return options;
}

void ETOrderModeFactory::addPaperRow(QGridLayout *grid, QWidget *parent)
{
    const QList<int> paperTypes = ETApplicationConfig::instance()->paperTypes();
    // With a single paper type there is nothing to choose, and the whole row is left out.
    if (paperTypes.size() <= 1)
        return;
    grid->addWidget(new QLabel(tr("<b>Papier:</b>"), parent), 0, 0);
    QButtonGroup *group = createButtonGroup();
    group->setParent(m_controller);
    struct Paper {
        int type;
        QString text;
        QString toolTip;
    };
    const Paper papers[] = {
        {1, tr("Glänzend"), tr("Alle Bilder auf glänzendem Papier bestellen.")},
        {2, tr("Matt"), tr("Alle Bilder auf mattem Papier bestellen.")},
        {3, tr("Seidenmatt"), tr("Alle Bilder auf seidenenmattem Papier bestellen.")},
    };
    int column = 1;
    // The column advances only for papers on offer, so types 1 and 3 land in columns 1 and 2
    // without a gap. A configured type missing from the table above gets no button.
    for (const Paper &paper : papers) {
        if (!paperTypes.contains(paper.type))
            continue;
        auto *button = new QRadioButton(paper.text, parent);
        button->setToolTip(paper.toolTip);
        button->setChecked(paper.type == 1);
        group->addButton(button, paper.type);
        grid->addWidget(button, 0, column++);
    }
    // The button id is the paper type itself and goes to the basket, not to the selected lines.
    connect(group, &QButtonGroup::idClicked, ETOrderGroup::instance(), &ETOrderGroup::setPaperType);
}

void ETOrderModeFactory::addQualityLegend(QGridLayout *grid, QWidget *parent)
{
    grid->addWidget(new QLabel(tr("<b>Qualität:</b>"), parent), 1, 0);
    const QString texts[] = {tr("sehr gut"), tr("gut"), tr("befriedigend"), tr("ausreichend"), tr("ungeeignet")};
    for (int entry = 0; entry < 5; ++entry) {
        auto *cell = new QWidget(parent);
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        auto *square = new QLabel(cell);
        // The texts run from best to worst, the quality classes the other way: entry 0 takes the
        // colour of class 4, entry 4 that of class 0. The same classes must stay beside the same
        // texts if either order changes.
        square->setPixmap(orderModeQualitySquare(ETOrderableItem::colorOfQualityClass(4 - entry)));
        row->addWidget(square);
        row->addWidget(new QLabel(texts[entry], cell));
        row->addStretch(1);
        grid->addWidget(cell, 1, entry + 1);
    }
}

// Returns an empty widget when the DVD is not offered, so createOptions() can place it in the grid
// either way.
QWidget *ETOrderModeFactory::createDvdPart(QWidget *parent)
{
    auto *part = new QWidget(parent);
    if (isBudget() || !ETApplicationConfig::instance()->imageDvdEnabled())
        return part;
    part->setToolTip(tr("Bestellung aller Bilder zusätzlich auf einer DVD."));
    auto *row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("<b>") + tr("Vistrel DVD bestellen (nur Fotos):") + QStringLiteral("</b>"),
                              part));
    auto *box = new QCheckBox(part);
    box->setObjectName(QStringLiteral("imageDvdBox"));
    box->setChecked(false);
    // A new box is already unchecked and emits nothing here, so the basket is reset directly.
    // Otherwise a choice from before could stay set while the box shows none.
    ETOrderGroup::instance()->setImageDVD(false);
    // toggled also reports changes made by code, so the basket follows when the controller changes
    // the box and not just when the user does.
    connect(box, &QCheckBox::toggled, ETOrderGroup::instance(), &ETOrderGroup::setImageDVD);
    row->addWidget(box);
    box->setEnabled(false);
    // The controller has to know the box before it is asked to check its state; until then the box
    // stays disabled.
    m_controller->setDvdCheckBox(box);
    m_controller->checkStateOfDVDCheckBox();
    // The slot is named in a string, which the compiler does not check: renaming editDVDOptions()
    // means changing it here too.
    QPushButton *options = createConnectedButton(tr("DVD Optionen..."), part, m_controller, SLOT(editDVDOptions()));
    options->setObjectName(QStringLiteral("dvdOptionsButton"));
    row->addWidget(options);
    return part;
}

QWidget *ETOrderModeFactory::createWebAlbumPart(QWidget *parent)
{
    auto *part = new QWidget(parent);
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    // Any one of these conditions leaves the part empty, and the basket's web album choice is then
    // not touched.
    if (isBudget() || config->orderWays() == 0 || !config->webAlbumEnabled())
        return part;
    part->setToolTip(tr("Kopiert die Bilder ins Online-Album, allerdings nur wenn online bestellt wird!"));
    auto *row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("<b>Ins Online Album kopieren:</b>"), part));
    auto *box = new QCheckBox(part);
    box->setObjectName(QStringLiteral("webAlbumBox"));
    box->setChecked(false);
    ETOrderGroup::instance()->setCopyToWebAlbum(false);
    connect(box, &QCheckBox::toggled, ETOrderGroup::instance(), &ETOrderGroup::setCopyToWebAlbum);
    row->addWidget(box);
    return part;
}

QWidget *ETOrderModeFactory::createBottomRow(QWidget *parent)
{
    auto *bottom = new QWidget(parent);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    auto *slider = new ETIconSizeSlider(90, 500, 50, 100, bottom);
    slider->setObjectName(QStringLiteral("orderIconSize"));
    slider->setMinimumWidth(400);
    connect(slider, &QSlider::valueChanged, m_controller, &ETOrderFotoController::resizeIcons);
    connect(slider, &QSlider::valueChanged, ETConfigGeneral::instance(), &ETConfigGeneral::setDefaultIconSizeRight);
    // Set after both connections on purpose: the restored size travels through resizeIcons() to
    // the list made earlier. Before them, the list would keep its own icon size until the slider
    // is moved.
    slider->setValue(ETConfigGeneral::instance()->iconSizeRight);
    row->addWidget(slider);
    row->addStretch(3);
    QPushButton *finish = createConnectedButton(tr("Zur Bestellung"), bottom, ETModeSwitchboard::instance(),
                                                SLOT(raiseOrderFinishScreen()));
    finish->setObjectName(QStringLiteral("toOrderButton"));
    row->addWidget(finish);
    return bottom;
}
