/*
 * Both hash() overloads vet the size, allocate the 32-byte result and let sha256() fill it in
 * place through OpenSSL's one-shot EVP_Digest, whose failure becomes a std::runtime_error.
 */
#include "libcore/misc/hash.h"

#include <openssl/evp.h>

#include <limits>
#include <stdexcept>

namespace core::misc {

namespace {

constexpr unsigned int digestSize = 32;

void sha256(void const* data, std::size_t size, unsigned char* digest)
{
    if (!data && size != 0)
        throw std::invalid_argument("SHA-256 of a null buffer with a non-zero size");
    // A null pointer with size 0 is a valid empty input: EVP_Digest then gets this byte's address
    // and reads none of it.
    static unsigned char const nothing = 0;
    unsigned int written = 0;
    if (EVP_Digest(data ? data : &nothing, size, digest, &written, EVP_sha256(), nullptr) != 1 || written != digestSize)
        throw std::runtime_error("SHA-256 digest could not be computed");
}

} // namespace

std::vector<unsigned char> hash(unsigned char const* data, std::uint64_t size)
{
    // Where std::size_t has 32 bits, the cast below would cut a size of 2^32 + 5 to 5 and hash
    // only those bytes.
    if constexpr (sizeof(std::size_t) < sizeof(std::uint64_t)) {
        if (size > std::numeric_limits<std::size_t>::max())
            throw std::invalid_argument("SHA-256 input larger than the address space");
    }
    std::vector<unsigned char> digest(digestSize);
    sha256(data, static_cast<std::size_t>(size), digest.data());
    return digest;
}

QByteArray hash(char const* data, std::int32_t size)
{
    // Cast to std::size_t, a negative size would become a huge length.
    if (size < 0)
        throw std::invalid_argument("SHA-256 of a negative length");
    QByteArray digest(int(digestSize), Qt::Uninitialized);
    sha256(data, static_cast<std::size_t>(size), reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

} // namespace core::misc
