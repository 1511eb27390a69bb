#pragma once

#include "platform/keyring/etkeyring.h"

#include <QHash>
#include <QString>

namespace LumoTest {

// A keyring of the test's own, so that no test touches the desktop's. The secrets live in
// the test's hash, where it can look at them and clear them.
class MemoryKeyring : public ETKeyring::Backend
{
public:
    explicit MemoryKeyring(QHash<QString, QString> *secrets);

    ETKeyring::Status read(const QString &key, QString *value) override;
    ETKeyring::Status write(const QString &key, const QString &value) override;
    ETKeyring::Status remove(const QString &key) override;

private:
    QHash<QString, QString> *m_secrets;
};

} // namespace LumoTest
