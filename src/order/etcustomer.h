#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QObject>
#include <QString>

// The one customer record: the values of the customer fields as texts under their keys
// (lower-cased on every access). The wizard's screens fill it, the order server's user and
// address answers update it, and the request builders read it. It is changed only on the
// GUI thread; the upload thread reads it while the GUI thread waits for it.
//
// Values never hold control characters (line breaks included), so that no value can start
// a line of its own in the order text or a request.
//
// In the per-user settings ("customer_data/" + key as the field table spells it) only the
// address and contact fields are kept. Card fields, the password and the security answer
// are never stored, and copies left by older versions are deleted when the settings are
// read or written. Bank fields go to the desktop keyring, or stay for this session only
// when there is none.
class ETCustomer : public QObject
{
    Q_OBJECT

public:
    static ETCustomer *instance();
    // Test-only: an empty record.
    static void resetForTests();

    // Empty when the key is not set.
    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    // Every key of the record's list becomes empty; other keys keep their values.
    void clear();

    // Every stored field from the settings and the keyring; a field without a stored value
    // becomes empty. The coupon code is left alone.
    void readSettings();
    // Every field that may be stored; an empty one removes its stored value, so that a
    // cleared field stays cleared. The coupon code is left alone.
    void writeSettings();

    // 0 no separate shipping address, 1 a new one sent with the order, 2 the one the
    // service already knows.
    int shippingAddressMode() const { return m_shippingAddressMode; }
    void setShippingAddressMode(int mode) { m_shippingAddressMode = mode; }

    // The ISO code of the country, and of the shipping country, by the country list.
    QString isoCountry() const;
    QString shipIsoCountry() const;

    // The content of a user-data answer: every field but the shipping ones, by its protocol
    // name; a field the answer lacks keeps its value and is logged.
    void readFields(const QDomElement &content);
    // The content of an address answer: the attributes of the (last) shipping address.
    void readAddresses(const QDomElement &content);
    // The non-empty shipping fields as attributes by their protocol names, then always
    // "iso_country".
    void writeShippingAddress(QDomDocument &document, QDomElement &element) const;

    // The billing address as rich text: salutation, first and last name; the company when
    // given; street; zip and city; each line ending in "<br>", every value escaped.
    QString addressHtml() const;
    // The billing address as plain text: salutation; first and last name; street; zip and
    // city; country, one per line.
    QString addressText() const;

    // One debug line per value, in key order; secrets masked as in the protocol logs.
    void dumpValues() const;

signals:
    void countryChanged(const QString &country);
    void creditcardChanged(const QString &cardType);

private:
    ETCustomer();

    QMap<QString, QString> m_values;
    int m_shippingAddressMode = 0;
};
