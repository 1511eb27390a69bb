#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// SHA-256 of bytes given in pieces, through the system's crypto library, which uses the
// processor's own SHA instructions where it has them: the program hashes every picture it
// keeps or writes under a journal, and Qt's portable code takes several times the write's
// own time for it.
class ETSha256
{
public:
    ETSha256();
    ~ETSha256();
    ETSha256(const ETSha256 &) = delete;
    ETSha256 &operator=(const ETSha256 &) = delete;

    void addData(QByteArrayView bytes);
    // The 32 bytes of the digest of everything added; the hash starts anew after it.
    QByteArray result();

    static QByteArray hash(QByteArrayView bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
