#pragma once

#include "wizard/etcustomerwidgethandler.h"

class QLineEdit;

// The line edit of a text field: width, length and pattern from the field table, hidden
// input for the password fields. The postcode takes the pattern of the chosen country, and
// the issuer number is open only for card types that need one.
class ETCustomerWidgetHandlerLineEdit : public ETCustomerWidgetHandler
{
    Q_OBJECT

public:
    ETCustomerWidgetHandlerLineEdit(QWidget *parent, const QString &key);

    QWidget *createWidget(QObject *receiver) override;
    // The record's value without surrounding blanks. The postcode also takes the pattern of
    // the record's country.
    void load() override;
    // A disabled edit is valid. A mandatory one must not be empty, and a mandatory password
    // must equal the password check beside it. Any text must match the field's pattern.
    bool isValid() const override;
    QString currentValue() const override;

public slots:
    // The customer chose another country: the postcode takes its pattern and starts anew.
    // A country without a usable pattern leaves text and pattern as they are.
    void setRegExpForCountry(const QString &country) override;
    // Open for card types that need an issuer number, else closed and emptied.
    void checkCreditCard(const QString &cardType) override;

private:
    QLineEdit *lineEdit() const;
    // Puts the country's postcode pattern on the edit; false when the country has none.
    bool applyZipPattern(QLineEdit *edit, const QString &country);
};
