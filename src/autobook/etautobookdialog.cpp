/*
 * Builds the tabs of the photo book wizard and keeps three quantities in step: the pictures
 * gathered, the page count and the average number of pictures a page. Changes arrive as signals,
 * and each handler notes in m_lastControl which quantity the customer set, so that the others are
 * worked out around it. Averages are handled as whole tenths, 35 meaning 3.5. Pages taken by kept
 * or chosen content are subtracted first, and the gauge, the explanation text and the final check
 * all work from what remains. Programmatic changes to the slider and page box block signals, or
 * they would pass for the customer's own.
 */
#include "autobook/etautobookdialog.h"

#include "autobook/etautobookbuilder.h"
#include "autobook/etautobookdialogtabcontent.h"
#include "autobook/etautobookdialogtabhelp.h"
#include "autobook/etautobookdialogtaboptions.h"
#include "browse/etfolderview.h"
#include "browse/eticonsizeslider.h"
#include "browse/etimagelistmodel.h"
#include "browse/etimagelistview.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfigeditor.h"
#include "core/etconfiggeneral.h"
#include "core/etkeyaccounttexts.h"
#include "document/etfotobookgauge.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "items/etdroppedpictures.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etrequestercontroller.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

// The tab order matters: isComplete takes index 0 for the help tab, and index 1 is the content tab
// where the theme has one, otherwise the pictures tab. With a normal theme m_contentTab stays
// null, which contentPages, okPressed and chosenContent check for.
ETAutoBookDialog::ETAutoBookDialog(QWidget *parent, const ETProductType &productType, int existingPages)
    : ETTabDialog(parent, QStringLiteral("icons/wizard/wizard_header.png"), tr("Fotobuch erstellen"),
                  PreviousNextButtons | 2 | HelpButton)
    , m_productType(productType)
    , m_existingPages(existingPages)
{
    setWindowTitle(ETKeyAccountTexts::instance()->text(4));
    ETAppearanceConfig::instance()->setBackgroundColor(this, ETAppearanceConfig::MainBackgroundColor);

    m_helpTab = new ETAutoBookDialogTabHelp(this);
    addTab(m_helpTab, tr("Information"));
    if (!ETPhotoFunControllerFotoBook::instance()->isNormalTheme()) {
        m_contentTab = new ETAutoBookDialogTabContent(this, productType);
        addTab(m_contentTab, tr("Inhalte"));
        // Chosen content takes pages away from the pictures, so a new choice has to run the page
        // and gauge calculation again.
        connect(m_contentTab, &ETAutoBookDialogTabContent::updatePagesAndGauge, this,
                &ETAutoBookDialog::updatePagesAndGauge);
    }
    m_picturesTab = createPicturesTab();
    addTab(m_picturesTab, tr("Bilder"));
    m_optionsTab = new ETAutoBookDialogTabOptions(this);
    addTab(m_optionsTab, tr("Einstellungen"));

    checkWindowControls();
    setFixedSize(880, 700);

    // Needs the folder view and the image model, so it runs after createPicturesTab.
    takeStartPictures();
    updateShowCountPicturesLabel();
    updateGauge();
    const bool onHelp = ETConfigEditor::instance()->autoBookWizardStartOnHelp;
    tabWidget()->setCurrentIndex(onHelp ? 0 : 1);
    // isComplete depends on the current tab, so the controls are checked again once the starting
    // tab is set.
    checkWindowControls();
}

void ETAutoBookDialog::takeStartPictures()
{
    // The folder and the pictures named at the program's start are taken once.
    ETModeSwitchboard *shell = ETModeSwitchboard::instance();
    const QString startDirectory = shell->selectionDirectory();
    if (!startDirectory.isEmpty())
        m_folderView->selectPath(startDirectory);
    const QStringList startFiles = shell->startImages();
    // Looked at away from the window's thread: the pictures come once listed, beside those
    // the customer has dropped meanwhile.
    if (!startFiles.isEmpty()) {
        // The callback arrives later, so the gauge and label set up by the constructor do not
        // count these pictures yet; the model's reset brings them in through imagePoolChanged.
        ETDroppedPictures::read(
            startFiles, this, [this](const ETImageList &photos) { m_imageModel->addImages(photos); },
            ETDroppedPictures::Needs::Files);
    }
    // Cleared so that the next dialog opened does not take the same pictures and folder again. The
    // list being read is a local copy and is not affected.
    shell->setStartImages(QStringList());
    shell->setSelectionDirectory(QString());
}

// Creates the widgets that the calculations read, then connects the list's signals last.
// createBookSettings runs before m_explanation and m_gauge exist, so nothing in it may trigger
// updateGauge or the label update.
QWidget *ETAutoBookDialog::createPicturesTab()
{
    auto *splitter = new QSplitter(this);
    m_picturesSplitter = splitter;

    auto *left = new QWidget(splitter);
    auto *leftGrid = new QGridLayout(left);
    m_folderView = new ETFolderView(left);
    // Folders are dragged from the tree into the list of the book's pictures.
    QTreeView *tree = m_folderView->treeView();
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    // The panel is narrow beside the pictures, and folders a few levels down would lose the
    // middle of their names. Every name shows whole: the column is as wide as the names
    // shown, the panel widens to it as far as the pictures leave room, and past that the
    // tree scrolls sideways.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setTextElideMode(Qt::ElideNone);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Queued: the column is resized while the tree lays itself out.
    connect(tree->header(), &QHeaderView::sectionResized, this, &ETAutoBookDialog::widenFolderPanel,
            Qt::QueuedConnection);
    leftGrid->addWidget(m_folderView, 0, 0);
    leftGrid->setRowStretch(0, 1);
    const QString pictures = ETConfigGeneral::instance()->picturesHome();
    if (!pictures.isEmpty())
        m_folderView->selectPath(QDir::toNativeSeparators(QFileInfo(pictures).absoluteFilePath()));

    auto *right = new QWidget(splitter);
    auto *grid = new QGridLayout(right);
    grid->setColumnStretch(0, 3);
    grid->setRowStretch(5, 1);
    grid->addWidget(createBookSettings(right), 0, 0, 1, 4);

    m_explanation = new QLabel(tr("<b>Ziehen Sie einfach Dateien oder Ordner aus dem linken Bereich nach rechts!</b>"),
                               right);
    m_explanation->setWordWrap(true);
    grid->addWidget(m_explanation, 3, 0, 1, 4);

    m_imageModel = new ETImageListModel(ETImageListModel::AcceptsDrops);
    m_imageModel->setParent(this);
    m_imageView = new ETImageListView(right, ETImageListModel::AcceptsDrops);
    m_imageView->setModel(m_imageModel);
    grid->addWidget(m_imageView, 5, 0, 1, 3);
    m_gauge = new ETFotoBookGauge(right);
    m_gauge->setToolTip(tr("Füllgrad des Fotobuchs"));
    grid->addWidget(m_gauge, 5, 3);

    const int iconSize = ETConfigGeneral::instance()->iconSizeWizard;
    m_iconSlider = new ETIconSizeSlider(20, 200, 10, iconSize, right);
    grid->addWidget(m_iconSlider, 6, 0);
    auto *remove = new QPushButton(tr("Bilder aus Auswahl entfernen"), right);
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setToolTip(tr("Bilder, die Sie in der Auswahl markiert haben,\nwerden durch drücken dieses Knopfes aus der "
                          "Auswahl entfernt."));
    grid->addWidget(remove, 6, 1, 1, 3);

    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // The folder names stay readable beside the list.
    splitter->setSizes({230, 620});

    // The icons take their size before the list counts as changed by the customer.
    m_imageModel->resizeIcons(iconSize);
    connect(m_imageModel, &QAbstractItemModel::modelReset, this, &ETAutoBookDialog::imagePoolChanged);
    connect(m_imageView, &ETImageListView::lastDraggedDirectory, this, &ETAutoBookDialog::updateLastDraggedDirectory);
    connect(m_imageModel, &ETImageListModel::iconsResized, m_imageView, &ETImageListView::iconsResized);
    connect(this, &ETAutoBookDialog::resizeIcons, m_imageModel, &ETImageListModel::resizeIcons);
    // The slider reaches the model by way of the dialog's own resizeIcons signal. The second
    // connection stores the size as the default for the next time the wizard opens.
    connect(m_iconSlider, &QSlider::valueChanged, this, &ETAutoBookDialog::resizeIcons);
    connect(m_iconSlider, &QSlider::valueChanged, ETConfigGeneral::instance(), &ETConfigGeneral::setDefaultIconSizeWizard);
    connect(remove, &QPushButton::clicked, this, &ETAutoBookDialog::deleteSelectedImages);
    return splitter;
}

// Only ever widens the panel. With sizes 230 and 620, a name column of 300 and a viewport of 210,
// 90 pixels are missing and the panel grows to 320, leaving 530 for the pictures. The bound here
// is 850 * 45 / 100 = 382; a column needing more than that scrolls.
void ETAutoBookDialog::widenFolderPanel()
{
    // The pictures keep the larger part of the tab.
    constexpr int widestPanelPercent = 45;
    QTreeView *tree = m_folderView->treeView();
    const int missing = tree->header()->sectionSize(0) - tree->viewport()->width();
    const QList<int> sizes = m_picturesSplitter->sizes();
    if (missing <= 0 || sizes.size() != 2)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    const int panel = std::min(sizes.at(0) + missing, total * widestPanelPercent / 100);
    // At the bound the sizes stay untouched, and a panel the customer has dragged wider than the
    // bound is not pulled back.
    if (panel > sizes.at(0))
        m_picturesSplitter->setSizes({panel, total - panel});
}

QWidget *ETAutoBookDialog::createBookSettings(QWidget *parent)
{
    auto *group = new QGroupBox(tr("Fotobuch Einstellungen"), parent);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);

    auto *bindings = new QHBoxLayout;
    bindings->setContentsMargins(0, 0, 0, 0);
    bindings->setSpacing(10);
    createBindingButtons(group, bindings);
    bindings->addStretch();
    grid->addLayout(bindings, 0, 0);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Bilderdurchschnitt pro Seite: "), group));
    m_slider = new QSlider(Qt::Horizontal, group);
    row->addWidget(m_slider, 3);
    m_averageLabel = new QLabel(tr(" (3.0)"), group);
    row->addWidget(m_averageLabel);
    row->addStretch();
    row->addWidget(new QLabel(tr("Anzahl Seiten: "), group));
    m_pageCount = new QSpinBox(group);
    row->addWidget(m_pageCount);
    grid->addLayout(row, 1, 0);

    // The range comes before the value because a spin box clamps to its range. The signal is
    // connected after both, so the starting value does not count as the customer's page change and
    // does not reach the gauge, which is not created yet.
    m_pageCount->setRange(m_productType.minPages(), m_productType.maxPages());
    m_pageCount->setSingleStep(std::max(1, m_productType.pageStep()));
    m_pageCount->setValue(m_productType.minPages());
    // A type with one fixed page count leaves nothing to choose.
    m_pageCount->setEnabled(m_productType.minPages() != m_productType.maxPages());
    connect(m_pageCount, &QSpinBox::valueChanged, this, &ETAutoBookDialog::pageCountChanged);

    setupSlider();

    // The box exists only for a book that already has pages. Elsewhere a null m_startFromScratch
    // means the same as a checked box: no present pages are kept.
    if (m_existingPages >= 1) {
        m_startFromScratch = new QCheckBox(tr("Mit leerem Fotobuch starten (vorhandene Inhalte überschreiben)"), group);
        m_startFromScratch->setChecked(true);
        connect(m_startFromScratch, &QCheckBox::toggled, this, &ETAutoBookDialog::startFromScratchToggled);
        grid->addWidget(m_startFromScratch, 2, 0);
    } else {
        grid->addItem(new QSpacerItem(0, 0), 2, 0);
    }
    return group;
}

// Adds one radio button for each related type the theme allows. The button's id is the binding
// number that bindingChanged receives, and m_bindingTypes leads from the button back to the full
// type for bindingType.
void ETAutoBookDialog::createBindingButtons(QWidget *parent, QLayout *row)
{
    m_bindingGroup = new QButtonGroup(this);
    m_bindingGroup->setExclusive(true);
    const int themeBindings = ETPhotoFunControllerFotoBook::instance()->theme().bindings();
    const QList<ETProductType> types = m_productType.relatedTypes(themeBindings);
    // The book's own binding is the one shown; only a book whose type is not offered starts on
    // the first offered type, or on a clamp binding when there is one.
    const bool ownOffered = types.contains(m_productType);
    for (const ETProductType &type : types) {
        auto *button = new QRadioButton(type.bindingName(), parent);
        button->setToolTip(type.bindingDescription());
        m_bindingGroup->addButton(button, type.binding());
        m_bindingTypes.insert(button, type);
        row->addWidget(button);
        // When the book's own type is missing, both the first type and one with binding 1 can
        // match. The group is exclusive, so the button checked later wins and binding 1 takes over
        // from the first.
        const bool checked = ownOffered ? type == m_productType : (type == types.first() || type.binding() == 1);
        if (checked)
            button->setChecked(true);
    }
    // idClicked reports clicks and not setChecked, so preselecting a button does not run
    // bindingChanged.
    connect(m_bindingGroup, &QButtonGroup::idClicked, this, &ETAutoBookDialog::bindingChanged);
}

// Derives the slider's range, in tenths, from the numbers of image areas in the type's layouts.
// With layouts of 1 to 6 areas and a typeClassNumber of 5, the upper end is min(6, 5) - 1 = 4 and
// the range is 10 to 40.
void ETAutoBookDialog::setupSlider()
{
    int lowest = 1000;
    int highest = 0;
    for (const ETPhotoFunTemplate *layout : ETPhotoFunTemplateRegistry::instance()->layoutTemplates(m_productType)) {
        lowest = std::min(lowest, layout->imageAreaCount());
        highest = std::max(highest, layout->imageAreaCount());
    }
    // A type without layouts still gets a usable slider: one picture a page.
    if (highest == 0) {
        lowest = 1;
        highest = 1;
    }
    // The outer max keeps the range from turning upside down: if every layout has 2 areas, the
    // subtraction gives 1 and the upper end goes back to 2.
    const int upper = std::max(lowest, std::min(highest, m_productType.typeClassNumber()) - 1);
    m_slider->setRange(lowest * 10, upper * 10);
    m_slider->setSingleStep(1);
    m_slider->setTickInterval(10);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // The slider clamps this to its range, so a range of 10 to 10 starts at 10. The connections
    // follow afterwards, as the gauge does not exist yet.
    m_slider->setValue(30);
    connect(m_slider, &QSlider::sliderMoved, this, &ETAutoBookDialog::imagesPerPageChanged);
    // Releasing the handle where it was picked up changes no value, yet it still makes the average
    // the control used last.
    connect(m_slider, &QSlider::sliderReleased, this, &ETAutoBookDialog::imagesPerPageChanged);
    connect(m_slider, &QSlider::valueChanged, this, &ETAutoBookDialog::imagesPerPageChanged);
}

int ETAutoBookDialog::pictureCount() const
{
    return m_imageModel ? m_imageModel->rowCount() : 0;
}

int ETAutoBookDialog::averageTenths() const
{
    return m_slider ? m_slider->value() : 30;
}

int ETAutoBookDialog::existingPagesKept() const
{
    return m_startFromScratch && !m_startFromScratch->isChecked() ? m_existingPages : 0;
}

// With the lead, the builder's count for this product type is used, which is what the page
// calculations need. Without it, the plain page count of the content is returned, which is the
// number shown to the customer.
int ETAutoBookDialog::contentPages(bool withLead) const
{
    if (!m_contentTab)
        return 0;
    const ETPhotoFunTemplateList content = m_contentTab->chosenContent();
    return withLead ? ETAutoBookBuilder::contentPageCount(content, m_productType) : content.pageCount();
}

// The pages left for pictures: 26 pages with 8 kept and 4 of content leave 14. The result can be
// zero or negative when the content outgrows the book, so callers that divide by it must check
// first.
int ETAutoBookDialog::freePages() const
{
    return m_pageCount->value() - existingPagesKept() - contentPages(true);
}

// For 50 pictures on 14 pages, 500 / 14 gives 35, and the remainder adds one, so the result is 36.
// For 10 pictures on 50 pages the sum gives 3, which is raised to 10, one picture a page.
int ETAutoBookDialog::averageTenthsFor(int pictures, int pages)
{
    if (pages <= 0)
        return 30;
    int tenths = pictures * 10 / pages;
    if (pictures % pages != 0)
        ++tenths;
    return std::max(tenths, 10);
}

// Adding 34 before dividing by 35 rounds up. 100 pictures give 1034 / 35 = 29 pages; with a
// smallest count of 26 and no pages taken, the loop goes on to 34, which is 26 + 8.
int ETAutoBookDialog::recommendedPages(int pictures, int takenPages, int minPages, int maxPages)
{
    int pages = (pictures * 10 + 34) / 35 + takenPages;
    if (pages >= maxPages)
        return maxPages;
    // Returning here also keeps the difference in the loop below from being negative.
    if (pages < minPages)
        return minPages;
    while ((pages - minPages) % 8 != 0)
        ++pages;
    // The steps can run past the largest count: with a range of 26 to 30, 29 pages would become 34
    // and are cut back to 30.
    return std::min(pages, maxPages);
}

int ETAutoBookDialog::recommendedPageCount() const
{
    return recommendedPages(pictureCount(), existingPagesKept() + contentPages(true), m_pageCount->minimum(),
                            m_pageCount->maximum());
}

// Without the blocker, valueChanged would run imagesPerPageChanged and record the average as the
// customer's choice. An average beyond the slider's range stops at its end, and the gauge then
// shows the book as over or under filled.
void ETAutoBookDialog::adjustSlider()
{
    const QSignalBlocker quiet(m_slider);
    const int tenths = averageTenthsFor(pictureCount(), freePages());
    m_slider->setValue(std::clamp(tenths, m_slider->minimum(), m_slider->maximum()));
}

// Blocks valueChanged, since pageCountChanged would otherwise record a recommended count as the
// customer's own.
void ETAutoBookDialog::setPageCountQuietly(int pages)
{
    const QSignalBlocker quiet(m_pageCount);
    m_pageCount->setValue(pages);
}

void ETAutoBookDialog::imagePoolChanged()
{
    // The list starts afresh also when only its icons change size: that changes no picture.
    const ETImageList pool = m_imageModel->images();
    // Without this test, moving the icon size slider would replace a page count the customer had
    // set with the recommended one.
    if (pool == m_pool)
        return;
    m_pool = pool;
    m_lastControl = PicturePool;
    // The page count has to be set before the slider, because adjustSlider works from the free
    // pages and these are read from the page box.
    setPageCountQuietly(recommendedPageCount());
    adjustSlider();
    updateGauge();
    // isComplete depends on whether there are pictures.
    checkWindowControls();
}

// The customer's page count stands and the average follows it.
void ETAutoBookDialog::pageCountChanged()
{
    m_lastControl = PageControl;
    adjustSlider();
    updateGauge();
}

// The customer's average stands and the page count is left alone; pages this leaves over are
// counted by reservedPages.
void ETAutoBookDialog::imagesPerPageChanged()
{
    m_lastControl = ImagesPerPageControl;
    updateGauge();
}

// Keeping or dropping the present pages changes the space so much that the recommendation starts
// afresh, replacing a page count or average set by hand, provided there are pictures.
void ETAutoBookDialog::startFromScratchToggled()
{
    m_lastControl = PicturePool;
    updatePagesAndGauge();
}

// Recalculates around the control used last: after a change of pictures both page count and slider
// follow, after a page change just the slider, and after a change of the average neither. Without
// pictures just the text is renewed.
void ETAutoBookDialog::updatePagesAndGauge()
{
    if (pictureCount() == 0) {
        updateShowCountPicturesLabel();
        return;
    }
    if (m_lastControl == PicturePool) {
        setPageCountQuietly(recommendedPageCount());
        adjustSlider();
    } else if (m_lastControl == PageControl) {
        adjustSlider();
    }
    updateGauge();
}

// Like the two setters below, this just records the control. Nothing is recalculated until the
// next update.
void ETAutoBookDialog::setLRUImagePool()
{
    m_lastControl = PicturePool;
}

void ETAutoBookDialog::setLRUPageControl()
{
    m_lastControl = PageControl;
}

void ETAutoBookDialog::setLRUImagesPerPage()
{
    m_lastControl = ImagesPerPageControl;
}

// A level of 1.0 means that the pictures fill the free pages at the chosen average. 50 pictures on
// 14 pages at 3.0 give about 1.19, more than fit; at 3.6 they give about 0.99.
void ETAutoBookDialog::updateGauge()
{
    const int free = freePages();
    // Without a free page the book is full whatever the pictures.
    const double level = free <= 0 ? 1.0 : double(pictureCount()) / free / (averageTenths() / 10.0);
    m_gauge->setLevel(level);
    m_gauge->update();
    updateShowCountPicturesLabel();
}

void ETAutoBookDialog::deleteSelectedImages()
{
    // The selected rows are turned into images before anything is removed, so rows moving up
    // during the removal cannot lead to the wrong pictures.
    m_imageModel->removeImages(m_imageModel->imagesAt(m_imageView->selectionModel()->selectedIndexes()));
}

void ETAutoBookDialog::updateLastDraggedDirectory(const QString &directory)
{
    m_lastDraggedDirectory = directory;
}

int ETAutoBookDialog::countImageSpacesWithCurrentSettings()
{
    // Multiplied before dividing, so the tenths are not lost: 36 * 14 / 10 gives 50 places.
    return averageTenths() * freePages() / 10;
}

// The free pages the pictures do not need at the customer's average. With 14 free pages, 30
// pictures at 3.0 need 10, so 4 are in reserve. After any other control the result is 0, since the
// average was then not the customer's last choice.
int ETAutoBookDialog::reservedPages() const
{
    if (m_lastControl != ImagesPerPageControl)
        return 0;
    const int reserved = freePages() - pictureCount() * 10 / averageTenths();
    return reserved < 1 ? 0 : reserved;
}

QString ETAutoBookDialog::averageText(int tenths)
{
    return tr("(Ø %1 Bilder/Seite)").arg(ETApplicationConfig::instance()->locale().toString(tenths / 10.0, 'f', 1));
}

// Picks one of three texts: a warning that the content does not fit, an invitation to add
// pictures, or the recommendation, joined by the customer's own settings where they differ from
// it.
void ETAutoBookDialog::updateShowCountPicturesLabel()
{
    const int average = averageTenths();
    m_averageLabel->setText(tr(" (%1)").arg(ETApplicationConfig::instance()->locale().toString(average / 10.0, 'f', 1)));
    const int pages = m_pageCount->value();
    const int kept = existingPagesKept();
    const int content = contentPages(true);
    // At least two pages must stay free for pictures, the same limit as in okPressed. Past this
    // point freePages is therefore 2 or more.
    if (pages - 2 < kept + content) {
        m_explanation->setText(tr("<b><i>Die gewählten Inhalte passen nicht in das Buch. Löschen Sie zunächst Inhalte, "
                                  "oder bestellen Sie mehr Seiten!</i></b>"));
        return;
    }
    const int pictures = pictureCount();
    if (pictures == 0) {
        // Nothing to spread yet: no count and no average, the way to the pictures instead.
        QString text = tr("<b>Noch keine Bilder gewählt:</b> Ziehen Sie Ihre Bilderordner oder einzelne Bilder in "
                          "das Feld darunter.");
        appendTakenPages(&text, content);
        m_explanation->setText(text);
        return;
    }
    const int recommended = recommendedPageCount();
    const int recommendedAverage = averageTenthsFor(pictures, recommended - kept - content);
    QString recommendation;
    // An average of 10 means no more than one picture a page, so there may be pages without one.
    // arg() fills every place with the lowest number, so the picture count goes into both %1: 10
    // pictures on at most 10 of 26 pages.
    if (recommendedAverage == 10) {
        recommendation = tr("<b>Empfehlung:</b> %1 Bilder werden auf maximal %1 von %3 Seiten verteilt %4.")
                             .arg(pictures)
                             .arg(recommended - content - kept)
                             .arg(averageText(recommendedAverage));
    } else {
        recommendation = tr("<b>Empfehlung:</b> %1 Bilder werden auf %2 Seiten verteilt %3.")
                             .arg(pictures)
                             .arg(recommended - content - kept)
                             .arg(averageText(recommendedAverage));
    }

    const int spaces = countImageSpacesWithCurrentSettings();
    // 50 pictures on 14 pages at 3.0 find 42 places, so 8 are missing and 42 are placed.
    const int missing = pictures - spaces;
    const int reserved = reservedPages();
    const int free = freePages();
    QString setting;
    if (m_lastControl == PageControl || m_lastControl == ImagesPerPageControl || missing > 0) {
        const int placed = std::min(spaces, pictures);
        // Pages in reserve mean that the pictures all fit, so just the other branch has to mention
        // pictures left out.
        if (reserved >= 1) {
            setting = tr("<b>Ihre Einstellungen:</b> %1 Bilder werden auf %2 von %3 Seiten verteilt %4.")
                          .arg(placed)
                          .arg(free - reserved)
                          .arg(free)
                          .arg(averageText(average));
        } else {
            setting = tr("<b>Ihre Einstellung:</b> %1 Bilder werden auf %2 Seiten verteilt %3")
                          .arg(placed)
                          .arg(free)
                          .arg(averageText(average));
            // %2 is the lowest place number in this text, so the single arg() fills it.
            setting += missing >= 1 ? tr(", <b>%2</b> nicht. ").arg(missing) : QStringLiteral(". ");
        }
    }
    QString text = recommendation;
    // Settings that match the recommendation and leave nothing over would just repeat it, so they
    // are not shown.
    if (!setting.isEmpty() && (average != recommendedAverage || reserved > 0 || missing > 0)) {
        // Compares in tenths whether even the largest book at the highest average can hold the
        // pictures. With a slider maximum of 40 and 98 pages, that ends at 392 pictures.
        if (m_slider->maximum() * m_pageCount->maximum() < pictures * 10)
            text = setting + QStringLiteral("<br>") + tr("<b>Empfehlung:</b> Bestellen Sie mehrere Bücher.");
        else
            text = recommendation + QStringLiteral("<br>") + setting;
    }
    appendTakenPages(&text, content);
    m_explanation->setText(text);
}

// The content parameter, counted with the lead, just decides whether the line appears. The number
// shown is the count without the lead.
void ETAutoBookDialog::appendTakenPages(QString *text, int content) const
{
    if (content > 0)
        *text += tr("<br><b>Die redaktionellen Inhalte belegen %1 Seiten.</b>").arg(contentPages(false));
    if (m_startFromScratch && !m_startFromScratch->isChecked() && m_existingPages > 0)
        *text += tr("<br><b>Die bereits vorhandenen Inhalte belegen %1 Seiten.</b>").arg(m_existingPages);
}

// If the new range cuts off the current page count, the page box changes its value and
// pageCountChanged runs, which makes the pages the control used last.
void ETAutoBookDialog::bindingChanged(int binding)
{
    m_productType = m_productType.withBinding(binding);
    m_pageCount->setRange(m_productType.minPages(), m_productType.maxPages());
}

// Just the help tab without pictures counts as incomplete. On the other tabs an empty list passes
// here and is dealt with in okPressed.
bool ETAutoBookDialog::isComplete()
{
    return tabWidget()->currentIndex() != 0 || pictureCount() > 0;
}

// Content that leaves fewer than two free pages keeps the dialog open and moves to the tab at
// index 1.
void ETAutoBookDialog::okPressed()
{
    if (m_pageCount->value() - 2 < existingPagesKept() + contentPages(true)) {
        ETRequesterController::instance()->warnContentTooLarge();
        tabWidget()->setCurrentIndex(1);
        return;
    }
    // The conditions are tried in order, so the question about an empty book comes up just when
    // there are no pictures and a content tab exists with nothing chosen. Declining it leaves the
    // dialog open.
    if (pictureCount() > 0 || !m_contentTab || m_contentTab->chosenCount() > 0
        || ETRequesterController::instance()->askEmptyFotoBook())
        ETTabDialog::okPressed();
}

ETImageList ETAutoBookDialog::selectedImages() const
{
    return m_imageModel->images();
}

int ETAutoBookDialog::pageCount() const
{
    return m_pageCount->value();
}

double ETAutoBookDialog::imagesPerPage() const
{
    return averageTenths() / 10.0;
}

ETProductType ETAutoBookDialog::bindingType() const
{
    QAbstractButton *checked = m_bindingGroup->checkedButton();
    // A theme that offers no binding leaves the book as it is: no book can be made of the
    // unknown type.
    return checked ? m_bindingTypes.value(checked) : m_productType;
}

ETPhotoFunTemplateList ETAutoBookDialog::chosenContent() const
{
    return m_contentTab ? m_contentTab->chosenContent() : ETPhotoFunTemplateList();
}

bool ETAutoBookDialog::startFromScratch() const
{
    return !m_startFromScratch || m_startFromScratch->isChecked();
}
