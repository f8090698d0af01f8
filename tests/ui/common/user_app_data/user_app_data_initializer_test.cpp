#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "ui/common/user_app_data_initializer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ui::common::UserAppDataInitializer;

void writeFile(QString const& path, QByteArray const& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

QByteArray contentOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// diff's lines, sorted and joined, so that a failure prints them readably.
std::string joined(QStringList lines)
{
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}

struct Diff
{
    int code = -1;
    std::string lines;
};

Diff diff(QString const& left, QString const& right)
{
    QProcess process;
    process.start(QStringLiteral("diff"), {QStringLiteral("-rq"), left, right});
    Diff result;
    if (!process.waitForFinished(20000))
        return result;
    result.code = process.exitCode();
    result.lines =
        joined(QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    return result;
}

// A shared data folder and a user's data folder of the test's own; the program's locations lead into them.
class UserAppDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("VEZMORA_DATA_HOME", user_.str().c_str());
        qputenv("VEZMORA_SHARED_HOME", sharedHome_.str().c_str());
        shared = QString::fromStdString(sharedHome_.str()) + QStringLiteral("/UserAppData");
        user = QString::fromStdString(user_.str());
    }

    // withTopFiles false: the marker alone at the top, as the build tree's shared folder has it.
    void installShared(QByteArray const& marker, bool withTopFiles = true)
    {
        writeFile(shared + "/version.meta", marker);
        if (withTopFiles) {
            writeFile(shared + "/hardware_accelerated_apps.json", "[\"obs\"]");
            // What an installation for Windows shares: nothing of this platform's.
            writeFile(shared + "/youtubesource.dll", "library");
        }
        writeFile(shared + "/Backgrounds/forest.png", "forest");
        writeFile(shared + "/Backgrounds/city/night.png", "night");
        writeFile(shared + "/Backgrounds/UserData/kept.png", "shared kept");
        writeFile(shared + "/Backgrounds/UserData/offered.png", "offered");
        QDir().mkpath(shared + "/Backgrounds/empty");
        writeFile(shared + "/Effects/Effect Packs/party/pack.json", "party");
        writeFile(shared + "/Stamps/star.png", "star");
        writeFile(shared + "/lowers/title.json", "title");
        writeFile(shared + "/lowers/UserData/common.json", "shared title");
        writeFile(shared + "/Templates/Studio/Stage.vzbox", "stage");
        writeFile(shared + "/Templates/Talk/Card.vzbox", "card");
    }

    // What the user has from an older installation, and of their own.
    void installOlderUserData(QByteArray const& marker)
    {
        writeFile(user + "/version.meta", marker);
        writeFile(user + "/Backgrounds/forest.png", "old forest");
        writeFile(user + "/Backgrounds/retired.png", "retired");
        writeFile(user + "/Backgrounds/UserData/kept.png", "my kept");
        writeFile(user + "/Backgrounds/UserData/mine.png", "mine");
        writeFile(user + "/effects/Effect Packs/retired/pack.json", "retired");
        writeFile(user + "/stamps/star.png", "old star");
        writeFile(user + "/stamps/own.png", "own stamp");
        writeFile(user + "/lowers/retired.json", "retired");
        writeFile(user + "/lowers/UserData/common.json", "my title");
        writeFile(user + "/lowers/UserData/mine.json", "mine");
        writeFile(user + "/Templates/Studio/Stage.vzbox", "old stage");
        writeFile(user + "/Templates/Mine/Own.vzbox", "own template");
    }

    void expectTopFilesCopied()
    {
        for (char const* name : {"version.meta", "hardware_accelerated_apps.json"})
            EXPECT_EQ(contentOf(user + "/" + name), contentOf(shared + "/" + name)) << name;
        EXPECT_FALSE(QFileInfo::exists(user + "/youtubesource.dll")) << "a Windows library was copied";
    }

    QString shared;
    QString user;

private:
    test_support::TempFolder sharedHome_;
    test_support::TempFolder user_;
};

TEST_F(UserAppDataTest, AFirstRunCopiesTheSharedDataWhole)
{
    installShared("2.1.0.7");
    UserAppDataInitializer initializer;
    ASSERT_TRUE(initializer.needCopyFromCommon());
    auto const records = test_support::recordsLoggedBy([&] { initializer.copyFromCommonData(); });
    EXPECT_TRUE(records.empty());

    // Only files are copied: an empty shared folder makes nothing.
    Diff const backgrounds = diff(shared + "/Backgrounds", user + "/Backgrounds");
    EXPECT_EQ(backgrounds.lines, joined(QStringList{QStringLiteral("Only in %1/Backgrounds: empty").arg(shared)}));
    EXPECT_EQ(diff(shared + "/Effects/Effect Packs", user + "/effects/Effect Packs").code, 0);
    EXPECT_EQ(diff(shared + "/Stamps", user + "/stamps").code, 0);
    EXPECT_EQ(diff(shared + "/lowers", user + "/lowers").code, 0);
    EXPECT_EQ(diff(shared + "/Templates", user + "/Templates").code, 0);
    expectTopFilesCopied();
    EXPECT_FALSE(initializer.needCopyFromCommon());
}

// An installation that shares no list of hardware-accelerated applications (the build tree's shared folder): the
// copy says nothing of a file that is not there, and the marker still ends it.
TEST_F(UserAppDataTest, ACopyWithoutTheOptionalTopFilesSaysNothingOfThem)
{
    installShared("2.1.0.7", false);
    UserAppDataInitializer initializer;
    ASSERT_TRUE(initializer.needCopyFromCommon());
    auto const records = test_support::recordsLoggedBy([&] { initializer.copyFromCommonData(); });
    std::vector<std::string> said;
    for (auto const& record : records)
        said.push_back(record.level + " " + record.text);
    EXPECT_EQ(said, std::vector<std::string>{});
    EXPECT_EQ(contentOf(user + "/version.meta"), "2.1.0.7");
    EXPECT_FALSE(QFileInfo::exists(user + "/hardware_accelerated_apps.json"));
    EXPECT_FALSE(initializer.needCopyFromCommon());
}

TEST_F(UserAppDataTest, ANewVersionRefreshesTheCopyAndKeepsWhatTheUserAdded)
{
    installShared("2.1.0.7");
    installOlderUserData("2.0.9.1");
    UserAppDataInitializer initializer;
    ASSERT_TRUE(initializer.needCopyFromCommon());
    initializer.copyFromCommonData();

    // Backgrounds: the retired one is gone, the user's own under UserData stay (also the one the shared folder
    // has a file of the same name for), and a missing UserData file is offered.
    EXPECT_EQ(diff(shared + "/Backgrounds", user + "/Backgrounds").lines,
              joined(QStringList{
                  QStringLiteral("Files %1/Backgrounds/UserData/kept.png and %2/Backgrounds/UserData/kept.png differ")
                      .arg(shared, user),
                  QStringLiteral("Only in %1/Backgrounds/UserData: mine.png").arg(user),
                  QStringLiteral("Only in %1/Backgrounds: empty").arg(shared),
              }));
    EXPECT_EQ(contentOf(user + "/Backgrounds/UserData/kept.png"), "my kept");
    // The effect packs are replaced whole.
    EXPECT_EQ(diff(shared + "/Effects/Effect Packs", user + "/effects/Effect Packs").lines, "");
    // Stamps are copied over, nothing removed.
    EXPECT_EQ(diff(shared + "/Stamps", user + "/stamps").lines,
              joined(QStringList{QStringLiteral("Only in %1/stamps: own.png").arg(user)}));
    // Titles: a UserData title of the same name is overwritten, the user's other one stays.
    EXPECT_EQ(diff(shared + "/lowers", user + "/lowers").lines,
              joined(QStringList{QStringLiteral("Only in %1/lowers/UserData: mine.json").arg(user)}));
    // Templates: the shipped ones are copied over, the user's own stay.
    EXPECT_EQ(diff(shared + "/Templates", user + "/Templates").lines,
              joined(QStringList{QStringLiteral("Only in %1/Templates: Mine").arg(user)}));
    expectTopFilesCopied();
    EXPECT_FALSE(initializer.needCopyFromCommon());
}

// Links the user put into the folders that are cleared: what they lead to is not the program's to delete, and
// "UserData" reached by another name is still kept.
TEST_F(UserAppDataTest, ClearingAFolderNeverReachesThroughALink)
{
    installShared("2.1.0.7");
    installOlderUserData("2.0.9.1");
    test_support::TempFolder elsewhere;
    QString const pictures = QString::fromStdString(elsewhere.str()) + "/Pictures";
    writeFile(pictures + "/holiday.png", "holiday");
    ASSERT_TRUE(QFile::link(pictures, user + "/Backgrounds/holidays"));
    ASSERT_TRUE(QFile::link(user + "/Backgrounds/UserData", user + "/Backgrounds/Alias"));
    ASSERT_TRUE(QFile::link(pictures, user + "/lowers/linked"));

    UserAppDataInitializer().copyFromCommonData();
    EXPECT_EQ(contentOf(pictures + "/holiday.png"), "holiday");
    EXPECT_EQ(contentOf(user + "/Backgrounds/UserData/mine.png"), "mine");
    EXPECT_EQ(contentOf(user + "/Backgrounds/UserData/kept.png"), "my kept");
    EXPECT_FALSE(QFileInfo::exists(user + "/Backgrounds/retired.png"));
    EXPECT_FALSE(QFileInfo::exists(user + "/lowers/retired.json"));
}

struct MarkerCase
{
    char const* name;
    QByteArray shared;
    std::optional<QByteArray> user;
    bool needCopy;
};

class MarkerTest : public UserAppDataTest, public ::testing::WithParamInterface<MarkerCase>
{
};

TEST_P(MarkerTest, TheMarkersDecide)
{
    MarkerCase const& c = GetParam();
    installShared(c.shared);
    installOlderUserData("0.0.0.0");
    QFile::remove(user + "/version.meta");
    if (c.user)
        writeFile(user + "/version.meta", *c.user);
    auto const records =
        test_support::recordsLoggedBy([&] { EXPECT_EQ(UserAppDataInitializer().needCopyFromCommon(), c.needCopy); });
    EXPECT_TRUE(records.empty());
    // Asking touches nothing.
    EXPECT_EQ(contentOf(user + "/Backgrounds/retired.png"), "retired");
}

INSTANTIATE_TEST_SUITE_P(Markers, MarkerTest,
                         ::testing::Values(MarkerCase{"Equal", "2.1.0.7", QByteArray("2.1.0.7"), false},
                                           MarkerCase{"EqualUpToANul", "2.1.0.7", QByteArray("2.1.0.7\0junk", 12),
                                                      false},
                                           MarkerCase{"BuildDiffers", "2.1.0.7", QByteArray("2.1.0.8"), true},
                                           MarkerCase{"MajorDiffers", "2.1.0.7", QByteArray("3.1.0.7"), true},
                                           MarkerCase{"UserMissing", "2.1.0.7", std::nullopt, true},
                                           MarkerCase{"UserMalformed", "2.1.0.7", QByteArray("2.1.0"), true}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(UserAppDataTest, AnUnreadableSharedMarkerLogsOneErrorAndCopiesNothing)
{
    for (std::optional<QByteArray> const& marker : {std::optional<QByteArray>(), std::optional<QByteArray>("v2")}) {
        SCOPED_TRACE(marker ? "malformed" : "missing");
        installShared("2.1.0.7");
        QFile::remove(shared + "/version.meta");
        if (marker)
            writeFile(shared + "/version.meta", *marker);
        auto const records =
            test_support::recordsLoggedBy([&] { EXPECT_FALSE(UserAppDataInitializer().needCopyFromCommon()); });
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, "ERROR");
        EXPECT_EQ(records[0].module, "app");
        EXPECT_EQ(records[0].text, "Failure to read version.meta from common app data folder. Common data folder may "
                                   "be malformed.");
        EXPECT_FALSE(QFileInfo::exists(user + "/Backgrounds"));
    }
}

TEST_F(UserAppDataTest, AFileThatCannotBeCopiedIsNamedAndTheRestGoesOn)
{
    installShared("2.1.0.7");
    // A folder where the stamp file should go cannot be replaced by the file.
    QDir().mkpath(user + "/stamps/star.png/inside");
    auto const records = test_support::recordsLoggedBy([&] { UserAppDataInitializer().copyFromCommonData(); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, "WARNING");
    EXPECT_EQ(records[0].text, QStringLiteral("%1/stamps/star.png is not copied").arg(user).toStdString());
    EXPECT_EQ(diff(shared + "/lowers", user + "/lowers").code, 0);
    expectTopFilesCopied();
}

} // namespace
