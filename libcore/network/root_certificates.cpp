#include "libcore/network/root_certificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>

namespace core::network::root_certificates {

CertificateSet::CertificateSet(char const* const* pems, std::size_t count)
{
    m_certificates.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!pems[i])
            continue;
        BIO* bio = BIO_new_mem_buf(pems[i], static_cast<int>(std::strlen(pems[i])));
        if (!bio)
            continue;
        X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!certificate)
            continue;
        // OpenSSL caches the decoded extensions on first look; doing it here, before the certificate is shared,
        // keeps every later use a pure read.
        X509_check_purpose(certificate, -1, 0);
        m_certificates.push_back(certificate);
    }
    // A text that did not parse leaves its reason in this thread's error queue, where libcurl would find it.
    ERR_clear_error();
}

CertificateSet::~CertificateSet()
{
    for (X509* certificate : m_certificates)
        X509_free(certificate);
}

void CertificateSet::addTo(x509_store_st* store) const
{
    if (!store)
        return;
    for (X509* certificate : m_certificates)
        X509_STORE_add_cert(store, certificate);
    ERR_clear_error();
}

CertificateSet const& builtIn()
{
    static CertificateSet const set(kBuiltInPems, kBuiltInPemCount);
    return set;
}

void addBuiltInToContext(void* sslContext)
{
    if (!sslContext)
        return;
    try {
        builtIn().addTo(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext)));
    } catch (...) {
        // Out of memory while parsing: the context keeps the store it has.
    }
}

} // namespace core::network::root_certificates
