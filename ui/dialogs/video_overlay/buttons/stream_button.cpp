/*
 * Maps the state of two outputs, the broadcast and NDI, and a highlight flag to one state id of
 * the base button. Signals from the outputs and the flag's setter all lead to updateState, which
 * works the id out afresh, so the order in which they arrive does not matter. The background table
 * holds one colour set for each of the three ids.
 */
#include "ui/dialogs/video_overlay/buttons/stream_button.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QPointer>

namespace ui::dialogs::video_overlay::buttons {

class StreamButton::Impl : public ui::WidgetImplBase
{
public:
    Impl(StreamButton* owner, core::facade::Facades* core) : owner(owner)
    {
        if (core)
            outputs = &core->outputs();
        owner->setEnabledBorder(false);
        owner->setFixedSize(46_dpx, 46_dpy);
        if (outputs) {
            // Queued, so the slot runs from the event loop and reads the broadcast state as it is
            // then, not as it was at the signal.
            connect(outputs, &core::facade::Outputs::broadcastStateChanged, this, &Impl::updateState,
                    Qt::QueuedConnection);
            connect(outputs, &core::facade::Outputs::ndiStateChanged, this, &Impl::updateState);
        }
        updateTheme();
        retranslateUI();
        updateState();
    }

    bool live() const
    {
        if (!outputs)
            return false;
        // Opening or opened: a stream is starting or on air.
        core::facade::BroadcastState const state = outputs->broadcastState();
        bool const broadcasting =
            state == core::facade::BroadcastState::Opening || state == core::facade::BroadcastState::Opened;
        return broadcasting || outputs->isNdiStarted();
    }

    // Live wins over highlighted: a highlighted button that goes live moves from 1 to 2, and falls
    // back to 1 when the stream ends, because the flag is kept.
    void updateState() { owner->activateState(live() ? 2 : highlighted ? 1 : 0); }

    void retranslateUI() override { owner->setToolTip(QCoreApplication::translate("VideoWindow", "Live Streaming")); }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        ui::common::ColorTable background;
        // Id 0 takes over the accent's whole set for its state 0, while ids 1 and 2 are each given
        // a colour of their own.
        background.setStateColorsFromTable(0, theme->accent(), 0);
        background.setStateColors(1, theme->accent().normal(0));
        background.setStateColors(2, theme->errorColor());
        owner->setBackgroundColors(background);
    }

    StreamButton* const owner;
    QPointer<core::facade::Outputs> outputs;
    bool highlighted = false;
};

// The base button is built before the Impl, whose constructor already calls the button's setters.
StreamButton::StreamButton(core::facade::Facades* core, QWidget* parent)
    : FlatButton(QStringLiteral("dialogs/video_overlay/stream"), 0, QString(), parent, FlatButton::Custom),
      d(std::make_unique<Impl>(this, core))
{}

StreamButton::~StreamButton() = default;

void StreamButton::setHighlighted(bool highlighted)
{
    if (d->highlighted == highlighted)
        return;
    d->highlighted = highlighted;
    d->updateState();
}

bool StreamButton::isHighlighted() const
{
    return d->highlighted;
}

bool StreamButton::isLive() const
{
    return d->live();
}

} // namespace ui::dialogs::video_overlay::buttons

#include "moc_stream_button.cpp"
