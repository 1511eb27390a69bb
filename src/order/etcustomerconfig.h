#pragma once

#include "core/etxmlconfig.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

// The customer configuration "customer.xml" of the resource directory ("default.xml" when it
// cannot be read): which customer fields are mandatory, which country the country boxes
// preselect, whether the customer may change stored data, and how new users and forgotten
// passwords are handled at sign-on. Missing elements give the defaults.
class ETCustomerConfig : public ETXMLConfig
{
public:
    // How a new user signs on, or a forgotten password is handled.
    enum SignOnStrategy {
        OwnScreens = 0, // the program's own registration and password screens
        SendEmail = 1,  // a text asking for an e-mail to the target address
        GotoUrl = 2,    // a button that opens the target URL
        NoStrategy = 3, // nothing offered
    };

    // The one object, created and read on first use.
    static ETCustomerConfig *instance();
    // Test-only: the next instance() reads the file anew, and the mandatory-field list is
    // empty again.
    static void resetForTests();

    // The texts of the "mustfield" children of "customer": keys of the field table.
    QStringList mandatoryFields() const;
    // ISO code of the country to preselect; empty for none.
    QString primaryCountry() const;
    // Whether the customer may change stored data in the wizard; true by default.
    bool modifyEnabled() const;
    int userAddStrategy() const;
    QString userAddTarget() const;
    int passwordStrategy() const;
    QString passwordTarget() const;
    QDomElement customerElement() const;

    // "send_email" 1, "goto_url" 2, "none" 3, compared exactly; anything else 0.
    static int signOnStrategy(const QString &text);

    // The program's one list of mandatory fields: filled from the configuration while it
    // is empty. Keys are compared exactly.
    static void initMandatoryFields();
    static bool isMandatoryField(const QString &key);

private:
    ETCustomerConfig();
};
