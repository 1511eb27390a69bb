/*
 * Gives the wizard's screens short ways to reach what they share. Form calls go to the customer
 * widget handler with the screen's own page, button and branch calls go to the wizard, and failed
 * requests end in the error's dialog. The one state kept here is the pair of texts with which a
 * label's note is put up and taken away again.
 */
#include "wizard/etwizardscreenorder.h"

#include "core/etapplicationconfig.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingerror.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etcustomerwidgethandler.h"
#include "wizard/etorderwizard.h"

#include <QLabel>

ETWizardScreenOrder::ETWizardScreenOrder(const QString &name, ETOrderWizard *wizard)
    : ETWizardScreen(name, wizard)
{
}

QObject *ETWizardScreenOrder::findChild(const QString &name) const
{
    return ETCustomerWidgetHandler::findChildByName(page(), name);
}

// Page and grid are passed as they stand at the call, so a screen sets both before it adds fields.
void ETWizardScreenOrder::addCustomerField(const QString &key, int row, int column, bool wide, bool star)
{
    ETCustomerWidgetHandler::addFieldRow(page(), key, wizard(), grid(), row, column, wide, star);
}

void ETWizardScreenOrder::loadForm()
{
    ETCustomerWidgetHandler::loadFields(page());
}

void ETWizardScreenOrder::storeForm()
{
    ETCustomerWidgetHandler::storeFields(page());
}

bool ETWizardScreenOrder::formUnchanged() const
{
    return ETCustomerWidgetHandler::fieldsUnchanged(page());
}

bool ETWizardScreenOrder::checkForm() const
{
    return ETCustomerWidgetHandler::checkFields(page());
}

void ETWizardScreenOrder::enableNext(bool enabled)
{
    wizard()->setNextEnabled(page(), enabled);
}

void ETWizardScreenOrder::enableBack(bool enabled)
{
    wizard()->setBackEnabled(page(), enabled);
}

// Acts on the wizard as a whole, while next and back are switched for this page alone.
void ETWizardScreenOrder::enableCancel(bool enabled)
{
    wizard()->setCancelEnabled(enabled);
}

void ETWizardScreenOrder::rejectWizard()
{
    wizard()->reject();
}

ETRequesterController *ETWizardScreenOrder::requester() const
{
    return ETRequesterController::instance();
}

bool ETWizardScreenOrder::isNetworkBranch() const
{
    return wizard()->isNetworkBranch();
}

bool ETWizardScreenOrder::isNetworkAndOrderBranch() const
{
    return wizard()->isOrderBranch();
}

bool ETWizardScreenOrder::isNetworkAndSecurityBranch() const
{
    return wizard()->isSecurityBranch();
}

bool ETWizardScreenOrder::isCDForStore() const
{
    return wizard()->isCDForStore();
}

bool ETWizardScreenOrder::englishSalutations() const
{
    return ETApplicationConfig::instance()->isCountry7();
}

// Reads the shared client's error at the moment of the call; on success the overload ignores it.
bool ETWizardScreenOrder::reportNetworkError(bool success)
{
    return reportNetworkError(success, ETNetworking::instance()->error());
}

bool ETWizardScreenOrder::reportNetworkError(bool success, const ETNetworkingError &error)
{
    if (success)
        return false;
    return error.showDialog(wizard());
}

// With the label at "A", note "X" saves "A"; a following note "Y" finds "X" still showing and
// keeps "A" saved, so an empty note brings "A" back. There is one pair of saved texts, so a screen
// can follow one label at a time.
void ETWizardScreenOrder::showPreparationNote(QLabel *label, const QString &note)
{
    if (!label)
        return;
    if (!note.isEmpty()) {
        // A text other than the last note was set by someone else and becomes the one to restore.
        if (m_shownNote.isEmpty() || label->text() != m_shownNote)
            m_textBeforeNote = label->text();
        m_shownNote = note;
        label->setText(note);
        return;
    }
    if (!m_shownNote.isEmpty() && label->text() == m_shownNote)
        label->setText(m_textBeforeNote);
    m_shownNote.clear();
}
