/*
 * Supplies neutral defaults for a screen controller and keeps its numbered control groups.
 * Subclasses override the virtual methods they need, while the id-based setters share one path:
 * they fetch the group through controlGroup() and hand the change to its widgets. Groups live in
 * m_controlGroups from first use until the destructor. An id that nobody has filled therefore
 * leads to an empty group, not to a null pointer.
 */
#include "ui/etcontroller.h"

#include "document/etundomanager.h"
#include "ui/etprogrammode.h"
#include "ui/etprogrammodeid.h"

#include <QAction>

ETController::ETController(int features, QObject *parent, const QString &name)
    : QObject(parent)
    , m_features(features)
{
    setObjectName(name);
}

ETController::~ETController()
{
    // The groups are plain structs without a QObject parent, so they must be deleted here. The
    // actions listed in them are bare pointers and are not deleted with the list.
    qDeleteAll(m_controlGroups);
}

bool ETController::mayLeaveTo(ETProgramMode *)
{
    return true;
}

void ETController::activate()
{
}

ETUndoManager *ETController::undoManager()
{
    return ETUndoManager::instance();
}

void ETController::save()
{
}

void ETController::load()
{
}

void ETController::undo()
{
}

void ETController::redo()
{
}

void ETController::clipboardCut()
{
}

void ETController::clipboardCopy()
{
}

void ETController::clipboardPaste()
{
}

void ETController::showPreview()
{
}

void ETController::showFirstPage()
{
}

ETTheme ETController::theme() const
{
    return ETTheme();
}

bool ETController::isNormalTheme() const
{
    // Goes through the virtual theme(), so a subclass that overrides only theme() gets the
    // matching answer here.
    return theme().isNormal();
}

QList<ETPhotoFunPage *> ETController::pages() const
{
    return {};
}

void ETController::setImageBackground(ETPhotoFunPage *, ETPhotoFunImage *, bool)
{
}

void ETController::setTemplateOnAllPages(ETPhotoFunTemplate *, bool, ETTemplateInsertionStrategy)
{
}

void ETController::findImageUse(ETImage *)
{
}

void ETController::setImageBackground(ETPhotoFunPage *, ETImage *, bool, bool)
{
}

ETProductType ETController::productType() const
{
    return ETProductType(ETProductType::UnknownCode);
}

ETPhotoFunArea *ETController::activeArea() const
{
    return nullptr;
}

ETPhotoFunPage *ETController::activePage() const
{
    return nullptr;
}

void ETController::addList(const ETOrderableItemList &)
{
}

bool ETController::isOrderMode(const ETProgramMode *mode)
{
    if (!mode)
        return false;
    switch (mode->id()) {
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
    case 15:
        return true;
    default:
        return false;
    }
}

bool ETController::isNoMode(const ETProgramMode *mode)
{
    // The null test must come first, since the right side reads the id through the pointer.
    return !mode || mode->id() == ModeNone;
}

void ETController::beginUpdate()
{
}

void ETController::endUpdate()
{
}

ETControlGroup *ETController::controlGroup(int id)
{
    // operator[] inserts a null pointer for a new id, and the reference makes the assignment below
    // land in the map itself. Asking for group 7 twice thus returns the same object.
    ETControlGroup *&group = m_controlGroups[id];
    if (!group)
        group = new ETControlGroup;
    return group;
}

void ETController::addWidget(int id, QWidget *widget)
{
    controlGroup(id)->widgets.append(widget);
}

void ETController::setEnabled(int id, bool enabled)
{
    ETControlGroup *group = controlGroup(id);
    group->widgets.setEnabled(enabled);
    // as_const keeps the loop from detaching, and so copying, a shared list. Each stored action is
    // dereferenced, so none may be null.
    for (const auto &entry : std::as_const(group->actions)) {
        entry.second->setCheckable(true);
        entry.second->setEnabled(enabled);
    }
}

void ETController::setComboItems(int id, const QStringList &items, const QString &current)
{
    controlGroup(id)->widgets.setComboItems(items, current);
}

void ETController::setComboText(int id, const QString &text)
{
    controlGroup(id)->widgets.selectComboText(text);
}

void ETController::setComboIndex(int id, int index)
{
    controlGroup(id)->widgets.setComboIndex(index);
}

void ETController::setLabelText(int id, const QString &text)
{
    controlGroup(id)->widgets.setLabelText(text);
}

void ETController::update(int id)
{
    controlGroup(id)->widgets.update();
}

void ETController::setTabText(int id, int index, const QString &text)
{
    controlGroup(id)->widgets.setTabText(index, text);
}

void ETController::setFixedHeight(int id, int height)
{
    controlGroup(id)->widgets.setFixedHeight(height);
}

QPushButton *ETController::pushButton(int id)
{
    return controlGroup(id)->widgets.pushButton();
}

void ETController::setCheckBoxChecked(int id, bool checked)
{
    controlGroup(id)->widgets.setTristateChecked(checked);
}

void ETController::setAmount(int id, int value)
{
    controlGroup(id)->widgets.setAmount(value);
}

void ETController::setQualityLight(int value)
{
    controlGroup(QualityLightGroup)->widgets.setQuality(value);
}
