/*
 * Keeps secrets in a session hash in front of a backend, by default the desktop keyring. A read
 * asks the backend only when the hash has no entry; a write fills the hash first, so the secret
 * outlives a failed store. Backend answers pass through checkAnswer, and the first Unavailable
 * stops further backend calls until the singleton is replaced. Keyring jobs are asynchronous, but
 * run waits for them in a local event loop, so other events of the thread can be handled before a
 * call returns.
 */
#include "platform/keyring/etkeyring.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString s_service = QStringLiteral("Lumo Color/Tovalin");

// The desktop keyring through QtKeychain. Each job runs in a local event loop that a
// timer ends, so that a keyring which never answers cannot hang the program.
class DesktopKeyring : public ETKeyring::Backend
{
public:
    explicit DesktopKeyring(const int &timeout)
        : m_timeout(timeout)
    {
    }

    ETKeyring::Status read(const QString &key, QString *value) override
    {
        auto *job = new QKeychain::ReadPasswordJob(s_service);
        return run(job, key, [job, value] { *value = job->textData(); });
    }

    ETKeyring::Status write(const QString &key, const QString &value) override
    {
        auto *job = new QKeychain::WritePasswordJob(s_service);
        job->setTextData(value);
        return run(job, key, [] {});
    }

    ETKeyring::Status remove(const QString &key) override
    {
        return run(new QKeychain::DeletePasswordJob(s_service), key, [] {});
    }

private:
    template<typename OnSuccess>
    ETKeyring::Status run(QKeychain::Job *job, const QString &key, OnSuccess onSuccess)
    {
        // Never fall back to a plain-text copy in the settings file.
        job->setInsecureFallback(false);
        // A job that outlives its time-out deletes itself when it finally ends.
        job->setAutoDelete(true);
        job->setKey(key);

        QEventLoop loop;
        bool finished = false;
        ETKeyring::Status status = ETKeyring::Status::Unavailable;
        // The loop is the connection's context: once run returns, a job ending late can no longer
        // reach the captured locals or the caller's value pointer.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
            finished = true;
            switch (job->error()) {
            case QKeychain::NoError:
                onSuccess();
                status = ETKeyring::Status::Ok;
                break;
            case QKeychain::EntryNotFound:
                status = ETKeyring::Status::NotFound;
                break;
            // Any other error, a refused access included, leaves the status Unavailable, which
            // turns the keyring off for the session.
            default:
                qWarning() << "Keyring access for" << key << "failed:" << job->errorString();
                break;
            }
            loop.quit();
        });
        QTimer::singleShot(m_timeout, &loop, &QEventLoop::quit);
        job->start();
        // A job that finished inside start() has already called quit(), which does nothing before
        // exec(); entering the loop then would wait out the whole time-out.
        if (!finished)
            loop.exec();
        if (!finished)
            qWarning() << "The keyring did not answer for" << key;
        return status;
    }

    // Refers to the owning ETKeyring's member, so setTimeout also applies to later jobs; the
    // backend must not outlive that object.
    const int &m_timeout;
};

std::unique_ptr<ETKeyring> s_keyring;

} // namespace

ETKeyring::ETKeyring(std::unique_ptr<Backend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<DesktopKeyring>(m_timeout))
{
}

ETKeyring *ETKeyring::instance()
{
    if (!s_keyring)
        s_keyring.reset(new ETKeyring(nullptr));
    return s_keyring.get();
}

void ETKeyring::resetForTests(std::unique_ptr<Backend> backend)
{
    s_keyring.reset(new ETKeyring(std::move(backend)));
}

void ETKeyring::checkAnswer(Status status)
{
    // NotFound is a proper answer and leaves the keyring in use.
    if (status == Status::Unavailable && m_available) {
        m_available = false;
        qWarning() << "No keyring available; secrets are kept for this session only";
    }
}

QString ETKeyring::read(const QString &key)
{
    if (const auto it = m_session.constFind(key); it != m_session.constEnd())
        return it.value();
    if (!m_available)
        return QString();
    QString value;
    const Status status = m_backend->read(key, &value);
    checkAnswer(status);
    // A missing key is not remembered, so the next read asks the backend again.
    if (status != Status::Ok)
        return QString();
    m_session.insert(key, value);
    return value;
}

bool ETKeyring::write(const QString &key, const QString &value)
{
    if (value.isEmpty()) {
        remove(key);
        // Read after remove(), which may just have found the keyring unavailable.
        return m_available;
    }
    m_session.insert(key, value);
    if (!m_available)
        return false;
    const Status status = m_backend->write(key, value);
    checkAnswer(status);
    return status == Status::Ok;
}

void ETKeyring::remove(const QString &key)
{
    m_session.remove(key);
    if (!m_available)
        return;
    checkAnswer(m_backend->remove(key));
}
