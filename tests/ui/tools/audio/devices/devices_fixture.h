#pragma once

// The audio panels on the interface over a real engine root, on a private PipeWire server: capture devices made by
// the stack (the speakers' monitor, remapped) or by the capture tests' fake microphone (a loopback fed a file of its
// own), tones made by ffmpeg and played with paplay, what the virtual microphone gives an application recorded with
// pw-record, what the speakers play recorded by the stack's recorder, and the settings store read with sqlite3.

#include "core/facade/audio.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/misc/storage_location.h"
#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Texts in failure messages as text, not as a list of UTF-16 units.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace audio_devices {

constexpr int kRate = 48000;

inline bool waitUntil(std::function<bool()> const& condition, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(10);
    }
    return true;
}

// A WAV file of ffmpeg's making (48 kHz stereo): `filter` is the lavfi source, `audioFilter` what follows it.
inline std::string ffmpegWave(std::string const& name, std::string const& filter, std::string const& audioFilter = {})
{
    std::string const path = capture_test::scratchFolder() + "/" + name + ".wav";
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                                          "-f",     "lavfi",    "-i",        filter};
    if (!audioFilter.empty()) {
        arguments.push_back("-af");
        arguments.push_back(audioFilter);
    }
    for (char const* argument : {"-ac", "2", "-ar", "48000", "-c:a", "pcm_s16le"})
        arguments.push_back(argument);
    arguments.push_back(path);
    std::string output;
    EXPECT_EQ(capture_test::run(arguments, &output, 30000), 0) << output;
    return path;
}

// What the virtual microphone gives an application over `ms` milliseconds, at 48 kHz in stereo; the engine runs
// meanwhile.
inline std::vector<float> recordVirtualMicrophone(int ms)
{
    return test_support::recordNode("vezmora-virtual-microphone", std::size_t(ms) * kRate / 1000, 12000,
                                    [] { QTest::qWait(5); });
}

// The tone heard in a recording at 48 kHz: its frequency, 0 for silence.
inline double heardFrequency(std::vector<float> const& samples)
{
    if (samples.empty() || capture_test::typicalRms(samples, 2, kRate) < 0.005)
        return 0.0;
    return capture_test::dominantFrequency(samples, 2, 0, kRate);
}

// How many of the settings store's values named `field` hold these bytes (in hex) among theirs.
inline int storedWith(QString const& field, QString const& hexBytes)
{
    return test_support::sqliteQuery(core::misc::settingsPath(),
                                     QStringLiteral("SELECT count(*) FROM value WHERE name = '%1' AND hex(data) LIKE "
                                                    "'%%2%';")
                                         .arg(field, hexBytes))
        .toInt();
}

// The streamed bytes of the settings store's one value named `field`, in hex.
inline QString storedHex(QString const& field)
{
    return test_support::sqliteQuery(core::misc::settingsPath(),
                                     QStringLiteral("SELECT hex(data) FROM value WHERE name = '%1';").arg(field));
}

// How a QString streamed by QDataStream spells the text: UTF-16, big-endian, in hex.
inline QString utf16Hex(QString const& text)
{
    QByteArray bytes;
    for (QChar const c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

class AudioDevicesTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        // The sound server first: the engine finds it as it starts.
        stack = std::make_unique<test_support::PulseStack>();
        startInterface();
        mixer = root->root->audioCore()->microphoneMixer();
        ASSERT_TRUE(mixer);
        // A first run puts the default device in the mix.
        mixer->removeAll();
    }

    void TearDown() override
    {
        closeWidgets();
        if (mixer)
            mixer->removeAll();
        mixer.reset();
        stopInterface();
        players.clear();
        feeds.clear();
        stack.reset();
    }

    // What a test made of the interface goes before the engine.
    virtual void closeWidgets() {}

    core::facade::Audio& audio() const { return core()->audio(); }

    // A capture device the stack makes of the speakers' monitor, added to the mix; its ID.
    QString addRemappedMicrophone(std::string const& name, std::string const& description)
    {
        stack->addSource(name, description);
        QString const id = QString::fromStdString(description);
        EXPECT_TRUE(waitUntil([&] { return audio().availableMicrophones().contains(id); }));
        EXPECT_TRUE(audio().addMicrophone(id));
        return id;
    }

    // A fake microphone fed a file of its own, added to the mix; its ID.
    QString addFedMicrophone(std::string const& description, std::string const& node, std::string const& wav)
    {
        feeds.push_back(std::make_unique<capture_test::FakeMicrophone>(description, node));
        feeds.back()->play(wav);
        QString const id = QString::fromStdString(description);
        EXPECT_TRUE(waitUntil([&] { return audio().availableMicrophones().contains(id); }));
        EXPECT_TRUE(audio().addMicrophone(id));
        return id;
    }

    void playOnSpeakers(std::string const& wav)
    {
        players.push_back(std::make_unique<capture_test::Player>(wav, test_support::PulseStack::kSpeakers));
    }

    static void settleEvents(int ms = 50)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (clock.elapsed() < ms);
    }

    void loadTheme(test_support::StandardThemeCase const& theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        settleEvents();
    }

    std::unique_ptr<test_support::PulseStack> stack;
    std::vector<std::unique_ptr<capture_test::FakeMicrophone>> feeds;
    std::vector<std::unique_ptr<capture_test::Player>> players;
    QSharedPointer<core::audio::microphone::IMixer> mixer;
};

} // namespace audio_devices
