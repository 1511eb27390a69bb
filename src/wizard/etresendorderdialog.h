#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

// What the customer gives once more before his order is declared anew in a new session:
// his password when the program must sign him on again and holds none (or the server
// refused the one it held), and the card or bank data the declaration needs, which the
// program never keeps on the disk. The page names the order (products, value, address).
class ETResendOrderDialog : public QDialog
{
    Q_OBJECT

public:
    struct Request
    {
        // Why the order is declared anew, in the customer's words (rich text).
        QString reason;
        // Rich-text table rows of the order.
        QString orderRows;
        bool password = false;
        // The e-mail address to sign on with, shown and changeable with the password.
        QString email;
        // A line above the password field, e.g. that the last one was refused.
        QString passwordNote;
        bool cardNumber = false;
        bool checkCode = false;
        bool accountNumber = false;
    };
    struct Answers
    {
        QString email;
        QString password;
        QString cardNumber;
        QString checkCode;
        QString accountNumber;
    };

    // False when the customer cancels, or when there is nobody to ask (no GUI).
    static bool ask(const Request &request, Answers *answers, QWidget *parent = nullptr);

    // Test-only: answers in place of the dialog; null shows the dialog again.
    using Hook = std::function<bool(const Request &, Answers *)>;
    static void setHookForTests(const Hook &hook);

private:
    ETResendOrderDialog(const Request &request, QWidget *parent);
    bool isComplete() const;
    Answers answers() const;

    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_cardNumber = nullptr;
    QLineEdit *m_checkCode = nullptr;
    QLineEdit *m_accountNumber = nullptr;
};
