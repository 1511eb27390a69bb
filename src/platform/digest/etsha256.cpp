#include "platform/digest/etsha256.h"

#include <openssl/evp.h>

#include <cstdlib>

struct ETSha256::Context
{
    EVP_MD_CTX *context = nullptr;

    Context()
        : context(EVP_MD_CTX_new())
    {
        // Without a context or the digest the program could never prove a file: a state
        // no input leads to, only a broken installation.
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            std::abort();
    }
    ~Context() { EVP_MD_CTX_free(context); }
};

ETSha256::ETSha256()
    : m_context(std::make_unique<Context>())
{
}

ETSha256::~ETSha256() = default;

void ETSha256::addData(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        EVP_DigestUpdate(m_context->context, bytes.data(), size_t(bytes.size()));
}

QByteArray ETSha256::result()
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->context, reinterpret_cast<unsigned char *>(digest.data()), &length);
    digest.truncate(int(length));
    EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr);
    return digest;
}

QByteArray ETSha256::hash(QByteArrayView bytes)
{
    ETSha256 sha;
    sha.addData(bytes);
    return sha.result();
}
