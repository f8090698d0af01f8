#pragma once

#include <QByteArray>

namespace core::misc::cipher::aes_256_cbc {

// AES-256 in CBC mode with PKCS#7 padding. The callers own their keys; the array types make the build check the
// key and vector sizes.
using Key = unsigned char[32];
using Vector = unsigned char[16];

// Both buffer forms need an output buffer of inputLength + 16 bytes. They return the number of bytes written, 0
// on any failure of the cipher library (deciphering with a wrong key or vector shows as a padding failure).
int encrypt(unsigned char* output, unsigned char const* input, int inputLength, Key const& key, Vector const& iv);
int decrypt(unsigned char* output, unsigned char const* input, int inputLength, Key const& key, Vector const& iv);

// The ciphertext or plaintext, or an empty array on failure.
QByteArray encrypt(QByteArray const& input, Key const& key, Vector const& iv);
QByteArray decrypt(QByteArray const& input, Key const& key, Vector const& iv);

} // namespace core::misc::cipher::aes_256_cbc
