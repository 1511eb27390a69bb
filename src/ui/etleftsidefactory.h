#pragma once

#include "ui/etfactory.h"

class QTabWidget;
class QWidget;

// Builds the left panel of the main window once: the picture tab "Bilder" (through
// ETLeftSideFactoryImageTab) and the template pages of the editors, all stored in the
// left-side controller, which arranges the tabs per mode.
class ETLeftSideFactory : public ETFactory
{
    Q_OBJECT

public:
    ETLeftSideFactory();

    QTabWidget *createImageTabs(QWidget *parent);

protected:
    // The template pages (layout, background, product, calendarium, theme contents), each a
    // view on its template selection controller, stored in the left-side controller.
    void createTemplatePages(QTabWidget *tabs);
};

// Builds the picture tab: the folder tree over the list selector and the thumbnail list,
// and below them the icon-size slider with the buttons "Alles auswählen" and "Hinzufügen".
class ETLeftSideFactoryImageTab : public ETFactory
{
    Q_OBJECT

public:
    ETLeftSideFactoryImageTab();

    QWidget *createPicturePage(QWidget *parent);
    QWidget *createUpperPart(QWidget *parent);
    QWidget *createFolderTree(QWidget *parent);
    QWidget *createListPart(QWidget *parent);
    QWidget *createBottomPart(QWidget *parent);
};
