/*
 * Covers the general settings group against the three places its values live in: the native
 * settings, the login items and the virtual camera's preferences file. The group loads when it is
 * constructed, so tests prepare the stores first and build a second group to stand for a restart.
 * One table of setters drives the change tests, the restart in a child process and the run in
 * which writes are refused. The helpers stored and store go past the group's cache, and Signals
 * watches the signals the group declares, so that unexpected emissions show as well.
 */
#include "libcore/feature/feature_manager.h"
#include "libcore/log/logger.h"
#include "libcore/misc/login_items.h"
#include "libcore/misc/simple_ciphers.h"
#include "libcore/settings/general.h"
#include "libcore/settings/general_device_preferences.h"
#include "libcore/settings/remote_control.h"
#include "tests/libcore/settings/native_settings.h"
#include "tests/support/child_process.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Needed before qMetaTypeId and QVariant::value can be used with this enum in argumentAsInt; the
// macro specialises a Qt template and so stands outside the namespaces.
Q_DECLARE_METATYPE(core::misc::language::Type)

using core::settings::General;
using core::video::RenderType;
namespace language = core::misc::language;

namespace {

using settings_test::nativeSettings;

// QSettings ignores the leading slash, so these are the same keys that SetUp removes under
// "core/settings/general".
QString const kGeneralPrefix = QStringLiteral("/core/settings/general/");
QString const kDefaultName = QStringLiteral("Vezmora Virtual Webcam");
// Set by runGeneralChild for each child and looked up by isChild.
char const kChildVariable[] = "VZ_GENERAL_TEST_CHILD";

// Reads past the group's cache; a missing key gives an invalid QVariant.
QVariant stored(QString const& key)
{
    return nativeSettings()->value(kGeneralPrefix + key);
}

// Takes an invalid value to mean a missing key, as stored returns it, so store(key, QVariant())
// removes the key.
void store(QString const& key, QVariant const& value)
{
    auto s = nativeSettings();
    if (value.isValid())
        s->setValue(kGeneralPrefix + key, value);
    else
        s->remove(kGeneralPrefix + key);
    // Written out now and not at some later turn of the event loop, so that a group or a process
    // started next finds the value.
    s->sync();
}

QString preferencesPath()
{
    // The path is asked from the class that the camera name is read with, so both agree on the
    // file.
    return core::settings::detail::PreferencesDomain(core::settings::detail::virtualVideoDeviceDomain()).filePath();
}

void writePreferences(QByteArray const& content)
{
    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray dataLine(QByteArray const& data)
{
    // The section header is part of the format: the same key under [Other] is not found.
    return "[Preferences]\nCameraName=data:" + data.toBase64() + "\n";
}

QByteArray encipher(QByteArray const& plain)
{
    // The size is passed along, so a zero byte inside the text is enciphered with the rest and
    // does not end it.
    return core::misc::blowfishEncrypt(plain.constData(), plain.size());
}

// Every signal of the group, so that a test sees both the one it expects and any it does not.
class Signals
{
public:
    explicit Signals(General* group)
    {
        QMetaObject const& meta = General::staticMetaObject;
        // Starting at methodOffset leaves out the signals inherited from QObject, such as
        // destroyed.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            QMetaMethod const method = meta.method(i);
            // Slots and invokable methods are listed here too and cannot be spied on. The map is
            // keyed by the bare name, so of two overloads only the first would get an entry.
            if (method.methodType() == QMetaMethod::Signal)
                spies_.emplace(method.name().toStdString(), std::make_unique<QSignalSpy>(group, method));
        }
    }

    // Signal name -> number of emissions, for the signals emitted at all.
    std::map<std::string, int> emitted() const
    {
        // Signals with no emission are left out, so a silent group gives an empty map, and
        // comparing the whole map also catches a signal that should not have come.
        std::map<std::string, int> result;
        for (auto const& [name, spy] : spies_) {
            if (spy->count() > 0)
                result[name] = spy->count();
        }
        return result;
    }

    // at() throws for an unknown name, so a misspelt signal stops the test instead of reading as
    // zero emissions.
    QSignalSpy& operator[](std::string const& name) { return *spies_.at(name); }

private:
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved.
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies_;
};

// The argument of a recorded emission as a number, whatever type the signal declares.
int argumentAsInt(QVariant const& argument)
{
    // Enum arguments are recorded under their own metatype and are taken out as that type; numbers
    // and flags go through toInt, which makes true a 1.
    if (argument.userType() == qMetaTypeId<language::Type>())
        return argument.value<language::Type>();
    if (argument.userType() == qMetaTypeId<RenderType>())
        return static_cast<int>(argument.value<RenderType>());
    return argument.toInt();
}

// Each test starts from a user who never ran the program: no native settings, no login item, no camera name.
class GeneralTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto s = nativeSettings();
        // Removing the group's name removes the keys below it too.
        s->remove(QStringLiteral("core/settings/general"));
        s->sync();
        // The login item and the camera name are kept outside the native settings, so clearing
        // those does not reset them.
        core::misc::removeVezmoraFromStartup();
        QFile::remove(preferencesPath());
    }
};

// ---- Defaults and loading -------------------------------------------------------------------------------------

TEST_F(GeneralTest, FirstStartHasTheDefaultsAndWritesNothing)
{
    General general;
    EXPECT_FALSE(general.isAutoStartEnabled());
    EXPECT_EQ(general.languageType(), language::English);
    EXPECT_TRUE(general.isNotificationAboutNewVersionEnabled());
    EXPECT_TRUE(general.htmlNotificationsEnabled());
    EXPECT_FALSE(general.isShowOverlayWhenHiddenEnabled());
    EXPECT_FALSE(general.isRightToLeftTextEnabled());
    EXPECT_EQ(general.videoRenderType(), RenderType::Automatic);
    EXPECT_EQ(general.videoRenderingDevice(), QString());
    EXPECT_EQ(general.gpuBuffersCount(), 0);
    EXPECT_TRUE(general.isForceDriverOutputResolution());
    EXPECT_TRUE(general.isAsynchronous());
    // No update host of the program's own: the update check asks nobody until the user names one.
    EXPECT_EQ(general.updateHost(), QString());
    EXPECT_EQ(general.virtualWebcamName(), kDefaultName);

    // Looks at the whole native store and not just the group's keys; on a failure the message
    // lists what was written.
    EXPECT_TRUE(nativeSettings()->allKeys().isEmpty()) << nativeSettings()->allKeys().join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(preferencesPath()));
    EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
}

TEST_F(GeneralTest, OwnsUnboundApiSettingsWithTheirDefaults)
{
    General general;
    core::settings::Api* api = general.api();
    ASSERT_NE(api, nullptr);
    // Repeated calls hand out the same object, which belongs to the group and is not deleted here.
    EXPECT_EQ(general.api(), api);
    EXPECT_EQ(api->ID(), -1);
    EXPECT_EQ(api->bindingAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(api->port(), 55500u);
    EXPECT_FALSE(api->isServerStarted());
}

struct GeneralLoadCase
{
    char const* key;
    QVariant storedValue; // invalid: the key is missing
    // Returns int for enums and flags alike, so that one table can hold both.
    std::function<int(General const&)> get;
    int expected;
};

// What a start reads from values an earlier run, another version or a hand-edited file left behind.
TEST_F(GeneralTest, LoadingNormalisesStoredValues)
{
    auto const lang = [](General const& g) { return int(g.languageType()); };
    auto const render = [](General const& g) { return static_cast<int>(g.videoRenderType()); };
    auto const force = [](General const& g) { return int(g.isForceDriverOutputResolution()); };
    // Languages 0 to 17 pass through unchanged; 18, -1, a missing key and a text that is no number
    // all load as 0, English. The render type is not limited in this way: 4 stays 4, and only a
    // missing key or a text gives 0. A missing driver resolution flag counts as true.
    GeneralLoadCase const cases[] = {
        {"language", 17, lang, 17},
        {"language", 4, lang, 4},
        {"language", 3, lang, 3}, // reserved, but inside the table's range
        {"language", 18, lang, 0},
        {"language", -1, lang, 0},
        {"language", QVariant(), lang, 0},
        {"language", QStringLiteral("German"), lang, 0},
        {"video_render_type", 2, render, 2},
        {"video_render_type", 5, render, 5},
        {"video_render_type", 1, render, 1},
        {"video_render_type", QVariant(), render, 0},
        // Codes this version has no name for are the engine's to judge; the group passes them on.
        {"video_render_type", 4, render, 4},
        {"video_render_type", QStringLiteral("OpenGL"), render, 0},
        {"force_driver_output_resolution2", QVariant(), force, 1},
        {"force_driver_output_resolution2", false, force, 0},
        {"force_driver_output_resolution2", true, force, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.storedValue.toString().toStdString());
        QString const key = QString::fromLatin1(c.key);
        // Comes before the group is built, because construction is when the group reads the store.
        store(key, c.storedValue);
        General general;
        EXPECT_EQ(c.get(general), c.expected);
        // A stored 18 must still be 18 afterwards, even though the getter reports 0.
        EXPECT_EQ(stored(key), c.storedValue) << "loading must not write back";
    }
}

TEST_F(GeneralTest, OpenGlIsKeptForTheRunAndAfterARestart)
{
    {
        // The inner block destroys this group, so the one built after it can know the value only
        // from the store.
        General general;
        Signals spies(&general);
        general.setVideoRenderType(RenderType::OpenGL);
        EXPECT_EQ(general.videoRenderType(), RenderType::OpenGL);
        // ASSERT and not EXPECT, since the next line takes the first emission and needs it to
        // exist.
        ASSERT_EQ(spies["videoRenderTypeChanged"].count(), 1);
        EXPECT_EQ(argumentAsInt(spies["videoRenderTypeChanged"].at(0).at(0)), 2);
        EXPECT_EQ(stored(QStringLiteral("video_render_type")).toInt(), 2);
    }
    General restarted;
    EXPECT_EQ(restarted.videoRenderType(), RenderType::OpenGL);
    EXPECT_EQ(stored(QStringLiteral("video_render_type")).toInt(), 2);
}

// ---- Setters of the native settings ---------------------------------------------------------------------------

struct GeneralSetterCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores only.
    char const* name;
    char const* key;
    // Also put back into the store after the test has removed the key.
    QVariant storedValue; // what the write leaves under the key
    char const* signal;   // nullptr: the value has no signal
    bool signalHasArgument;
    std::function<void(General&)> set;
    // Text values are compared inside the getter, which gives 1 for a match, so those rows expect
    // 1.
    std::function<int(General const&)> get;
    int expected; // the getter after set, and the signal's argument where it has one
};

// The parent sets these rows and the child compares with the same table, so both sides of the
// restart test agree. Each row sets something other than the default; setting a default on a fresh
// group would write and signal nothing. Two rows share the key version_notification, because two
// setters change that value. When the whole table is applied to one group, the second of them
// finds nothing left to change.
std::vector<GeneralSetterCase> const& setterCases()
{
    static std::vector<GeneralSetterCase> const cases = {
        {"Language", "language", 7, "languageTypeChanged", true, [](General& g) { g.setLanguage(language::German); },
         [](General const& g) { return int(g.languageType()); }, 7},
        {"VersionNotification", "version_notification", false, "notificationAboutNewVersionEnabledChanged", false,
         [](General& g) { g.enableNotificationAboutNewVersion(false); },
         [](General const& g) { return int(g.isNotificationAboutNewVersionEnabled()); }, 0},
        {"VersionNotificationByTheUpdateCheckersName", "version_notification", false,
         "notificationAboutNewVersionEnabledChanged", false,
         [](General& g) { g.setNotificationAboutNewVersionEnabled(false); },
         [](General const& g) { return int(g.isNotificationAboutNewVersionEnabled()); }, 0},
        {"HtmlNotifications", "html_notifications_enabled", false, "htmlNotificationsEnabledChanged", false,
         [](General& g) { g.enableHtmlNotifications(false); },
         [](General const& g) { return int(g.htmlNotificationsEnabled()); }, 0},
        {"ShowOverlayWhenHidden", "show_overlay_when_hidden", true, nullptr, false,
         [](General& g) { g.setShowOverlayWhenHiddenEnabled(true); },
         [](General const& g) { return int(g.isShowOverlayWhenHiddenEnabled()); }, 1},
        {"RightToLeftText", "is_right_to_left_text", true, "isRightToLeftTextEnabledChanged", true,
         [](General& g) { g.setIsRightToLeftTextEnabled(true); },
         [](General const& g) { return int(g.isRightToLeftTextEnabled()); }, 1},
        {"VideoRenderType", "video_render_type", 5, "videoRenderTypeChanged", true,
         [](General& g) { g.setVideoRenderType(RenderType::Metal); },
         [](General const& g) { return static_cast<int>(g.videoRenderType()); }, 5},
        {"VideoRenderingDevice", "rendering_device", QStringLiteral("Render Device 2"), "videoRenderingDeviceChanged",
         false, [](General& g) { g.setVideoRenderingDevice(QStringLiteral("Render Device 2")); },
         [](General const& g) { return int(g.videoRenderingDevice() == QStringLiteral("Render Device 2")); }, 1},
        {"GpuBuffersCount", "gpu_buffers_count", 3, "gpuBuffersCountChanged", true,
         [](General& g) { g.setGpuBuffersCount(3); }, [](General const& g) { return g.gpuBuffersCount(); }, 3},
        {"ForceDriverOutputResolution", "force_driver_output_resolution2", false, "forceDriverOutputResolutionChanged",
         true, [](General& g) { g.setForceDriverOutputResolution(false); },
         [](General const& g) { return int(g.isForceDriverOutputResolution()); }, 0},
        {"Asynchronous", "asynchronous", false, "devicesAsynchronousChanged", true,
         [](General& g) { g.setAsynchronous(false); }, [](General const& g) { return int(g.isAsynchronous()); }, 0},
        {"UpdateHost", "update_host", QStringLiteral("http://127.0.0.1:8123"), "updateHostChanged", false,
         [](General& g) { g.setUpdateHost(QStringLiteral("http://127.0.0.1:8123")); },
         [](General const& g) { return int(g.updateHost() == QStringLiteral("http://127.0.0.1:8123")); }, 1},
    };
    return cases;
}

// Takes the clean start from GeneralTest, so each row begins without stored values.
class GeneralSetterTest : public GeneralTest, public ::testing::WithParamInterface<GeneralSetterCase>
{
};

// A change is written at once, cached and signalled once; the same value again writes and signals nothing (the
// key removed behind the group's back stays missing), except the GPU buffer count, which always does both.
TEST_P(GeneralSetterTest, WritesCachesAndSignalsOnlyChanges)
{
    GeneralSetterCase const& c = GetParam();
    QString const key = QString::fromLatin1(c.key);
    // This row has a signal, and the repeat branch below relies on that when it uses c.signal as a
    // map key.
    bool const repeats = std::string(c.key) == "gpu_buffers_count";
    {
        General general;
        Signals spies(&general);
        c.set(general);
        EXPECT_EQ(c.get(general), c.expected);
        EXPECT_EQ(stored(key), c.storedValue);
        std::map<std::string, int> expectedSignals;
        // A row without a signal leaves the map empty, and then any emission at all fails the
        // comparison.
        if (c.signal)
            expectedSignals[c.signal] = 1;
        EXPECT_EQ(spies.emitted(), expectedSignals);
        if (c.signal) {
            QList<QVariant> const arguments = spies[c.signal].at(0);
            ASSERT_EQ(arguments.size(), c.signalHasArgument ? 1 : 0);
            if (c.signalHasArgument) {
                EXPECT_EQ(argumentAsInt(arguments.at(0)), c.expected);
            }
        }

        // Removes the key but not the group's cached value. If the second set wrote anything, the
        // key would be back and the write would show.
        store(key, QVariant());
        c.set(general);
        if (repeats) {
            EXPECT_EQ(stored(key), c.storedValue);
            expectedSignals[c.signal] = 2;
        } else {
            EXPECT_FALSE(stored(key).isValid()) << "an unchanged value must not be written";
        }
        EXPECT_EQ(spies.emitted(), expectedSignals);
        // For a value that is not rewritten the key is missing at this point, and the restart
        // below needs it.
        store(key, c.storedValue);
    }
    // The first group is gone by now, so this value was loaded and not remembered.
    General restarted;
    EXPECT_EQ(c.get(restarted), c.expected);
}

// Without this function the rows would be numbered; with it, a failure names its row, such as
// Language.
INSTANTIATE_TEST_SUITE_P(Values, GeneralSetterTest, ::testing::ValuesIn(setterCases()),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(GeneralTest, SettingTheDefaultsOnAFreshGroupDoesNothing)
{
    General general;
    Signals spies(&general);
    // Each call passes the value that a fresh group already has. The GPU buffer count is not among
    // them, because setting it writes and signals even when it is the same.
    general.setAsynchronous(true);
    general.setLanguage(language::English);
    general.enableHtmlNotifications(true);
    general.setForceDriverOutputResolution(true);
    general.setVideoRenderingDevice(QString());
    general.setAutoStartEnabled(false);
    general.setUpdateHost(QString());
    EXPECT_TRUE(spies.emitted().empty());
    EXPECT_TRUE(nativeSettings()->allKeys().isEmpty());
}

TEST_F(GeneralTest, RenderingDeviceThatDiffersOnlyInCaseIsAChange)
{
    General general;
    general.setVideoRenderingDevice(QStringLiteral("Render Device"));
    // Made after the first name was set, so only the change of case is counted.
    Signals spies(&general);
    general.setVideoRenderingDevice(QStringLiteral("render device"));
    EXPECT_EQ(general.videoRenderingDevice(), QStringLiteral("render device"));
    EXPECT_EQ(stored(QStringLiteral("rendering_device")).toString(), QStringLiteral("render device"));
    EXPECT_EQ(spies["videoRenderingDeviceChanged"].count(), 1);
}

// A number outside the language table would read as English at the next start; the running program agrees.
TEST_F(GeneralTest, LanguageOutsideTheTableIsTakenAsEnglish)
{
    General general;
    // Leaves English first, so that the fallback to English is a change and signals; from a fresh
    // group the request for 42 would end where it began.
    general.setLanguage(language::Korean);
    Signals spies(&general);
    general.setLanguage(static_cast<language::Type>(42));
    EXPECT_EQ(general.languageType(), language::English);
    // What is stored is the corrected 0 and not the requested 42, so the next start reads what
    // this run shows.
    EXPECT_EQ(stored(QStringLiteral("language")).toInt(), 0);
    ASSERT_EQ(spies["languageTypeChanged"].count(), 1);
    EXPECT_EQ(argumentAsInt(spies["languageTypeChanged"].at(0).at(0)), 0);
}

// ---- Start at login -------------------------------------------------------------------------------------------

TEST_F(GeneralTest, AutoStartFollowsTheLoginItems)
{
    {
        General general;
        Signals spies(&general);
        general.setAutoStartEnabled(true);
        EXPECT_TRUE(general.isAutoStartEnabled());
        // Asks the login items themselves and not the group's cached answer.
        EXPECT_TRUE(core::misc::isVezmoraLaunchAtStartup());
        // A repeated request changes nothing, so the count below stays at one.
        general.setAutoStartEnabled(true);
        ASSERT_EQ(spies.emitted(), (std::map<std::string, int>{{"autoStartEnabledChanged", 1}}));
        EXPECT_TRUE(spies["autoStartEnabledChanged"].at(0).at(0).toBool());
        EXPECT_TRUE(nativeSettings()->allKeys().isEmpty()) << "start at login is not a native setting";
    }
    {
        General restarted;
        // With no native setting stored, the only place this can come from is the login item that
        // the first group left.
        EXPECT_TRUE(restarted.isAutoStartEnabled());
        Signals spies(&restarted);
        restarted.setAutoStartEnabled(false);
        EXPECT_FALSE(restarted.isAutoStartEnabled());
        EXPECT_FALSE(core::misc::isVezmoraLaunchAtStartup());
        ASSERT_EQ(spies["autoStartEnabledChanged"].count(), 1);
        EXPECT_FALSE(spies["autoStartEnabledChanged"].at(0).at(0).toBool());
    }
    General again;
    EXPECT_FALSE(again.isAutoStartEnabled());
}

// ---- Virtual camera name --------------------------------------------------------------------------------------

TEST_F(GeneralTest, VirtualWebcamNameIsStoredEncipheredInTheDevicePreferences)
{
    QString const name = QStringLiteral("Studio Cam 2");
    {
        General general;
        Signals spies(&general);
        EXPECT_TRUE(general.setVirtualWebcamName(name));
        EXPECT_EQ(general.virtualWebcamName(), name);
        EXPECT_EQ(spies.emitted(), (std::map<std::string, int>{{"virtualWebcamNameChanged", 1}}));
    }
    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const content = file.readAll();
    // Base64 alone would hide the plain name as well; that the bytes are enciphered shows when
    // they are deciphered further down.
    EXPECT_FALSE(content.contains("Studio")) << content.toStdString();
    // A new domain object has no pending changes, so it reads what is really in the file.
    QVariant const value = core::settings::detail::PreferencesDomain(core::settings::detail::virtualVideoDeviceDomain())
                               .value(QStringLiteral("CameraName"));
    ASSERT_EQ(value.type(), QVariant::ByteArray);
    QByteArray const data = value.toByteArray();
    // A valid name is plain ASCII, so its UTF-8 bytes are simply its characters.
    EXPECT_EQ(core::misc::blowfishDecrypt(data.constData(), data.size()), name.toUtf8());
    EXPECT_TRUE(nativeSettings()->allKeys().isEmpty());

    General restarted;
    EXPECT_EQ(restarted.virtualWebcamName(), name);
}

// Other programs read the name from the file, so the same name is written again (and signalled) every time.
TEST_F(GeneralTest, SameVirtualWebcamNameIsWrittenAgain)
{
    General general;
    QString const name = QStringLiteral("Studio Cam 3");
    ASSERT_TRUE(general.setVirtualWebcamName(name));
    // With the file gone, a second write of the same name shows by the file coming back, even
    // though the group's cached name is unchanged.
    ASSERT_TRUE(QFile::remove(preferencesPath()));
    Signals spies(&general);
    EXPECT_TRUE(general.setVirtualWebcamName(name));
    EXPECT_TRUE(QFile::exists(preferencesPath()));
    EXPECT_EQ(spies["virtualWebcamNameChanged"].count(), 1);
    General restarted;
    EXPECT_EQ(restarted.virtualWebcamName(), name);
}

TEST_F(GeneralTest, UnreadableCameraNamePreferenceLeavesTheDefault)
{
    QByteArray damagedTrailer = encipher("Studio Cam");
    // XOR with a non-zero value always changes the byte, whatever it was; overwriting it with a
    // fixed value might hit the same one. The third byte from the end lies in the eight-byte
    // trailer, so the name's own blocks stay intact.
    damagedTrailer[damagedTrailer.size() - 3] = char(damagedTrailer[damagedTrailer.size() - 3] ^ 0x5a);
    // The rows fail at successive stages: finding the value, decoding Base64, whole blocks of
    // eight (12 bytes are not), the trailer, and last the rules for a valid name. Those rules hold
    // for loaded names as for new ones, so 30 characters load and 31 fall back to the default. A
    // zero byte ends the name: of the ten bytes "Cam 7\0junk" the first five remain, and they form
    // a valid name.
    struct Case
    {
        char const* what;
        QByteArray content; // empty: no file
        QString expected;
    } const cases[] = {
        {"no file", QByteArray(), kDefaultName},
        {"a text value", "[Preferences]\nCameraName=Studio Cam\n", kDefaultName},
        {"damaged Base64", "[Preferences]\nCameraName=data:@@not base64@@\n", kDefaultName},
        {"not whole blocks", dataLine(QByteArray(12, 'x')), kDefaultName},
        {"only a trailer", dataLine(QByteArray(8, '\0')), kDefaultName},
        {"damaged trailer", dataLine(damagedTrailer), kDefaultName},
        {"an empty name", dataLine(encipher(QByteArray())), kDefaultName},
        {"a name before a zero byte", dataLine(encipher(QByteArray("Cam 7\0junk", 10))), QStringLiteral("Cam 7")},
        {"another section", "[Other]\nCameraName=data:" + encipher("Studio").toBase64() + "\n", kDefaultName},
        {"non-ASCII", dataLine(encipher(QStringLiteral("Kamera \u00dc").toUtf8())), kDefaultName},
        {"a leading blank", dataLine(encipher(" Cam")), kDefaultName},
        {"a control code", dataLine(encipher("Cam\x07")), kDefaultName},
        {"31 characters", dataLine(encipher(QByteArray(31, 'a'))), kDefaultName},
        {"30 characters", dataLine(encipher(QByteArray(30, 'a'))), QString(30, QLatin1Char('a'))},
        {"1 MB", dataLine(encipher(QByteArray(1 << 20, 'a'))), kDefaultName},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row wrote, so that no row can read another's file.
        QFile::remove(preferencesPath());
        if (!c.content.isEmpty())
            writePreferences(c.content);
        // Built only once the file is in place, since the name is read at construction.
        General general;
        EXPECT_EQ(general.virtualWebcamName(), c.expected);
    }
}

TEST_F(GeneralTest, VirtualWebcamNameThatCannotBeWrittenChangesNothing)
{
    General general;
    ASSERT_TRUE(QDir().mkpath(preferencesPath())); // a folder where the file belongs
    Signals spies(&general);
    EXPECT_FALSE(general.setVirtualWebcamName(QStringLiteral("Studio")));
    // The default is still reported, so the name was not cached ahead of the failed write.
    EXPECT_EQ(general.virtualWebcamName(), kDefaultName);
    EXPECT_TRUE(spies.emitted().empty());
    // SetUp removes the preferences with QFile::remove, which leaves a folder alone; if this one
    // stayed, later tests could not write a name.
    ASSERT_TRUE(QDir(preferencesPath()).removeRecursively());
}

// A plain TEST, because the check is static and touches no store.
TEST(VirtualWebcamNameCheck, AcceptsAsciiLettersDigitsAndInnerBlanksOnly)
{
    // Blanks are fine between other characters, even two in a row, but not at either end. Hyphen,
    // underscore, tab and line break are refused, and so are letters outside ASCII. The length
    // runs from 1 to 30: thirty times 'a' passes, thirty-one times does not.
    struct Case
    {
        QString name;
        bool valid;
    } const cases[] = {
        {QStringLiteral("Vezmora Virtual Webcam"), true},
        {QStringLiteral("Cam2"), true},
        {QStringLiteral("A"), true},
        {QStringLiteral("Two  Blanks"), true},
        {QString(), false},
        {QStringLiteral(" "), false},
        {QStringLiteral("Cam-1"), false},
        {QStringLiteral("Cam_1"), false},
        {QStringLiteral(" Cam"), false},
        {QStringLiteral("Cam "), false},
        {QStringLiteral("Cam\n"), false},
        {QStringLiteral("Cam\tOne"), false},
        {QStringLiteral("Kamera \u00dc"), false},
        {QString(30, QLatin1Char('a')), true},
        {QString(31, QLatin1Char('a')), false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(General::isValidVirtualWebcamName(c.name), c.valid) << '"' << c.name.toStdString() << '"';
}

// ---- Across processes -----------------------------------------------------------------------------------------

// One start of the program: runs Child.DISABLED_<name>, marked as the child, with the given environment.
void runGeneralChild(char const* name, std::vector<std::pair<QString, QString>> environment = {})
{
    // The list is taken by value, so the marker can be added without touching the caller's.
    environment.emplace_back(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    test_support::runChild(name, environment);
}

bool isChild()
{
    // Only the presence of the variable counts, not its value.
    return qEnvironmentVariableIsSet(kChildVariable);
}

TEST_F(GeneralTest, ValuesSurviveARestart)
{
    {
        General general;
        // Sets the whole table on one group; the two rows that share a key also share the value,
        // so neither undoes the other.
        for (auto const& c : setterCases())
            c.set(general);
        general.setAutoStartEnabled(true);
        ASSERT_TRUE(general.setVirtualWebcamName(QStringLiteral("Studio Cam 2")));
    }
    // Runs after the block has destroyed the group, so the child finds whatever was written by
    // then and nothing held only in memory.
    runGeneralChild("ReadsWhatTheParentSet");
}

// A plain TEST and not a GeneralTest: the fixture's SetUp would erase what the parent has just
// stored.
TEST(Child, DISABLED_ReadsWhatTheParentSet)
{
    // Stops a run by hand with disabled tests switched on, where no parent has prepared the
    // values.
    ASSERT_TRUE(isChild());
    General general;
    for (auto const& c : setterCases())
        EXPECT_EQ(c.get(general), c.expected) << c.name;
    EXPECT_TRUE(general.isAutoStartEnabled());
    EXPECT_EQ(general.virtualWebcamName(), QStringLiteral("Studio Cam 2"));
}

// A setter whose value could not be kept reports nothing: no cache change, no signal, and the failure is logged.
// Run in a child of its own, whose native settings, login items and camera preferences all sit where a file
// stands in the way of their folder (or a folder in the way of the file).
TEST(GeneralWriteFailure, RefusedWritesChangeNothingAndAreLogged)
{
    // The child blocks paths inside its config folder, so it gets one of its own and the settings
    // used by the other tests stay usable. The logs go to a separate folder, where writing still
    // has to work.
    test_support::TempFolder config;
    test_support::TempFolder logs;
    runGeneralChild("RefusedWrites", {{QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.str())},
                                      {QStringLiteral("VZ_GENERAL_TEST_LOGS"), QString::fromStdString(logs.str())}});

    // The child can check values and signals, but the messages are read here, from the log files
    // it left.
    auto const records = test_support::readRecords(logs.path());
    for (auto const& c : setterCases()) {
        std::string const text = "The value \"/core/settings/general/" + std::string(c.key) +
                                 "\" could not be stored; it keeps its old value";
        // At least one and not exactly one: the two rows for version_notification are both refused
        // and log the same text.
        EXPECT_GE(test_support::countText(records, text), 1u) << text;
    }
    bool cameraLogged = false;
    for (auto const& record : records)
        cameraLogged =
            cameraLogged || record.text.find("virtual camera's name could not be written") != std::string::npos;
    // One matching record is enough; the search is for a part of the message, so the rest of its
    // wording may change.
    EXPECT_TRUE(cameraLogged);
}

TEST(Child, DISABLED_RefusedWrites)
{
    ASSERT_TRUE(isChild());
    // Asked from the settings object, so the file lands exactly where the native settings need a
    // folder.
    QString const nativeFolder = QFileInfo(nativeSettings()->fileName()).absolutePath();
    QString const autostartFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    // An empty file with the folder's name keeps the folder from being created. This has to happen
    // before anything is stored, because opening the blocker would fail on a folder that already
    // exists.
    for (QString const& path : {nativeFolder, autostartFolder}) {
        QFile blocker(path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    // Here it is the other way round: the preferences need a file, so a folder takes its place.
    ASSERT_TRUE(QDir().mkpath(preferencesPath()));

    // A copy and not a reference, as the last line assigns it back through the same getConfig().
    P7::Logger::Options const saved = P7::Logger::getConfig();
    {
        // Declared before the group and so destroyed after it, which keeps the log open for the
        // group's whole life.
        P7::Logger logger({{"/P7.Dir", qEnvironmentVariable("VZ_GENERAL_TEST_LOGS").toStdString()}});
        General general;
        Signals spies(&general);
        for (auto const& c : setterCases()) {
            // Taken afresh for each row, so the check is that this setter changed nothing,
            // whatever the value was.
            int const before = c.get(general);
            c.set(general);
            EXPECT_EQ(c.get(general), before) << c.name;
        }
        general.setAutoStartEnabled(true);
        // The group must not claim a login item that could not be created.
        EXPECT_FALSE(general.isAutoStartEnabled());
        EXPECT_FALSE(general.setVirtualWebcamName(QStringLiteral("Studio")));
        EXPECT_EQ(general.virtualWebcamName(), kDefaultName);
        // One check for the whole run: none of the refused setters above may have signalled.
        EXPECT_TRUE(spies.emitted().empty());
    }
    P7::Logger::getConfig() = saved;
}

} // namespace

VZ_TEST_MAIN(general_settings_test)
{
    QCoreApplication app(argc, argv);
    // QSignalSpy finds the argument types of a signal by name, and an unregistered type would not
    // be recorded. The names are therefore registered before any test runs.
    qRegisterMetaType<core::misc::language::Type>("core::misc::language::Type");
    qRegisterMetaType<core::video::RenderType>("core::video::RenderType");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
