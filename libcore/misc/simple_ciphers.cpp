#include "libcore/misc/simple_ciphers.h"

#include "libcore/misc/simple_ciphers_key.h"

#include <openssl/blowfish.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace core::misc {

namespace {

constexpr std::uint64_t BlockSize = 8;
constexpr std::uint64_t TrailerSize = 8;
// CBC state carries over between calls through the vector, so long data is simply handed over in slices that
// a long can count.
constexpr std::uint64_t SliceSize = std::uint64_t(1) << 30;

// The low-level Blowfish calls are deprecated in OpenSSL 3 but still exported; the EVP route would need the
// legacy provider loaded at run time. The warning is silenced at the calls rather than with
// OPENSSL_SUPPRESS_DEPRECATED: in a unity batch another source may have read OpenSSL's headers first, and the
// macro would reach the sources after this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

void cbc(BF_KEY const& schedule, unsigned char const* input, unsigned char* output, std::uint64_t length, int mode)
{
    unsigned char iv[8] = {};
    while (length > 0) {
        std::uint64_t const slice = std::min(length, SliceSize);
        BF_cbc_encrypt(input, output, static_cast<long>(slice), &schedule, iv, mode);
        input += slice;
        output += slice;
        length -= slice;
    }
}

BF_KEY makeSchedule(unsigned char const* key, int keyLength)
{
    if (!key || keyLength < 1 || keyLength > BF_ROUNDS * 4 + 8) {
        throw std::invalid_argument("Blowfish key must be 1 to 56 bytes long");
    }
    BF_KEY schedule;
    BF_set_key(&schedule, keyLength, key);
    return schedule;
}

#pragma GCC diagnostic pop

std::vector<unsigned char> encipherContainer(unsigned char const* key, int keyLength, unsigned char const* data,
                                             std::uint64_t length)
{
    if (length > 0 && !data) {
        throw std::invalid_argument("Blowfish data is missing");
    }
    std::uint64_t const padding = BlockSize - length % BlockSize;
    if (length > std::numeric_limits<std::uint64_t>::max() - padding - TrailerSize) {
        throw std::invalid_argument("Data too long to encipher");
    }
    std::uint64_t const total = length + padding + TrailerSize;
    BF_KEY const schedule = makeSchedule(key, keyLength);

    std::vector<unsigned char> container(total, 0);
    if (length > 0) {
        std::memcpy(container.data(), data, length);
    }
    // The trailer is the padding count as a 64-bit little-endian number; the padding itself stays zero.
    container[length + padding] = static_cast<unsigned char>(padding);
    cbc(schedule, container.data(), container.data(), total, BF_ENCRYPT);
    return container;
}

std::vector<unsigned char> decipherContainer(unsigned char const* key, int keyLength, unsigned char const* data,
                                             std::uint64_t length)
{
    // Checked before anything is deciphered, so that no count read from the data can reach past its end.
    if (length % BlockSize != 0) {
        throw std::runtime_error("Corrupted data, length is not a multiple of the block size");
    }
    if (length < TrailerSize) {
        throw std::runtime_error("Corrupted data, shorter than its trailer");
    }
    if (!data) {
        throw std::invalid_argument("Blowfish data is missing");
    }
    BF_KEY const schedule = makeSchedule(key, keyLength);

    std::vector<unsigned char> plain(length);
    cbc(schedule, data, plain.data(), length, BF_DECRYPT);

    // Only the low four bytes of the trailer count.
    unsigned char const* trailer = plain.data() + length - TrailerSize;
    std::uint32_t const padding = std::uint32_t(trailer[0]) | std::uint32_t(trailer[1]) << 8 |
                                  std::uint32_t(trailer[2]) << 16 | std::uint32_t(trailer[3]) << 24;
    if (padding > BlockSize) {
        throw std::runtime_error("Corrupted data, padding is invalid");
    }
    if (padding > length - TrailerSize) {
        throw std::runtime_error("Corrupted data, shorter than its padding");
    }
    plain.resize(length - TrailerSize - padding);
    return plain;
}

constexpr auto Key = blowfish::build::keyBytes();

QByteArray toByteArray(std::vector<unsigned char> const& bytes)
{
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::invalid_argument("Data too long to encipher");
    }
    return QByteArray(reinterpret_cast<char const*>(bytes.data()), static_cast<int>(bytes.size()));
}

void checkLength(std::int32_t length)
{
    if (length < 0) {
        throw std::invalid_argument("Blowfish data length is negative");
    }
}

template <typename Combine>
void combineWithKey(char const* data, std::int32_t length, char* output, char const* key, Combine combine)
{
    if (!key || key[0] == '\0') {
        throw std::invalid_argument("The cipher key is empty");
    }
    if (length <= 0) {
        return;
    }
    if (!data || !output) {
        throw std::invalid_argument("The cipher data is missing");
    }
    std::size_t const keyLength = std::strlen(key);
    for (std::int32_t i = 0; i < length; ++i) {
        unsigned char const byte = static_cast<unsigned char>(data[i]);
        unsigned char const k = static_cast<unsigned char>(key[static_cast<std::size_t>(i) % keyLength]);
        output[i] = static_cast<char>(static_cast<unsigned char>(combine(byte, k)));
    }
}

unsigned add(unsigned char a, unsigned char b)
{
    return unsigned(a) + unsigned(b);
}

unsigned subtract(unsigned char a, unsigned char b)
{
    return unsigned(a) - unsigned(b);
}

} // namespace

QByteArray blowfishEncrypt(char const* data, std::int32_t length)
{
    checkLength(length);
    return toByteArray(blowfish::encrypt(reinterpret_cast<unsigned char const*>(data), std::uint64_t(length)));
}

QByteArray blowfishDecrypt(char const* data, std::int32_t length)
{
    checkLength(length);
    return toByteArray(blowfish::decrypt(reinterpret_cast<unsigned char const*>(data), std::uint64_t(length)));
}

namespace blowfish {

std::vector<unsigned char> encrypt(unsigned char const* data, std::uint64_t length)
{
    return encipherContainer(Key.data(), int(Key.size()), data, length);
}

std::vector<unsigned char> decrypt(unsigned char const* data, std::uint64_t length)
{
    return decipherContainer(Key.data(), int(Key.size()), data, length);
}

std::vector<unsigned char> encryptWithKey(unsigned char const* key, int keyLength, unsigned char const* data,
                                          std::uint64_t length)
{
    return encipherContainer(key, keyLength, data, length);
}

std::vector<unsigned char> decryptWithKey(unsigned char const* key, int keyLength, unsigned char const* data,
                                          std::uint64_t length)
{
    return decipherContainer(key, keyLength, data, length);
}

} // namespace blowfish

void encryptSimple(char const* data, std::int32_t length, char* output, char const* key)
{
    combineWithKey(data, length, output, key, add);
}

void decryptSimple(char const* data, std::int32_t length, char* output, char const* key)
{
    combineWithKey(data, length, output, key, subtract);
}

QByteArray encryptSimple(QByteArray const& data, char const* key)
{
    QByteArray output(data.size(), Qt::Uninitialized);
    encryptSimple(data.constData(), data.size(), output.data(), key);
    return output;
}

QByteArray decryptSimple(QByteArray const& data, char const* key)
{
    QByteArray output(data.size(), Qt::Uninitialized);
    decryptSimple(data.constData(), data.size(), output.data(), key);
    return output;
}

} // namespace core::misc
