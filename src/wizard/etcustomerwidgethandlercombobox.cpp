/*
 * Fills a combo box from a given item list and moves values between it and the customer record by
 * exact item text. For the card type the text shown and the value stored differ, so load() turns
 * the stored brand into its display string and currentValue() turns it back. Changes in the
 * country and card type boxes are passed on as signals of the shared ETCustomer, to which the line
 * edit handlers listen.
 */
#include "wizard/etcustomerwidgethandlercombobox.h"

#include "catalog/etcreditcardlist.h"
#include "order/etcustomer.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// The index of the item equal to the text (case-sensitive); -1 when none.
int comboBoxHandlerIndexOf(const QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text)
            return i;
    }
    return -1;
}

} // namespace

ETCustomerWidgetHandlerComboBox::ETCustomerWidgetHandlerComboBox(QWidget *parent, const QString &key,
                                                                 const QStringList &items, const QString &preset)
    : ETCustomerWidgetHandler(parent, key)
    , m_items(items)
    , m_preset(preset)
{
}

QWidget *ETCustomerWidgetHandlerComboBox::createWidget(QObject *)
{
    auto *box = new QComboBox(parentWidget());
    box->setObjectName(key() + QStringLiteral("Edit"));
    box->addItems(m_items);
    // Done before the connections below, so presetting tells no listener. A preset that is no item
    // gives -1, which clears any selection that addItems() made.
    if (!m_preset.isEmpty())
        box->setCurrentIndex(comboBoxHandlerIndexOf(box, m_preset));
    ETCustomer *customer = ETCustomer::instance();
    if (key() == QLatin1String("country"))
        connect(box, &QComboBox::currentTextChanged, customer, &ETCustomer::countryChanged);
    else if (isCardType())
        connect(box, &QComboBox::currentTextChanged, customer, &ETCustomer::creditcardChanged);
    setParent(box);
    return box;
}

void ETCustomerWidgetHandlerComboBox::load()
{
    QComboBox *box = comboBox();
    if (!box)
        return;
    QString text = storedValue();
    if (isCardType())
        text = ETCreditCardList::instance()->displayStringOfBrand(text);
    const int index = comboBoxHandlerIndexOf(box, text);
    if (index < 0)
        return;
    // A country loaded from the record is no choice of the customer's: the postcode loaded
    // beside it keeps its text (its handler takes the pattern from the record itself).
    const QSignalBlocker quiet(key() == QLatin1String("country") ? box : nullptr);
    // The blocker does nothing when given null, so a card type box whose text changes here still
    // emits creditcardChanged and the issuer number edit follows.
    box->setCurrentIndex(index);
}

bool ETCustomerWidgetHandlerComboBox::isValid() const
{
    if (!isCardType())
        return true;
    const QComboBox *box = comboBox();
    // No card goes out under a placeholder brand.
    return !box || !box->isEnabled() || !currentValue().isEmpty();
}

QString ETCustomerWidgetHandlerComboBox::currentValue() const
{
    const QComboBox *box = comboBox();
    const QString text = box ? box->currentText() : QString();
    if (!isCardType())
        return text;
    // A text outside the card list, such as a placeholder item, never reaches
    // brandOfDisplayString(). It gives an empty brand, which isValid() refuses while the box is
    // enabled.
    const ETCreditCardList *cards = ETCreditCardList::instance();
    return cards->displayStrings().contains(text) ? cards->brandOfDisplayString(text) : QString();
}

QComboBox *ETCustomerWidgetHandlerComboBox::comboBox() const
{
    return qobject_cast<QComboBox *>(widget());
}

bool ETCustomerWidgetHandlerComboBox::isCardType() const
{
    return key() == QLatin1String("cardtype");
}
