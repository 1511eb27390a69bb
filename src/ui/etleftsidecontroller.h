#pragma once

#include "items/etorderableitemlist.h"
#include "templates/ettheme.h"
#include "ui/etcontroller.h"

#include "browse/etfolderview.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>

class ETImage;
class ETPhotoFunTemplateSelectionController;
class ETImageListModel;
class ETSortWidget;

// The controller of the left panel: the picture tab "Bilder" with the folder tree, the list
// selector and the thumbnail list, and the template tabs that the editors show. It owns the
// picture lists (the current folder, the clipboard and search results), switches the list
// shown, hands the selected pictures to the current program mode and arranges the template
// tabs of each editor. The left-side factory builds the widgets and stores them here; until
// then every operation that needs one does nothing.
class ETLeftSideController : public ETController
{
    Q_OBJECT

public:
    static ETLeftSideController *instance();
    // Test-only: deletes the controller with its lists; the next instance() starts afresh.
    static void resetForTests();
    ~ETLeftSideController() override;

    // Stored by the left-side factory.
    void setListSelector(QComboBox *selector) { m_listSelector = selector; }
    void setTabWidget(QTabWidget *tabs) { m_tabWidget = tabs; }
    void setLayoutPage(QWidget *page) { m_layoutPage = page; }
    void setBackgroundPage(QWidget *page) { m_backgroundPage = page; }
    void setPicturePage(QWidget *page) { m_picturePage = page; }
    void setProductPage(QWidget *page) { m_productPage = page; }
    void setCalendariumPage(QWidget *page) { m_calendariumPage = page; }
    void setContentsPage(QWidget *page) { m_contentsPage = page; }
    void setThumbnailView(QAbstractItemView *view) { m_thumbnailView = view; }
    void setFolderView(ETFolderView *view) { m_folderView = view; }

    QComboBox *listSelector() const { return m_listSelector; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    QAbstractItemView *thumbnailView() const { return m_thumbnailView; }
    ETFolderView *folderView() const { return m_folderView; }
    QWidget *layoutPage() const { return m_layoutPage; }
    QWidget *backgroundPage() const { return m_backgroundPage; }
    QWidget *picturePage() const { return m_picturePage; }
    QWidget *productPage() const { return m_productPage; }
    QWidget *calendariumPage() const { return m_calendariumPage; }
    QWidget *contentsPage() const { return m_contentsPage; }

    // The list of the display name; null for none.
    ETImageListModel *list(const QString &name) const { return m_lists.value(name); }
    ETImageListModel *currentDirectoryList() const;
    ETImageListModel *clipboardList() const;
    ETImageListModel *searchResultList() const;
    // The list the thumbnail view shows; null without a view.
    ETImageListModel *shownList() const;

    void selectDirectoryInTree(const QString &path);
    ETOrderableItemList currentDirectoryItems() const;
    ETOrderableItemList selectedItems() const;
    void showCurrentDirectory();
    void showSearchResults(const ETOrderableItemList &items);
    // Shows the picture selected in the list of its folder; a folder that is not shown yet
    // is read first, away from the window's thread, and the picture selected when it is in.
    void showItemInDirectory(ETImage *photo);
    void addToClipboard(ETImage *photo);
    void removeFromClipboard(const ETOrderableItemList &items);
    // There is no list of the photo book's content: nothing happens.
    void setPhotoBookContents(const ETOrderableItemList &items);
    QStringList listNames() const;
    QString listName(ETImageListModel *list) const;

    void setupCardTabs();
    void setupPhotoBookTabs();
    void setupCalendarTabs();
    void showProductTab();
    void removeTemplateTabs();

public slots:
    void loadDirectory(const QString &path);
    // The folder the tree reports: its pictures are shown in the current folder's list. A
    // folder the list holds already is not read again, so that what a caller selected in it
    // stays (the tree reports a folder it was asked to select once it has answered).
    void showDirectory(const QString &path);
    void addSelectedItems();
    void checkAddButton();
    void selectAll();
    void setImageListModel(const QString &name);
    void changeTheme(const ETTheme &theme);
    // The colour sorter's window: made on the first call for the list shown then and shown;
    // later calls show it again when it is hidden.
    void invokeSorter();
    // The pictures chosen in the colour sorter become the selection of the thumbnail list.
    void addSelectedItemsSorter();

public:
    // The colour sorter's window; null until invokeSorter made it.
    ETSortWidget *sortWidget() const;

signals:
    void resizeIcons(int size);
    void enableContentDownload(bool enable);
    void enableBackgroundDownload(bool enable);
    void imageListChanged(const ETOrderableItemList &items);
    void currentImageChanged(ETOrderableItem *item);

private:
    ETLeftSideController();

    // The picture showItemInDirectory() waits for, selected once its folder is in the list.
    void selectItemToShow();
    // Shows the list in the thumbnail view; the list shown before.
    ETImageListModel *showList(ETImageListModel *list, bool acceptDrops);
    // Binds the selection controller to the editor of the template kind: its product type and
    // its double-click on a template, and the kind of templates offered.
    void connectEditor(int templateKind, ETPhotoFunTemplateSelectionController *selection);
    void addPage(QWidget *page, const QString &title);
    void removePage(QWidget *page);

    QPointer<QComboBox> m_listSelector;
    QPointer<QTabWidget> m_tabWidget;
    QPointer<QWidget> m_layoutPage;
    QPointer<QWidget> m_backgroundPage;
    QPointer<QWidget> m_picturePage;
    QPointer<QWidget> m_productPage;
    QPointer<QWidget> m_calendariumPage;
    QPointer<QWidget> m_contentsPage;
    QPointer<QAbstractItemView> m_thumbnailView;
    QMap<QString, ETImageListModel *> m_lists;
    QPointer<ETFolderView> m_folderView;
    QPointer<ETSortWidget> m_sortWidget;
    QPointer<ETImage> m_itemToShow;
};
