#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The customer's data as the wizard screens and the server's answers fill it: one text per
// field key (keys compare in lower case). So far what the order confirmation reads.
class ETCustomer : public QObject
{
    Q_OBJECT

public:
    static ETCustomer *instance();
    // Test-only: an empty record.
    static void resetForTests();

    // Empty when unset.
    QString value(const QString &key) const;
    // An empty text removes the key.
    void setValue(const QString &key, const QString &text);
    // The billing address as rich text: salutation, first and last name; the company when
    // given; street; zip and city; each line ending in "<br>", every value escaped.
    QString addressHtml() const;

private:
    ETCustomer() = default;

    QMap<QString, QString> m_fields;
};
