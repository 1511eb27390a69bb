#pragma once

#include "ui/etmodefactory.h"

class ETOrderFotoController;
class ETOrderProxyView;
class QGridLayout;
class QWidget;

// Builds the photo-print mode of the basket: mode 5 for the type mask with bit 1 (photo
// prints and posters, 33), mode 6 otherwise (budget prints, 128). The page holds the
// controls for the selected print lines, the list of lines, the basket-wide options and
// the way to the order summary; the mode's controller is made with the factory and lives
// on with the mode.
class ETOrderModeFactory : public ETModeFactory
{
    Q_OBJECT

public:
    explicit ETOrderModeFactory(int typeMask);

    int typeMask() const { return m_typeMask; }
    int modeId() const;
    ETOrderFotoController *fotoController() const { return m_controller; }
    // The list made by build(); null before.
    ETOrderProxyView *listView() const { return m_view; }
    void build() override;

    // The page without installing it in a mode.
    QWidget *createPage();

private:
    bool isBudget() const { return m_typeMask == 128; }
    QString tabTitle() const;
    QWidget *createControls(QWidget *parent);
    QWidget *createFormatBox(QWidget *parent);
    QWidget *createOptimizationBox(QWidget *parent);
    QWidget *createList(QWidget *parent);
    QWidget *createOptions(QWidget *parent);
    void addPaperRow(QGridLayout *grid, QWidget *parent);
    void addQualityLegend(QGridLayout *grid, QWidget *parent);
    QWidget *createDvdPart(QWidget *parent);
    QWidget *createWebAlbumPart(QWidget *parent);
    QWidget *createBottomRow(QWidget *parent);

    int m_typeMask;
    ETOrderFotoController *m_controller;
    ETOrderProxyView *m_view = nullptr;
};
