#pragma once

#include "catalog/etproducttype.h"
#include "templates/etphotofuntemplatelist.h"

#include <QSplitter>

class ETPhotoFunTemplateListModel;
class ETPhotoFunTemplateListView;
class QPushButton;

// The "Inhalte" tab of the automatic photo book: the theme's editorial content pages on
// the left, the ones the customer drags over on the right, in his order. The dialog counts
// their pages and the builder places them before the pictures.
class ETAutoBookDialogTabContent : public QSplitter
{
    Q_OBJECT

public:
    ETAutoBookDialogTabContent(QWidget *parent, const ETProductType &productType);

    // The chosen content templates, in the customer's order.
    ETPhotoFunTemplateList chosenContent() const;
    int chosenCount() const;

    ETPhotoFunTemplateListModel *offeredModel() const { return m_offeredModel; }
    ETPhotoFunTemplateListModel *chosenModel() const { return m_chosenModel; }
    ETPhotoFunTemplateListView *offeredView() const { return m_offeredView; }
    ETPhotoFunTemplateListView *chosenView() const { return m_chosenView; }

signals:
    // The chosen content changed.
    void updatePagesAndGauge();

public slots:
    void deleteSelectedContent();
    // Opens the theme's content download page in the browser; only web addresses are opened.
    void downloadMoreBackgrounds();

private:
    ETPhotoFunTemplateListModel *m_offeredModel;
    ETPhotoFunTemplateListModel *m_chosenModel;
    ETPhotoFunTemplateListView *m_offeredView;
    ETPhotoFunTemplateListView *m_chosenView;
};
