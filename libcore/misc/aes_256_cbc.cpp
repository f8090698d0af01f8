#include "libcore/misc/aes_256_cbc.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace core::misc::cipher::aes_256_cbc {

namespace {

struct ContextDeleter
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

int run(bool enciphering, unsigned char* output, unsigned char const* input, int inputLength, Key const& key,
        Vector const& iv)
{
    // The output must hold inputLength + 16 bytes, which an int has to be able to count.
    if (!output || inputLength < 0 || (inputLength > 0 && !input) ||
        inputLength > std::numeric_limits<int>::max() - 16) {
        return 0;
    }
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) {
        return 0;
    }
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, enciphering ? 1 : 0) != 1) {
        return 0;
    }
    int updated = 0;
    if (EVP_CipherUpdate(context.get(), output, &updated, input, inputLength) != 1) {
        return 0;
    }
    int finished = 0;
    if (EVP_CipherFinal_ex(context.get(), output + updated, &finished) != 1) {
        return 0;
    }
    return updated + finished;
}

QByteArray run(bool enciphering, QByteArray const& input, Key const& key, Vector const& iv)
{
    if (input.size() > std::numeric_limits<int>::max() - 16) {
        return {};
    }
    QByteArray output(input.size() + 16, Qt::Uninitialized);
    int const written = run(enciphering, reinterpret_cast<unsigned char*>(output.data()),
                            reinterpret_cast<unsigned char const*>(input.constData()), input.size(), key, iv);
    if (written <= 0) {
        return {};
    }
    output.truncate(written);
    return output;
}

} // namespace

int encrypt(unsigned char* output, unsigned char const* input, int inputLength, Key const& key, Vector const& iv)
{
    return run(true, output, input, inputLength, key, iv);
}

int decrypt(unsigned char* output, unsigned char const* input, int inputLength, Key const& key, Vector const& iv)
{
    return run(false, output, input, inputLength, key, iv);
}

QByteArray encrypt(QByteArray const& input, Key const& key, Vector const& iv)
{
    return run(true, input, key, iv);
}

QByteArray decrypt(QByteArray const& input, Key const& key, Vector const& iv)
{
    return run(false, input, key, iv);
}

} // namespace core::misc::cipher::aes_256_cbc
