#pragma once

#include <QHash>
#include <QString>

#include <memory>

// Secrets of the user (the proxy password, bank data) kept in the desktop keyring, never
// in the settings file. When no keyring answers, a secret lives in memory for the running
// session only and is lost at exit. Used from the GUI thread.
class ETKeyring
{
public:
    enum class Status { Ok, NotFound, Unavailable };

    // Where the secrets go; the desktop keyring normally, a test's own store in tests.
    class Backend
    {
    public:
        virtual ~Backend() = default;
        virtual Status read(const QString &key, QString *value) = 0;
        virtual Status write(const QString &key, const QString &value) = 0;
        virtual Status remove(const QString &key) = 0;
    };

    static ETKeyring *instance();

    // The secret stored under the key; empty when there is none.
    QString read(const QString &key);
    // Stores the secret (an empty one removes it). Answers true when the keyring holds it,
    // false when it is kept for this session only.
    bool write(const QString &key, const QString &value);
    void remove(const QString &key);

    // Whether a keyring answered; false once one failed to, for the rest of the session.
    bool isAvailable() const { return m_available; }

    // How long one keyring operation may take, in milliseconds.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    int timeout() const { return m_timeout; }

    // Test-only: a fresh singleton talking to the desktop keyring, or to the given backend.
    static void resetForTests(std::unique_ptr<Backend> backend = nullptr);

private:
    explicit ETKeyring(std::unique_ptr<Backend> backend);

    // Notes a keyring that did not answer; secrets stay in the session from then on.
    void checkAnswer(Status status);

    int m_timeout = 15000;
    std::unique_ptr<Backend> m_backend;
    // Secrets of this session: what was read or written, and all of them without a keyring.
    QHash<QString, QString> m_session;
    bool m_available = true;
};
