/*
 * Sets up a line edit from the field table and checks its text in a fixed order: enabled state,
 * mandatory rules, validator. Two keys also react to other fields through the shared ETCustomer:
 * the "zip" edit swaps its validator on countryChanged, the "cardissuernumber" edit opens or
 * closes on creditcardChanged. The receiver of both connections is this handler, so they work only
 * because createWidget() makes it a child of the edit.
 */
#include "wizard/etcustomerwidgethandlerlineedit.h"

#include "catalog/etcreditcardlist.h"
#include "order/etcountrylist.h"
#include "order/etcustomer.h"
#include "order/etcustomerdescription.h"
#include "ui/etwidgetfactory.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

ETCustomerWidgetHandlerLineEdit::ETCustomerWidgetHandlerLineEdit(QWidget *parent, const QString &key)
    : ETCustomerWidgetHandler(parent, key)
{
}

QWidget *ETCustomerWidgetHandlerLineEdit::createWidget(QObject *receiver)
{
    QLineEdit *edit = ETWidgetFactory::instance()->createLineEdit(ETCustomerDescription::width(key()), parentWidget(),
                                                                  key() + QStringLiteral("Edit"), receiver);
    setParent(edit);
    edit->setEchoMode(key().contains(QLatin1String("password")) ? QLineEdit::Password : QLineEdit::Normal);
    edit->setMaxLength(ETCustomerDescription::maxLength(key()));
    // A key without a pattern gets no validator here, and isValid() then applies the mandatory
    // rules alone.
    if (const std::optional<QRegularExpression> pattern = ETCustomerDescription::validator(key()))
        edit->setValidator(new QRegularExpressionValidator(*pattern, edit));
    ETCustomer *customer = ETCustomer::instance();
    if (key() == QLatin1String("zip")) {
        connect(customer, &ETCustomer::countryChanged, this, &ETCustomerWidgetHandlerLineEdit::setRegExpForCountry);
        // Finds the edit by its name below the parent, so it can only run once the edit is
        // created. The default country's pattern holds until a country is chosen or load() takes
        // the one in the record.
        setRegExpForCountry(ETCountryList::instance()->defaultCountryName());
    } else if (key() == QLatin1String("cardissuernumber")) {
        connect(customer, &ETCustomer::creditcardChanged, this, &ETCustomerWidgetHandlerLineEdit::checkCreditCard);
    }
    return edit;
}

void ETCustomerWidgetHandlerLineEdit::load()
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    edit->setText(storedValue().trimmed());
    // The country box loads quietly, so the stored postcode is checked against the stored
    // country here.
    if (key() == QLatin1String("zip"))
        applyZipPattern(edit, ETCustomer::instance()->value(QStringLiteral("country")));
}

bool ETCustomerWidgetHandlerLineEdit::isValid() const
{
    const QLineEdit *edit = lineEdit();
    // An issuer number closed by checkCreditCard() must not hold up the page, even if the field is
    // mandatory.
    if (!edit || !edit->isEnabled())
        return true;
    if (isMandatory()) {
        // On a page without a "passwordCheckEdit" the comparison is skipped and only the test for
        // empty text remains.
        if (key() == QLatin1String("password")) {
            const auto *check = qobject_cast<QLineEdit *>(
                findChildByName(parentWidget(), QStringLiteral("passwordCheckEdit")));
            if (check && check->text() != edit->text())
                return false;
        }
        if (edit->text().isEmpty())
            return false;
    }
    if (const QValidator *validator = edit->validator()) {
        // validate() takes both arguments by reference and may change them, so it gets a copy.
        // Only Acceptable passes: four digits under a five-digit pattern are Intermediate and
        // refused.
        QString text = edit->text();
        int position = 0;
        if (validator->validate(text, position) != QValidator::Acceptable)
            return false;
    }
    return true;
}

QString ETCustomerWidgetHandlerLineEdit::currentValue() const
{
    const QLineEdit *edit = lineEdit();
    return edit ? edit->text() : QString();
}

void ETCustomerWidgetHandlerLineEdit::setRegExpForCountry(const QString &country)
{
    QLineEdit *edit = lineEdit();
    // This is the way of a changed country. load() calls applyZipPattern() directly, because there
    // the text must survive.
    if (edit && applyZipPattern(edit, country))
        edit->clear();
}

void ETCustomerWidgetHandlerLineEdit::checkCreditCard(const QString &cardType)
{
    QLineEdit *edit = lineEdit();
    if (!edit)
        return;
    const bool needed = ETCreditCardList::instance()->needsIssuerNumber(cardType);
    edit->setEnabled(needed);
    if (!needed)
        edit->clear();
}

QLineEdit *ETCustomerWidgetHandlerLineEdit::lineEdit() const
{
    return qobject_cast<QLineEdit *>(widget());
}

bool ETCustomerWidgetHandlerLineEdit::applyZipPattern(QLineEdit *edit, const QString &country)
{
    const QString pattern = ETCountryList::instance()->zipPatternForName(country);
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    // The raw pattern is tested for emptiness, since an empty one wrapped in anchors is still a
    // valid expression and would accept nothing but empty text.
    if (pattern.isEmpty() || !expression.isValid())
        return false;
    // Fetched before the replacement and deleted after it, so the edit never points to a deleted
    // validator. Without the deletion each change of country would leave one more validator among
    // the edit's children.
    const QValidator *previous = edit->validator();
    edit->setValidator(new QRegularExpressionValidator(expression, edit));
    // A validator the edit does not own is left to its owner.
    if (previous && previous->parent() == edit)
        delete previous;
    return true;
}
