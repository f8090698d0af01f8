/*
 * Checks protectSecret, unprotectSecret and isProtectedSecret against real key files on disk. The
 * fixture points VEZMORA_DATA_HOME at a temporary folder, protectSecret makes a key file there on
 * first use, and the tests compare that file with the stored values. A stored value is the text
 * "vzsecret1:" followed by Base64 of the sealed bytes; sealedPart undoes the text layer and
 * decryptWithEvp opens the rest without the code under test. The racing test starts child
 * processes on the disabled SecretsChild test and opens what they print.
 */
#include "libcore/log/logger.h"
#include "libcore/settings/secrets.h"
#include "tests/support/child_process.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

using core::settings::isProtectedSecret;
using core::settings::protectSecret;
using core::settings::unprotectSecret;

namespace {

// Carries a child's index from the parent, so that child 3 seals "child 3" and its output can be
// told from the others.
constexpr char kSecretsChildEnv[] = "VZ_SECRETS_TEST_CHILD";

// Every test protects under a data folder of its own, so each one starts without a key file.
class Secrets : public ::testing::Test
{
protected:
    // The folder is named here but not created: protectSecret makes it on first use, and
    // writeKeyFile does so for tests that plant a key.
    void SetUp() override { useDataFolder(folder_.path() / "data"); }

    // Sets the member and the environment variable together, because keyPath() follows the first
    // and the code under test the second. Tests call it again midway to switch to another key. The
    // environment belongs to the whole process, so call it while no other threads run.
    void useDataFolder(std::filesystem::path const& path)
    {
        dataFolder_ = path;
        ::setenv("VEZMORA_DATA_HOME", path.c_str(), 1);
    }

    std::filesystem::path keyPath() const { return dataFolder_ / "secrets.key"; }

    QByteArray keyBytes() const
    {
        // EXPECT is used because ASSERT does not compile in a function that returns a value. If
        // the file cannot be opened, the failure is recorded and the result is empty, which
        // decryptWithEvp turns into nullopt.
        QFile file(QString::fromStdString(keyPath().string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void writeKeyFile(QByteArray const& bytes, mode_t mode)
    {
        std::filesystem::create_directories(dataFolder_);
        {
            // The inner block closes the stream, so the bytes are written out before the key is
            // used. Truncating lets a test replace a key file it planted earlier.
            std::ofstream out(keyPath(), std::ios::binary | std::ios::trunc);
            out.write(bytes.constData(), bytes.size());
        }
        // chmod sets exactly these bits, whereas a mode given at creation would be cut by the
        // umask: 0640 under 077 would become 0600.
        ASSERT_EQ(::chmod(keyPath().c_str(), mode), 0);
    }

    test_support::TempFolder folder_;
    std::filesystem::path dataFolder_;
};

// Does not check the prefix, and fromBase64 skips foreign characters by default, so this is no
// test of validity. An empty value stays empty and then fails the size check in decryptWithEvp.
QByteArray sealedPart(QByteArray const& stored)
{
    return QByteArray::fromBase64(stored.mid(int(std::strlen("vzsecret1:"))));
}

// The stored layout read back with OpenSSL directly: nonce (12), cipher text, tag (16), under the key file's key.
std::optional<QByteArray> decryptWithEvp(QByteArray const& key, QByteArray const& sealed)
{
    // 28 is the nonce plus the tag, so an empty cipher text still passes. The key size must be
    // checked here because OpenSSL gets a bare pointer and reads 32 bytes from it.
    if (key.size() != 32 || sealed.size() < 28)
        return std::nullopt;
    auto const* bytes = reinterpret_cast<unsigned char const*>(sealed.constData());
    // For the secret "p" the sealed part has 29 bytes, so this is 1 and the tag starts at offset
    // 13.
    int const cipherSize = sealed.size() - 28;
    QByteArray plain(cipherSize, '\0');
    unsigned char tag[16];
    // Copied because EVP_CIPHER_CTX_ctrl takes a pointer to non-const data.
    std::memcpy(tag, bytes + 12 + cipherSize, 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    int finalLength = 0;
    // The order matters: cipher first, then nonce length, then key and nonce, and the tag before
    // the final call. That final call compares the tag, so the decrypted bytes count for nothing
    // until it returns 1.
    bool const ok =
        EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
        EVP_DecryptInit_ex(context, nullptr, nullptr, reinterpret_cast<unsigned char const*>(key.constData()), bytes) ==
            1 &&
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &length, bytes + 12, cipherSize) ==
            1 &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1 &&
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()) + length, &finalLength) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        return std::nullopt;
    plain.resize(length + finalLength);
    return plain;
}

TEST_F(Secrets, RoundTripsAndIsReadableWithPlainAesGcm)
{
    QString const cases[] = {
        QStringLiteral("p"),
        QStringLiteral("hunter2"),
        QStringLiteral("rtmp-key_with:colons/and=signs?&"),
        QString::fromUtf8("пароль ✓ 密码 🙂"),
        QString(5000, QLatin1Char('x')),
        QStringLiteral(" leading and trailing "),
    };
    for (QString const& secret : cases) {
        SCOPED_TRACE(secret.left(40).toStdString());
        QByteArray const stored = protectSecret(secret);
        ASSERT_TRUE(isProtectedSecret(stored)) << stored.toStdString();
        // A one-letter secret may turn up in Base64 text by chance; longer ones never should.
        if (secret.size() >= 6) {
            EXPECT_FALSE(stored.contains(secret.toUtf8()));
        }
        EXPECT_EQ(unprotectSecret(stored), std::optional<QString>(secret));

        QByteArray const sealed = sealedPart(stored);
        // The size counts UTF-8 bytes, not characters: "hunter2" gives 12 + 7 + 16 = 35, while a
        // Cyrillic letter adds two.
        EXPECT_EQ(sealed.size(), 12 + secret.toUtf8().size() + 16);
        EXPECT_EQ(decryptWithEvp(keyBytes(), sealed), std::optional<QByteArray>(secret.toUtf8()));
    }
}

// An empty result is not proof of an empty secret: protectSecret also returns one when it refuses
// the key file. In the other direction, empty input reads back as an empty string, not as nullopt.
TEST_F(Secrets, EmptySecretIsStoredEmpty)
{
    EXPECT_TRUE(protectSecret(QString()).isEmpty());
    EXPECT_TRUE(protectSecret(QStringLiteral("")).isEmpty());
    EXPECT_FALSE(isProtectedSecret(QByteArray()));
    EXPECT_EQ(unprotectSecret(QByteArray()), std::optional<QString>(QString()));
}

// AES-GCM must not use a nonce twice under one key, since that reveals how the clear texts differ
// and undermines the tag. A set drops duplicates, so 20 entries mean that no two values were
// equal.
TEST_F(Secrets, EqualSecretsGetDifferentNonces)
{
    std::set<QByteArray> stored;
    std::set<QByteArray> nonces;
    for (int i = 0; i < 20; ++i) {
        QByteArray const value = protectSecret(QStringLiteral("same"));
        stored.insert(value);
        nonces.insert(sealedPart(value).left(12));
        EXPECT_EQ(unprotectSecret(value), std::optional<QString>(QStringLiteral("same")));
    }
    EXPECT_EQ(stored.size(), 20u);
    EXPECT_EQ(nonces.size(), 20u);
}

TEST_F(Secrets, KeyFileIsMadeOnceWithMode0600InAMissingFolder)
{
    useDataFolder(folder_.path() / "not" / "there" / "yet");
    ASSERT_FALSE(std::filesystem::exists(dataFolder_));
    ::umask(0); // a lax umask must not widen the key file
    // The key file is made during this call, so the umask is lax just around it. A file created
    // with 0666 would now keep all those bits and fail the mode check below.
    QByteArray const first = protectSecret(QStringLiteral("a"));
    ::umask(022);
    ASSERT_TRUE(isProtectedSecret(first));

    // Declares a zeroed variable of type struct stat, not a new type; the keyword is needed
    // because stat is also a function.
    struct stat status
    {
    };
    ASSERT_EQ(::stat(keyPath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_size, 32);
    QByteArray const key = keyBytes();

    // Later secrets use the same key; no temporary file stays behind.
    QByteArray const second = protectSecret(QStringLiteral("b"));
    EXPECT_EQ(keyBytes(), key);
    EXPECT_EQ(decryptWithEvp(key, sealedPart(second)), std::optional<QByteArray>("b"));
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(dataFolder_))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"secrets.key"});
}

TEST_F(Secrets, DamagedOrForeignValuesGiveNothing)
{
    QByteArray const stored = protectSecret(QStringLiteral("top secret"));
    ASSERT_TRUE(isProtectedSecret(stored));
    QByteArray const sealed = sealedPart(stored);

    // Every single flipped byte (nonce, cipher text or tag) is caught by the tag.
    for (int i = 0; i < sealed.size(); ++i) {
        QByteArray tampered = sealed;
        // Flipping a bit is certain to change the byte, which writing a fixed value is not. For
        // "top secret" the loop covers 38 positions: 0 to 11 nonce, 12 to 21 cipher text, 22 to 37
        // tag.
        tampered[i] = char(tampered[i] ^ 0x01);
        EXPECT_EQ(unprotectSecret("vzsecret1:" + tampered.toBase64()), std::nullopt) << "byte " << i;
    }

    struct Case
    {
        char const* name;
        QByteArray stored;
    };
    // Two cases carry the whole good payload. In "not Base64" a decoder that skips foreign
    // characters would recover the original, so decoding has to be strict; in "other version" just
    // the prefix can give the reason to refuse.
    Case const cases[] = {
        {"truncated tag", "vzsecret1:" + sealed.left(sealed.size() - 1).toBase64()},
        {"tag only", "vzsecret1:" + sealed.right(16).toBase64()},
        {"prefix only", "vzsecret1:"},
        {"not Base64", "vzsecret1:" + stored.mid(10, 8) + "!!!!" + stored.mid(18)},
        {"clear text", "top secret"},
        {"hex of the clear text", QByteArray("top secret").toHex()},
        {"other version", "vzsecret2:" + stored.mid(10)},
        {"appended bytes", "vzsecret1:" + (sealed + "x").toBase64()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(unprotectSecret(c.stored), std::nullopt) << c.name;
    EXPECT_FALSE(isProtectedSecret("top secret"));
    EXPECT_FALSE(isProtectedSecret("vzsecret2:abc"));

    // Another user's (or another data folder's) key file opens nothing of ours.
    useDataFolder(folder_.path() / "other");
    // Makes a second key in the new folder. Opening this value below shows that the new key works,
    // so the refusal of the old value comes from the key and not from a broken folder.
    QByteArray const foreign = protectSecret(QStringLiteral("top secret"));
    ASSERT_TRUE(isProtectedSecret(foreign));
    EXPECT_EQ(unprotectSecret(stored), std::nullopt);
    EXPECT_EQ(unprotectSecret(foreign), std::optional<QString>(QStringLiteral("top secret")));
}

TEST_F(Secrets, BadKeyFileIsRefusedLoggedAndLeftAlone)
{
    struct Case
    {
        char const* name;
        QByteArray bytes;
        mode_t mode;
        char const* logged;
    };
    // Has the right size, so in the cases that use it the mode is the sole ground for refusal.
    QByteArray const goodKey(32, '\x5a');
    Case const cases[] = {
        {"empty", QByteArray(), 0600, "holds 0 bytes instead of 32"},
        {"short", QByteArray(31, 'k'), 0600, "holds 31 bytes instead of 32"},
        {"long", QByteArray(33, 'k'), 0600, "holds 33 bytes instead of 32"},
        {"group readable", goodKey, 0640, "mode 0640 is wider than 0600"},
        {"world readable", goodKey, 0644, "mode 0644 is wider than 0600"},
        {"executable", goodKey, 0700, "mode 0700 is wider than 0600"},
    };
    test_support::TempFolder logFolder;
    {
        // The logger lives in this block so that it is destroyed before readRecords reads its
        // folder.
        P7::Logger logger({{"/P7.Dir", logFolder.str()}});
        int index = 0;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            useDataFolder(folder_.path() / ("bad" + std::to_string(index++)));
            writeKeyFile(c.bytes, c.mode);
            EXPECT_TRUE(protectSecret(QStringLiteral("secret")).isEmpty());
            // Forty bytes are enough for nonce and tag, so the value is not refused for being too
            // short.
            EXPECT_EQ(unprotectSecret("vzsecret1:" + QByteArray(40, 'A').toBase64()), std::nullopt);
            // Neither replaced nor repaired: a new key would orphan every stored secret, and a quiet chmod would
            // hide that the key has been exposed.
            EXPECT_EQ(keyBytes(), c.bytes);
            struct stat status
            {
            };
            ASSERT_EQ(::stat(keyPath().c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, c.mode);
        }
        // Once mended by the user, the same file is taken.
        writeKeyFile(goodKey, 0600);
        // dataFolder_ is still the last case's folder, bad5, so a refusal must not be remembered
        // once the file has changed.
        QByteArray const stored = protectSecret(QStringLiteral("secret"));
        EXPECT_EQ(decryptWithEvp(goodKey, sealedPart(stored)), std::optional<QByteArray>("secret"));
    }
    auto const records = test_support::readRecords(logFolder.path());
    for (Case const& c : cases) {
        // The logged texts differ in size or mode, so a record matches one case at most. Both
        // protectSecret and unprotectSecret met the bad file, and a count of 2 would mean that
        // both logged it.
        auto const count = std::count_if(records.begin(), records.end(), [&](auto const& r) {
            return r.module == "settings" && r.text.find(c.logged) != std::string::npos &&
                   r.text.find("secrets are not protected") != std::string::npos;
        });
        // A broken key file is logged once, not at every use.
        EXPECT_EQ(count, 1) << c.name;
    }
}

TEST_F(Secrets, SymlinkedKeyFileIsRefused)
{
    // The target has a valid size and mode, which leaves the link itself as the reason for
    // refusal.
    writeKeyFile(QByteArray(32, 'k'), 0600);
    std::filesystem::path const real = dataFolder_ / "real.key";
    std::filesystem::rename(keyPath(), real);
    std::filesystem::create_symlink(real, keyPath());
    EXPECT_TRUE(protectSecret(QStringLiteral("secret")).isEmpty());
}

TEST_F(Secrets, ThreadsOnFirstUseShareOneKey)
{
    constexpr int kThreads = 8;
    // Sized before the threads start, so each writes to its own elements and no lock is needed.
    std::vector<QByteArray> stored(kThreads);
    std::vector<std::optional<QString>> read(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while threads run; the flag
        // holds them back so that their first calls overlap.
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            stored[i] = protectSecret(QStringLiteral("thread %1").arg(i));
            read[i] = unprotectSecret(stored[i]);
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    QByteArray const key = keyBytes();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(read[i], std::optional<QString>(QStringLiteral("thread %1").arg(i)));
        // A thread that sealed with a key of its own, not the one that reached the file, would
        // fail here even if its own round trip worked.
        EXPECT_EQ(decryptWithEvp(key, sealedPart(stored[i])),
                  std::optional<QByteArray>(("thread " + std::to_string(i)).c_str()));
    }
}

// Several program starts racing for the first key: every one of them ends up with the winner's key.
TEST_F(Secrets, ProcessesRacingForTheKeyFileAgree)
{
    constexpr int kChildren = 6;
    std::vector<std::unique_ptr<QProcess>> children;
    // All children are started before the first wait; waiting inside this loop would run them one
    // after another, with no race.
    for (int i = 0; i < kChildren; ++i) {
        auto process = std::make_unique<QProcess>();
        test_support::startChild(*process, "SecretsChild.DISABLED_ProtectAndPrint",
                                 {{QStringLiteral("VEZMORA_DATA_HOME"), QString::fromStdString(dataFolder_.string())},
                                  {QString::fromLatin1(kSecretsChildEnv), QString::number(i)}});
        children.push_back(std::move(process));
    }
    for (int i = 0; i < kChildren; ++i) {
        ASSERT_TRUE(children[i]->waitForFinished(20000));
        QByteArray const output = children[i]->readAll();
        EXPECT_EQ(children[i]->exitCode(), 0) << output.toStdString();
        QByteArray stored;
        // The test framework prints to the same output, so the value is found by its prefix, seven
        // characters long. With no such line, stored stays empty and the comparison below fails.
        for (QByteArray const& line : output.split('\n'))
            if (line.startsWith("stored="))
                stored = line.mid(7);
        // The parent has protected nothing in this test, so the key it reads here was made by a
        // child.
        EXPECT_EQ(unprotectSecret(stored), std::optional<QString>(QStringLiteral("child %1").arg(i))) << i;
    }
}

// Disabled so that a normal run skips it. It is a plain TEST because the fixture's SetUp would
// replace the data folder handed over by the parent.
TEST(SecretsChild, DISABLED_ProtectAndPrint)
{
    QByteArray const stored = protectSecret(QStringLiteral("child %1").arg(qEnvironmentVariable(kSecretsChildEnv)));
    ASSERT_TRUE(isProtectedSecret(stored));
    std::printf("stored=%s\n", stored.constData());
    std::fflush(stdout);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
