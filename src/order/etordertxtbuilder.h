#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class ETOrderItem;

// Builds the order text file ("order.txt", "00000000.txt") of the basket: who orders, how
// it is paid, the software, then a block per ordered product with its print files. Lines
// end in "\n" in memory; writeFile stores them as UTF-8 with CR LF.
class ETOrderTxtBuilder : public QObject
{
    Q_OBJECT

public:
    ETOrderTxtBuilder() = default;

    // Appends to the product text (the lines of the print and DVD jobs).
    void append(const QString &text) { m_productText += text; }
    QString productText() const { return m_productText; }
    // The time DATETIME names; the current time when never set.
    void setDateTime(const QDateTime &dateTime) { m_dateTime = dateTime; }

    virtual QString build(int masterKeyAccount, const QString &customerNumber, const QString &customerIdPrefix,
                          const QString &orderId);
    virtual QString mainSection(int masterKeyAccount, const QString &customerNumber,
                                const QString &customerIdPrefix, const QString &orderId);
    virtual QString paymentSection();
    virtual QString customerSection();
    virtual QString orderItemsText();
    virtual QString orderItemText(ETOrderItem *item);
    virtual QString photoIndexSection();
    virtual QString productSection();

    // The text as its file holds it: UTF-8 without signature, every line end as CR LF.
    static QByteArray fileBytes(const QString &text);
    // Writes fileBytes. The file is replaced only by a complete one, a link of its name is
    // refused; false (with the reason) when that fails.
    static bool writeFile(const QString &text, const QString &path, QString *errorText = nullptr);

private:
    static int fallbackKeyAccount();

    QString m_productText;
    QDateTime m_dateTime;
};
