#pragma once

#include "ui/etmodefactory.h"

#include <QPointer>

class ETPhotoFunController;
class ETPhotoFunControllerCard;
class ETPhotoFunControllerGift;
class ETPhotoFunControllerSingleSheet;
class ETPhotoFunPagesView;
class QComboBox;
class QFrame;
class QGridLayout;
class QPushButton;
class QStackedWidget;
class QWidget;

// Builds the editor screen of one product kind once and ties it to the kind's program mode
// and editor controller: a tab widget whose page holds the spread strip, the canvas, the
// tool panel right of it and the bottom bar. The widgets belong to their Qt parents; the
// controller keeps those it switches in its numbered control groups.
class ETPhotoFunFactory : public ETModeFactory
{
    Q_OBJECT

public:
    // Control groups of the editor screens, shared with the editor controllers.
    enum ControlGroup {
        ZoomInGroup = 15,
        ZoomOutGroup = 16,
        NewAreaGroup = 19,
        DeleteAreaGroup = 20,
        CalendarStripGroup = 21,
        TabWidgetGroup = 22,
        NextDoublePageGroup = 23,
        PreviousDoublePageGroup = 24,
        PageCountGroup = 26,
        BindingGroup = 28,
        NewDoublePageGroup = 29,
        SaveGroup = 31,
        UndoGroup = 34,
        RedoGroup = 35,
        QualityLightGroup = 45,
    };

    // Every factory is named "photofun"; the preview's has no controller.
    explicit ETPhotoFunFactory(ETPhotoFunController *controller);

    // Puts the mode widget on the mode stack and gives the mode its controller, head-bar
    // button and multi-selection flag; runs once, when the main window's modes are built.
    void build() override;

    // The page of the program mode: here a plain widget holding the pages view.
    virtual QWidget *createModeWidget(QWidget *parent);
    // The frame around the editing canvas: here an empty plain widget.
    virtual QWidget *createPagesView(QWidget *parent);
    virtual int programModeId() const = 0;
    virtual ETPhotoFunController *controller() const;
    // The editor's whole working area: here an empty widget.
    virtual QWidget *createEditorWidget(QWidget *parent);

    // The canvas of the built screen; null before and for factories without one.
    ETPhotoFunPagesView *pagesView() const;

    // Builders of single widgets; each creates the widget on the parent and connects it to
    // the editor controller (a button without controller is not connected).
    QPushButton *createZoomInButton(QWidget *parent) const;
    QPushButton *createZoomOutButton(QWidget *parent) const;
    QPushButton *createPreviousDoublePageButton(QWidget *parent) const;
    QPushButton *createNextDoublePageButton(QWidget *parent) const;
    QWidget *createQualityLight(QWidget *parent) const;
    QPushButton *createNewTextAreaButton(QWidget *parent) const;
    QPushButton *createNewImageAreaButton(QWidget *parent) const;
    QPushButton *createDeleteButton(QWidget *parent) const;
    QPushButton *createNewDoublePageButton(QWidget *parent) const;
    QPushButton *createUndoButton(QWidget *parent) const;
    QPushButton *createRedoButton(QWidget *parent) const;
    QPushButton *createSettingsButton(QWidget *parent) const;
    QPushButton *createPreviewButton(QWidget *parent) const;
    QPushButton *createSaveButton(QWidget *parent) const;
    QPushButton *createLeaveEditorButton(QWidget *parent) const;
    QPushButton *createToOrderButton(QWidget *parent) const;
    QComboBox *createBindingComboBox(QWidget *parent) const;
    QComboBox *createPageCountComboBox(QWidget *parent) const;

protected:
    void setPagesView(ETPhotoFunPagesView *view);
    // A button of the buttons factory, unconnected.
    QPushButton *createFactoryButton(const QString &text, QWidget *parent, const QKeySequence &shortcut) const;
    // A QPushButton made directly, with the shortcut.
    QPushButton *createPlainButton(const QString &text, QWidget *parent, const QKeySequence &shortcut) const;
    // Adds to the controller's control group; nothing without controller.
    void addToGroup(int group, QWidget *widget) const;

private:
    ETPhotoFunController *m_editor;
    QPointer<QWidget> m_pagesView;
};

// The editor screen the four product kinds share: a tab widget whose page holds the spread
// strip, the canvas with the tool panel right of it and the bottom bar.
class ETPhotoFunFactoryEditor : public ETPhotoFunFactory
{
    Q_OBJECT

public:
    using ETPhotoFunFactory::ETPhotoFunFactory;

    QWidget *createModeWidget(QWidget *parent) override;
    // The pages view in a frame, attached to the controller.
    QWidget *createPagesView(QWidget *parent) override;
    QWidget *createEditorWidget(QWidget *parent) override;

protected:
    // The translated title of the editor tab.
    virtual QString editorTabTitle() const = 0;
    // The strip of spreads above the canvas; none for products without spreads.
    virtual QWidget *createDoublePageStrip(QWidget *parent);
    virtual QFrame *createToolPanel(QWidget *parent);
    virtual QFrame *createBottomBar(QWidget *parent) = 0;
    // The size label, looked up under the translation key of the panel.
    virtual QString sizeLabelText() const;

    QFrame *createToolPanelFrame(QWidget *parent, QGridLayout **layout) const;
    // Size and quality rows, shared by every kind.
    void addSizeAndQualityRows(QFrame *panel, QGridLayout *layout) const;
    // Navigation, new areas and delete of the kinds with spreads; "Neue Seite" on request.
    void addSpreadRows(QFrame *panel, QGridLayout *layout, bool withNewDoublePage) const;
    // Undo and redo; their colour role for the kinds without spreads.
    void addUndoRedoRows(QFrame *panel, QGridLayout *layout, bool coloured) const;
    QFrame *createBottomBarFrame(QWidget *parent) const;
};

class ETPhotoFunFactoryFotoBook : public ETPhotoFunFactoryEditor
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryFotoBook *instance();
    int programModeId() const override;

protected:
    QString editorTabTitle() const override;
    QFrame *createToolPanel(QWidget *parent) override;
    QFrame *createBottomBar(QWidget *parent) override;
    QString sizeLabelText() const override;

private:
    ETPhotoFunFactoryFotoBook();
};

class ETPhotoFunFactoryCalendar : public ETPhotoFunFactoryEditor
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryCalendar *instance();
    int programModeId() const override;

protected:
    QString editorTabTitle() const override;
    QWidget *createDoublePageStrip(QWidget *parent) override;
    QFrame *createBottomBar(QWidget *parent) override;

private:
    ETPhotoFunFactoryCalendar();
};

// Cards and gifts have no spreads: no strip, no navigation, no new areas and no delete
// button; their bottom bar offers the product's sizes.
class ETPhotoFunFactorySingleSheet : public ETPhotoFunFactoryEditor
{
    Q_OBJECT
public:
    explicit ETPhotoFunFactorySingleSheet(ETPhotoFunControllerSingleSheet *controller);

    // A stacked widget of an empty label and the size box; the kind's controller fills the
    // box and shows it when there are sizes to choose from.
    QStackedWidget *createSizeSelector(QWidget *parent, QComboBox **box = nullptr) const;

protected:
    QWidget *createDoublePageStrip(QWidget *parent) override;
    QFrame *createToolPanel(QWidget *parent) override;
    QFrame *createBottomBar(QWidget *parent) override;
};

class ETPhotoFunFactoryGift : public ETPhotoFunFactorySingleSheet
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryGift *instance();
    int programModeId() const override;
    ETPhotoFunControllerGift *kindController() const;

protected:
    QString editorTabTitle() const override;

private:
    ETPhotoFunFactoryGift();
};

class ETPhotoFunFactoryCard : public ETPhotoFunFactorySingleSheet
{
    Q_OBJECT
public:
    static ETPhotoFunFactoryCard *instance();
    int programModeId() const override;
    ETPhotoFunControllerCard *kindController() const;

protected:
    QString editorTabTitle() const override;

private:
    ETPhotoFunFactoryCard();
};
