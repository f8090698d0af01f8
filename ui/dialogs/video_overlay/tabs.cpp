/*
 * Builds the strip's column of controls once, in Impl's constructor, and answers their clicks. The
 * drawing button drives the application's drawing manager, whose state signal comes back to mark
 * the button; the expand, live window and grip signals are passed on to the owner. The preset,
 * microphone and stream handlers share one path: make the list on first use, highlight the button,
 * show the list in the single balloon and emit activeChanged. When the balloon hides, one handler
 * clears all three highlights. The lists are owned here and only lent to the balloon, which is why
 * the destructor takes the balloon apart first.
 */
#include "ui/dialogs/video_overlay/tabs.h"

#include "libcore/feature/hidden_features.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/separator.h"
#include "ui/desktop/drawing/manager.h"
#include "ui/dialogs/video_overlay/buttons/audio_button.h"
#include "ui/dialogs/video_overlay/buttons/record_button.h"
#include "ui/dialogs/video_overlay/buttons/stream_button.h"
#include "ui/dialogs/video_overlay/buttons/tool_button.h"
#include "ui/dialogs/video_overlay/drag_handle.h"
#include "ui/dialogs/video_overlay/microphones_view.h"
#include "ui/dialogs/video_overlay/preset_list.h"
#include "ui/dialogs/video_overlay/rtmp_list.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

namespace ui::dialogs::video_overlay {

namespace {

using common::types::DPIX;
using common::types::DPIY;

} // namespace

// Receiver of the queued clicks and of the theme and language hooks. It carries no Q_OBJECT, so
// connections to it must use member pointers; string-based SLOT() names would not be found.
class Tabs::Impl : public ui::WidgetImplBase
{
public:
    Impl(Tabs* owner, core::facade::Facades* core, ui::Services const& services);

    void retranslateUI() override;
    void updateTheme() override;

    void onDrawButtonClicked();
    void updateDrawButtonState();
    void onPresetButtonClicked();
    void onMicrophoneButtonClicked();
    void onStreamButtonClicked();
    void onBalloonHidden();

    ui::controls::Separator* makeSeparator();
    void showBalloon(QWidget* button, QWidget* content);
    ui::desktop::drawing::Manager* drawing() const;

    Tabs* const owner;
    core::facade::Facades* const core;
    // A copy of the struct, so the caller's may go away, but the pointers in it must stay valid as
    // long as this object.
    ui::Services const services;
    DragHandle* dragHandle = nullptr;
    buttons::ExpandButton* expandButton = nullptr;
    buttons::ToolButton* drawButton = nullptr;
    buttons::ToolButton* presetsButton = nullptr;
    buttons::ToolButton* liveWindowButton = nullptr;
    buttons::AudioButton* audioButton = nullptr;
    // This and streamButton stay null when the hidden features say so; test them before every use.
    // The other buttons exist from the constructor on.
    buttons::RecordButton* recordButton = nullptr;
    buttons::StreamButton* streamButton = nullptr;
    // Declared before the lists, so by member order it would be destroyed after them, while still
    // holding one as content. The destructor of Tabs resets it early for that reason.
    std::shared_ptr<ui::controls::Balloon> balloon;
    std::shared_ptr<microphones::View> microphonesList;
    std::shared_ptr<PresetList> presetList;
    std::shared_ptr<RtmpList> rtmpList;
    // Pointers for recolouring only; the widgets belong to the owner once the layout is installed.
    QList<ui::controls::Separator*> separators;
};

Tabs::Impl::Impl(Tabs* owner, core::facade::Facades* core, ui::Services const& services)
    : owner(owner), core(core), services(services)
{
    // Made without a parent, as the separators are; setLayout() below gives them all one.
    dragHandle = new DragHandle;
    connect(dragHandle, &DragHandle::moveRequested, owner, &Tabs::moveRequested);
    connect(dragHandle, &DragHandle::released, owner, &Tabs::dragHandleReleased);

    expandButton = new buttons::ExpandButton(owner);
    connect(expandButton, &buttons::ExpandButton::clicked, owner, [owner] { emit owner->expandClicked(); });

    drawButton = new buttons::ToolButton(QStringLiteral("dialogs/video_overlay/draw"), owner);
    // Queued, so the handler runs from the event loop after the button has finished emitting its
    // click. The other handlers that open a balloon are connected the same way.
    connect(drawButton, &buttons::ToolButton::clicked, this, &Impl::onDrawButtonClicked, Qt::QueuedConnection);
    if (ui::desktop::drawing::Manager* const manager = drawing()) {
        // The slot reads the manager's state when it runs, not when the signal was sent, so after
        // a burst of changes the button ends on the latest one.
        connect(manager, &ui::desktop::drawing::Manager::stateChanged, this, &Impl::updateDrawButtonState,
                Qt::QueuedConnection);
    } else {
        // Nothing to draw with: the button is there and says so by being unusable.
        drawButton->setEnabled(false);
    }
    // The signal tells of later changes only, so the state the manager already has is taken over
    // here.
    updateDrawButtonState();

    presetsButton = new buttons::ToolButton(QStringLiteral("dialogs/video_overlay/presets"), owner);
    connect(presetsButton, &buttons::ToolButton::clicked, this, &Impl::onPresetButtonClicked, Qt::QueuedConnection);

    liveWindowButton = new buttons::ToolButton(QStringLiteral("dialogs/video_overlay/video"), owner);
    connect(liveWindowButton, &buttons::ToolButton::clicked, owner, [owner] { emit owner->liveWindowClicked(); });

    audioButton = new buttons::AudioButton(core, owner);
    connect(audioButton, &buttons::AudioButton::clicked, this, &Impl::onMicrophoneButtonClicked, Qt::QueuedConnection);

    // Without a hidden features service nothing is hidden and both buttons are made.
    core::feature::IHiddenFeatures const* const hidden = services.hiddenFeatures;
    if (!hidden || !hidden->hideRecordButton())
        recordButton = new buttons::RecordButton(core, owner);
    if (!hidden || !hidden->hideRtmpButton()) {
        streamButton = new buttons::StreamButton(core, owner);
        connect(streamButton, &buttons::StreamButton::clicked, this, &Impl::onStreamButtonClicked,
                Qt::QueuedConnection);
    }

    auto* const column = new QVBoxLayout;
    column->setContentsMargins(DPIX(8), 0, DPIX(8), DPIY(8));
    column->setSpacing(DPIY(8));
    column->addWidget(expandButton);
    column->addWidget(makeSeparator());
    column->addWidget(drawButton);
    column->addWidget(makeSeparator());
    column->addWidget(presetsButton);
    column->addWidget(liveWindowButton);
    column->addWidget(audioButton);
    // The last separator is added only when something follows it, so the column never ends in a
    // line.
    if (recordButton || streamButton)
        column->addWidget(makeSeparator());
    if (recordButton)
        column->addWidget(recordButton);
    if (streamButton)
        column->addWidget(streamButton);

    // Two nested layouts: the grip spans the strip's whole width, while the buttons keep side
    // margins of 8.
    auto* const outer = new QVBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    dragHandle->setContentsMargins(0, DPIY(8), 0, DPIY(8));
    outer->addWidget(dragHandle);
    outer->addLayout(column);
    owner->setLayout(outer);

    // Both calls come last because they use the finished buttons and the filled separator list
    // without null checks.
    retranslateUI();
    updateTheme();
}

// Also records the separator, because updateTheme() colours just the recorded ones. Call it before
// the constructor's updateTheme(), or the separator waits for the next theme change to get its
// colour.
ui::controls::Separator* Tabs::Impl::makeSeparator()
{
    auto* const separator = new ui::controls::Separator;
    separator->setFixedHeight(DPIY(1));
    separators << separator;
    return separator;
}

// Asked anew on each use instead of being stored; null when there is no application or it has no
// manager.
ui::desktop::drawing::Manager* Tabs::Impl::drawing() const
{
    return services.application ? services.application->desktopDrawingManager() : nullptr;
}

void Tabs::Impl::retranslateUI()
{
    presetsButton->setToolTip(QCoreApplication::translate("SettingsDialog", "Presets"));
    drawButton->setToolTip(QCoreApplication::translate("Mix", "Drawing"));
    liveWindowButton->setToolTip(QCoreApplication::translate("Mix", "Video"));
}

void Tabs::Impl::updateTheme()
{
    std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
    // With no theme at hand the separators keep the colours they had.
    if (!theme)
        return;
    QColor const fill = theme->second().disabled(0);
    for (ui::controls::Separator* const separator : separators) {
        separator->setBackgroundColor(Qt::transparent);
        separator->setFillColor(fill);
    }
}

void Tabs::Impl::onDrawButtonClicked()
{
    ui::desktop::drawing::Manager* const manager = drawing();
    if (!manager)
        return;
    // Only state 2 turns drawing off; any other state turns it on. In state 0 the button is
    // unmarked and a click activates, in state 1 it is marked and a click still activates, in
    // state 2 it is marked and a click deactivates.
    if (manager->state() == 2) {
        manager->deactivateDrawing();
        return;
    }
    // Drawing starts on the screen the strip is on; without a native window the manager keeps its last screen.
    if (QWindow* const window = owner->window()->windowHandle())
        manager->setSpawnScreen(window->screen());
    // The button is not marked here: that follows when the manager emits stateChanged.
    manager->activateDrawing();
}

void Tabs::Impl::updateDrawButtonState()
{
    ui::desktop::drawing::Manager* const manager = drawing();
    drawButton->activateState(manager && manager->state() != 0 ? 1 : 0);
}

void Tabs::Impl::onPresetButtonClicked()
{
    if (!presetList) {
        // Created without a parent, since the shared pointer is the owner and a parent widget
        // would delete it a second time. The size is set once, at creation.
        presetList = std::make_shared<PresetList>(core, services);
        presetList->setFixedSize(DPIX(180), DPIY(400));
    }
    presetsButton->activateState(1);
    showBalloon(presetsButton, presetList.get());
    emit owner->activeChanged();
}

void Tabs::Impl::onMicrophoneButtonClicked()
{
    if (!microphonesList)
        microphonesList = std::make_shared<microphones::View>(core, services);
    audioButton->setHighlighting(true);
    showBalloon(audioButton, microphonesList.get());
    emit owner->activeChanged();
}

void Tabs::Impl::onStreamButtonClicked()
{
    // The click is connected only when the button exists; the check covers a call made any other
    // way.
    if (!streamButton)
        return;
    if (!rtmpList)
        rtmpList = std::make_shared<RtmpList>(core, services);
    showBalloon(streamButton, rtmpList.get());
    streamButton->setHighlighted(true);
    emit owner->activeChanged();
}

// Puts the content into the shared balloon, replacing what it held, and opens it at the right edge
// of the button. The caller keeps ownership of the content and must keep it alive while the
// balloon holds it.
void Tabs::Impl::showBalloon(QWidget* button, QWidget* content)
{
    if (!balloon) {
        balloon = std::make_shared<ui::controls::Balloon>(false);
        balloon->setShadowEnabled(true);
        // Connected once, with the creation, so that one hiding leads to one call of the handler.
        connect(balloon.get(), &ui::controls::Balloon::hided, this, &Impl::onBalloonHidden);
    }
    // Read at each opening, so a theme changed in between shows the next time a list opens.
    if (std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme())
        balloon->setBackground(QBrush(theme->backgroundLight()));
    // The balloon gives its earlier content no parent; the lists are kept here, so none is lost.
    balloon->setContentWidget(content);
    // The button's own rectangle grown by 8 on each side, measured from its top left corner. The
    // second point of a QRect is inclusive, hence the -1: at scale 1 a 40 by 40 button gives
    // (-8,-8) to (47,47), which is 56 by 56.
    QRect const around(QPoint(-DPIX(8), -DPIY(8)),
                       QPoint(button->width() - 1 + DPIX(8), button->height() - 1 + DPIY(8)));
    balloon->show(button, Qt::RightEdge, around, false);
}

// The balloon does not tell which list it showed, so all the highlights are cleared; clearing one
// that is not set does no harm.
void Tabs::Impl::onBalloonHidden()
{
    presetsButton->activateState(0);
    audioButton->setHighlighting(false);
    if (streamButton)
        streamButton->setHighlighted(false);
    emit owner->activeChanged();
}

Tabs::Tabs(core::facade::Facades* core, ui::Services const& services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, services))
{}

Tabs::~Tabs()
{
    // The balloon goes before the lists it may hold, which are not its own.
    if (d->balloon) {
        // Cut off first, so that hiding during the teardown cannot reach onBalloonHidden(), which
        // would emit from an owner being destroyed.
        d->balloon->disconnect(d.get());
        // Takes the list out, so that the balloon is destroyed without it and the shared pointer
        // stays its only owner.
        d->balloon->setContentWidget(nullptr);
        d->balloon.reset();
    }
}

bool Tabs::hasActiveTab() const
{
    return d->balloon && d->balloon->isVisible();
}

// The mark comes from the caller alone; a click on the button only emits liveWindowClicked() and
// leaves it as it is.
void Tabs::setLiveWindowVisible(bool visible)
{
    d->liveWindowButton->activateState(visible ? 1 : 0);
}

void Tabs::followWithBalloon()
{
    if (hasActiveTab())
        d->balloon->updatePopupGeometry();
}

DragHandle* Tabs::dragHandle() const
{
    return d->dragHandle;
}

buttons::ExpandButton* Tabs::expandButton() const
{
    return d->expandButton;
}

buttons::ToolButton* Tabs::drawButton() const
{
    return d->drawButton;
}

buttons::ToolButton* Tabs::presetsButton() const
{
    return d->presetsButton;
}

buttons::ToolButton* Tabs::liveWindowButton() const
{
    return d->liveWindowButton;
}

buttons::AudioButton* Tabs::audioButton() const
{
    return d->audioButton;
}

buttons::RecordButton* Tabs::recordButton() const
{
    return d->recordButton;
}

buttons::StreamButton* Tabs::streamButton() const
{
    return d->streamButton;
}

ui::controls::Balloon* Tabs::balloon() const
{
    return d->balloon.get();
}

PresetList* Tabs::presetList() const
{
    return d->presetList.get();
}

microphones::View* Tabs::microphonesList() const
{
    return d->microphonesList.get();
}

RtmpList* Tabs::rtmpList() const
{
    return d->rtmpList.get();
}

// Gives 3 when the record or the stream button exists, and 2 when both are hidden.
int Tabs::separatorCount() const
{
    return d->separators.size();
}

} // namespace ui::dialogs::video_overlay

#include "moc_tabs.cpp"
