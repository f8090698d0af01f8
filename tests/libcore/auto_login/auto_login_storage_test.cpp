/*
 * Saves and loads sign-in credentials and a shared token through encrypted files, and checks the
 * values that come back as well as the bytes, permissions and log records left behind. Two file
 * forms are covered: the protected one, written under a secrets key that belongs to the data
 * folder, and an older raw AES-256-CBC one, read with a key and vector from the settings. The
 * fixture points the data folder into a temporary folder and clears the older key and vector. Both
 * the environment and the settings are shared by the whole process, so a test that changes them
 * affects whatever runs after the change.
 */
#include "libcore/auto_login/file_storage.h"
#include "libcore/auto_login/storage.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/general.h"
#include "libcore/settings/secrets.h"
#include "libcore/settings/settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

VZ_USE_TEST_MAIN(core_application);

using core::auto_login::Credentials;
namespace auto_login = core::auto_login;

namespace {

// The key and vector the maker's other programs would share; made up for the tests.
QString const kLegacyKey = QStringLiteral("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// 32 hexadecimal digits make the 16 bytes of an AES block; the 64 digits of the key make the 32
// bytes of AES-256.
QString const kLegacyIv = QStringLiteral("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
// Differs from kLegacyKey in its first byte only. It is well formed, so it can be refused only for
// what it decrypts to and not for its shape.
QString const kOtherKey = QStringLiteral("ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

// A file that can't be opened reads as empty, the same as an empty one, so tests that need to tell
// these apart ask QFileInfo.
QByteArray readBytes(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders above the file and replaces what it held. A failed ASSERT here ends only
// this helper, and the calling test goes on.
void writeBytes(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The mask keeps the nine permission bits and drops the file type. If stat fails, the zeroed
// struct gives 0, which matches no mode the tests expect.
int modeOf(QString const& path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return int(status.st_mode & 0777);
}

// The older raw form, made by the openssl tool the way the maker's other programs make it.
QByteArray legacyCipherText(QByteArray const& plain, QString const& key, QString const& iv)
{
    QProcess openssl;
    // With -K and -iv the tool takes the key and vector as given and derives nothing from a
    // password, so its output is bare cipher text with no salt header. Padding makes the length a
    // multiple of 16.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"),
                                              QStringLiteral("-K"), key, QStringLiteral("-iv"), iv});
    EXPECT_TRUE(openssl.waitForStarted(10000));
    openssl.write(plain);
    // The tool reads until the end of its input. Without this it would go on waiting and the wait
    // below would run out.
    openssl.closeWriteChannel();
    EXPECT_TRUE(openssl.waitForFinished(10000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    // The EXPECT checks above don't stop the function, so a process that hangs still gets here and
    // has to be ended.
    if (openssl.state() != QProcess::NotRunning) {
        openssl.kill();
        openssl.waitForFinished(1000);
    }
    return openssl.readAllStandardOutput();
}

// Each test protects under a secrets key of its own and starts without the older form's key and vector.
class AutoLoginFiles : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so folder_ is new as well and the secrets key
    // of one test can't open the files of another.
    void SetUp() override
    {
        useDataFolder("data");
        setLegacySettings(QString(), QString());
    }
    // The settings outlive the fixture, so a key left in them would reach later tests in the
    // process.
    void TearDown() override { setLegacySettings(QString(), QString()); }

    // Only names the folder and does not create it. Calling it again in the middle of a test
    // switches to another secrets key, and going back to the first name makes the earlier files
    // readable again.
    void useDataFolder(std::string const& name) { ::setenv("VEZMORA_DATA_HOME", (folder_.path() / name).c_str(), 1); }

    // Empty strings stand for no key and no vector.
    static void setLegacySettings(QString const& key, QString const& iv)
    {
        auto* general = core::settings::globalSettings()->general();
        general->setAutologinKey(key);
        general->setAutologinIv(iv);
    }

    QString path(std::string const& relative) const
    {
        return QString::fromStdString((folder_.path() / relative).string());
    }

    test_support::TempFolder folder_;
};

TEST_F(AutoLoginFiles, CredentialsRoundTripPrivatelyWithoutPlainText)
{
    QString const file = path("common/autologin.bin");
    // The accented letters take two bytes each in UTF-8, so a loss in the conversion would show in
    // the round trip.
    Credentials const credentials{QStringLiteral("a\u00e9@example.com"), QStringLiteral("b-s3cr\u00eat")};
    // Under a umask that lets everyone read, a file would come out readable by others unless made private first.
    mode_t const umask = ::umask(0);
    bool const saved = auto_login::saveCredentialsToFileEncrypted(credentials, file);
    ::umask(umask);
    // Looked at only after the umask is back: a failed ASSERT leaves the test at once, and the
    // mask of 0 would then stay for the tests that follow.
    ASSERT_TRUE(saved);

    EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(file), credentials);
    EXPECT_EQ(modeOf(file), 0600);
    // The names of the JSON fields are searched for besides the values, so hiding only the values
    // would not be enough.
    QByteArray const stored = readBytes(file);
    EXPECT_TRUE(core::settings::isProtectedSecret(stored));
    for (QByteArray const& plain : {QByteArray("auto_login"), QByteArray("credentials"), QByteArray("password"),
                                    credentials.account.toUtf8(), credentials.password.toUtf8()})
        EXPECT_FALSE(stored.contains(plain)) << plain.toStdString();

    // An existing file others could read is narrowed before the new content goes in.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(auto_login::saveCredentialsToFileEncrypted({QStringLiteral("c"), QStringLiteral("d")}, file));
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(file), (Credentials{"c", "d"}));
}

TEST_F(AutoLoginFiles, CredentialsOfOtherShapesReadAsEmptyValues)
{
    struct Case
    {
        char const* plain;
        Credentials expected;
    };
    // A field of the wrong type or a missing one empties only itself, as with account 5, which
    // still gives password "b". A wrong container, a document that is an array, or one cut short
    // empties both.
    Case const cases[] = {
        {R"({"auto_login": {"credentials": {"account": "a", "password": "b"}}})", {"a", "b"}},
        {R"({"auto_login": []})", {}},
        {R"({"auto_login": {"credentials": {"account": 5, "password": "b"}}})", {"", "b"}},
        {R"({"auto_login": {"credentials": {"account": "a", "password": null}}})", {"a", ""}},
        {R"({"auto_login": {"credentials": {"password": "b"}}})", {"", "b"}},
        {R"({"auto_login": {"credentials": ["a", "b"]}})", {}},
        {R"({"credentials": {"account": "a", "password": "b"}})", {}},
        {R"([{"auto_login": {"credentials": {"account": "a", "password": "b"}}}])", {}},
        {R"({"auto_login": {"credentials": {"account": "a", "password": "b")", {}},
        {"", {}},
    };
    QString const file = path("credentials.bin");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.plain);
        // The text is properly protected, so decryption succeeds and its shape alone decides the
        // result. The same text then goes straight to the parser, which must agree.
        writeBytes(file, core::settings::protectSecret(QString::fromUtf8(c.plain)));
        EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(file), c.expected);
        EXPECT_EQ(auto_login::deserializeFromJSON(c.plain), c.expected);
    }
}

TEST_F(AutoLoginFiles, SerializedCredentialsAreTheIndentedDocument)
{
    // The quote in the account has to come out escaped. Comparing the entire text fixes the
    // indentation, the order of the fields and the final newline too.
    QByteArray const json = auto_login::serializeToJSON({QStringLiteral("a\"b"), QStringLiteral("p")});
    EXPECT_EQ(json.toStdString(), "{\n"
                                  "    \"auto_login\": {\n"
                                  "        \"credentials\": {\n"
                                  "            \"account\": \"a\\\"b\",\n"
                                  "            \"password\": \"p\"\n"
                                  "        }\n"
                                  "    }\n"
                                  "}\n");
    EXPECT_EQ(auto_login::deserializeFromJSON(json), (Credentials{"a\"b", "p"}));
}

TEST_F(AutoLoginFiles, TokensRoundTripIncludingTheEmptyOne)
{
    QString const file = path("company/autologin.bin");
    // The empty token is saved like any other, while a missing file also loads as empty. The
    // loaded value alone can't tell the two apart.
    for (QString const& token : {QStringLiteral("tok-1"), QString(), QStringLiteral("\u043a\u043b\u044e\u0447 2")}) {
        SCOPED_TRACE(token.toStdString());
        ASSERT_TRUE(auto_login::saveStringToFileEncrypted(token, file));
        EXPECT_EQ(auto_login::loadStringFromFileEncrypted(file), token);
        EXPECT_EQ(modeOf(file), 0600);
        // Every byte array contains the empty one, so for an empty token the check would fail
        // whatever the file held.
        if (!token.isEmpty()) {
            EXPECT_FALSE(readBytes(file).contains(token.toUtf8()));
        }
    }
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(path("company/missing.bin")), QString());
}

TEST_F(AutoLoginFiles, TokenEndsAtItsFirstNul)
{
    QString const file = path("token.bin");
    // The length has to be given, or the string would end at the NUL before it was ever stored: 3
    // letters, the NUL and 3 more make 7.
    writeBytes(file, core::settings::protectSecret(QString::fromUtf8("abc\0def", 7)));
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(file), QStringLiteral("abc"));

    // The second half needs the key and vector, since the same rule is checked for a file in the
    // older form.
    setLegacySettings(kLegacyKey, kLegacyIv);
    writeBytes(file, legacyCipherText(QByteArray("xyz\0tail", 8), kLegacyKey, kLegacyIv));
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(file), QStringLiteral("xyz"));
}

TEST_F(AutoLoginFiles, MissingFoldersAreCreatedAndAFailureIsLogged)
{
    QString const nested = path("a/b/c/autologin.bin");
    ASSERT_TRUE(auto_login::saveStringToFileEncrypted(QStringLiteral("t"), nested));
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(nested), QStringLiteral("t"));

    // A plain file where a folder would have to be.
    writeBytes(path("blocker"), "x");
    // No folder can be made below a plain file, whoever runs the test, whereas a folder without
    // write permission would not stop root.
    QString const blocked = path("blocker/sub/autologin.bin");
    // Starts as true so that only a real result of false from the save passes the check below.
    bool saved = true;
    auto const records = test_support::recordsLoggedBy([&] {
        saved = auto_login::saveCredentialsToFileEncrypted({QStringLiteral("a"), QStringLiteral("pw")}, blocked);
    });
    EXPECT_FALSE(saved);
    ASSERT_FALSE(records.empty());
    std::string const expected = "Failure to create path: " + path("blocker/sub").toStdString();
    bool found = false;
    // Other records may be logged along the way, so the expected one is searched for, and its
    // level and module are checked only on a match.
    for (auto const& record : records) {
        if (record.text == expected) {
            found = true;
            EXPECT_EQ(record.level, "ERROR");
            EXPECT_EQ(record.module, "settings");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(AutoLoginFiles, FailedWriteLeavesThePreviousFile)
{
    QString const file = path("token.bin");
    ASSERT_TRUE(auto_login::saveStringToFileEncrypted(QStringLiteral("old"), file));
    QByteArray const before = readBytes(file);

    // The target is a folder: the save file cannot replace it.
    QDir().mkpath(path("folder.bin"));
    // The earlier folder must survive the attempt, so a save may not clear its target out of the
    // way first.
    EXPECT_FALSE(auto_login::saveStringToFileEncrypted(QStringLiteral("new"), path("folder.bin")));
    EXPECT_TRUE(QFileInfo(path("folder.bin")).isDir());

    // The secrets store cannot make its key (its folder would be under a plain file): nothing is written, and
    // certainly not the plain text.
    writeBytes(path("plain-file"), "x");
    useDataFolder("plain-file/data");
    EXPECT_FALSE(auto_login::saveStringToFileEncrypted(QStringLiteral("new"), file));
    EXPECT_FALSE(auto_login::saveCredentialsToFileEncrypted({QStringLiteral("a"), QStringLiteral("b")}, file));
    // Compares raw bytes because loading would need the first data folder's key, which is not in
    // use at this point.
    EXPECT_EQ(readBytes(file), before);
    // Where there was no file before, the failed save must not leave one, not even an empty one.
    EXPECT_FALSE(auto_login::saveStringToFileEncrypted(QStringLiteral("new"), path("fresh.bin")));
    EXPECT_FALSE(QFileInfo::exists(path("fresh.bin")));
}

TEST_F(AutoLoginFiles, ForeignOrDamagedFilesReadAsEmptyValues)
{
    QString const credentialsFile = path("credentials.bin");
    QString const tokenFile = path("token.bin");
    ASSERT_TRUE(
        auto_login::saveCredentialsToFileEncrypted({QStringLiteral("a"), QStringLiteral("b")}, credentialsFile));
    ASSERT_TRUE(auto_login::saveStringToFileEncrypted(QStringLiteral("token"), tokenFile));
    // Kept as the intact original from which the damaged versions below are cut or altered.
    QByteArray const tokenBytes = readBytes(tokenFile);

    // Another user's (or another installation's) secrets key.
    useDataFolder("other-data");
    EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(credentialsFile), Credentials());
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(tokenFile), QString());
    // Back to the key that wrote the files. Under the other one each damaged file would read as
    // empty whatever its damage, and the cases below would prove nothing.
    useDataFolder("data");

    QByteArray flipped = tokenBytes;
    // Base64 ends in at most two padding signs, so the third character from the end carries data.
    // Choosing between A and B makes sure that it really changes.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    QByteArray const damaged[] = {
        tokenBytes.left(tokenBytes.size() - 8), // cut short
        flipped,                                // one character of the Base64 changed
        QByteArray("vzsecret1:"),               // the header alone
        QByteArray(32, '\x5a'),                 // two blocks of another form, no key and vector set
        QByteArray(7, '\x01'),                  // not even a block
    };
    // Both loaders get the same bytes, so neither may depend on the other's kind of content to
    // notice the damage.
    for (QByteArray const& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        writeBytes(tokenFile, bytes);
        writeBytes(credentialsFile, bytes);
        EXPECT_EQ(auto_login::loadStringFromFileEncrypted(tokenFile), QString());
        EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(credentialsFile), Credentials());
    }
}

TEST_F(AutoLoginFiles, OlderFilesAreReadWithTheSetKeyAndRewrittenProtected)
{
    QByteArray const json = R"({"auto_login": {"credentials": {"account": "old@example.com", "password": "pw"}}})";
    QString const credentialsFile = path("credentials.bin");
    QString const tokenFile = path("token.bin");
    setLegacySettings(kLegacyKey, kLegacyIv);
    writeBytes(credentialsFile, legacyCipherText(json, kLegacyKey, kLegacyIv));
    writeBytes(tokenFile, legacyCipherText("shared-token", kLegacyKey, kLegacyIv));
    // Confirms that the older form is in place before the loads: 12 bytes of token are padded to
    // one block of 16.
    ASSERT_EQ(readBytes(tokenFile).size() % 16, 0);
    ::chmod(QFile::encodeName(credentialsFile).constData(), 0644);

    Credentials const expected{QStringLiteral("old@example.com"), QStringLiteral("pw")};
    // Loading does two things here: it returns the old content and replaces the file with a
    // protected one. The checks of the bytes and modes therefore have to come after both loads.
    EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(credentialsFile), expected);
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(tokenFile), QStringLiteral("shared-token"));
    for (QString const& file : {credentialsFile, tokenFile}) {
        EXPECT_TRUE(core::settings::isProtectedSecret(readBytes(file))) << file.toStdString();
        EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
    }

    // Now readable without the older form's key and vector.
    setLegacySettings(QString(), QString());
    // These loads can succeed only from the rewritten files, since the key and vector that opened
    // the older ones are gone.
    EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(credentialsFile), expected);
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(tokenFile), QStringLiteral("shared-token"));
}

TEST_F(AutoLoginFiles, OlderFilesAreRefusedWithoutAValidKeyAndVector)
{
    QByteArray const cipherText = legacyCipherText("shared-token", kLegacyKey, kLegacyIv);
    struct Case
    {
        char const* what;
        QString key;
        QString iv;
    };
    // A valid pair is exactly 64 and 32 hexadecimal digits. The cases break this one way at a
    // time, with 63 digits, 33 digits or a "g", and the last is well formed but wrong.
    Case const cases[] = {
        {"none set", QString(), QString()},
        {"key only", kLegacyKey, QString()},
        {"vector only", QString(), kLegacyIv},
        {"key one digit short", kLegacyKey.left(63), kLegacyIv},
        {"vector one digit long", kLegacyKey, kLegacyIv + QLatin1Char('0')},
        {"key not hexadecimal", kLegacyKey.left(63) + QLatin1Char('g'), kLegacyIv},
        {"another key", kOtherKey, kLegacyIv},
    };
    QString const file = path("token.bin");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        setLegacySettings(c.key, c.iv);
        // Written again in each round, so a case that altered the file can't influence the next
        // one.
        writeBytes(file, cipherText);
        EXPECT_EQ(auto_login::loadStringFromFileEncrypted(file), QString());
        EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(file), Credentials());
        // A refused file must keep its bytes, so that it can still be read once the right key and
        // vector are set.
        EXPECT_EQ(readBytes(file), cipherText);
    }
}

TEST_F(AutoLoginFiles, OlderFilesThatHoldNoCredentialsOrTextAreLeftAlone)
{
    setLegacySettings(kLegacyKey, kLegacyIv);
    struct Case
    {
        char const* what;
        QByteArray plain;
    };
    // Both texts are encrypted with the very key and vector that are set, so only what they hold
    // can lead to the refusal. The bytes ff and fe never occur in UTF-8.
    Case const cases[] = {
        {"credentials of another shape", R"({"auto_login": []})"},
        {"not UTF-8, as under a wrong key", QByteArray("\xff\xfe\x80tok", 6)},
    };
    QString const file = path("older.bin");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray const cipherText = legacyCipherText(c.plain, kLegacyKey, kLegacyIv);
        writeBytes(file, cipherText);
        EXPECT_EQ(auto_login::loadCredentialsFromFileEncrypted(file), Credentials());
        EXPECT_EQ(readBytes(file), cipherText);
    }
    // The string loader is given only the text that is not UTF-8, because the JSON of the first
    // case is readable text.
    QByteArray const notText = legacyCipherText(QByteArray("\xff\xfe\x80tok", 6), kLegacyKey, kLegacyIv);
    writeBytes(file, notText);
    EXPECT_EQ(auto_login::loadStringFromFileEncrypted(file), QString());
    EXPECT_EQ(readBytes(file), notText);
}

TEST_F(AutoLoginFiles, StorageUsesTheTwoLocations)
{
    ::setenv("VEZMORA_SHARED_HOME", path("shared").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", path("xdg").toLocal8Bit().constData(), 1);
    // Asked for after the environment is set, since the two locations follow from it.
    QString const credentialsFile = core::misc::autologinCredentialsLocation();
    QString const tokenFile = core::misc::autologinSharedTokenLocation();
    // ASSERT and not EXPECT: if a location were outside the temporary folder, the test must stop
    // before it writes there.
    ASSERT_TRUE(credentialsFile.startsWith(path("shared")));
    ASSERT_TRUE(tokenFile.startsWith(path("xdg")));

    auto_login::Storage storage;
    // Nothing has been saved yet, and missing files read as empty values.
    EXPECT_EQ(storage.loadCredentials(), Credentials());
    EXPECT_EQ(storage.loadSharedAuthToken(), QString());
    ASSERT_TRUE(storage.saveCredentials({QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(storage.saveSharedAuthToken(QStringLiteral("token")));
    // New Storage objects show that the values come from the files and not from the memory of the
    // one that saved them.
    EXPECT_EQ(auto_login::Storage().loadCredentials(), (Credentials{"a", "b"}));
    EXPECT_EQ(auto_login::Storage().loadSharedAuthToken(), QStringLiteral("token"));
    EXPECT_EQ(modeOf(credentialsFile), 0600);
    EXPECT_EQ(modeOf(tokenFile), 0600);

    // Sign-out writes the empty token; clearing removes the file.
    ASSERT_TRUE(storage.saveSharedAuthToken(QString()));
    EXPECT_TRUE(QFileInfo::exists(tokenFile));
    EXPECT_EQ(storage.loadSharedAuthToken(), QString());
    storage.clearSharedAuthToken();
    EXPECT_FALSE(QFileInfo::exists(tokenFile));
    // Clearing the token must not touch the credentials, which are in a file of their own.
    EXPECT_EQ(storage.loadCredentials(), (Credentials{"a", "b"}));
}

TEST_F(AutoLoginFiles, FailuresAreLoggedWithoutTheSecrets)
{
    writeBytes(path("blocker"), "x");
    ::setenv("VEZMORA_SHARED_HOME", path("blocker/shared").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", path("blocker/xdg").toLocal8Bit().constData(), 1);
    bool credentialsSaved = true;
    bool tokenSaved = true;
    // The loads run inside the capture too, so whatever they log is searched for the secrets as
    // well.
    std::string const text = test_support::textLoggedBy([&] {
        auto_login::Storage storage;
        credentialsSaved = storage.saveCredentials({QStringLiteral("user"), QStringLiteral("hunter2-password")});
        tokenSaved = storage.saveSharedAuthToken(QStringLiteral("tok-4f9a2c"));
        storage.loadCredentials();
        storage.loadSharedAuthToken();
    });
    EXPECT_FALSE(credentialsSaved);
    EXPECT_FALSE(tokenSaved);
    // Finding the two messages first shows that the failures were logged, so the missing secrets
    // below can't be explained by an empty log.
    EXPECT_NE(text.find("Failure to write credentials"), std::string::npos) << text;
    EXPECT_NE(text.find("Failure to write shared auth token"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2-password"), std::string::npos) << text;
    EXPECT_EQ(text.find("tok-4f9a2c"), std::string::npos) << text;
}

} // namespace
