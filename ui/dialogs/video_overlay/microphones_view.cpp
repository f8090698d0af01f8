/*
 * Puts an AudioSources panel, set to microphones only and without its own background, into a plain
 * widget of fixed width, and answers two of its signals by bringing the main window forward. Both
 * answers are queued and look the main window up afresh, so a call that finds none does nothing.
 */
#include "ui/dialogs/video_overlay/microphones_view.h"

#include "ui/application.h"
#include "ui/common/types/dpi.h"
#include "ui/main/main_window.h"
#include "ui/settings/view_id.h"
#include "ui/tools/audio/audio_sources.h"

#include <QVBoxLayout>

namespace ui::dialogs::video_overlay::microphones {

// A QObject so that it can receive the panel's signals. It is destroyed before the panel, which is
// a child of the view, and its connections go with it.
class View::Impl : public QObject
{
public:
    Impl(View* owner, core::facade::Facades* core, ui::Services const& services)
        : owner(owner), application(services.application)
    {
        owner->setFixedWidth(300_dpx);
        owner->setMaximumHeight(300_dpy);
        ui::tools::audio::AudioSources::Config config;
        config.fillBackground = false;
        config.microphonesOnly = true;
        sources = new ui::tools::audio::AudioSources(core, config, owner);
        sources->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sources, 1);
        // The settings dialog runs modally: after the panel's click has been handled.
        connect(sources, &ui::tools::audio::AudioSources::audioSettingsRequested, this, &Impl::openAudioSettings,
                Qt::QueuedConnection);
        connect(sources, &ui::tools::audio::AudioSources::audioSourceSelectedToEdit, this, &Impl::bringWindowForward,
                Qt::QueuedConnection);
    }

    // Null without an application or while that one has no main window; both callers check.
    ui::main::MainWindow* window() const { return application ? application->window() : nullptr; }

    void openAudioSettings()
    {
        if (ui::main::MainWindow* const main = window()) {
            // The window comes forward first, because the modal dialog holds up the call until it
            // is closed.
            main->bringToFront();
            main->showSettingsDialog(ui::settings::ViewId::audio);
        }
    }

    void bringWindowForward()
    {
        if (ui::main::MainWindow* const main = window())
            main->bringToFront();
    }

    View* const owner;
    ui::Application* const application;
    ui::tools::audio::AudioSources* sources = nullptr;
};

View::View(core::facade::Facades* core, ui::Services const& services)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, core, services))
{}

View::~View() = default;

ui::tools::audio::AudioSources* View::sources() const
{
    return d->sources;
}

} // namespace ui::dialogs::video_overlay::microphones

#include "moc_microphones_view.cpp"
