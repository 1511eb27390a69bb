#pragma once

#include <QListView>

class ETPhotoFunTemplate;
class ETPhotoFunTemplateListModel;
class QMenu;

// The icon grid of a template list model. Templates drag out of it; it takes template drops
// only once enableDrops() was called. Its context menu applies a normal-page layout to all
// inner pages, or to the left, right, top or bottom ones, of the current editor's product.
class ETPhotoFunTemplateListView : public QListView
{
    Q_OBJECT

public:
    explicit ETPhotoFunTemplateListView(QWidget *parent = nullptr);

    ETPhotoFunTemplateListModel *templateModel() const;
    void enableDrops();
    bool dropsEnabled() const { return m_dropsEnabled; }

    // The context menu for the template, owned by the caller; each entry's data is its
    // insertion strategy. Null when the template gets no menu: no template, a theme
    // content or foreground mask, no normal page type, no current editor or a one-page one.
    QMenu *createContextMenu(ETPhotoFunTemplate *photoFunTemplate);
    // Carries out the chosen entry of that menu; nothing for no entry.
    static void applyMenuChoice(ETPhotoFunTemplate *photoFunTemplate, const QAction *chosen);

public slots:
    virtual void resizeIcons();

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_dropsEnabled = false;
};
