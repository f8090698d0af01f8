#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace core::misc {

// Blowfish in CBC mode under the build's own key, over a container of the plaintext, 1 to 8 bytes of padding and
// an 8-byte trailer that counts the padding. It only keeps short values unreadable at a glance: there is no
// integrity check, so a wrong key or damaged data mostly goes unnoticed and yields wrong bytes.
//
// Deciphering throws std::runtime_error when the trailer counts more than 8 bytes of padding ("Corrupted data,
// padding is invalid"), and when the input is not a whole number of 8-byte blocks or is shorter than its trailer
// says. Enciphering throws std::invalid_argument for a negative length or a container too long for the result.
QByteArray blowfishEncrypt(char const* data, std::int32_t length);
QByteArray blowfishDecrypt(char const* data, std::int32_t length);

namespace blowfish {

// The same container as the QByteArray forms, so each reads what the other writes.
std::vector<unsigned char> encrypt(unsigned char const* data, std::uint64_t length);
std::vector<unsigned char> decrypt(unsigned char const* data, std::uint64_t length);

// The operations above with a key of the caller's, 1 to 56 bytes. They exist so that the container can be checked
// against Blowfish tools that do not take a 24-byte key.
std::vector<unsigned char> encryptWithKey(unsigned char const* key, int keyLength, unsigned char const* data,
                                          std::uint64_t length);
std::vector<unsigned char> decryptWithKey(unsigned char const* key, int keyLength, unsigned char const* data,
                                          std::uint64_t length);

} // namespace blowfish

// An additive byte cipher: output[i] = data[i] +/- key[i mod K] modulo 256, K being the key's length up to its
// terminating zero. The key restarts at every call. The raw forms may write in place (output == data); a length of
// 0 or less writes nothing. A null or empty key is refused with std::invalid_argument.
void encryptSimple(char const* data, std::int32_t length, char* output, char const* key);
void decryptSimple(char const* data, std::int32_t length, char* output, char const* key);
QByteArray encryptSimple(QByteArray const& data, char const* key);
QByteArray decryptSimple(QByteArray const& data, char const* key);

} // namespace core::misc
