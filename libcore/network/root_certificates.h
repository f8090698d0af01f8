#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct x509_st;
struct x509_store_st;

namespace core::network::root_certificates {

// The PEM texts built into the program (generated at build time from the system's public bundle).
extern std::size_t const kBuiltInPemCount;
extern char const* const kBuiltInPems[];

// Parsed certificates, shared read-only by every TLS context that takes them.
class CertificateSet
{
public:
    // Texts that do not parse as a PEM certificate are left out.
    CertificateSet(char const* const* pems, std::size_t count);
    ~CertificateSet();
    CertificateSet(CertificateSet const&) = delete;
    CertificateSet& operator=(CertificateSet const&) = delete;

    std::size_t size() const { return m_certificates.size(); }
    // Adds every certificate to the store; ones the store holds already are no error.
    void addTo(x509_store_st* store) const;

private:
    std::vector<x509_st*> m_certificates;
};

// The built-in set, parsed on first use by whichever thread comes first.
CertificateSet const& builtIn();

// Adds the built-in set to the store of a TLS context (SSL_CTX*), for libcurl's context hook. Never throws.
void addBuiltInToContext(void* sslContext);

} // namespace core::network::root_certificates
