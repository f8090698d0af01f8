/*
 * Turns secrets into an encrypted text form for the settings store and back, with AES-256-GCM and
 * a key kept in a file of the data folder. Both directions get the key from currentKey(), which
 * loads or creates the file on first need and then serves a copy from a cache guarded by a mutex.
 * Key file problems travel as KeyError up to currentKey(), which logs them and returns nothing.
 * Callers therefore see an empty result when protecting fails and nullopt when unprotecting fails,
 * not an exception for a bad key file.
 */
#include "libcore/settings/secrets.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/storage_location.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace core::settings {

namespace {

constexpr char kSecretPrefix[] = "vzsecret1:";
// Leaves out the terminating NUL, giving 10 characters.
constexpr int kSecretPrefixSize = sizeof(kSecretPrefix) - 1;
// These sizes fix the stored layout: nonce, cipher text, tag. Changing one makes values already
// stored unreadable, and the key size must stay the 32 bytes that AES-256 takes.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Carries the reason a key could not be had. currentKey() catches this type alone, so other
// exceptions pass through it.
class KeyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Call it before anything else that may set errno, or the text describes the wrong failure.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes the descriptor on leaving the scope, also when a KeyError is thrown; -1 means nothing is
// open. Don't copy it: both copies would close the same descriptor.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// read() may deliver fewer bytes than asked, so the loop goes on until the buffer is full. A
// signal interruption is retried; an error or an early end of file gives false.
bool readExactly(int fd, unsigned char* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t const n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The counterpart of readExactly: partial writes are continued from where they stopped.
bool writeExactly(int fd, unsigned char const* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t const n = ::write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A key file with a mode wider than 0600 is refused and deliberately not repaired: while it was readable by
// others the key may have been copied, and quietly narrowing the mode would hide that. The file is left as it
// is, so a user who narrows the mode himself gets his stored secrets back.
Key readKeyFile(QByteArray const& path)
{
    Fd file;
    // O_NOFOLLOW refuses a symbolic link in place of the key file. The checks below use the open
    // descriptor, not the path, so they apply to the very file that is read.
    file.fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file.fd < 0)
        throw KeyError(QStringLiteral("cannot open the key file: %1").arg(errnoText()).toStdString());
    struct stat status
    {
    };
    if (::fstat(file.fd, &status) != 0)
        throw KeyError(QStringLiteral("cannot inspect the key file: %1").arg(errnoText()).toStdString());
    if (!S_ISREG(status.st_mode))
        throw KeyError("the key file is not a regular file");
    // Tests for bits outside 0600: mode 0644 leaves 0044 and is refused, while 0400 leaves 0 and
    // is accepted.
    if ((status.st_mode & 07777 & ~mode_t(0600)) != 0)
        throw KeyError(QStringLiteral("the key file's mode %1 is wider than 0600")
                           .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'))
                           .toStdString());
    if (status.st_size != kKeySize)
        throw KeyError(QStringLiteral("the key file holds %1 bytes instead of %2")
                           .arg(status.st_size)
                           .arg(kKeySize)
                           .toStdString());
    Key key{};
    if (!readExactly(file.fd, key.data(), key.size()))
        throw KeyError(QStringLiteral("cannot read the key file: %1").arg(errnoText()).toStdString());
    return key;
}

// The new key is written to a file of its own and then linked under the final name: the key file appears
// complete or not at all, so a second process that loses the race reads the winner's whole key, and a crash
// half-way leaves no truncated key behind. Both files are created by O_EXCL with mode 0600, so neither is ever
// readable by anyone else.
Key createOrReadKeyFile(QString const& folder, QByteArray const& path)
{
    if (!QDir().mkpath(folder))
        throw KeyError(QStringLiteral("cannot create the folder %1").arg(folder).toStdString());

    // The usual case once a key exists. A file that appears after this check is caught by link()
    // below.
    if (::access(path.constData(), F_OK) == 0)
        return readKeyFile(path);

    Key key{};
    if (RAND_bytes(key.data(), kKeySize) != 1)
        throw KeyError("no random bytes for a new key");

    std::array<unsigned char, 8> suffix{};
    RAND_bytes(suffix.data(), static_cast<int>(suffix.size()));
    QByteArray const temporary =
        path + ".new-" + QByteArray(reinterpret_cast<char const*>(suffix.data()), int(suffix.size())).toHex();
    {
        // This inner scope closes the file before it is linked. The fsync comes before the link
        // too, so the final name is not given to a key whose bytes were never flushed.
        Fd file;
        file.fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file.fd < 0)
            throw KeyError(QStringLiteral("cannot create the key file: %1").arg(errnoText()).toStdString());
        // The umask may only have narrowed the mode; make it exactly 0600 so the reader's check holds.
        bool const written =
            ::fchmod(file.fd, 0600) == 0 && writeExactly(file.fd, key.data(), key.size()) && ::fsync(file.fd) == 0;
        if (!written) {
            // Taken before unlink(), which may change errno.
            QString const reason = errnoText();
            ::unlink(temporary.constData());
            throw KeyError(QStringLiteral("cannot write the key file: %1").arg(reason).toStdString());
        }
    }
    // link() fails when the name exists, where rename() would replace the file: another process's
    // key would be lost, and with it the secrets already protected under that key.
    int const linked = ::link(temporary.constData(), path.constData());
    int const linkError = errno;
    ::unlink(temporary.constData());
    if (linked == 0)
        return key;
    // This key was never published, so nothing can have been protected with it.
    OPENSSL_cleanse(key.data(), key.size());
    if (linkError == EEXIST)
        return readKeyFile(path);
    errno = linkError;
    throw KeyError(QStringLiteral("cannot create the key file: %1").arg(errnoText()).toStdString());
}

// The mutex guards the other fields. The key counts only while loaded is true, and only for the
// stored path.
struct KeyCache
{
    std::mutex mutex;
    QString path;
    Key key{};
    bool loaded = false;
    QString lastError;
};

KeyCache& keyCache()
{
    static KeyCache cache;
    return cache;
}

// The key of the current data folder, loaded once; a failure is retried on the next call (the user may have
// mended the file) but logged only when its reason changes, so a broken key file does not flood the log.
std::optional<Key> currentKey()
{
    QString const folder = core::misc::dataLocation();
    QString const path = folder + QStringLiteral("/secrets.key");
    // The lock is held through the file work as well, so threads of this process can't create keys
    // side by side.
    KeyCache& cache = keyCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Comparing the path makes a changed data folder load its own key. Changes to the file itself
    // go unnoticed while the cached key is valid.
    if (cache.loaded && cache.path == path)
        return cache.key;
    try {
        cache.key = createOrReadKeyFile(folder, QFile::encodeName(path));
        cache.path = path;
        cache.loaded = true;
        // Forgetting the last error lets the same failure be logged again if it returns after a
        // success.
        cache.lastError.clear();
        return cache.key;
    } catch (KeyError const& error) {
        cache.loaded = false;
        QString const message = QStringLiteral("%1: %2; secrets are not protected").arg(path, error.what());
        if (message != cache.lastError) {
            cache.lastError = message;
            P7::LogWrapper(P7::Error, vz::log::Channel::Settings, __LINE__, __FILE__, __func__).textStream() << message;
        }
        return std::nullopt;
    }
}

void logCipherFailure(P7::SourceLocation const& where, char const* what)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::Settings, where) << what;
}

} // namespace

// An empty result has two meanings: the secret was empty, or protecting it failed. Callers tell
// them apart by looking at the secret, as writeSecret does.
QByteArray protectSecret(QString const& secret)
{
    // Returns before the key is asked for, so an empty secret doesn't create a key file.
    if (secret.isEmpty())
        return {};
    std::optional<Key> key = currentKey();
    if (!key)
        return {};

    QByteArray const plain = secret.toUtf8();
    // One buffer holds the three parts. A 5-byte secret takes 12 + 5 + 16 = 33 bytes, which is 44
    // characters of Base64 and 54 with the prefix.
    QByteArray sealed(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    auto* cipherText = nonce + kNonceSize;
    auto* tag = cipherText + plain.size();

    // GCM must not use a nonce twice under one key, so each call draws a new one. The same secret
    // therefore gets a different stored form each time, and stored forms can't be compared to see
    // whether a secret changed.
    if (RAND_bytes(nonce, kNonceSize) != 1) {
        OPENSSL_cleanse(key->data(), key->size());
        logCipherFailure(VZ_HERE, "no random bytes for a nonce; the secret is not stored");
        return {};
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The first init selects the cipher alone, because the nonce length has to be set before the
    // key and nonce are given. GCM adds no padding, hence the length check, and the tag can be
    // fetched only after the final step.
    bool const ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
                    EVP_EncryptUpdate(context.get(), cipherText, &length,
                                      reinterpret_cast<unsigned char const*>(plain.constData()), plain.size()) == 1 &&
                    EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1 &&
                    length + finalLength == plain.size() &&
                    EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    OPENSSL_cleanse(key->data(), key->size());
    if (!ok) {
        logCipherFailure(VZ_HERE, "encrypting a secret failed; the secret is not stored");
        return {};
    }
    return QByteArray(kSecretPrefix, kSecretPrefixSize) + sealed.toBase64();
}

bool isProtectedSecret(QByteArray const& stored)
{
    return stored.startsWith(QByteArray(kSecretPrefix, kSecretPrefixSize));
}

std::optional<QString> unprotectSecret(QByteArray const& stored)
{
    if (stored.isEmpty())
        return QString();
    if (!isProtectedSecret(stored))
        return std::nullopt;
    auto const decoded =
        QByteArray::fromBase64Encoding(stored.mid(kSecretPrefixSize), QByteArray::AbortOnBase64DecodingErrors);
    // Guarantees that cipherSize below is not negative.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return std::nullopt;
    QByteArray const& sealed = decoded.decoded;
    // For the 33 bytes of a 5-byte secret this is 33 - 12 - 16 = 5.
    int const cipherSize = sealed.size() - kNonceSize - kTagSize;
    auto const* nonce = reinterpret_cast<unsigned char const*>(sealed.constData());
    auto const* cipherText = nonce + kNonceSize;
    auto const* tag = cipherText + cipherSize;

    // Asked for after the form checks, so a malformed value doesn't touch the key file.
    std::optional<Key> key = currentKey();
    if (!key)
        return std::nullopt;
    QByteArray plain(cipherSize, Qt::Uninitialized);
    auto* plainData = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The tag is set before the final step, which fails for any changed byte or another key.
    bool const ok =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key->data(), nonce) == 1 &&
        EVP_DecryptUpdate(context.get(), plainData, &length, cipherText, cipherSize) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<unsigned char*>(tag)) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plainData + length, &finalLength) == 1;
    OPENSSL_cleanse(key->data(), key->size());
    if (!ok) {
        // The update step has already put decrypted bytes here before the tag was verified; they
        // are wiped and not handed out.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return QString::fromUtf8(plain.constData(), length + finalLength);
}

std::optional<QString> storedSecret(QVariant const& stored)
{
    // Only byte arrays can be protected values. Text is returned as it is, even if it starts with
    // the prefix, and an invalid variant gives an empty string.
    if (stored.userType() != QMetaType::QByteArray)
        return stored.toString();
    QByteArray const bytes = stored.toByteArray();
    if (!isProtectedSecret(bytes))
        return QString::fromUtf8(bytes);
    return unprotectSecret(bytes);
}

} // namespace core::settings
