/*
 * Carries out one screen configuration's part in a mode switch and hands the global edit commands
 * to that screen's controller. The switch itself runs through the switchboard: changeTo passes the
 * mode there, and activate gives the mode's pages back to it. Pages, button and controller are
 * held in guarded pointers, so a destroyed one reads as null and the checks skip it.
 */
#include "ui/etprogrammode.h"

#include "ui/etcontroller.h"
#include "ui/etmodeswitchboard.h"

#include <QAbstractButton>
#include <QStackedWidget>

ETProgramMode::ETProgramMode(int id)
    : m_id(id)
{
}

void ETProgramMode::addPage(QWidget *page)
{
    // The page is remembered even when there is no mode stack yet; it is then not added to one
    // later here.
    m_rightPage = page;
    if (QStackedWidget *stack = ETModeSwitchboard::instance()->modeStack(); stack && page)
        stack->addWidget(page);
}

void ETProgramMode::activate()
{
    // The signals come last, so their receivers find the pages requested, the controller activated
    // and the button checked.
    ETModeSwitchboard::instance()->showPages(m_mainPage, m_leftPage, m_rightPage);
    if (m_controller)
        m_controller->activate();
    if (m_modeButton)
        m_modeButton->setChecked(true);
    emit modeActivation(true);
    emit multiSelectionPossible(m_multiSelectionPossible);
    emit aboutToShow();
}

bool ETProgramMode::leave(ETProgramMode *target)
{
    const bool mayBeLeft = mayLeave(target);
    if (mayBeLeft)
        emit modeActivation(false);
    return mayBeLeft;
}

bool ETProgramMode::mayLeave(ETProgramMode *target)
{
    return !m_controller || m_controller->mayLeaveTo(target);
}

void ETProgramMode::changeTo()
{
    ETModeSwitchboard::instance()->changeToMode(this);
}

void ETProgramMode::save()
{
    if (m_controller)
        m_controller->save();
}

void ETProgramMode::load()
{
    if (m_controller)
        m_controller->load();
}

void ETProgramMode::undo()
{
    if (m_controller)
        m_controller->undo();
}

void ETProgramMode::redo()
{
    if (m_controller)
        m_controller->redo();
}

void ETProgramMode::clipboardCut()
{
    if (m_controller)
        m_controller->clipboardCut();
}

void ETProgramMode::clipboardCopy()
{
    if (m_controller)
        m_controller->clipboardCopy();
}

void ETProgramMode::clipboardPaste()
{
    if (m_controller)
        m_controller->clipboardPaste();
}

void ETProgramMode::addList(const ETOrderableItemList &items)
{
    if (m_controller)
        m_controller->addList(items);
}
