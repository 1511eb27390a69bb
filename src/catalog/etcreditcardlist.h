#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QDomElement;

// The credit-card brands the order wizard offers, from "creditcards.xml" of the per-user
// data (or the shipped copy), in file order. Lookups compare exactly.
class ETCreditCardList
{
public:
    struct Entry {
        QString displayString;
        QString brand;
        bool needsIssuerNumber = false;
    };

    // Read on first use; never deleted.
    static ETCreditCardList *instance();

    // Empties the list and reads the entries: the root when it is named "content", else its
    // child "content", holds one element per card with "brand", "display_string" and
    // "additional_field".
    void read(const QDomElement &root);
    void reload();

    const QList<Entry> &entries() const { return m_entries; }
    QStringList displayStrings() const;
    // "this ought to be VISA" when no entry shows the text.
    QString brandOfDisplayString(const QString &displayString) const;
    // Empty when no entry has the brand.
    QString displayStringOfBrand(const QString &brand) const;
    // Of the first entry whose brand or display string is the text.
    bool needsIssuerNumber(const QString &text) const;
    bool anyNeedsIssuerNumber() const;
    void fillComboBox(QComboBox *comboBox) const;
    // "<brand>: <display string>" and a line break per entry.
    QString describe() const;

private:
    ETCreditCardList();

    QList<Entry> m_entries;
};
