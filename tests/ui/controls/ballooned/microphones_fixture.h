#pragma once

// The microphone balloon lists on a real engine root over a private PipeWire server with the capture tests' fake
// microphones, shown on an X display of the test's own; the pointer is the platform's, moved as a person moves it.

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/pulse_stack.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "ui/controls/ballooned/microphones/item.h"
#include "ui/controls/ballooned/microphones/list.h"
#include "ui/controls/ballooned/microphones/selection_list.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace balloon_microphones_test {

using ui::controls::ballooned::microphones::Item;
using ui::controls::ballooned::microphones::List;
using ui::controls::ballooned::microphones::SelectionList;

using video_panel_fixture::waitUntil;

// What an application hears from the virtual microphone over half a second, interleaved stereo at 48 kHz.
inline std::vector<float> recordVirtualMicrophone()
{
    return test_support::recordNode("vezmora-virtual-microphone", 24000, 24000, [] { QTest::qWait(10); });
}

inline double dbfs(double rms)
{
    return rms > 0 ? 20.0 * std::log10(rms) : -200.0;
}

class BalloonMicrophonesTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        startInterface();
        mixer = root->root->audioCore()->microphoneMixer();
        ASSERT_TRUE(mixer);
        mixer->removeAll();
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        list.reset();
        if (mixer)
            mixer->removeAll();
        mixer.reset();
        stopInterface();
        feeds.clear();
        stack.reset();
    }

    core::facade::Audio& audio() const { return core()->audio(); }

    // A fake capture device present to the engine (not yet in the mix); its ID is its description.
    QString plugMicrophone(std::string const& description)
    {
        feeds.push_back(
            std::make_unique<capture_test::FakeMicrophone>(description, "vz-balloon-" + std::to_string(feeds.size())));
        QString const id = QString::fromStdString(description);
        EXPECT_TRUE(waitUntil([&] { return audio().availableMicrophones().contains(id); })) << description;
        return id;
    }

    // Three sources in the mix, put in out of the names' order: the second device, the system sound, the first.
    QStringList mixOfThree()
    {
        QString const first = plugMicrophone("Balloon Alpha");
        QString const second = plugMicrophone("Balloon Zulu");
        EXPECT_TRUE(audio().addMicrophone(second));
        EXPECT_TRUE(audio().addMicrophone(core::facade::Audio::systemSoundId()));
        EXPECT_TRUE(audio().addMicrophone(first));
        return {second, core::facade::Audio::systemSoundId(), first};
    }

    void showList()
    {
        list = std::make_unique<List>(&audio());
        list->setGeometry(QRect(QPoint(200, 150), QSize(260, 200)));
        list->setStyleSheet(QStringLiteral("background: #38434a;"));
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        QTest::qWait(50);
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (Item* const row : list->rows())
            ids.append(row->microphoneId());
        return ids;
    }

    Item* rowOf(QString const& id) const
    {
        for (Item* const row : list->rows())
            if (row->microphoneId() == id)
                return row;
        return nullptr;
    }

    static void settleEvents()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    std::unique_ptr<test_support::PulseStack> stack;
    std::vector<std::unique_ptr<capture_test::FakeMicrophone>> feeds;
    QSharedPointer<core::audio::microphone::IMixer> mixer;
    std::unique_ptr<List> list;
};

} // namespace balloon_microphones_test
