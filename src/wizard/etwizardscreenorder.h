#pragma once

#include "wizard/etwizardscreen.h"

class ETNetworkingError;
class ETRequesterController;
class QLabel;

// The base of every screen of the order wizard, with what the screens share: the buttons
// of their page, the wizard's order state, the report of a failed request and the customer
// form fields of the data-entry screens, placed and read through the customer field
// handlers.
class ETWizardScreenOrder : public ETWizardScreen
{
    Q_OBJECT

public:
    ETWizardScreenOrder(const QString &name, ETOrderWizard *wizard);

    // The widget of a field is found by the key followed by "Edit", its label by the key
    // followed by "Description"; null when the page has none of that name.
    QObject *findChild(const QString &name) const;
    // QObject's typed look-ups stay usable beside the one by name.
    using QObject::findChild;

protected:
    // The field's label at the column of the screen's grid, its widget beside it (two
    // columns when wide) and, for a mandatory field with the star flag, the "*"; changes
    // of the field reach the wizard's checkIntegrity().
    void addCustomerField(const QString &key, int row, int column, bool wide, bool star);
    // Every field of the page shows the customer record's value.
    void loadForm();
    // Every field's value goes into the customer record.
    void storeForm();
    // Whether every field of the page shows the record's value.
    bool formUnchanged() const;
    // Whether every field of the page is valid; mandatory fields show whether they are.
    bool checkForm() const;

    void enableNext(bool enabled);
    void enableBack(bool enabled);
    void enableCancel(bool enabled);
    // Closes the wizard as cancelled, which ends the live sessions.
    void rejectWizard();
    ETRequesterController *requester() const;

    bool isNetworkBranch() const;
    bool isNetworkAndOrderBranch() const;
    bool isNetworkAndSecurityBranch() const;
    bool isCDForStore() const;
    // The application's country uses the English salutations.
    bool englishSalutations() const;

    // After a failed request (success false): the protocol client's error question with the
    // wizard as parent; true when the customer wants to try again. False without a failure.
    bool reportNetworkError(bool success);
    // The same for the error of another client (the upload thread's).
    bool reportNetworkError(bool success, const ETNetworkingError &error);

    // Shows the preparation's note of a picture it waits for on the label; an empty note
    // gives the label back the text it had, unless the label was changed meanwhile.
    void showPreparationNote(QLabel *label, const QString &note);

private:
    QString m_textBeforeNote;
    QString m_shownNote;
};
