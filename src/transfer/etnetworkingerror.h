#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QString>

class QWidget;

// One error code of the order protocol with its German message and the dialog that shows
// it. Codes come from the head of a server answer (below 3000), from the transport
// (3000 + libcurl result, 3000 + HTTP status of 300 or more) and from the program itself
// (2000 list file not writable, 2008 a file not written on a full disk, 2009 a session the
// server forgot that could not be renewed, 2010 a request that acts went out and its answer
// was lost, 5000 no server reachable, 7777 nothing sent). 0 is no error.
class ETNetworkingError
{
    Q_DECLARE_TR_FUNCTIONS(ETNetworkingError)

public:
    // A file the program had to write did not fit on the disk.
    static constexpr int diskFullCode = 2008;
    // "Ungültige Session ID": the server holds no such session (it was ended, timed out or
    // the server restarted).
    static constexpr int invalidSessionCode = 4;
    // The server no longer knew the session, and no new one could be opened (or the new one
    // was refused at once): told in the customer's words, with the offer to try again.
    static constexpr int sessionNotRenewedCode = 2009;
    // A request that acts went out, and no readable answer came back: the server may have
    // carried it out. It is not sent again without the customer's word.
    static constexpr int answerLostCode = 2010;

    explicit ETNetworkingError(int code = 0);

    // Stores the code and logs it.
    void raise(int code);
    int code() const { return m_code; }
    void clear() { m_code = 0; }
    // 0 no error, 1 unrecoverable, 2 program error, 3 wrong data, 4 remote system,
    // 5 no connection, 6 try again, 7 order declaration or transport error.
    int category() const;
    static int categoryOf(int code);
    bool isError() const { return category() != 0; }

    // The message, always ending in " [code]".
    QString text() const;
    // Shows the message through the requester; true when the user wants to try again.
    bool showDialog(QWidget *parent = nullptr) const;

    static QString richText(const QString &text);
    // What code 2010 tells, without the frame: the request may have reached the server.
    static QString answerLostText();

private:
    struct Texts {
        QString longHint;
        QString shortHint;
        QMap<int, QString> categoryTexts;
        QMap<int, QString> codeTexts;
    };
    static Texts texts();

    int m_code = 0;
};
