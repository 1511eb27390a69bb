#pragma once

#include "catalog/etproducttype.h"
#include "items/etimagelist.h"
#include "templates/etphotofuntemplatelist.h"
#include "ui/ettabdialog.h"

#include <QMap>
#include <QSize>

class ETAutoBookDialogTabContent;
class ETAutoBookDialogTabHelp;
class ETAutoBookDialogTabOptions;
class ETFolderView;
class ETFotoBookGauge;
class ETIconSizeSlider;
class ETImageListModel;
class ETImageListView;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QSplitter;

// The dialog in which the customer gathers the pictures of an automatic photo book and
// sets the book up: binding, pages, the average number of pictures a page, whether the
// present content is replaced, theme content pages and the selection and layout options.
// While he works it recommends a page count, shows how full the book will be and says in
// a sentence what will happen.
class ETAutoBookDialog : public ETTabDialog
{
    Q_OBJECT

public:
    // Which control the customer changed last; the recommendations follow it.
    enum LastControl {
        NoControl = 0,
        PicturePool = 1,
        PageControl = 2,
        ImagesPerPageControl = 3,
    };

    ETAutoBookDialog(QWidget *parent, const ETProductType &productType, int existingPages);

    // Read by the builder after an accepted run.
    ETImageList selectedImages() const;
    int pageCount() const;
    double imagesPerPage() const;
    int reservedPages() const;
    // The type of the checked binding; the dialog's type when no binding is offered.
    ETProductType bindingType() const;
    ETPhotoFunTemplateList chosenContent() const;
    bool startFromScratch() const;
    QString lastDraggedDirectory() const { return m_lastDraggedDirectory; }
    ETAutoBookDialogTabOptions *optionsTab() const { return m_optionsTab; }

    bool isComplete() override;

    // The average a page, in tenths, for the pictures on the pages: 30 without pages,
    // else rounded up to a tenth and at least one picture.
    static int averageTenthsFor(int pictures, int pages);
    // The recommended page count for the pictures at 3.5 a page, the pages taken by present
    // and content pages added, kept inside the type's range and rounded up to 8-page steps
    // above its smallest count.
    static int recommendedPages(int pictures, int takenPages, int minPages, int maxPages);

    // The widgets, for the tests and the screenshots.
    ETImageListModel *imageListModel() const { return m_imageModel; }
    ETImageListView *imageListView() const { return m_imageView; }
    ETFolderView *folderView() const { return m_folderView; }
    QSlider *imagesPerPageSlider() const { return m_slider; }
    QSpinBox *pageCountBox() const { return m_pageCount; }
    QCheckBox *startFromScratchBox() const { return m_startFromScratch; }
    QButtonGroup *bindingButtons() const { return m_bindingGroup; }
    QLabel *explanationLabel() const { return m_explanation; }
    QLabel *averageLabel() const { return m_averageLabel; }
    ETFotoBookGauge *gauge() const { return m_gauge; }
    ETAutoBookDialogTabContent *contentTab() const { return m_contentTab; }
    ETAutoBookDialogTabHelp *helpTab() const { return m_helpTab; }
    QWidget *picturesTab() const { return m_picturesTab; }
    int lastControl() const { return m_lastControl; }

signals:
    void iconsResized(const QSize &size);
    void resizeIcons(int size);

public slots:
    void okPressed() override;
    void updatePagesAndGauge();
    void updateGauge();
    void deleteSelectedImages();
    void updateShowCountPicturesLabel();
    void updateLastDraggedDirectory(const QString &directory);
    void setLRUImagePool();
    void setLRUPageControl();
    void setLRUImagesPerPage();
    void imagePoolChanged();
    void pageCountChanged();
    void imagesPerPageChanged();
    // The number of pictures the book takes with the current settings.
    int countImageSpacesWithCurrentSettings();
    void startFromScratchToggled();
    void bindingChanged(int binding);

private slots:
    // Widens the folder panel, within a bound, until the folder names shown fit into it.
    void widenFolderPanel();

private:
    QWidget *createPicturesTab();
    QWidget *createBookSettings(QWidget *parent);
    void createBindingButtons(QWidget *parent, QLayout *row);
    void setupSlider();
    void takeStartPictures();

    int pictureCount() const;
    // The slider value in tenths of a picture a page.
    int averageTenths() const;
    // The pages of present content that stay.
    int existingPagesKept() const;
    // The pages of the chosen content, with the lead page where the book type needs one.
    int contentPages(bool withLead) const;
    int freePages() const;
    int recommendedPageCount() const;
    // The slider follows the pictures on the free pages, without counting as the customer's change.
    void adjustSlider();
    void setPageCountQuietly(int pages);
    static QString averageText(int tenths);
    // The lines naming the pages that chosen and kept content take.
    void appendTakenPages(QString *text, int content) const;

    ETProductType m_productType;
    int m_existingPages;
    QString m_lastDraggedDirectory;
    QMap<QAbstractButton *, ETProductType> m_bindingTypes;
    int m_lastControl = NoControl;
    // The pictures when the list changed last.
    ETImageList m_pool;

    ETAutoBookDialogTabHelp *m_helpTab = nullptr;
    ETAutoBookDialogTabContent *m_contentTab = nullptr;
    ETAutoBookDialogTabOptions *m_optionsTab = nullptr;
    QWidget *m_picturesTab = nullptr;
    // The folder panel beside the pictures.
    QSplitter *m_picturesSplitter = nullptr;
    ETFolderView *m_folderView = nullptr;
    ETImageListView *m_imageView = nullptr;
    ETImageListModel *m_imageModel = nullptr;
    ETIconSizeSlider *m_iconSlider = nullptr;
    QSlider *m_slider = nullptr;
    QSpinBox *m_pageCount = nullptr;
    QCheckBox *m_startFromScratch = nullptr;
    QButtonGroup *m_bindingGroup = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_averageLabel = nullptr;
    ETFotoBookGauge *m_gauge = nullptr;
};
