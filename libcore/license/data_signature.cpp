#include "libcore/license/data_signature.h"

#include "libcore/license/data_signing_key.h"
#include "libcore/misc/hash.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <vector>

namespace core::license {

namespace {

constexpr unsigned long SignatureSize = 256;
constexpr int KeyBits = 2048;

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Parsed on every call rather than kept: the check stays free of shared state, and it costs far less than the
// digest of a package.
std::unique_ptr<EVP_PKEY, KeyFree> verificationKey()
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(build::VerificationKeyPem, -1));
    if (!bio) {
        return {};
    }
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Signatures take exactly the last 256 bytes, which only a 2048-bit RSA key makes.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key.get()) != KeyBits) {
        return {};
    }
    return key;
}

} // namespace

bool isDataSigned(unsigned char const* data, unsigned long size)
{
    if (!data || size <= SignatureSize) {
        return false;
    }
    unsigned long const signedSize = size - SignatureSize;
    std::vector<unsigned char> const digest = core::misc::hash(data, signedSize);

    auto const key = verificationKey();
    if (!key) {
        return false;
    }
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!context || EVP_PKEY_verify_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) != 1) {
        return false;
    }
    // 1 is success; 0 a wrong signature and a negative value an error, both "not signed".
    return EVP_PKEY_verify(context.get(), data + signedSize, SignatureSize, digest.data(), digest.size()) == 1;
}

bool isDataSigned(QByteArray const& data)
{
    return isDataSigned(reinterpret_cast<unsigned char const*>(data.constData()),
                        static_cast<unsigned long>(data.size()));
}

} // namespace core::license
