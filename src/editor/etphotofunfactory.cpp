/*
 * Builds the editor screens for photo books, calendars, gifts and cards and wires their buttons to
 * the kind's controller. build() starts the chain: the mode widget holds a tab, the tab an editor
 * widget, and that one the spread strip, canvas, tool panel and bottom bar. Each kind changes the
 * result by overriding single steps of this chain. Widgets the controller has to reach later are
 * handed to it by group number as they are made. The canvas has to exist before the tool panel,
 * since some of its buttons connect straight to it.
 */
#include "editor/etphotofunfactory.h"

#include "catalog/etproductregistry.h"
#include "core/etappearanceconfig.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpageproperties.h"
#include "editor/etphotofuncanvasservices.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollergift.h"
#include "editor/etphotofundoublepagelistmodel.h"
#include "editor/etphotofunpagelistview.h"
#include "editor/etphotofunpagesview.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"
#include "ui/etqualitylight.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Appearance roles of the editor screens.
constexpr int factoryPreviewButtonRole = ETAppearanceConfig::Outer;
constexpr int factoryPanelRole = ETAppearanceConfig::Inner;
constexpr int factoryTabRole = ETAppearanceConfig::MainBackgroundColor;

// Tool-panel alignments: centred, centred towards the bottom, centred towards the top.
constexpr Qt::Alignment factoryCentred = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment factoryCentredBottom = factoryCentred | Qt::AlignBottom;
constexpr Qt::Alignment factoryCentredTop = factoryCentred | Qt::AlignTop;

constexpr int factoryStripHeight = 105;


} // namespace

// ---------------------------------------------------------------------------------------
// ETPhotoFunFactory

ETPhotoFunFactory::ETPhotoFunFactory(ETPhotoFunController *controller)
    : ETModeFactory("photofun", controller)
    , m_editor(controller)
{
}

ETPhotoFunController *ETPhotoFunFactory::controller() const
{
    return m_editor;
}

// The buttons for new areas ask for the view while they are built and stay unconnected when it is
// null, so setPagesView has to come before them. The cast relies on the stored widget having come
// in through that setter.
ETPhotoFunPagesView *ETPhotoFunFactory::pagesView() const
{
    return static_cast<ETPhotoFunPagesView *>(m_pagesView.data());
}

void ETPhotoFunFactory::setPagesView(ETPhotoFunPagesView *view)
{
    m_pagesView = view;
}

// Calls virtual methods for the mode id and the widget, so it needs a fully constructed factory
// and cannot move into the base constructor.
void ETPhotoFunFactory::build()
{
    const int id = programModeId();
    ETProgramMode *mode = programMode(id);
    mode->addPage(createModeWidget(parentWidget()));
    // Cards and gifts are edited with a single selection; books and calendars allow several.
    mode->setMultiSelectionPossible(id != ModeGiftEditor && id != ModeCardEditor);
    mode->setController(m_editor);
    mode->setModeButton(ETHeadlineController::instance()->homeButton());
    if (m_editor)
        connect(mode, &ETProgramMode::modeActivation, m_editor, &ETPhotoFunController::modeActivated);
}

// The plain frame around the pages view: the stretch of 1 gives the view all the height. The
// editor factories replace it with a tab widget.
QWidget *ETPhotoFunFactory::createModeWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    applyAppearanceColor(widget, factoryPanelRole);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(createPagesView(widget), 1);
    return widget;
}

// An empty panel with a layout; the editor factories override this with the real canvas.
QWidget *ETPhotoFunFactory::createPagesView(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    applyAppearanceColor(widget, factoryPanelRole);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    return widget;
}

QWidget *ETPhotoFunFactory::createEditorWidget(QWidget *parent)
{
    return new QWidget(parent);
}

// Hands the widget to the controller under the group number. Without a controller or widget
// nothing happens, so the create methods call it unchecked and still work for a factory without a
// controller.
void ETPhotoFunFactory::addToGroup(int group, QWidget *widget) const
{
    if (m_editor && widget)
        m_editor->addWidget(group, widget);
}

// Passes no receiver and no slot: each caller connects clicked itself, which lets it choose the
// controller, the canvas or a lambda as the target.
QPushButton *ETPhotoFunFactory::createFactoryButton(const QString &text, QWidget *parent,
                                                    const QKeySequence &shortcut) const
{
    return createConnectedButton(text, parent, nullptr, nullptr, shortcut);
}

QPushButton *ETPhotoFunFactory::createPlainButton(const QString &text, QWidget *parent,
                                                  const QKeySequence &shortcut) const
{
    auto *button = new QPushButton(text, parent);
    // An empty sequence means that the button gets no shortcut at all.
    if (!shortcut.isEmpty())
        button->setShortcut(shortcut);
    return button;
}

QPushButton *ETPhotoFunFactory::createZoomInButton(QWidget *parent) const
{
    QPushButton *button = createPlainButton(tr("+"), parent, QKeySequence(Qt::Key_Plus));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedWidth(40);
    // While the button is held down, clicked is sent again and again, so the zoom goes on until it
    // is released.
    button->setAutoRepeat(true);
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, &ETPhotoFunController::zoomIn);
    addToGroup(ZoomInGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createZoomOutButton(QWidget *parent) const
{
    QPushButton *button = createPlainButton(tr("-"), parent, QKeySequence(Qt::Key_Minus));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedWidth(40);
    // Repeats while held, like the button for zooming in.
    button->setAutoRepeat(true);
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, &ETPhotoFunController::zoomOut);
    addToGroup(ZoomOutGroup, button);
    return button;
}

// Page Up works as the shortcut of this button, so the key turns the spreads back wherever the
// focus is in the window, as long as the button is enabled and visible. Its counterpart below uses
// Page Down.
QPushButton *ETPhotoFunFactory::createPreviousDoublePageButton(QWidget *parent) const
{
    QPushButton *button = createPlainButton(tr("<"), parent, QKeySequence(Qt::Key_PageUp));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedWidth(40);
    applyAppearanceColor(button, factoryPanelRole);
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, &ETPhotoFunController::gotoPreviousDoublePage);
    addToGroup(PreviousDoublePageGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createNextDoublePageButton(QWidget *parent) const
{
    QPushButton *button = createPlainButton(tr(">"), parent, QKeySequence(Qt::Key_PageDown));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedWidth(40);
    applyAppearanceColor(button, factoryPanelRole);
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, &ETPhotoFunController::gotoNextDoublePage);
    addToGroup(NextDoublePageGroup, button);
    return button;
}

// The light has no connection of its own here; the controller gets hold of it through its group.
QWidget *ETPhotoFunFactory::createQualityLight(QWidget *parent) const
{
    auto *light = new ETQualityLight(parent);
    addToGroup(QualityLightGroup, light);
    return light;
}

QPushButton *ETPhotoFunFactory::createNewTextAreaButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Neuer Text"), parent, QKeySequence());
    button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    button->setFixedWidth(84);
    button->setToolTip(tr("Ein Textfeld kann editiert werden,\nindem man einen Doppelklick auf das Feld macht."));
    applyAppearanceColor(button, factoryPanelRole);
    // The click goes to the canvas, not to the controller. The view is looked up once, now: a
    // canvas set later would not be connected to this button.
    if (ETPhotoFunPagesView *view = pagesView())
        connect(button, &QPushButton::clicked, view, &ETPhotoFunPagesView::newTextArea);
    addToGroup(NewAreaGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createNewImageAreaButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Neues Bild"), parent, QKeySequence());
    button->setFixedWidth(84);
    button->setToolTip(tr("Legt einen neuen Bereich für ein Bild an."));
    applyAppearanceColor(button, factoryPanelRole);
    if (ETPhotoFunPagesView *view = pagesView())
        connect(button, &QPushButton::clicked, view, &ETPhotoFunPagesView::newImageArea);
    // Shares its group with the button for new text, so the controller reaches both under one
    // number.
    addToGroup(NewAreaGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createDeleteButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Löschen"), parent, QKeySequence(Qt::Key_Delete));
    button->setFixedWidth(84);
    button->setToolTip(tr("Löscht den Inhalt des aktiven Feldes,\noder das Feld selbst, falls es leer ist."));
    // qOverload<> picks the form of clearOrDeleteArea without arguments; the bare name would be
    // ambiguous for connect.
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, qOverload<>(&ETPhotoFunController::clearOrDeleteArea));
    addToGroup(DeleteAreaGroup, button);
    return button;
}

// Only the photo-book panel asks for this button; the other panels leave its row empty.
QPushButton *ETPhotoFunFactory::createNewDoublePageButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Neue Seite"), parent, QKeySequence());
    button->setToolTip(tr("fügt hier eine leere Doppelseite ein"));
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, &ETPhotoFunController::moveEmptyDoublePagesToFront);
    addToGroup(NewDoublePageGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createUndoButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Rückgängig"), parent, QKeySequence(Qt::CTRL | Qt::Key_Z));
    button->setFixedWidth(84);
    button->setToolTip(tr("Nimmt die letzte Aktion zurück (Tastenkürzel: Strg+Z)"));
    // The lambda calls undo() without arguments, so the checked flag that clicked carries is not
    // passed on. With the editor as context, the connection ends when the editor is destroyed.
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, [editor] { editor->undo(); });
    addToGroup(UndoGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createRedoButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Wiederholen"), parent, QKeySequence(Qt::CTRL | Qt::Key_Y));
    button->setFixedWidth(84);
    button->setToolTip(tr("Wiederholt die letzte zurückgenommene Aktion (Tastenkürzel: Strg+Y)"));
    // Goes through a lambda for the same reason as undo.
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, [editor] { editor->redo(); });
    addToGroup(RedoGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createSettingsButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Einstellungen"), parent, QKeySequence());
    // The slot is looked up by name at run time, so it may be declared in a derived controller
    // only. A wrong or renamed slot shows up as a runtime warning, not as a compile error.
    if (m_editor)
        connect(button, SIGNAL(clicked()), m_editor, SLOT(showSettingsDialog()));
    return button;
}

QPushButton *ETPhotoFunFactory::createPreviewButton(QWidget *parent) const
{
    // The ampersand makes V the mnemonic, so Alt+V presses the button on platforms with mnemonics.
    // A translation sets its own letter.
    QPushButton *button = createFactoryButton(tr("&Vorschau"), parent, QKeySequence());
    if (ETPhotoFunController *editor = m_editor)
        connect(button, &QPushButton::clicked, editor, [editor] { editor->showPreview(); });
    return button;
}

// With a menu set, a press opens the menu. The work therefore hangs on the two actions, and
// clicked stays unconnected.
QPushButton *ETPhotoFunFactory::createSaveButton(QWidget *parent) const
{
    QPushButton *button = createPlainButton(tr("Speichern  "), parent, QKeySequence());
    auto *menu = new QMenu(button);
    QAction *save = menu->addAction(tr("Speichern"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction *saveAs = menu->addAction(tr("Speichern unter..."));
    button->setMenu(menu);
    if (ETPhotoFunController *editor = m_editor) {
        connect(save, &QAction::triggered, editor, [editor] { editor->save(); });
        connect(saveAs, &QAction::triggered, editor, [editor] { editor->saveAs(); });
    }
    addToGroup(SaveGroup, button);
    return button;
}

QPushButton *ETPhotoFunFactory::createLeaveEditorButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Abbrechen"), parent, QKeySequence());
    // The target is the mode switchboard, so this button works without a controller. It calls
    // nothing on the editor itself: what happens to the open product is decided behind
    // raiseHomePage.
    connect(button, &QPushButton::clicked, ETModeSwitchboard::instance(), [] {
        ETModeSwitchboard::instance()->raiseHomePage();
    });
    return button;
}

QPushButton *ETPhotoFunFactory::createToOrderButton(QWidget *parent) const
{
    QPushButton *button = createFactoryButton(tr("Zur Bestellung"), parent, QKeySequence());
    connect(button, &QPushButton::clicked, ETModeSwitchboard::instance(), [] {
        ETModeSwitchboard::instance()->raiseOrderFinishScreen();
    });
    return button;
}

QComboBox *ETPhotoFunFactory::createBindingComboBox(QWidget *parent) const
{
    auto *box = new QComboBox(parent);
    box->setMinimumWidth(120);
    // textActivated is sent only when the user picks an entry, not when code changes the current
    // one. The box can thus be filled and set without calling setBindingType. The slot is found by
    // name at run time.
    if (m_editor)
        connect(box, SIGNAL(textActivated(QString)), m_editor, SLOT(setBindingType(QString)));
    addToGroup(BindingGroup, box);
    return box;
}

QComboBox *ETPhotoFunFactory::createPageCountComboBox(QWidget *parent) const
{
    auto *box = new QComboBox(parent);
    box->setMinimumContentsLength(10);
    box->setMinimumWidth(100);
    // As with the binding box, activated reports only the user's choice. It carries the index of
    // the entry, not the number of pages, so the slot has to translate it.
    if (m_editor)
        connect(box, SIGNAL(activated(int)), m_editor, SLOT(setPagesToComboboxValue(int)));
    addToGroup(PageCountGroup, box);
    return box;
}

// ---------------------------------------------------------------------------------------
// ETPhotoFunFactoryEditor

QWidget *ETPhotoFunFactoryEditor::createModeWidget(QWidget *parent)
{
    // Replaces the plain frame of the base class. The editor widget starts out under the given
    // parent, and addTab moves it into the tab widget, which owns it from then on.
    auto *tabs = new QTabWidget(parent);
    applyAppearanceColor(tabs, factoryTabRole);
    tabs->addTab(createEditorWidget(parent), editorTabTitle());
    addToGroup(TabWidgetGroup, tabs);
    return tabs;
}

QWidget *ETPhotoFunFactoryEditor::createPagesView(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::NoFrame);
    frame->setLineWidth(1);
    auto *layout = new QHBoxLayout(frame);
    // The view gets the controller at construction and is then attached to it, so that both sides
    // know each other before a button is connected.
    auto *view = new ETPhotoFunPagesView(frame, QStringLiteral("photofunpagesview"), controller());
    view->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    view->setMinimumSize(200, 200);
    applyAppearanceColor(view, factoryPanelRole);
    if (ETPhotoFunController *editor = controller())
        editor->attachPagesView(view);
    layout->addWidget(view);
    // From here on pagesView() finds the canvas; the tool panel, built afterwards, depends on it.
    setPagesView(view);
    return frame;
}

// Lays the parts out in a grid of two columns: the strip across row 1, the canvas and the tool
// panel side by side in row 2, the bottom bar across row 3. Only row 2 and column 0 stretch, so a
// larger window enlarges the canvas while the panel keeps its width. A null strip leaves row 1
// empty, and with the spacing of 0 it takes no room.
QWidget *ETPhotoFunFactoryEditor::createEditorWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    applyAppearanceColor(widget, factoryPanelRole);
    auto *grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The canvas first: the panel's buttons for new areas go to it.
    QWidget *canvas = createPagesView(widget);
    if (QWidget *strip = createDoublePageStrip(widget))
        grid->addWidget(strip, 1, 0, 1, 2);
    grid->addWidget(canvas, 2, 0);
    grid->addWidget(createToolPanel(widget), 2, 1);
    grid->addWidget(createBottomBar(widget), 3, 0, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    return widget;
}

QWidget *ETPhotoFunFactoryEditor::createDoublePageStrip(QWidget *parent)
{
    ETPhotoFunController *editor = controller();
    auto *strip = new ETPhotoFunPageListView(parent);
    applyAppearanceColor(strip, factoryPanelRole);
    strip->setFrameShape(QFrame::NoFrame);
    // The limit leaves room beyond one row of cells: with a font 16 pixels high a cell takes 60 +
    // 16 + 4 = 80 of the 105 pixels.
    strip->setMaximumHeight(factoryStripHeight);
    strip->setIconSize(QSize(120, 60));
    // Each cell holds the 60 pixels high picture and the spread's name below it.
    strip->setGridSize(QSize(130, 60 + strip->fontMetrics().height() + 4));
    if (editor) {
        // The model has to come first: setModel gives the view a new selection model, which would
        // replace the controller's, and setSelectionModel accepts only one that works on the
        // view's model.
        strip->setModel(editor->doublePageModel());
        strip->setSelectionModel(editor->doublePageSelectionModel());
        // Building the strip also asks the controller for a normal page at index 0. An override
        // that does not call this version goes without that page too.
        editor->insertPage(0, ETPhotoFunPageProperties::NormalPage);
    }
    return strip;
}

QString ETPhotoFunFactoryEditor::sizeLabelText() const
{
    return tr("<b>Größe</b>");
}

// Returns the frame and, through the second argument, its grid, so that argument must not be null.
// The grid is still empty: the three add methods fill it with fixed row numbers, sizes in 0 to 3,
// spreads and areas in 4 to 12, undo and redo in 13 and 14. A new row has to fit into this shared
// numbering.
QFrame *ETPhotoFunFactoryEditor::createToolPanelFrame(QWidget *parent, QGridLayout **layout) const
{
    auto *panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::NoFrame);
    panel->setLineWidth(1);
    setGradientBackground(panel, QPointF(0, 0), QPointF(0, 300));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(2);
    *layout = grid;
    return panel;
}

// The zoom buttons take columns 0 and 2 with column 1 free between them, while labels and light
// span all three. The stretch on row 2 puts spare height above the quality label, which is aligned
// to the bottom of its row.
void ETPhotoFunFactoryEditor::addSizeAndQualityRows(QFrame *panel, QGridLayout *layout) const
{
    layout->addWidget(new QLabel(sizeLabelText(), panel), 0, 0, 1, 3, factoryCentredBottom);
    layout->addWidget(createZoomOutButton(panel), 1, 0);
    layout->addWidget(createZoomInButton(panel), 1, 2);
    layout->addWidget(new QLabel(tr("<b>Qualität</b>"), panel), 2, 0, 1, 3, factoryCentredBottom);
    layout->addWidget(createQualityLight(panel), 3, 0, 1, 3, factoryCentred);
    layout->setRowStretch(2, 1);
}

void ETPhotoFunFactoryEditor::addSpreadRows(QFrame *panel, QGridLayout *layout, bool withNewDoublePage) const
{
    layout->addWidget(new QLabel(tr("<b>Blättern</b>"), panel), 4, 0, 1, 3, factoryCentredBottom);
    layout->addWidget(createPreviousDoublePageButton(panel), 5, 0);
    layout->addWidget(createNextDoublePageButton(panel), 5, 2);
    // Row 7 stays empty without the button, and the rows after it keep their numbers.
    if (withNewDoublePage)
        layout->addWidget(createNewDoublePageButton(panel), 7, 0, 1, 3);
    layout->addWidget(createNewTextAreaButton(panel), 10, 0, 1, 3, factoryCentredBottom);
    layout->addWidget(createNewImageAreaButton(panel), 11, 0, 1, 3, factoryCentredBottom);
    layout->addWidget(createDeleteButton(panel), 12, 0, 1, 3, factoryCentredTop);
    layout->setRowStretch(4, 1);
}

// Rows 6 and 9 hold no widget and serve as gaps by their stretch alone. With the spread rows
// present the factors are 1 for rows 2, 4, 9 and 12 and 3 for row 6, so row 6 gets about 3/7 of
// the shared height. Without them row 4 has no stretch, and row 6 gets about half.
void ETPhotoFunFactoryEditor::addUndoRedoRows(QFrame *panel, QGridLayout *layout, bool coloured) const
{
    QPushButton *undo = createUndoButton(panel);
    QPushButton *redo = createRedoButton(panel);
    if (coloured) {
        applyAppearanceColor(undo, factoryPanelRole);
        applyAppearanceColor(redo, factoryPanelRole);
    }
    layout->addWidget(undo, 13, 0, 1, 3, factoryCentredTop);
    layout->addWidget(redo, 14, 0, 1, 3, factoryCentredTop);
    layout->setRowStretch(6, 3);
    layout->setRowStretch(9, 1);
    layout->setRowStretch(12, 1);
}

// The panel without the button for a new spread. The calendar uses it as it is; the photo book and
// the single sheets put together their own from the same pieces.
QFrame *ETPhotoFunFactoryEditor::createToolPanel(QWidget *parent)
{
    QGridLayout *layout = nullptr;
    QFrame *panel = createToolPanelFrame(parent, &layout);
    addSizeAndQualityRows(panel, layout);
    addSpreadRows(panel, layout, false);
    addUndoRedoRows(panel, layout, false);
    return panel;
}

// The bar comes with an empty QHBoxLayout. The callers cast bar->layout() to that type without a
// check, so another kind of layout here would break each of them.
QFrame *ETPhotoFunFactoryEditor::createBottomBarFrame(QWidget *parent) const
{
    auto *bar = new QFrame(parent);
    applyAppearanceColor(bar, factoryPanelRole);
    bar->setFrameStyle(QFrame::NoFrame);
    bar->setLineWidth(1);
    // The gradient runs upwards, from y 50 to 0, against the tool panel's from 0 to 300.
    setGradientBackground(bar, QPointF(0, 50), QPointF(0, 0));
    auto *layout = new QHBoxLayout(bar);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    return bar;
}

// ---------------------------------------------------------------------------------------
// Photo book

ETPhotoFunFactoryFotoBook::ETPhotoFunFactoryFotoBook()
    : ETPhotoFunFactoryEditor(ETPhotoFunControllerFotoBook::instance())
{
}

// Made on the first call and not deleted by this code, so no static destructor runs for it at
// exit. The constructor fetches the controller's instance, which therefore exists before the
// factory is complete.
ETPhotoFunFactoryFotoBook *ETPhotoFunFactoryFotoBook::instance()
{
    static ETPhotoFunFactoryFotoBook *s_instance = new ETPhotoFunFactoryFotoBook;
    return s_instance;
}

int ETPhotoFunFactoryFotoBook::programModeId() const
{
    return ModeFotoBookEditor;
}

QString ETPhotoFunFactoryFotoBook::editorTabTitle() const
{
    return tr("Fotobuch Editor");
}

// The photo-book panel's size label has a translation key of its own; an untranslated key
// shows the plain label.
QString ETPhotoFunFactoryFotoBook::sizeLabelText() const
{
    // tr() looks the translation up by exactly this text, so a changed letter would miss the
    // entry. When there is none, tr() returns the key itself, which the comparison below
    // recognises.
    static const char *const key = "<b>Gröîe</b>";
    const QString translated = tr(key);
    if (translated == QString::fromUtf8(key))
        return QStringLiteral("<b>Größe</b>");
    return translated;
}

// Differs from the inherited panel only in the true that adds the button for a new spread.
QFrame *ETPhotoFunFactoryFotoBook::createToolPanel(QWidget *parent)
{
    QGridLayout *layout = nullptr;
    QFrame *panel = createToolPanelFrame(parent, &layout);
    addSizeAndQualityRows(panel, layout);
    addSpreadRows(panel, layout, true);
    addUndoRedoRows(panel, layout, false);
    return panel;
}

QFrame *ETPhotoFunFactoryFotoBook::createBottomBar(QWidget *parent)
{
    QFrame *bar = createBottomBarFrame(parent);
    auto *layout = static_cast<QHBoxLayout *>(bar->layout());
    // With exactly one binding there is nothing to choose, so label and box are left out, and the
    // controller then gets no widget for the binding group. An empty list of types still shows the
    // box.
    if (ETProductRegistry::instance()->fotoBookTypes().size() != 1) {
        layout->addWidget(new QLabel(tr("Einband: "), bar));
        layout->addWidget(createBindingComboBox(bar));
    }
    layout->addWidget(createPageCountComboBox(bar));
    // The stretch takes the spare width, which keeps the choices on the left and the buttons on
    // the right.
    layout->addStretch(1);
    layout->addWidget(createPreviewButton(bar));
    layout->addWidget(createSaveButton(bar));
    layout->addWidget(createToOrderButton(bar));
    return bar;
}

// ---------------------------------------------------------------------------------------
// Calendar

ETPhotoFunFactoryCalendar::ETPhotoFunFactoryCalendar()
    : ETPhotoFunFactoryEditor(ETPhotoFunControllerCalendar::instance())
{
}

ETPhotoFunFactoryCalendar *ETPhotoFunFactoryCalendar::instance()
{
    static ETPhotoFunFactoryCalendar *s_instance = new ETPhotoFunFactoryCalendar;
    return s_instance;
}

int ETPhotoFunFactoryCalendar::programModeId() const
{
    return ModeCalendarEditor;
}

QString ETPhotoFunFactoryCalendar::editorTabTitle() const
{
    return tr("Kalender Editor");
}

QWidget *ETPhotoFunFactoryCalendar::createDoublePageStrip(QWidget *parent)
{
    // The inherited version connects the models and inserts the first page; only the group is
    // added here, through which the calendar's controller can reach the strip.
    QWidget *strip = ETPhotoFunFactoryEditor::createDoublePageStrip(parent);
    addToGroup(CalendarStripGroup, strip);
    return strip;
}

// A settings button takes the place of the photo book's choices for binding and page count.
QFrame *ETPhotoFunFactoryCalendar::createBottomBar(QWidget *parent)
{
    QFrame *bar = createBottomBarFrame(parent);
    auto *layout = static_cast<QHBoxLayout *>(bar->layout());
    layout->addWidget(createSettingsButton(bar));
    layout->addStretch(1);
    layout->addWidget(createPreviewButton(bar));
    layout->addWidget(createSaveButton(bar));
    layout->addWidget(createToOrderButton(bar));
    return bar;
}

// ---------------------------------------------------------------------------------------
// Cards and gifts

ETPhotoFunFactorySingleSheet::ETPhotoFunFactorySingleSheet(ETPhotoFunControllerSingleSheet *controller)
    : ETPhotoFunFactoryEditor(controller)
{
}

// Page 0 of the stack is an empty label, page 1 the label with the combo box. A stacked widget
// shows the page added first, so the choice stays out of sight until the index is set to 1. The
// box is handed out through the second argument, which may be null.
QStackedWidget *ETPhotoFunFactorySingleSheet::createSizeSelector(QWidget *parent, QComboBox **box) const
{
    auto *stack = new QStackedWidget(parent);
    stack->addWidget(new QLabel(stack));
    auto *choice = new QWidget(stack);
    auto *layout = new QHBoxLayout(choice);
    layout->addWidget(new QLabel(tr("<b>Größe: </b>"), choice));
    auto *combo = new QComboBox(choice);
    combo->setMinimumWidth(50);
    layout->addWidget(combo);
    stack->addWidget(choice);
    if (box)
        *box = combo;
    return stack;
}

// Cards and gifts have no strip. createEditorWidget tests for null and skips the row, and the page
// that the inherited strip would insert is not requested here either.
QWidget *ETPhotoFunFactorySingleSheet::createDoublePageStrip(QWidget *)
{
    return nullptr;
}

// Leaves out the spread rows, and with them the buttons for new text, new pictures and deleting.
// The true colours undo and redo like the panel.
QFrame *ETPhotoFunFactorySingleSheet::createToolPanel(QWidget *parent)
{
    QGridLayout *layout = nullptr;
    QFrame *panel = createToolPanelFrame(parent, &layout);
    addSizeAndQualityRows(panel, layout);
    addUndoRedoRows(panel, layout, true);
    return panel;
}

// The cast below holds because the constructor takes nothing but a single-sheet controller. That
// controller is used without a null check, so unlike the other screens this bar cannot be built
// without one. There is no preview button here; a button for leaving the editor stands in the row
// instead.
QFrame *ETPhotoFunFactorySingleSheet::createBottomBar(QWidget *parent)
{
    QFrame *bar = createBottomBarFrame(parent);
    auto *layout = static_cast<QHBoxLayout *>(bar->layout());
    QComboBox *box = nullptr;
    QStackedWidget *sizes = createSizeSelector(bar, &box);
    // The kind's controller fills the box and shows it.
    static_cast<ETPhotoFunControllerSingleSheet *>(controller())->setProductSetWidgets(box, sizes);
    layout->addWidget(sizes);
    layout->addStretch(1);
    // Cards and gifts are saved and opened again like books and calendars.
    layout->addWidget(createSaveButton(bar));
    layout->addWidget(createLeaveEditorButton(bar));
    layout->addWidget(createToOrderButton(bar));
    return bar;
}

ETPhotoFunFactoryGift::ETPhotoFunFactoryGift()
    : ETPhotoFunFactorySingleSheet(ETPhotoFunControllerGift::instance())
{
}

ETPhotoFunFactoryGift *ETPhotoFunFactoryGift::instance()
{
    static ETPhotoFunFactoryGift *s_instance = new ETPhotoFunFactoryGift;
    return s_instance;
}

// build() compares this id to switch off multiple selection, as it does for the card's.
int ETPhotoFunFactoryGift::programModeId() const
{
    return ModeGiftEditor;
}

// Returns the controller the constructor passed to the base class, with its own type, which spares
// callers a cast from controller().
ETPhotoFunControllerGift *ETPhotoFunFactoryGift::kindController() const
{
    return ETPhotoFunControllerGift::instance();
}

QString ETPhotoFunFactoryGift::editorTabTitle() const
{
    return tr("Geschenke Editor");
}

ETPhotoFunFactoryCard::ETPhotoFunFactoryCard()
    : ETPhotoFunFactorySingleSheet(ETPhotoFunControllerCard::instance())
{
}

ETPhotoFunFactoryCard *ETPhotoFunFactoryCard::instance()
{
    static ETPhotoFunFactoryCard *s_instance = new ETPhotoFunFactoryCard;
    return s_instance;
}

int ETPhotoFunFactoryCard::programModeId() const
{
    return ModeCardEditor;
}

// The same controller as controller() gives, but typed for cards.
ETPhotoFunControllerCard *ETPhotoFunFactoryCard::kindController() const
{
    return ETPhotoFunControllerCard::instance();
}

QString ETPhotoFunFactoryCard::editorTabTitle() const
{
    return tr("Grußkarten Editor");
}
