/*
 * Keeps secrets in a hash that the caller owns and that must outlive this object.
 */
#include "memorykeyring.h"

LumoTest::MemoryKeyring::MemoryKeyring(QHash<QString, QString> *secrets)
    : m_secrets(secrets)
{
}

ETKeyring::Status LumoTest::MemoryKeyring::read(const QString &key, QString *value)
{
    // Asking contains() first tells a stored empty secret (Ok) from a missing one (NotFound, with
    // *value left alone).
    if (!m_secrets->contains(key))
        return ETKeyring::Status::NotFound;
    *value = m_secrets->value(key);
    return ETKeyring::Status::Ok;
}

ETKeyring::Status LumoTest::MemoryKeyring::write(const QString &key, const QString &value)
{
    m_secrets->insert(key, value);
    return ETKeyring::Status::Ok;
}

ETKeyring::Status LumoTest::MemoryKeyring::remove(const QString &key)
{
    return m_secrets->remove(key) ? ETKeyring::Status::Ok : ETKeyring::Status::NotFound;
}
