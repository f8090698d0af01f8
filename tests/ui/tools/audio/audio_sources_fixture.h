#pragma once

// The sound sources panel on a real engine root over a private PipeWire server with the capture tests' fake
// microphone, shown on an X display of the test's own; menus are opened and chosen from with the real pointer
// (xdotool), as they grab it and run their own loop.

#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/pulse_stack.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "ui/tools/audio/audio_source.h"
#include "ui/tools/audio/audio_sources.h"
#include "ui/tools/audio/energy_bar.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace audio_sources_test {

using video_panel_fixture::clickAt;
using video_panel_fixture::MenuWatch;
using video_panel_fixture::waitUntil;

char const kMicrophone[] = "Vezmora Panel Microphone";

// A menu entry as the user sees it: its text, the ID it carries, whether it can be chosen, and the entries of its
// submenu.
struct Entry
{
    QString text;
    QString data;
    bool enabled = true;
    QList<Entry> submenu;
    bool separator = false;
};

inline QList<Entry> entriesOf(QMenu* menu)
{
    QList<Entry> entries;
    for (QAction* const action : menu->actions()) {
        Entry entry;
        entry.separator = action->isSeparator();
        entry.text = action->text();
        entry.data = action->data().toString();
        entry.enabled = action->isEnabled();
        if (action->menu())
            entry.submenu = entriesOf(action->menu());
        entries.append(entry);
    }
    return entries;
}

class AudioSourcesTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        startInterface();
        mixer = root->root->audioCore()->microphoneMixer();
        ASSERT_TRUE(mixer);
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        panel.reset();
        if (mixer)
            mixer->removeAll();
        mixer.reset();
        stopInterface();
        feed.reset();
        stack.reset();
    }

    core::facade::Audio& audio() const { return core()->audio(); }

    // The fake microphone, present to the engine, with the mix emptied (a first run puts the default device in).
    QString plugMicrophone(char const* description = kMicrophone, std::string const& node = "vz-test-mic")
    {
        feed = std::make_unique<capture_test::FakeMicrophone>(description, node);
        QString const name = QString::fromLatin1(description);
        EXPECT_TRUE(waitUntil([&] { return audio().availableMicrophones().contains(name); }));
        mixer->removeAll();
        return name;
    }

    // A steady 1 kHz tone into the fake microphone.
    void playTone(double frequency = 1000.0)
    {
        std::string const tone = capture_test::scratchFolder() + "/tone.wav";
        capture_test::writeToneWav(tone, frequency, 300.0, 48000, 2);
        feed->play(tone);
    }

    void showPanel(QSize size = QSize(300, 400))
    {
        panel = std::make_unique<ui::tools::audio::AudioSources>(core(), ui::tools::audio::AudioSources::Config{});
        panel->setGeometry(QRect(QPoint(200, 150), size));
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        QTest::qWait(100);
    }

    QList<ui::tools::audio::AudioSource*> rows() const { return panel->rows(); }

    ui::tools::audio::DeviceSource* rowOf(QString const& id) const
    {
        for (ui::tools::audio::AudioSource* const row : rows())
            if (auto* const device = qobject_cast<ui::tools::audio::DeviceSource*>(row); device && device->name() == id)
                return device;
        return nullptr;
    }

    // Clicks the button with the real pointer; while the menu it opens shows, `inMenu` sees it and may act on it.
    // Returns its entries as they were when it showed.
    QList<Entry> openMenu(QWidget* button, std::function<void(QMenu*)> const& inMenu, QString const& picture = {})
    {
        QList<Entry> entries;
        MenuWatch const watch([&](QMenu* menu) {
            QTest::qWait(150);
            entries = entriesOf(menu);
            if (!picture.isEmpty())
                test_support::keepWidgetPicture(*menu, picture);
            inMenu(menu);
        });
        EXPECT_TRUE(clickAt(button->mapToGlobal(button->rect().center())));
        EXPECT_TRUE(waitUntil([&] { return watch.seen() && !QApplication::activePopupWidget(); }));
        QTest::qWait(50);
        return entries;
    }

    static void choose(QMenu* menu, QString const& data)
    {
        for (QAction* const action : menu->actions()) {
            if (action->data().toString() == data) {
                EXPECT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(action).center())));
                return;
            }
        }
        ADD_FAILURE() << "no entry for " << data.toStdString();
        menu->close();
    }

    static void dismiss(QMenu* menu) { menu->close(); }

    // Clicks the widget's centre with the real pointer, as a person does: a click follows the one before after the
    // double-click interval, so that the two are not taken for a double click.
    bool click(QWidget* widget)
    {
        if (lastClick.isValid())
            while (lastClick.elapsed() <= QApplication::doubleClickInterval() + 50)
                QTest::qWait(20);
        bool const clicked = clickAt(widget->mapToGlobal(widget->rect().center()));
        lastClick.start();
        return clicked;
    }

    // The rows of microphones, in their order.
    QList<ui::tools::audio::DeviceSource*> deviceRows() const
    {
        QList<ui::tools::audio::DeviceSource*> found;
        for (ui::tools::audio::AudioSource* const row : rows())
            if (auto* const device = qobject_cast<ui::tools::audio::DeviceSource*>(row))
                found.append(device);
        return found;
    }

    ui::tools::audio::PresetLayerAudioSource* layerRowOf(int layerId) const
    {
        for (ui::tools::audio::AudioSource* const row : rows())
            if (auto* const layer = qobject_cast<ui::tools::audio::PresetLayerAudioSource*>(row);
                layer && layer->layer() == layerId)
                return layer;
        return nullptr;
    }

    // The rows that count as sources: those of the mix and the layers that carry sound.
    int activeRows() const
    {
        int count = 0;
        for (ui::tools::audio::AudioSource* const row : rows())
            count += row->isActive() ? 1 : 0;
        return count;
    }

    QElapsedTimer lastClick;

    std::unique_ptr<test_support::PulseStack> stack;
    std::unique_ptr<capture_test::FakeMicrophone> feed;
    QSharedPointer<core::audio::microphone::IMixer> mixer;
    std::unique_ptr<ui::tools::audio::AudioSources> panel;
};

// What an application hears from the virtual microphone over a second, interleaved stereo at 48 kHz.
inline std::vector<float> recordVirtualMicrophone()
{
    return test_support::recordNode("vezmora-virtual-microphone", 48000, 24000, [] { QTest::qWait(10); });
}

inline double dbfs(double rms)
{
    return rms > 0 ? 20.0 * std::log10(rms) : -200.0;
}

} // namespace audio_sources_test
