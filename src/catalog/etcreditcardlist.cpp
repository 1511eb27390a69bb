/*
 * Keeps the card entries of an XML file in one list held by a single shared object and answers
 * lookups by walking that list from the front, so the first match wins. Creating the object runs
 * reload(), which finds the file and passes its root to read(). A later reload() rebuilds the list
 * from scratch.
 */
#include "catalog/etcreditcardlist.h"

#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"

#include <QComboBox>
#include <QDomElement>

ETCreditCardList::ETCreditCardList()
{
    reload();
}

ETCreditCardList *ETCreditCardList::instance()
{
    static ETCreditCardList *s_instance = new ETCreditCardList;
    return s_instance;
}

void ETCreditCardList::reload()
{
    const QString path = ETPlatformIndependent::instance()->resolvePath(QStringLiteral("creditcards.xml"), true);
    // Without a file read() gets a null element: it has no "content" child, so the loop does not
    // run and the list ends up empty instead of keeping old entries.
    read(path.isEmpty() ? QDomElement() : readXmlFile(QFileInfo(path)));
}

void ETCreditCardList::read(const QDomElement &root)
{
    m_entries.clear();
    const QDomElement content = root.tagName() == QLatin1String("content")
        ? root
        : root.firstChildElement(QStringLiteral("content"));
    for (QDomElement card = content.firstChildElement(); !card.isNull(); card = card.nextSiblingElement()) {
        Entry entry;
        entry.displayString = childText(card, QStringLiteral("display_string"));
        entry.brand = childText(card, QStringLiteral("brand"));
        entry.needsIssuerNumber = childText(card, QStringLiteral("additional_field")) == QLatin1String("issuer_number");
        m_entries.append(entry);
    }
}

QStringList ETCreditCardList::displayStrings() const
{
    QStringList strings;
    for (const Entry &entry : m_entries)
        strings.append(entry.displayString);
    return strings;
}

QString ETCreditCardList::brandOfDisplayString(const QString &displayString) const
{
    for (const Entry &entry : m_entries) {
        if (entry.displayString == displayString)
            return entry.brand;
    }
    // The fall-back is not empty, so an unknown display string cannot be detected by an empty
    // result, unlike in displayStringOfBrand().
    return QStringLiteral("this ought to be VISA");
}

QString ETCreditCardList::displayStringOfBrand(const QString &brand) const
{
    for (const Entry &entry : m_entries) {
        if (entry.brand == brand)
            return entry.displayString;
    }
    return QString();
}

bool ETCreditCardList::needsIssuerNumber(const QString &text) const
{
    // Both texts are tested per entry, so an earlier entry whose display string matches wins over
    // a later one whose brand does.
    for (const Entry &entry : m_entries) {
        if (entry.brand == text || entry.displayString == text)
            return entry.needsIssuerNumber;
    }
    return false;
}

bool ETCreditCardList::anyNeedsIssuerNumber() const
{
    for (const Entry &entry : m_entries) {
        if (entry.needsIssuerNumber)
            return true;
    }
    return false;
}

void ETCreditCardList::fillComboBox(QComboBox *comboBox) const
{
    // Clearing first keeps a repeated call from doubling the items.
    comboBox->clear();
    comboBox->addItems(displayStrings());
}

QString ETCreditCardList::describe() const
{
    QString text;
    for (const Entry &entry : m_entries)
        text += entry.brand + QStringLiteral(": ") + entry.displayString + QLatin1Char('\n');
    return text;
}
