#pragma once

#include "catalog/etproducttype.h"
#include "document/ettemplateinsertionstrategy.h"
#include "items/etorderableitem.h"
#include "items/etorderableitemlist.h"
#include "templates/etcurrenteditor.h"
#include "templates/ettheme.h"
#include "ui/etcontrolgroup.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

class ETImage;
class ETPhotoFunArea;
class ETPhotoFunImage;
class ETPhotoFunPage;
class ETPhotoFunTemplate;
class ETProgramMode;
class ETUndoManager;
class QPushButton;

// Base of every screen controller. It fixes what the application controller and the
// program modes call on the current controller (leaving, activation, save and load, undo,
// the clipboard, adding items) with harmless defaults, and keeps numbered control groups:
// widgets and actions of one control that one call changes together.
class ETController : public QObject, public ETCurrentEditor
{
    Q_OBJECT

public:
    // `features` is a bit mask that screens test on the current controller (256: image
    // backgrounds are offered).
    explicit ETController(int features, QObject *parent = nullptr, const QString &name = QString());
    ~ETController() override;

    int features() const { return m_features; }

    // Whether the screen may be left for the target mode; null stands for ending the program.
    virtual bool mayLeaveTo(ETProgramMode *target);
    virtual void activate();
    virtual ETUndoManager *undoManager();
    virtual void save();
    virtual void load();
    virtual void undo();
    virtual void redo();
    virtual void clipboardCut();
    virtual void clipboardCopy();
    virtual void clipboardPaste();
    virtual void showPreview();
    void showFirstPage() override;
    ETTheme theme() const override;
    // True when theme() is the theme "normal".
    virtual bool isNormalTheme() const;
    virtual QList<ETPhotoFunPage *> pages() const;
    virtual void setImageBackground(ETPhotoFunPage *page, ETPhotoFunImage *image, bool wholeSpread);
    virtual void setImageBackground(ETPhotoFunPage *page, ETImage *image, bool wholeSpread, bool fromArea);
    // Spreads the template over the pages the strategy names; nothing here.
    virtual void setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool force,
                                       ETTemplateInsertionStrategy strategy);
    // Shows the next place of the current product that holds the photo; nothing here.
    virtual void findImageUse(ETImage *photo);
    ETProductType productType() const override;
    virtual ETPhotoFunArea *activeArea() const;
    virtual ETPhotoFunPage *activePage() const;

    // True for the ids 5, 7, 9, 11, 13 and 15; false for no mode.
    static bool isOrderMode(const ETProgramMode *mode);
    // True for no mode or the id 16.
    static bool isNoMode(const ETProgramMode *mode);
    // Brackets around larger changes; nothing to do here.
    static void beginUpdate();
    static void endUpdate();

    // The group of the id, created empty on first request.
    ETControlGroup *controlGroup(int id);
    void addWidget(int id, QWidget *widget);
    // Widgets first, then every action of the group, each made checkable.
    void setEnabled(int id, bool enabled);
    void setComboItems(int id, const QStringList &items, const QString &current);
    void setComboText(int id, const QString &text);
    void setComboIndex(int id, int index);
    void setLabelText(int id, const QString &text);
    void update(int id);
    void setTabText(int id, int index, const QString &text);
    void setFixedHeight(int id, int height);
    QPushButton *pushButton(int id);
    void setCheckBoxChecked(int id, bool checked);
    void setAmount(int id, int value);
    // Always the quality-light group (45), whatever groups the screen uses otherwise.
    void setQualityLight(int value);

    static constexpr int QualityLightGroup = 45;

public slots:
    virtual void addList(const ETOrderableItemList &items);

private:
    int m_features;
    QMap<int, ETControlGroup *> m_controlGroups;
};
