#pragma once

#include <QListView>

class ETController;
class QMenu;

// The strip of page or spread pictures of an editor: it shows the page list model or the
// spread list model, lets spreads be dragged within it, takes pictures and templates dropped
// on a page or spread, and offers to insert an empty spread or remove one.
class ETPhotoFunPageListView : public QListView
{
    Q_OBJECT

public:
    explicit ETPhotoFunPageListView(QWidget *parent = nullptr);

    // The entries of the strip's menu for the controller: an editor that inserts and removes
    // spreads gets "Neue Doppelseite einfügen" (unless its active page continues a content
    // of several pages from the page before) and "Doppelseite entfernen"; others get none.
    static void fillContextMenu(QMenu *menu, ETController *controller);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
};
