/*
 * Connects the input widgets of a form with the customer record, one handler per field key.
 * create() picks the handler class; the handler finds its widget below the parent by object name,
 * the key plus "Edit". The form-wide functions therefore keep no list: they walk over all known
 * keys, make a short-lived handler for each and let it load, store or check. Keys without a widget
 * on the form are skipped when loading and storing.
 */
#include "wizard/etcustomerwidgethandler.h"

#include "core/etappearancefactory.h"
#include "core/etapplicationconfig.h"
#include "order/etcountrylist.h"
#include "order/etcustomer.h"
#include "order/etcustomerconfig.h"
#include "order/etcustomerdescription.h"
#include "wizard/etcustomerwidgethandlercheckbox.h"
#include "wizard/etcustomerwidgethandlercombobox.h"
#include "wizard/etcustomerwidgethandlerlineedit.h"
#include "wizard/etcustomerwidgethandlervaliduntil.h"

#include <QGridLayout>
#include <QLabel>

// Only remembers key and parent; a widget comes from createWidget() alone, so handlers can be made
// freely for lookups.
ETCustomerWidgetHandler::ETCustomerWidgetHandler(QWidget *parent, const QString &key)
    : m_key(key)
    , m_parent(parent)
{
}

ETCustomerWidgetHandler::~ETCustomerWidgetHandler() = default;

// The key is compared with its case. Any key not listed gets a line edit, so a new plain text
// field needs no entry here.
std::unique_ptr<ETCustomerWidgetHandler> ETCustomerWidgetHandler::create(QWidget *parent, const QString &key)
{
    if (key == QLatin1String("accept_news_letter"))
        return std::make_unique<ETCustomerWidgetHandlerCheckBox>(parent, key);
    if (key == QLatin1String("salutation") || key == QLatin1String("shipsalutation"))
        return std::make_unique<ETCustomerWidgetHandlerComboBox>(parent, key, salutations(), QString());
    if (key == QLatin1String("country") || key == QLatin1String("shipcountry")) {
        const ETCountryList *countries = ETCountryList::instance();
        return std::make_unique<ETCustomerWidgetHandlerComboBox>(parent, key, countries->names(),
                                                                 countries->defaultCountryName());
    }
    if (key == QLatin1String("cardtype"))
        return std::make_unique<ETCustomerWidgetHandlerComboBox>(parent, key, QStringList(), QString());
    if (key == QLatin1String("validuntil"))
        return std::make_unique<ETCustomerWidgetHandlerValidUntil>(parent, key);
    return std::make_unique<ETCustomerWidgetHandlerLineEdit>(parent, key);
}

QWidget *ETCustomerWidgetHandler::createFieldWidget(QWidget *parent, const QString &key, QObject *receiver)
{
    // The pointer keeps ownership until createWidget() has returned, so the handler is still
    // deleted if that call throws.
    std::unique_ptr<ETCustomerWidgetHandler> handler = create(parent, key);
    QWidget *created = handler->createWidget(receiver);
    // The widget owns its handler now.
    handler.release();
    return created;
}

QStringList ETCustomerWidgetHandler::salutations()
{
    // The second argument of tr() is part of the lookup key; rewording one of these notes loses
    // the translations stored under it.
    if (ETApplicationConfig::instance()->isCountry7()) {
        const char *english = "Note: used only if country==GREAT BRITAIN. Ignore otherwise";
        return {tr("Mr", english),   tr("Mrs", english),  tr("Miss", english),
                tr("Ms", english),   tr("Dr", english),   tr("Prof", english),
                tr("Rev", english),  tr("Sir", english),  tr("Lady", english)};
    }
    const char *german = "Note: unused if country==GREAT BRITAIN";
    const char *optional = "Note: Translate as UNUSED to remove this option";
    QStringList list{tr("Herr", german), tr("Frau", german)};
    // A translation can drop a title: with "Prof." translated as "UNUSED" the list is Herr, Frau,
    // Dr., Firma, each as translated.
    for (const QString &title : {tr("Prof.", optional), tr("Dr.", optional)}) {
        if (title != QLatin1String("UNUSED"))
            list.append(title);
    }
    list.append(tr("Firma"));
    return list;
}

void ETCustomerWidgetHandler::addFieldRow(QWidget *parent, const QString &key, QObject *receiver, QGridLayout *grid,
                                          int row, int column, bool wide, bool star)
{
    // Comes before the isMandatoryField() question below, which decides about the star.
    ETCustomerConfig::initMandatoryFields();
    auto *label = new QLabel(ETCustomerDescription::labelOrKey(key), parent);
    // The suffix keeps the label apart from the field, which is looked up with "Edit".
    label->setObjectName(key + QStringLiteral("Description"));
    QWidget *field = createFieldWidget(parent, key, receiver);
    if (star && ETCustomerConfig::isMandatoryField(key))
        grid->addWidget(new QLabel(tr("*", "Note: Marker for required fields"), parent), row, column + 2);
    grid->addWidget(label, row, column, Qt::AlignRight);
    // With column 0 the label is in column 0, the field in 1 and the star in 2; a wide field spans
    // 1 and 2.
    grid->addWidget(field, row, column + 1, 1, wide ? 2 : 1);
}

void ETCustomerWidgetHandler::addFieldWidget(QWidget *parent, const QString &key, QGridLayout *grid, int row,
                                             int firstColumn, int lastColumn)
{
    // Both columns are included: 1 to 3 spans three.
    grid->addWidget(createFieldWidget(parent, key, nullptr), row, firstColumn, 1, lastColumn - firstColumn + 1);
}

void ETCustomerWidgetHandler::loadFields(QWidget *parent)
{
    // Each handler is destroyed at the end of its statement, while the widget it found lives on.
    for (const QString &key : ETCustomerDescription::allKeys())
        create(parent, key)->loadIfShown();
}

void ETCustomerWidgetHandler::storeFields(QWidget *parent)
{
    for (const QString &key : ETCustomerDescription::allKeys())
        create(parent, key)->store();
}

bool ETCustomerWidgetHandler::fieldsUnchanged(QWidget *parent)
{
    for (const QString &key : ETCustomerDescription::allKeys()) {
        // The first changed field settles the answer, so the remaining keys are not looked at.
        if (!create(parent, key)->isUnchanged())
            return false;
    }
    return true;
}

bool ETCustomerWidgetHandler::checkFields(QWidget *parent)
{
    bool allValid = true;
    for (const QString &key : ETCustomerDescription::allKeys()) {
        const std::unique_ptr<ETCustomerWidgetHandler> handler = create(parent, key);
        // Evaluated for every key, without stopping at the first invalid one, because each
        // mandatory field needs its colour refreshed. An invalid optional field makes the result
        // false too but keeps its background.
        const bool valid = handler->isValid();
        allValid = allValid && valid;
        QWidget *field = handler->widget();
        if (field && handler->isMandatory())
            setWidgetBackground(field, valid ? QColor(Qt::white) : QColor(Qt::yellow));
    }
    return allValid;
}

QObject *ETCustomerWidgetHandler::findChildByName(QObject *object, const QString &name)
{
    if (!object)
        return nullptr;
    // Searches depth first: a child is tested before its descendants, and these before the next
    // sibling. The first match wins, so field names should be unique below the parent.
    for (QObject *child : object->children()) {
        if (child->objectName() == name)
            return child;
        if (QObject *found = findChildByName(child, name))
            return found;
    }
    return nullptr;
}

void ETCustomerWidgetHandler::store()
{
    // A field that is not on this form keeps its stored value instead of being emptied.
    if (widget())
        ETCustomer::instance()->setValue(m_key, currentValue());
}

QWidget *ETCustomerWidgetHandler::widget() const
{
    // Searched anew at each call, so a widget created or deleted meanwhile is noticed. Null when
    // there is no such object or it is not a widget.
    return qobject_cast<QWidget *>(findChildByName(m_parent, m_key + QStringLiteral("Edit")));
}

QString ETCustomerWidgetHandler::storedValue() const
{
    return ETCustomer::instance()->value(m_key);
}

void ETCustomerWidgetHandler::loadIfShown()
{
    if (widget())
        load();
}

bool ETCustomerWidgetHandler::isUnchanged() const
{
    // A field not shown cannot have been edited, so it never makes fieldsUnchanged() false.
    if (!widget())
        return true;
    // A null and an empty text count as equal.
    return currentValue() == storedValue();
}

void ETCustomerWidgetHandler::setRegExpForCountry(const QString &)
{
}

void ETCustomerWidgetHandler::checkCreditCard(const QString &)
{
}

bool ETCustomerWidgetHandler::isMandatory() const
{
    return ETCustomerConfig::isMandatoryField(m_key);
}
