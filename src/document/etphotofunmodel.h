#pragma once

#include "catalog/etproductset.h"
#include "catalog/etproducttype.h"
#include "document/etmemento.h"
#include "document/etphotofunpagebundle.h"
#include "catalog/etphotofunpagegeometry.h"
#include "templates/ettheme.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

struct ETWriteFailure;
class ETImage;
class ETPhotoFunAreaGeometry;
class ETPageEditor;
class QMimeData;
class ETPhotoFunPage;
class ETPhotoFunPageListModel;
struct ETProjectReading;
class ETPhotoFunTemplate;
struct ETPreparedSwap;
class ETProductAbstract;

// A designed photo product: its product type, theme and project file, its page list
// model with the pages in print order, and the page bundles shown together. It takes and
// restores snapshots of itself for the undo history.
class ETPhotoFunModel : public QObject
{
    Q_OBJECT

public:
    explicit ETPhotoFunModel(QObject *parent = nullptr);
    // Deletes the page list model and with it the pages.
    ~ETPhotoFunModel() override;

    QFileInfo fileInfo() const { return m_fileInfo; }
    void setFileInfo(const QFileInfo &file) { m_fileInfo = file; }
    virtual QString fileSuffix() const;

    // Reads the project file (or older photo-book file) named by fileInfo(). False, with the
    // document untouched, when the file is missing or cannot be taken over (loadFailure()
    // says why); a load pushes a save point.
    virtual bool load();
    // The same from that file as read beforehand (ETProjectReading), away from the window's
    // thread for the window.
    bool load(const ETProjectReading &reading);
    // Loads the file as read (see loadFromFile).
    void loadFrom(const ETProjectReading &reading);
    // Why the last load refused its file.
    enum LoadFailure { NoLoadFailure, FileUnreadable, FileOfNewerVersion, ProductUnknown };
    LoadFailure loadFailure() const { return m_loadFailure; }
    // The readers name the cause when they refuse a file.
    void setLoadFailure(LoadFailure failure) { m_loadFailure = failure; }
    // Read from another file than the one its file info names (an older photo-book file, or
    // a project named ".qpc" or ".qpg") and not saved since: that name is only the suggestion
    // for the first save, which asks for a name, and the document counts as unsaved.
    bool needsFileName() const { return m_needsFileName; }
    // Empties the file info and clears every page; the pages stay.
    virtual void reset();
    // Saves to the current project file.
    bool save();
    // Saves to the current project file; after a failure the user hears why and may try
    // again, as after "Speichern unter...". False when he gave up.
    bool saveOfferingRetry();
    // Copies the pictures into the side folder beside the file (the areas show the copies
    // from then on) and writes the project file (the previous one stays intact when that
    // fails). Only after the file was written are the side-folder pictures this project
    // wrote before and no longer uses deleted, but none that undo or redo can bring back:
    // those go when the undo history is emptied without having brought them back, or with
    // the document. Pictures whose files are gone are reported after saving. The writer's
    // result; a failed save takes back the copies it made and says why in one box, a save
    // the customer cancelled says nothing.
    virtual bool save(const QFileInfo &file);
    // Writes a copy of the product to another file (the basket's copy) with the pictures
    // copied into that file's side folder. The document stays as it was: its pictures, its
    // own file, what it knows of its side folder and its save point. A failed copy leaves
    // none of its pictures behind; why a file could not be written goes to `failure` when
    // given.
    bool saveCopy(const QFileInfo &file, ETWriteFailure *failure = nullptr);
    // Each kind asks for a file name; true only when a file was written.
    virtual bool saveAs();
    // The side folder of a project file: its complete base name, "_", its suffix and
    // "-Dateien".
    static QString sideFolderName(const QFileInfo &file);
    // Why a project cannot be saved as that file, in the customer's words: its side folder,
    // the longest name that goes with it, must fit the file system's limit for a name. Empty
    // when it can.
    static QString saveNameRefusal(const QFileInfo &file);
    // A project file is being read: the spreads keep the stacking it gives.
    bool isLoading() const { return m_loading; }
    // The files of the pictures that were gone at the last save.
    QStringList missingPicturesOfLastSave() const { return m_missingPictures; }
    // Whether the customer ended the last save (or copy) while its pictures were copied
    // ("Abbrechen" of the waiting box): nothing was written, and nothing is to be told.
    bool saveWasCancelled() const { return m_saveCancelled; }

    ETProductType productType() const { return m_productType; }
    // Stores the type and announces it, also when it is the current one.
    virtual void setProductType(const ETProductType &type);
    // A copy of the document's theme from the theme list (the default theme when unknown).
    ETTheme theme() const;
    QString themeId() const { return m_themeId; }
    void setThemeId(const QString &id) { m_themeId = id; }
    // Takes the theme and announces its identifier.
    virtual void initTheme(const ETTheme &theme);

    // Lays the product out anew from a preview template of the kind's template kind: its
    // product type, one page of each page type the type configuration gives for a new
    // product, the bundles and the plain theme. A template of another kind is refused.
    virtual void setTemplate(ETPhotoFunTemplate *photoFunTemplate);
    // Removes all pages and creates the product type's pages for a new product.
    virtual void setupPages(ETPhotoFunTemplate *photoFunTemplate = nullptr);
    // Changes the product so that its covers take the template; the base document cannot.
    virtual bool convert(const ETPhotoFunTemplate *photoFunTemplate);
    // The catalogue product the document is an instance of; the kinds know theirs, the
    // base none.
    virtual ETProductAbstract *product() const;

    ETPhotoFunPageListModel *pageListModel() const { return m_pageListModel.get(); }
    QList<ETPhotoFunPage *> pages() const;
    int numberOfPages() const;
    // Renumbers the pages and answers their number.
    int pageCount();
    int numberOfNormalPages() const;
    int normalPageCount() const { return numberOfNormalPages(); }
    int numberOfUsedPages() const;
    int orientation() const { return m_productType.orientation(); }
    int binding() const { return m_productType.binding(); }
    int minPages() const { return m_productType.minPages(); }
    int maxPages() const { return m_productType.maxPages(); }
    int defaultSellingPages() const { return m_productType.defaultSellingPages(); }
    int pageStep() const { return m_productType.pageStep(); }
    // The editor's grid spacing in page units.
    virtual int gridSpacing() const;
    // Every image area counts the use of its picture again.
    void countImageUses();
    // Marks the present state as saved in the undo history: it is that of the document's file.
    void pushSavePoint();
    // The registry's template of that name or key; null when none is.
    static ETPhotoFunTemplate *templateByName(const QString &name);
    // Pages side by side (photo books) or stacked.
    virtual bool isHorizontal() const;
    ETPhotoFunPageGeometry pageGeometry(int pageType, int pagePosition) const;
    // A new page of the type for that row; it is not inserted.
    virtual ETPhotoFunPage *createPage(int index, int pageType, const ETTheme &theme);
    // Inserts a new page after the row (-1: first); a row at or past the end appends.
    ETPhotoFunPage *insertPage(int afterIndex, int pageType, const ETTheme &theme);
    ETPhotoFunPage *insertPageAfter(const ETPhotoFunPage *page, int pageType, const ETTheme &theme);

    virtual bool pageNumbersVisible() const;
    virtual void setPageNumbersVisible(bool visible);
    virtual QDate startDate() const;
    virtual void setStartDate(const QDate &date);
    virtual QDate secondDate() const;
    virtual void setSecondDate(const QDate &date);

    // Whether the drag data can go where the geometry points.
    virtual bool canDrop(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const;
    // Drops the data there; the requester is the controller that handles the drop.
    virtual bool dropOnPage(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data,
                            ETPageEditor *requester);

    // Stores a copy of the bundle under each of its pages.
    void addPageBundle(const ETPhotoFunPageBundle &bundle);
    // An empty bundle for a page in no bundle.
    ETPhotoFunPageBundle pageBundleFor(const ETPhotoFunPage *page) const;
    // One copy for each page that belongs to a bundle, in page-list order.
    QList<ETPhotoFunPageBundle> pageBundles() const;

    // The kinds that keep a history answer a snapshot; the others none.
    virtual ETMementoPtr createMemento() = 0;
    // Restores product type and theme; the kinds add their own fields.
    virtual void applyMemento(const ETMemento *memento);

public slots:
    // The base document has no bundles.
    virtual void updatePageBundles();

signals:
    // First thing when the document is destroyed, while it is still a whole document; a
    // view that shows it lets go here (QObject::destroyed comes too late to ask it anything).
    void aboutToBeFreed();
    void productTypeChanged(const ETProductType &type);
    void themeChanged(const QString &id);
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void pagesAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void pagesRemoved(const QModelIndex &parent, int first, int last);
    // The page list's count of pages changed (pages added, removed, or an undo step).
    void numOfPagesChanged(uint count);

protected:
    // Loads the file, then points the file info at the ".qpb" beside it, so that a
    // document opened from another suffix is saved as a project file and never over it;
    // such a document needs a file name.
    void loadFromFile(const QFileInfo &file);
    // The template kind bits a preview template needs for this kind (0: any) and its name
    // in the refusal.
    virtual int acceptedTemplateKind() const { return 0; }
    virtual QString acceptedTemplateName() const { return QString(); }
    // The product type a preview template names.
    virtual ETProductType templateProductType(const ETPhotoFunTemplate *photoFunTemplate) const;
    // A new theme with the current identifier changes nothing.
    bool isCurrentTheme(const ETTheme &theme) const { return theme.id() == m_themeId; }
    // Views of the page list start afresh when the product type changes.
    void connectProductTypeToPageList();
    // The file dialog and the save, repeated after a failed save while the user wants to;
    // true only when a file was written.
    bool saveAsWithDialog(const QString &defaultName, const QString &title, const QString &filter);
    // The page count a new product of this kind starts with.
    virtual int newProductPageCount(const ETProductType &type) const;
    // The leading cover pages form one bundle, the other pages pairs, in print order.
    void rebuildPageBundles(bool horizontal);
    // The theme as a snapshot keeps it: the id stays even when no theme file defines it.
    ETTheme themeForMemento() const;

private:
    void replacePages(const QList<int> &pageTypes);
    // The picture files in use that lie in the folder.
    QSet<QString> pictureFilesIn(const QDir &folder) const;
    QList<ETImage *> pictures() const;
    // The files in the folder that undo or redo can bring back: those of the pictures of the
    // undo history and of their copies in the folder.
    static QSet<QString> undoPictureFilesIn(const QDir &folder);
    // Deletes a side-folder picture of this project that nothing uses any more.
    static void removeSideFolderFile(const QString &path);
    // Deletes the side-folder pictures a save kept only for the undo history, as far as
    // neither the document nor the history can show them any more.
    void removeFilesKeptForUndo();
    void reportMissingPictures();
    // The save without a box: on failure the reason is kept for the caller to show.
    bool saveTo(const QFileInfo &file);
    // After a failed save: the areas show their photos again and the copies the save made
    // are deleted, with the side folder when the save made it.
    static void takeBackCopies(const QList<ETPreparedSwap> &swaps, const QSet<QString> &existing,
                               const QString &folderPath, bool folderExisted);
    void reportSaveFailure();
    // Why the last save failed and what to check.
    QString saveFailureText() const;
    // Tells why the last save failed and asks whether to try again; true when the user
    // declines.
    bool retryDeclined() const;

    std::unique_ptr<ETPhotoFunPageListModel> m_pageListModel;
    ETPhotoFunPageBundleMap m_pageBundles;
    QFileInfo m_fileInfo;
    ETProductType m_productType;
    QString m_themeId = QStringLiteral("normal");
    // While a project file is read the stacking it gives is renumbered only once, over
    // whole spreads, when all is read.
    bool m_loading = false;
    // The side-folder pictures the last load or save of this project wrote or found in use;
    // the only ones a later save may delete.
    QSet<QString> m_sideFolderFiles;
    // The side-folder pictures the last save left only because the undo history could
    // bring them back.
    QSet<QString> m_keptForUndo;
    QStringList m_missingPictures;
    // Why the last save failed; empty after a successful one.
    QString m_saveFailure;
    // The failure's text says itself what to check.
    bool m_saveFailureExplained = false;
    bool m_saveCancelled = false;
    LoadFailure m_loadFailure = NoLoadFailure;
    bool m_needsFileName = false;
};

class ETPhotoFunModelFotoBook : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelFotoBook(QObject *parent = nullptr);
    explicit ETPhotoFunModelFotoBook(const QFileInfo &file);

    bool saveAs() override;
    bool pageNumbersVisible() const override;
    void setPageNumbersVisible(bool visible) override;
    ETMementoPtr createMemento() override;
    void applyMemento(const ETMemento *memento) override;
    // Base, then the spine text follows the type.
    void setProductType(const ETProductType &type) override;
    // The theme's cover and its default page layout go onto the pages.
    void initTheme(const ETTheme &theme) override;
    void setupPages(ETPhotoFunTemplate *photoFunTemplate = nullptr) override;
    // The offer for the type and the number of normal pages.
    ETProductAbstract *product() const override;

    QStringList relatedBindingNames(int bindingMask) const;
    // The book in the same size with the named binding, after asking the user; false for
    // no such type, the current one or a refused conversion.
    bool convertToBinding(const QString &bindingName);
    // The conversion to a book type, with or without the user's questions.
    bool convertToProductType(const ETProductType &target, bool interactive);
    // The book type the cover template's page types ask for, after asking the user.
    bool convert(const ETPhotoFunTemplate *photoFunTemplate) override;
    // The page list model's change, asking before pages with content go when asked; then
    // the spine text follows and normalPageCountChanged() tells the editor.
    int setNormalPageCount(int count, bool ask);
    // The book type a cover template of those page types asks for in the orientation; the
    // unknown type for any other mask. A book whose type already takes full covers keeps
    // its type for a full-cover template.
    static ETProductType bookTypeForCover(int coverPageTypes, int orientation,
                                          const ETProductType &current = ETProductType());
    // Page counts go in steps of 8 from the smallest.
    int pageCountForIndex(int index) const;
    int pageCountIndex(int count) const;
    QStringList pageCountLabels() const;
    // One centred spine text on the spine when the theme and the type want one, none else.
    void updateSpineText();
    // The fixed layout a new book gives the page in its place: an empty full cover at the
    // back, the title layout of the book's orientation on a full front cover, the empty
    // spine; empty for every other page.
    QString newCoverLayout(const ETPhotoFunPage *page) const;
    // Gives those of the pages that are covers their fixed layouts.
    void dressNewCovers(const QList<ETPhotoFunPage *> &pages);

public slots:
    void updatePageBundles() override;

signals:
    // After a change of the number of normal pages, once the spine text followed.
    void normalPageCountChanged();

protected:
    int newProductPageCount(const ETProductType &type) const override;
    int acceptedTemplateKind() const override;
    QString acceptedTemplateName() const override { return QStringLiteral("FOTOBOOKPREVIEW"); }

private:
    // 3 when page numbers are printed, else 0.
    int m_pageNumberFlag = 0;
};

class ETPhotoFunModelCalendar : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelCalendar(QObject *parent = nullptr);
    explicit ETPhotoFunModelCalendar(const QFileInfo &file);

    bool saveAs() override;
    void initTheme(const ETTheme &theme) override;
    ETProductAbstract *product() const override;
    // Calendars are not converted: false.
    bool convert(const ETPhotoFunTemplate *photoFunTemplate) override;
    bool convertToBinding(const QString &bindingName);
    bool isHorizontal() const override;
    QDate startDate() const override;
    void setStartDate(const QDate &date) override;
    QDate secondDate() const override;
    void setSecondDate(const QDate &date) override;
    ETMementoPtr createMemento() override;
    void applyMemento(const ETMemento *memento) override;

public slots:
    void updatePageBundles() override;

protected:
    int acceptedTemplateKind() const override;
    QString acceptedTemplateName() const override { return QStringLiteral("CALENDARPREVIEW"); }

private:
    void initDates();

    QDate m_startDate;
    QDate m_secondDate;
};

// Greeting cards and gifts: one product type with possibly several offers, told apart by
// the order-text SCALE value kept as the product parameter.
class ETPhotoFunModelProductParameter : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelProductParameter(QObject *parent = nullptr);

    bool saveAs() override;
    void initTheme(const ETTheme &theme) override;
    // An equal type changes nothing; otherwise the parameter names the first offer when the
    // type has several, the offers are announced, then the type is stored.
    void setProductType(const ETProductType &type) override;
    // By the type's name without a parameter, else the offer with that SCALE value.
    ETProductAbstract *product() const override;
    bool isHorizontal() const override;
    void setupPages(ETPhotoFunTemplate *photoFunTemplate = nullptr) override;
    ETMementoPtr createMemento() override;
    // A dropped template that names a product type makes it the product's type, and the
    // drop is made once more for it.
    bool dropOnPage(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data,
                    ETPageEditor *requester) override;
    QString productParameter() const { return m_productParameter; }

public slots:
    void setProductParameter(const QString &parameter) { m_productParameter = parameter; }
    void updatePageBundles() override;

signals:
    void newProductSet(const ETProductSet &products);

protected:
    ETProductType templateProductType(const ETPhotoFunTemplate *photoFunTemplate) const override;
    QString acceptedTemplateName() const override { return QStringLiteral("GiftPREVIEW"); }
    virtual const char *kindName() const = 0;

private:
    QString m_productParameter;
};

class ETPhotoFunModelCard : public ETPhotoFunModelProductParameter
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelCard(QObject *parent = nullptr);
    explicit ETPhotoFunModelCard(const QFileInfo &file);

protected:
    int acceptedTemplateKind() const override;
    const char *kindName() const override { return "Card"; }
};

class ETPhotoFunModelGift : public ETPhotoFunModelProductParameter
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelGift(QObject *parent = nullptr);
    explicit ETPhotoFunModelGift(const QFileInfo &file);

protected:
    int acceptedTemplateKind() const override;
    const char *kindName() const override { return "Gift"; }
};

// A document with the base behaviour only: no file suffix, no snapshot, no catalogue
// product, no bundles.
class ETPhotoFunModelSortedCollection : public ETPhotoFunModel
{
    Q_OBJECT
public:
    explicit ETPhotoFunModelSortedCollection(QObject *parent = nullptr);

    QString fileSuffix() const override { return QString(); }
    ETMementoPtr createMemento() override { return nullptr; }
};
