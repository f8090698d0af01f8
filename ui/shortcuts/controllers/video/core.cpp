/*
 * Builds the shortcut handlers of the video commands and binds three output commands straight to
 * the outputs facade. The layer handler is created first, then the recorder and the stream
 * shortcuts unless the matching hidden feature is set, so a hidden button takes its keys away with
 * it. The stream commands are plain functions picked from a small table and run through queued
 * connections.
 */
#include "ui/shortcuts/controllers/video/core.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/shortcuts/controllers/video/boxes.h"
#include "ui/shortcuts/controllers/video/sample_recorder.h"
#include "ui/shortcuts/shortcut.h"

namespace ui::shortcuts::controllers::video {

namespace {

::core::feature::IHiddenFeatures const* hiddenFeatures()
{
    ::core::feature::FeatureManager* const features = ::core::feature::manager();
    // Each step may give null, and the constructor reads null as nothing being hidden, so both
    // optional groups are then created.
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    return ui ? ui->hiddenFeatures() : nullptr;
}

void playPauseDriver(::core::facade::Facades* core)
{
    ::core::facade::Outputs& outputs = core->outputs();
    outputs.enableStreaming(!outputs.isStreamingEnabled());
}

void stopAllRtmpStreams(::core::facade::Facades* core)
{
    core->outputs().stopAllBroadcasts();
}

void playPauseRtmpStreaming(::core::facade::Facades* core)
{
    // Held or released only while live; the facade refuses it otherwise.
    ::core::facade::Outputs& outputs = core->outputs();
    outputs.enableBroadcast(!outputs.isBroadcastEnabled());
}

} // namespace

Core::Core(::core::facade::Facades* core, AppShortcutManager* shortcuts)
{
    m_boxes = std::make_unique<Boxes>(core, shortcuts);
    auto const* const hidden = hiddenFeatures();
    if (!(hidden && hidden->hideRecordButton()))
        m_recorder = std::make_unique<SampleRecorder>(&core->outputs(), shortcuts);
    if (!(hidden && hidden->hideRtmpButton()))
        createStreamShortcuts(core, shortcuts);
}

Core::~Core()
{
    m_streamShortcuts.clear();
    m_recorder.reset();
    m_boxes.reset();
}

Boxes* Core::boxes() const
{
    return m_boxes.get();
}

SampleRecorder* Core::recorder() const
{
    return m_recorder.get();
}

void Core::createStreamShortcuts(::core::facade::Facades* core, AppShortcutManager* shortcuts)
{
    // The video panel binds these keys no more: a press must act once, and this is the one place that acts.
    struct Binding
    {
        AppShortcut shortcut;
        void (*action)(::core::facade::Facades*);
    };
    for (Binding const& binding :
         {Binding{play_pause_driver, &playPauseDriver}, Binding{stop_all_rtmp_streams, &stopAllRtmpStreams},
          Binding{play_pause_rtmp_streaming, &playPauseRtmpStreaming}}) {
        // A list does not move its elements, so the address handed to connect stays valid while
        // later bindings are added.
        ui::shortcuts::Shortcut& shortcut = m_streamShortcuts.emplace_back(shortcuts, binding.shortcut, 0);
        // The function pointer is copied because the table of bindings ends with the loop, while
        // the queued action runs later. With this object as context, Qt drops a call still pending
        // when it is destroyed.
        auto const action = binding.action;
        connect(
            &shortcut, &ui::shortcuts::Shortcut::triggered, this, [core, action] { action(core); },
            Qt::QueuedConnection);
    }
}

} // namespace ui::shortcuts::controllers::video

#include "moc_core.cpp"
