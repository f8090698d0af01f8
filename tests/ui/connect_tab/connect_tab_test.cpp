#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "ui/connect_tab/app_launcher.h"
#include "ui/connect_tab/javascript_bridge.h"
#include "ui/connect_tab/messenger.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <string>

VZ_USE_TEST_MAIN(connect_tab_application);

namespace connect_tab_test {

using ui::connect_tab::AppLauncher;
using ui::connect_tab::JavascriptBridge;
using ui::connect_tab::Messenger;

TEST(ConnectPageMessengerLinks, TheFirstMarkerInTheFixedOrderNamesTheMessenger)
{
    struct Case
    {
        char const* link;
        std::optional<Messenger> messenger;
    } const cases[] = {
        {"https://site.test/?vzct=aim", Messenger::Aim},
        {"https://site.test/?vzct=icq", Messenger::Icq},
        {"https://site.test/?vzct=oovoo", Messenger::OoVoo},
        {"https://site.test/?vzct=skype", Messenger::Skype},
        {"https://site.test/?vzct=yahoo", Messenger::Yahoo},
        {"https://site.test/?vzct=zoosk", Messenger::Zoosk},
        // Both markers: aim comes before skype in the order, wherever they stand in the link.
        {"https://site.test/?vzct=skype&x=vzct=aim", Messenger::Aim},
        {"https://site.test/?vzct=zoosk&vzct=yahoo", Messenger::Yahoo},
        // Anywhere in the text, also outside the query.
        {"skype:vzct=skype", Messenger::Skype},
        // Case-sensitive, and the marker needs its "vzct=".
        {"https://site.test/?VZCT=aim", std::nullopt},
        {"https://site.test/?vzct=Skype", std::nullopt},
        {"https://site.test/skype", std::nullopt},
        {"", std::nullopt},
    };
    for (auto const& c : cases) {
        Messenger messenger = Messenger::Zoosk;
        bool const found = ui::connect_tab::parseUrl(QString::fromLatin1(c.link), messenger);
        EXPECT_EQ(found, c.messenger.has_value()) << c.link;
        // Unchanged when none is found.
        EXPECT_EQ(messenger, c.messenger.value_or(Messenger::Zoosk)) << c.link;
    }
}

class ConnectPageStrings : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("ui/connect_tab/strings")); }
    void TearDown() override { QSettings().remove(QStringLiteral("ui/connect_tab/strings")); }

    static QString stored(QString const& id)
    {
        return QSettings().value(QStringLiteral("ui/connect_tab/strings/") + id, QStringLiteral("<none>")).toString();
    }

    JavascriptBridge bridge{nullptr};
};

TEST_F(ConnectPageStrings, AStringIsReadBackFromTheProgramsOwnSettingsFileAndAnIdNeverSavedGivesTheDefault)
{
    EXPECT_EQ(bridge.readStringValue(QStringLiteral("visits"), QStringLiteral("0")), QStringLiteral("0"));
    bridge.saveStringValue(QStringLiteral("visits"), QStringLiteral("3 \u00e9\u202e\U0001F600"));
    EXPECT_EQ(bridge.readStringValue(QStringLiteral("visits"), QStringLiteral("0")),
              QStringLiteral("3 \u00e9\u202e\U0001F600"));

    // The program's default settings, in the private configuration folder the test runs with; a fresh reader of
    // a copy of the file sees the string, as the next run of the program would.
    QString const file = QSettings().fileName();
    QString const config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    EXPECT_TRUE(file.startsWith(config + QLatin1Char('/'))) << file.toStdString();
    EXPECT_TRUE(file.startsWith(qEnvironmentVariable("VZ_TEST_HOME"))) << file.toStdString();
    QSettings().sync();
    test_support::TempFolder folder;
    QString const copy = QString::fromStdString(folder.str()) + QStringLiteral("/copy.conf");
    ASSERT_TRUE(QFile::copy(file, copy));
    EXPECT_EQ(QSettings(copy, QSettings::IniFormat).value(QStringLiteral("ui/connect_tab/strings/visits")).toString(),
              QStringLiteral("3 \u00e9\u202e\U0001F600"));
}

TEST_F(ConnectPageStrings, IdsOutsideTheAcceptedCharactersOrLengthAreRefusedAndLogged)
{
    struct Case
    {
        QString id;
        bool accepted;
    } const cases[] = {
        {QStringLiteral("a"), true},
        {QStringLiteral("Az09._-"), true},
        {QString(64, QLatin1Char('x')), true},
        {QString(), false},
        {QString(65, QLatin1Char('x')), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("../general"), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("\u00fcber"), false},
        {QStringLiteral("a%2Fb"), false},
        {QString(QStringLiteral("a")) + QChar(0), false},
    };
    for (auto const& c : cases) {
        std::string const records = test_support::textLoggedBy([&] {
            bridge.saveStringValue(c.id, QStringLiteral("v"));
            EXPECT_EQ(bridge.readStringValue(c.id, QStringLiteral("d")),
                      c.accepted ? QStringLiteral("v") : QStringLiteral("d"))
                << c.id.toStdString();
        });
        EXPECT_EQ(records.find("is not accepted") != std::string::npos, !c.accepted) << c.id.toStdString();
    }
    // Nothing was stored beside the accepted ids, under no other key either.
    QSettings settings;
    settings.beginGroup(QStringLiteral("ui/connect_tab/strings"));
    EXPECT_EQ(settings.allKeys().size(), 3);
    settings.endGroup();
    settings.beginGroup(QStringLiteral("ui/connect_tab"));
    EXPECT_EQ(settings.childKeys().size(), 0);
}

TEST_F(ConnectPageStrings, ValuesOverSixtyFourKibibytesInUtf8AreRefusedAndLogged)
{
    struct Case
    {
        char const* name;
        QString value;
        bool accepted;
    } const cases[] = {
        {"64 KiB of ASCII", QString(65536, QLatin1Char('a')), true},
        {"one byte more", QString(65537, QLatin1Char('a')), false},
        // 21846 characters, but three bytes each in UTF-8.
        {"euro signs over the limit", QString(21846, QChar(0x20ac)), false},
        {"euro signs within it", QString(21845, QChar(0x20ac)), true},
        {"empty", QString(), true},
    };
    for (auto const& c : cases) {
        bridge.saveStringValue(QStringLiteral("previous"), QStringLiteral("kept"));
        std::string const records =
            test_support::textLoggedBy([&] { bridge.saveStringValue(QStringLiteral("previous"), c.value); });
        EXPECT_EQ(stored(QStringLiteral("previous")), c.accepted ? c.value : QStringLiteral("kept")) << c.name;
        EXPECT_EQ(records.find("was not stored") != std::string::npos, !c.accepted) << c.name;
    }
}

TEST_F(ConnectPageStrings, AtMostTwoHundredFiftySixIdsAreKeptAndAStoredOneCanStillBeRewritten)
{
    for (int i = 0; i < JavascriptBridge::maxStoredIds; ++i)
        bridge.saveStringValue(QStringLiteral("id%1").arg(i), QString::number(i));
    std::string const records =
        test_support::textLoggedBy([&] { bridge.saveStringValue(QStringLiteral("one.more"), QStringLiteral("x")); });
    EXPECT_EQ(stored(QStringLiteral("one.more")), QStringLiteral("<none>"));
    EXPECT_NE(records.find("256 ids are stored already"), std::string::npos) << records;

    bridge.saveStringValue(QStringLiteral("id7"), QStringLiteral("seven"));
    EXPECT_EQ(stored(QStringLiteral("id7")), QStringLiteral("seven"));
    QSettings settings;
    settings.beginGroup(QStringLiteral("ui/connect_tab/strings"));
    EXPECT_EQ(settings.childKeys().size(), JavascriptBridge::maxStoredIds);
}

// A script that notes its start in the file given, as a messenger's program would be started.
QString markerProgram(QString const& folder, QString const& marker)
{
    QString const path = folder + QStringLiteral("/messenger.sh");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\necho \"started $#\" >> '%1'\n").arg(marker).toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

QString readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ConnectPageMessengerLauncher, StartsTheProgramFoundOnceDetachedWithNoArgumentsAndLooksEachMessengerUpOnce)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    QString const marker = base + QStringLiteral("/started");
    QString const program = markerProgram(base, marker);
    int lookups = 0;
    AppLauncher launcher([&](Messenger messenger) {
        ++lookups;
        if (messenger == Messenger::Skype)
            return program;
        if (messenger == Messenger::Icq)
            return QStringLiteral("relative/icq");
        return QString();
    });

    EXPECT_TRUE(launcher.launch(Messenger::Skype));
    EXPECT_TRUE(test_support::eventually([&] { return readAll(marker) == QStringLiteral("started 0\n"); }));
    EXPECT_TRUE(launcher.launch(Messenger::Skype));
    EXPECT_TRUE(test_support::eventually([&] { return readAll(marker).count(QStringLiteral("started 0")) == 2; }));
    EXPECT_EQ(lookups, 1);

    // Not found is remembered too; a relative path is never started.
    EXPECT_FALSE(launcher.launch(Messenger::Aim));
    EXPECT_FALSE(launcher.launch(Messenger::Aim));
    EXPECT_FALSE(launcher.launch(Messenger::Icq));
    EXPECT_FALSE(launcher.launch(Messenger::Icq));
    EXPECT_EQ(lookups, 3);

    // A program that cannot be started.
    QFile::remove(program);
    EXPECT_FALSE(launcher.launch(Messenger::Skype));
}

TEST(ConnectPageMessengerLauncher, ThePlacesOfAnotherSystemFindNothingInTheWorkingFolder)
{
    // What the lookups name would, read as paths of this system, be files in the working folder: planted there,
    // with a program that would note its start, they find nothing.
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    QString const marker = base + QStringLiteral("/started");
    QString const program = markerProgram(base, marker);
    auto plant = [&](QString const& name, QByteArray const& content) {
        QFile file(base + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(content);
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    };
    plant(QStringLiteral("C:\\Program Files\\ooVoo\\ooVoo.exe"), readAll(program).toUtf8());
    plant(QStringLiteral("C:\\Program Files (x86)\\Yahoo!\\Messenger\\YahooMessenger.exe"), readAll(program).toUtf8());
    plant(QStringLiteral("HKEY_CURRENT_USER\\Software\\Skype\\Phone"),
          "[General]\nSkypePath=" + program.toUtf8() + "\n");
    plant(QStringLiteral("HKEY_CURRENT_USER\\Software\\ICQ\\ICQ"), "[General]\nInstallPath=" + base.toUtf8() + "\n");

    QString const previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    for (Messenger m :
         {Messenger::Zoosk, Messenger::OoVoo, Messenger::Icq, Messenger::Aim, Messenger::Yahoo, Messenger::Skype}) {
        EXPECT_EQ(ui::connect_tab::messengerProgram(m), QString()) << int(m);
        EXPECT_FALSE(AppLauncher().launch(m)) << int(m);
    }
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(marker));
}

} // namespace connect_tab_test
