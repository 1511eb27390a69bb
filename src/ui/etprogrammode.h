#pragma once

#include "items/etorderableitem.h"
#include "items/etorderableitemlist.h"
#include "ui/etcontroller.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>


// One screen configuration of the main window: its page on each of the three page stacks,
// the head-bar button it checks, the screen controller that receives the global commands
// and whether several items may be selected. Created by ETApplicationController::mode and
// filled by the builders of the screens.
class ETProgramMode : public QObject
{
    Q_OBJECT

public:
    explicit ETProgramMode(int id);

    int id() const { return m_id; }

    // The page on the mode stack; also added to the application controller's mode stack.
    void addPage(QWidget *page);
    QWidget *rightPage() const { return m_rightPage; }
    // The page on the main stack; none means the home area.
    void setMainPage(QWidget *page) { m_mainPage = page; }
    QWidget *mainPage() const { return m_mainPage; }
    // The page on the left stack; none means the explorer splitter.
    void setLeftPage(QWidget *page) { m_leftPage = page; }
    QWidget *leftPage() const { return m_leftPage; }
    void setModeButton(QAbstractButton *button) { m_modeButton = button; }
    QAbstractButton *modeButton() const { return m_modeButton; }
    void setMultiSelectionPossible(bool possible) { m_multiSelectionPossible = possible; }
    bool isMultiSelectionPossible() const { return m_multiSelectionPossible; }
    void setController(ETController *controller) { m_controller = controller; }
    ETController *controller() const { return m_controller; }

    // Shows the mode's pages, activates its controller, checks its button and announces it.
    virtual void activate();
    // Asks mayLeave; when the mode may be left it announces modeActivation(false).
    virtual bool leave(ETProgramMode *target);
    // The controller's mayLeaveTo; a mode without controller may always be left.
    virtual bool mayLeave(ETProgramMode *target);

    // Forwarded to the controller; nothing happens without one.
    void save();
    void load();
    void undo();
    void redo();
    void clipboardCut();
    void clipboardCopy();
    void clipboardPaste();
    void addList(const ETOrderableItemList &items);

public slots:
    // Switches the application to this mode.
    void changeTo();

signals:
    void modeActivation(bool active);
    void multiSelectionPossible(bool possible);
    void aboutToShow();

private:
    int m_id;
    QPointer<QWidget> m_rightPage;
    QPointer<QWidget> m_mainPage;
    QPointer<QWidget> m_leftPage;
    QPointer<QAbstractButton> m_modeButton;
    bool m_multiSelectionPossible = false;
    QPointer<ETController> m_controller;
};
