/*
 * Builds the two-pane picker for a theme's editorial content and hands on what the customer
 * picked. Each pane pairs a template model with a list view: the left model is filtered by
 * category, kind, product type and page type, the right one takes what is dropped on it. A reset
 * of the right model is passed on as updatePagesAndGauge, and chosenContent and chosenCount read
 * straight from that same model, so no second copy of the choice has to be kept in step. The
 * theme's download address is checked when the tab is built and again at each click.
 */
#include "autobook/etautobookdialogtabcontent.h"

#include "core/etplatformindependent.h"
#include "document/etphotofunpageproperties.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "ui/etphotofuntemplatelistview.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Both a host and an http or https scheme are required, so an empty address or one that points to
// a local file is turned down.
bool contentAddressIsWeb(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

ETAutoBookDialogTabContent::ETAutoBookDialogTabContent(QWidget *parent, const ETProductType &productType)
    : QSplitter(parent)
{
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(5, 5, 5, 5);
    leftLayout->setSpacing(5);
    auto *download = new QPushButton(tr("mehr herunterladen..."), left);
    connect(download, &QPushButton::clicked, this, &ETAutoBookDialogTabContent::downloadMoreBackgrounds);
    // Only a theme with a web address to download from can offer more.
    download->setEnabled(contentAddressIsWeb(ETPhotoFunControllerFotoBook::instance()->theme().contentDownloadUrl()));
    leftLayout->addWidget(download);
    m_offeredModel = new ETPhotoFunTemplateListModel(this);
    m_offeredModel->category = QStringLiteral("Themeninhalt");
    m_offeredModel->kindMask = ETPhotoFunTemplate::FotoBookKind;
    m_offeredModel->setProductType(productType, false);
    m_offeredModel->setPageType(ETPhotoFunPageProperties::NormalPage);
    m_offeredView = new ETPhotoFunTemplateListView(left);
    m_offeredView->setModel(m_offeredModel);
    leftLayout->addWidget(m_offeredView);

    auto *right = new QWidget(this);
    auto *rightGrid = new QGridLayout(right);
    rightGrid->setContentsMargins(5, 5, 5, 5);
    rightGrid->setSpacing(5);
    rightGrid->setColumnStretch(0, 1);
    // Row 1 holds the chosen list and takes the spare height; the explanation above and the button
    // below keep theirs.
    rightGrid->setRowStretch(1, 1);
    auto *group = new QGroupBox(tr("Exklusive Themeninhalte"), right);
    auto *groupLayout = new QVBoxLayout(group);
    auto *explanation = new QLabel(
        tr("<qt>Hier finden Sie exklusive Themeninhalte für Ihr Fotobuch mit offiziellen Fotos und interessanten "
           "Fakten. Unter der Schaltfläche \"Inhalte\" im Bearbeitungsmodus können Sie jederzeit weitere Inhalte "
           "herunterladen.<p><b>Um Inhalte auszuwählen, ziehen Sie die Vorschaubilder aus dem linken in den rechten "
           "weißen Bereich.</b></qt>"),
        group);
    explanation->setWordWrap(true);
    groupLayout->addWidget(explanation);
    rightGrid->addWidget(group, 0, 0);
    // The chosen list starts empty: it finds nothing until templates are dropped on it.
    m_chosenModel = new ETPhotoFunTemplateListModel(this);
    m_chosenModel->category = QStringLiteral("Hintergrund");
    m_chosenModel->setPageType(ETPhotoFunPageProperties::NormalPage);
    m_chosenModel->setProductType(productType, false);
    m_chosenView = new ETPhotoFunTemplateListView(right);
    m_chosenView->setModel(m_chosenModel);
    m_chosenView->enableDrops();
    rightGrid->addWidget(m_chosenView, 1, 0);
    auto *remove = new QPushButton(tr("Inhalt aus Auswahl entfernen"), right);
    connect(remove, &QPushButton::clicked, this, &ETAutoBookDialogTabContent::deleteSelectedContent);
    rightGrid->addWidget(remove, 2, 0, Qt::AlignLeft);

    addWidget(left);
    addWidget(right);
    // Stretch factors go by position in the splitter, so both panes must have been added in this
    // order: 0 is the offered side, 1 the chosen side, which gets the larger share.
    setStretchFactor(0, 2);
    setStretchFactor(1, 5);

    // Connected after the models are set up, so resets raised by the filter settings above reach
    // neither the views' resizeIcons nor the tab's listeners. The last of the three joins signal
    // to signal: only a model reset announces a changed choice.
    connect(m_offeredModel, &QAbstractItemModel::modelReset, m_offeredView, &ETPhotoFunTemplateListView::resizeIcons);
    connect(m_chosenModel, &QAbstractItemModel::modelReset, m_chosenView, &ETPhotoFunTemplateListView::resizeIcons);
    connect(m_chosenModel, &QAbstractItemModel::modelReset, this, &ETAutoBookDialogTabContent::updatePagesAndGauge);
}

ETPhotoFunTemplateList ETAutoBookDialogTabContent::chosenContent() const
{
    return m_chosenModel->templates();
}

int ETAutoBookDialogTabContent::chosenCount() const
{
    return m_chosenModel->rowCount();
}

void ETAutoBookDialogTabContent::deleteSelectedContent()
{
    // The selected indexes are turned into templates first, because model indexes stop being
    // reliable once the model changes.
    const ETPhotoFunTemplateList selected =
        m_chosenModel->templatesAt(m_chosenView->selectionModel()->selectedIndexes());
    m_chosenModel->removeTemplates(selected);
}

void ETAutoBookDialogTabContent::downloadMoreBackgrounds()
{
    const QUrl address = ETPhotoFunControllerFotoBook::instance()->theme().contentDownloadUrl();
    // Checked again although the button is disabled for other addresses: its state was set once in
    // the constructor, while the theme is read afresh here, and this public slot can be called
    // without the button.
    if (!contentAddressIsWeb(address)) {
        qWarning().noquote() << QStringLiteral("ETAutoBookDialogTabContent: refused to open the content address \"%1\"")
                                    .arg(address.toString());
        return;
    }
    ETPlatformIndependent::instance()->openUrl(address);
}
