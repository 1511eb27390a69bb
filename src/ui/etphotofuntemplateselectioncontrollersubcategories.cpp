/*
 * Keeps a tab's combo box, colour bar and template list in step. A new page type, product, theme
 * or program mode leads to fillComboBox(), which refills the box by purpose and ends in
 * updateSubCategory(), where the model gets its filter and subCategoryChanged() is emitted.
 * Colours take a second path, from the source given to setConfigSource() through setColorConfig()
 * to the model. The texts of the box entries are also compared to recognise them, so entries and
 * comparisons must both go through text().
 */
#include "ui/etphotofuntemplateselectioncontrollersubcategories.h"

#include "core/etplatformindependent.h"
#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "ui/etcontroller.h"
#include "ui/etmodeswitchboard.h"

#include <QComboBox>
#include <QDebug>
#include <QWidget>

ETPhotoFunTemplateSelectionControllerSubCategories::ETPhotoFunTemplateSelectionControllerSubCategories(
    const QString &category)
    : m_model(new ETPhotoFunTemplateListModel)
{
    m_model->category = category;
    m_model->kindMask = 4;
    m_model->flag = true;
}

ETPhotoFunTemplateSelectionControllerSubCategories::~ETPhotoFunTemplateSelectionControllerSubCategories()
{
    delete m_model;
}

void ETPhotoFunTemplateSelectionControllerSubCategories::setComboBoxPurpose(ComboBoxPurpose purpose)
{
    m_comboPurpose = purpose;
    fillComboBox();
}

void ETPhotoFunTemplateSelectionControllerSubCategories::setPageType(int pageType)
{
    if (pageType == m_pageType)
        return;
    // The base call comes before the refill, because addSubCategoriesAndSelect() asks for the
    // sub-categories of m_pageType.
    ETPhotoFunTemplateSelectionController::setPageType(pageType);
    // One bit shared with CoverPageTypes is enough to treat the page as a cover.
    setComboBoxPurpose(pageType & CoverPageTypes ? CoverPurpose : SubCategoryPurpose);
    updatePageButtons();
}

void ETPhotoFunTemplateSelectionControllerSubCategories::setProductType(const ETProductType &productType)
{
    if (productType == m_productType)
        return;
    // The base call comes first here too: fillCoverList() reads the binding from m_productType.
    ETPhotoFunTemplateSelectionController::setProductType(productType);
    fillComboBox();
}

void ETPhotoFunTemplateSelectionControllerSubCategories::setTheme(const ETTheme &)
{
    fillComboBox();
}

void ETPhotoFunTemplateSelectionControllerSubCategories::programModeChanged()
{
    fillComboBox();
    updatePageButtons();
}

// Opening the tab refills nothing, since the box already follows page type, product, theme and
// program mode.
void ETPhotoFunTemplateSelectionControllerSubCategories::aboutToShow(int)
{
}

ETPhotoFunEditorTarget *ETPhotoFunTemplateSelectionControllerSubCategories::downloadEditor() const
{
    switch (m_templateType) {
    case 4:
    case 256:
        return ETPhotoFunEditorTarget::forKind(m_templateType);
    case 1:
    case 8:
        // Cards and gifts share the card editor.
        return ETPhotoFunEditorTarget::forKind(1);
    default:
        return nullptr;
    }
}

void ETPhotoFunTemplateSelectionControllerSubCategories::fillComboBox()
{
    switch (m_comboPurpose) {
    case SubCategoryPurpose:
        fillSubCategories();
        break;
    case CoverPurpose:
        fillCoverList();
        break;
    default:
        qWarning("ETPhotoFunTemplateSelectionControllerLayouts::fillComboBox() unbekannte purpose");
        break;
    }
}

void ETPhotoFunTemplateSelectionControllerSubCategories::fillSubCategories()
{
    if (!m_subCategoryBox)
        return;
    setTabTitle(text("Hintergrund"));
    m_subCategoryBox->clear();
    addSubCategoriesAndSelect();
}

void ETPhotoFunTemplateSelectionControllerSubCategories::fillCoverList()
{
    if (!m_subCategoryBox)
        return;
    m_subCategoryBox->clear();
    const int binding = m_productType.binding();
    setTabTitle(binding == 1 || binding == 512 || binding == 1024 ? text("Einband") : text("Hintergrund"));
    if (binding == 1 && m_comboPurpose == CoverPurpose) {
        m_subCategoryBox->addItem(text("Leinencover"));
        // Linen has no colours: the bar goes and the colour chosen on it is forgotten.
        m_subCategoryBox->setEnabled(false);
        showColorBar(false);
        // The linen entry is the sole one, so it is both the remembered choice and, through the
        // next call, the model's filter.
        m_currentSubCategory = m_subCategoryBox->itemText(0);
        updateSubCategory(m_subCategoryBox->currentText());
        return;
    }
    addSubCategoriesAndSelect();
}

// Appends to the box without checking or clearing it, so a caller must make sure that it exists
// and is empty, as both fill methods do.
void ETPhotoFunTemplateSelectionControllerSubCategories::addSubCategoriesAndSelect()
{
    m_subCategoryBox->addItem(text("Auswahl einschränken..."));
    const QString multicolor = text("Multicolor");
    bool hasMulticolor = false;
    const QStringList found = subCategories(m_pageType);
    // A single sub-category would not narrow anything: the box then holds one entry, the prompt,
    // and is disabled. With two found it holds three and is enabled. A lone "Multicolor" therefore
    // does not raise the colour bar either.
    if (found.size() > 1) {
        for (const QString &subCategory : found) {
            m_subCategoryBox->addItem(subCategory);
            hasMulticolor = hasMulticolor || subCategory == multicolor;
        }
    }
    m_subCategoryBox->setEnabled(m_subCategoryBox->count() > 1);
    showColorBar(hasMulticolor);
    if (hasMulticolor)
        m_subCategoryBox->setCurrentIndex(m_subCategoryBox->findText(multicolor, Qt::MatchFixedString));
    else
        m_currentSubCategory = m_subCategoryBox->itemText(0);
    // Called directly, so that the filter is set and the signal goes out even if the box's index
    // did not change or nobody listens to the box.
    updateSubCategory(m_subCategoryBox->currentText());
}

void ETPhotoFunTemplateSelectionControllerSubCategories::activeSubCategoryChanged(const QString &text)
{
    if (m_subCategoryBox && (m_comboPurpose == SubCategoryPurpose || m_comboPurpose == CoverPurpose))
        updateSubCategory(text);
}

// The body calls the method text(), which a parameter of the same name would hide.
void ETPhotoFunTemplateSelectionControllerSubCategories::updateSubCategory(const QString &chosen)
{
    if (m_comboPurpose != CoverListPurpose && m_comboPurpose != SubCategoryPurpose && m_comboPurpose != CoverPurpose)
        return;
    // This entry is a command and not a filter: it opens the download page, and the box then goes
    // back to the last real choice in m_currentSubCategory.
    if (chosen == text("mehr...")) {
        const ETController *editor = ETModeSwitchboard::instance()->currentController();
        if (!editor)
            return;
        const QUrl url = editor->theme().backgroundDownloadUrl();
        // Theme files come from outside: only web pages are opened from them.
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            ETPlatformIndependent::instance()->openUrl(url);
        else if (url.isValid())
            qWarning().noquote() << QStringLiteral("Download-Adresse des Themas nicht geöffnet: %1").arg(url.toString());
        if (m_subCategoryBox)
            m_subCategoryBox->setCurrentIndex(m_subCategoryBox->findText(m_currentSubCategory, Qt::MatchFixedString));
        return;
    }
    // The prompt leaves the filter null, which stands for no narrowing. "Multicolor" gives the
    // filter "Multicolor" and a bar 50 pixels high. If there is a box, the filter comes from its
    // current text and not from the argument.
    QString filter;
    if (chosen != text("Auswahl einschränken..."))
        filter = m_subCategoryBox ? m_subCategoryBox->currentText() : chosen;
    showColorBar(chosen == text("Multicolor"));
    m_currentSubCategory = chosen;
    m_model->setSubCategoryFilter(filter);
    emit subCategoryChanged(filter);
}

void ETPhotoFunTemplateSelectionControllerSubCategories::showColorBar(bool shown)
{
    // The cast yields null without a source, after the source was destroyed, or if it is no
    // widget; the model's colour then stays as it is.
    auto *bar = qobject_cast<QWidget *>(m_colorSource.data());
    if (!bar)
        return;
    bar->setFixedHeight(shown ? 50 : 0);
    // Hiding replaces the colour by (-1, -1) and passes that on, so an old colour stops filtering.
    // Showing the bar again sends the same pair until a new colour is chosen.
    if (!shown)
        m_colorConfig = ETPhotoFunTemplateConfig(-1, -1);
    m_model->templateConfigChanged(m_colorConfig);
}

void ETPhotoFunTemplateSelectionControllerSubCategories::setConfigSource(QObject *source)
{
    // Drops both the slot and the relay of the old source; otherwise its colours would still reach
    // the model.
    if (m_colorSource)
        disconnect(m_colorSource, nullptr, this, nullptr);
    m_colorSource = source;
    if (!source)
        return;
    // The source is known just as a QObject, so the signal is looked up by its text at run time
    // and the signature must match exactly. This connection is made before the relay: Qt calls
    // them in that order, so listeners to the relayed signal find the model already updated.
    connect(source, SIGNAL(configSelected(ETPhotoFunTemplateConfig)), this,
            SLOT(setColorConfig(ETPhotoFunTemplateConfig)));
    connect(source, SIGNAL(configSelected(ETPhotoFunTemplateConfig)), this,
            SIGNAL(configSelected(ETPhotoFunTemplateConfig)));
}

void ETPhotoFunTemplateSelectionControllerSubCategories::setColorConfig(const ETPhotoFunTemplateConfig &config)
{
    m_colorConfig = config;
    m_model->templateConfigChanged(config);
}
