/*
 * Exercises a small INI store whose changes stay pending in the object until synchronize writes
 * them into the file. The tests look at it from both ends, through PreferencesDomain and through
 * the raw bytes of the file. Where a value must come from the file and not from pending changes, a
 * second object of the same domain, or an outside reader, does the reading. The tests use one file
 * path, which the fixture clears around each of them.
 */
#include "libcore/settings/general_device_preferences.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <stdexcept>

using core::settings::detail::PreferencesDomain;

namespace {

// A domain of the test's own beside the real one, removed before and after each test.
class PreferencesDomainTest : public ::testing::Test
{
protected:
    // Clearing here as well covers a run that ended before its TearDown.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    void clear()
    {
        // One test puts a folder at the file's path, and QFile::remove cannot remove a folder.
        QFileInfo const info(domain.filePath());
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }

    QByteArray content() const
    {
        QFile file(domain.filePath());
        // A file that cannot be opened reads as empty, so tests of its absence ask QFile::exists
        // instead.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void write(QByteArray const& text) const
    {
        // Opening a file for writing does not create its folder, which may be missing for a new
        // user.
        QDir().mkpath(QFileInfo(domain.filePath()).absolutePath());
        QFile file(domain.filePath());
        // ASSERT_TRUE returns without a value on failure, so this helper has to stay void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The framework builds a new fixture for each test, so pending changes of one test cannot
    // reach another.
    PreferencesDomain domain{QStringLiteral("com.vezmora.Vezmora.PreferencesTest")};
};

TEST_F(PreferencesDomainTest, FileIsNamedAfterTheDomainInTheUsersConfigFolder)
{
    EXPECT_EQ(domain.filePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                     QStringLiteral("/com.vezmora.Vezmora.PreferencesTest.conf"));
    EXPECT_EQ(core::settings::detail::virtualVideoDeviceDomain(), QStringLiteral("com.vezmora.Vezmora.VideoDevice"));
}

TEST_F(PreferencesDomainTest, DataValuesRoundTripThroughTheFile)
{
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end. The line breaks, the equals sign and the brackets would break the INI syntax if they
    // were written as they are.
    QByteArray const binary("\0\n\r=[x]\xff", 8);
    domain.setData(QStringLiteral("CameraName"), binary);
    domain.setData(QStringLiteral("Empty"), QByteArray());
    EXPECT_FALSE(QFile::exists(domain.filePath())) << "nothing is written before the synchronisation";
    EXPECT_EQ(domain.value(QStringLiteral("CameraName")).toByteArray(), binary) << "pending changes are seen";
    ASSERT_TRUE(domain.synchronize());

    PreferencesDomain other(QStringLiteral("com.vezmora.Vezmora.PreferencesTest"));
    QVariant const value = other.value(QStringLiteral("CameraName"));
    // The type shows that the value came back as bytes and not as text; an empty value must still
    // be a byte array, unlike a missing key, which is invalid.
    ASSERT_EQ(value.type(), QVariant::ByteArray);
    EXPECT_EQ(value.toByteArray(), binary);
    EXPECT_EQ(other.value(QStringLiteral("Empty")).type(), QVariant::ByteArray);
    EXPECT_FALSE(other.value(QStringLiteral("Missing")).isValid());
    EXPECT_FALSE(other.value(QStringLiteral("cameraname")).isValid()) << "keys are case-sensitive";
    EXPECT_EQ(content().count('\n'), 3) << content().toStdString(); // header and two keys, one line each
}

// What other programs left in the file stays: other sections, other keys, comments; a key written twice is
// replaced by one line.
TEST_F(PreferencesDomainTest, SynchronisingKeepsWhatItDoesNotChange)
{
    write("; written by hand\n"
          "[Other]\n"
          "CameraName=text of another section\n"
          "\n"
          "[Preferences]\n"
          "Label = Front desk\n"
          "CameraName=data:AAAA\n"
          "CameraName=data:BBBB\n"
          "\n"
          "[Last]\n"
          "Key=1\n");
    // Blanks around the equals sign are not part of the value, though the line itself must keep
    // them when the file is written.
    EXPECT_EQ(domain.value(QStringLiteral("Label")), QVariant(QStringLiteral("Front desk")));
    // The last of two equal keys counts: BBBB, not AAAA, and not the line of the same name under
    // [Other].
    EXPECT_EQ(domain.value(QStringLiteral("CameraName")).toByteArray(), QByteArray::fromBase64("BBBB"));

    domain.setData(QStringLiteral("CameraName"), "name");
    domain.setData(QStringLiteral("Added"), "more");
    ASSERT_TRUE(domain.synchronize());
    // Both old lines give way to one, and the new key goes to the end of its section, before the
    // blank line that separates it from [Last].
    EXPECT_EQ(content(), QByteArray("; written by hand\n"
                                    "[Other]\n"
                                    "CameraName=text of another section\n"
                                    "\n"
                                    "[Preferences]\n"
                                    "Label = Front desk\n"
                                    "CameraName=data:" +
                                    QByteArray("name").toBase64() +
                                    "\n"
                                    "Added=data:" +
                                    QByteArray("more").toBase64() +
                                    "\n"
                                    "\n"
                                    "[Last]\n"
                                    "Key=1\n"))
        << content().toStdString();
}

TEST_F(PreferencesDomainTest, AFileWithoutTheSectionGainsItAtTheEnd)
{
    // The text ends without a line break, so one has to be added first; otherwise the new header
    // would end up on the line of Key=1.
    write("[Other]\nKey=1");
    domain.setData(QStringLiteral("CameraName"), "x");
    ASSERT_TRUE(domain.synchronize());
    EXPECT_EQ(content(), "[Other]\nKey=1\n\n[Preferences]\nCameraName=data:" + QByteArray("x").toBase64() + "\n");
}

TEST_F(PreferencesDomainTest, FailedSynchronisationKeepsTheChangesPending)
{
    // A folder in the file's place stops the write whatever rights the user running the test has.
    ASSERT_TRUE(QDir().mkpath(domain.filePath())); // a folder where the file belongs
    domain.setData(QStringLiteral("CameraName"), "name");
    EXPECT_FALSE(domain.synchronize());
    EXPECT_EQ(domain.value(QStringLiteral("CameraName")).toByteArray(), QByteArray("name"));

    ASSERT_TRUE(QDir(domain.filePath()).removeRecursively());
    // No setData in between: the name still pending from the failed attempt is what gets written
    // now.
    EXPECT_TRUE(domain.synchronize());
    PreferencesDomain other(QStringLiteral("com.vezmora.Vezmora.PreferencesTest"));
    EXPECT_EQ(other.value(QStringLiteral("CameraName")).toByteArray(), QByteArray("name"));
}

TEST_F(PreferencesDomainTest, KeysThatWouldBreakTheFileAreRefused)
{
    // Each key would read back as something else: outer blanks are dropped, an equals sign ends
    // the key early, a line break splits the line, a bracket opens a section, and ; or # starts a
    // comment.
    for (char const* key : {"", " Name", "Name ", "Na=me", "Na\nme", "[Name]", ";Name", "#Name"}) {
        EXPECT_THROW(domain.setData(QString::fromLatin1(key), "x"), std::invalid_argument) << key;
    }
    // Succeeds without creating a file, so the refused keys left no change behind.
    EXPECT_TRUE(domain.synchronize()); // nothing pending
    EXPECT_FALSE(QFile::exists(domain.filePath()));
}

// The file is plain INI: an outside reader finds the section, the key and the bytes.
TEST_F(PreferencesDomainTest, PythonsIniReaderReadsTheDataValue)
{
    // The blank after \x02 also ends the hex escape; without it the C and the a of Cam would be
    // read as further hex digits.
    domain.setData(QStringLiteral("CameraName"), QByteArray("\x01\x02 Cam", 6));
    ASSERT_TRUE(domain.synchronize());
    QProcess python;
    // The reader lower-cases keys unless optionxform is replaced, v[5:] cuts off the five
    // characters of "data:", and hex output keeps the control bytes out of the text stream.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                             QStringLiteral("import base64, configparser, sys\n"
                                                            "p = configparser.ConfigParser()\n"
                                                            "p.optionxform = str\n"
                                                            "p.read(sys.argv[1])\n"
                                                            "v = p['Preferences']['CameraName']\n"
                                                            "assert v.startswith('data:')\n"
                                                            "sys.stdout.write(base64.b64decode(v[5:]).hex())\n"),
                                             domain.filePath()});
    ASSERT_TRUE(python.waitForFinished(30000)); // the interpreter's start alone took over 10 s on a loaded machine
    // A missing key or a failed assert in the script ends it with a non-zero code, and the message
    // then shows the script's error output.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput(), QByteArray("\x01\x02 Cam", 6).toHex());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
