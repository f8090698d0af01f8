/*
 * Builds the four kinds of panel a layer's row can host and picks the kind that suits the layer.
 * The row's calls and the hover events go through TitledLayerPanel to driver(), the Impl of the
 * kind; PanelCommon there keeps the layer's ID and passes it to the title, the buttons and, where
 * a kind has one, the notifier. News from the facade comes back through queued connections, is
 * matched against the ID held at that moment, and makes the widgets read the layer afresh. Apart
 * from the expand state, clicks change the engine, not the panel: the panel follows once the
 * facade reports the change.
 */
#include "ui/tools/presets/layer_panels.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/progress_slider.h"
#include "ui/tools/presets/layer_button_strips.h"
#include "ui/tools/presets/layer_info_change_notifier.h"
#include "ui/tools/presets/pageable_adapter.h"
#include "ui/tools/presets/playlist_progress_widget.h"
#include "ui/tools/presets/title_controller.h"

#include "libcore/log/log_wrapper.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace ui::tools::presets {

namespace {

using core::video::source::info::Type;

// The one rule by which a row picks the panel of its layer: the kind of the item the layer plays (none while the
// playlist is empty or nothing is active).
int panelTypeOf(core::facade::Layers* layers, int layerId)
{
    // A null facade and ID 0 are sorted out before the facade is asked. Together with a layer it
    // no longer knows they end in 0, the standard panel.
    std::optional<core::facade::LayerInfo> const info = layers && layerId ? layers->layer(layerId) : std::nullopt;
    if (!info)
        return 0;
    // Tested before the kind, since a playlist layer also has the kind of the item it plays: one
    // playing a movie gets 3, not 2.
    if (info->playlist)
        return 3;
    // The results are the same numbers the panel constructors below hand to TitledLayerPanel. They
    // have to stay in step, as a row compares them to decide whether it can keep its panel.
    switch (info->kind) {
    case Type::Movie:
    case Type::Youtube:
        return 2;
    case Type::Pdf:
        return 1;
    default:
        return 0;
    }
}

// What a user's gesture sets off in the engine or in a dialog must not escape the event handler that started it.
template <class F> void panelGuarded(char const* what, F&& work)
{
    try {
        work();
    } catch (std::exception const& error) {
        // The exception ends here as a log line; `what` is the text that tells which action
        // failed.
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << what << " failed: " << error.what();
    }
}

// Makes the layout reserve the widget's space while it is hidden, so that its neighbours don't
// shift when it comes and goes with the hover.
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// "mm:ss" of the played part; the minutes keep counting past the hour.
QString elapsedText(unsigned int durationMs, float position)
{
    // The position counts as a fraction of the duration: 150000 ms at 0.5 gives 75000, shown as
    // "01:15", and 3725000 ms at 1.0 gives "62:05". Parts of a second are cut, not rounded: 59999
    // ms is still "00:59".
    auto const t = static_cast<unsigned int>(static_cast<float>(durationMs) * position);
    return QStringLiteral("%1:%2")
        .arg(t / 60000, 2, 10, QLatin1Char('0'))
        .arg((t / 1000) % 60, 2, 10, QLatin1Char('0'));
}

// Without a theme the label keeps the font and colour it has.
void applyLabelTheme(ui::controls::PlainText* label)
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    label->setFont(theme->textFont());
    label->setTextColor(theme->text().color(ui::common::State(0, ui::common::VisualState::normal)));
}

// The label takes the theme now and again after every switch.
void followTheme(ui::controls::PlainText* label, QObject* context)
{
    // The label is captured as a plain pointer, so the context must not outlive it. The callers
    // pass the panel that is the label's parent.
    if (auto* const manager = ui::common::themeManager())
        QObject::connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, context, [label] { applyLabelTheme(label); },
            Qt::QueuedConnection);
    applyLabelTheme(label);
}

// The work runs after the click's own handling has returned, guarded.
template <class F> void onClickGuarded(ui::controls::IconedButton* button, QObject* context, char const* what, F work)
{
    // Qt drops a queued call whose context is destroyed first, so with the panel as context the
    // work can't run on an Impl that is gone. `what` is kept as a pointer and needs a string that
    // lives as long as the connection, such as a literal.
    QObject::connect(
        button, &ui::controls::BaseButton::clicked, context, [what, work] { panelGuarded(what, work); },
        Qt::QueuedConnection);
}

} // namespace

// What a titled panel hands on to the part of its kind.
class LayerPanelDriver
{
public:
    // The kinds are held by a unique_ptr to their own Impl; this interface lets TitledLayerPanel
    // reach them without knowing which one it has.
    virtual ~LayerPanelDriver() = default;

    virtual void setScene(int sceneId) = 0;
    virtual void setLayer(int layerId) = 0;
    virtual void setLayerState(VideoLayerState state) = 0;
    virtual void setHovered(bool on) = 0;
};

namespace {

// What every kind holds and does alike: the layer's ID, the title row it owns and the button strip.
template <class Buttons> struct PanelCommon : LayerPanelDriver
{
    // Without facades `layers` stays null, and the methods below test for that before they use it.
    // The button strip is made without a parent and becomes the panel's child when the kind adds
    // it to its layout. Its two requests are passed on as the panel's own signals.
    PanelCommon(LayerPanelBase* owner, core::facade::Facades* core, Services const& services, TitleController::Option option)
        : owner(owner), layers(core ? &core->layers() : nullptr), title(new TitleController(option)),
          buttons(new Buttons(core, services))
    {
        QObject::connect(buttons, &Buttons::layerPropertiesRequired, owner, &LayerPanelBase::layerPropertiesRequired);
        QObject::connect(buttons, &Buttons::deletionRequired, owner, &LayerPanelBase::deletionRequired);
    }

    // The title controller is deleted by hand. This runs while the panel's QWidget part still
    // exists, because the panel's member `d` is destroyed before its base class.
    ~PanelCommon() { delete title; }

    void setScene(int sceneId) override { buttons->setScene(sceneId); }
    void setLayerState(VideoLayerState state) override { title->setLayerState(state); }

    void setHovered(bool on) override
    {
        // Stored before anything else happens, because the kinds read it when they work out which
        // of their buttons to show.
        hovered = on;
        buttons->setLayerHovered(on);
    }

    // False when the layer is the one held already.
    bool takeLayer(int next, LayerInfoChangeNotifier* notifier)
    {
        // A new panel holds 0, so setting "no layer" on it ends here too. The result tells the
        // kind whether it has parts of its own to refresh.
        if (next == layerId)
            return false;
        // Has to come first: info() and the handlers of the facade's signals go by this ID.
        layerId = next;
        // The notifier announces the name and the source during this call. The kinds listen
        // through queued connections, so their handlers run after the buttons and the title have
        // the new layer as well.
        if (notifier)
            notifier->setLayer(layers, layerId);
        buttons->setLayer(layerId);
        title->setLayer(layers, layerId);
        return true;
    }

    // The layer as the facade shows it now; nothing without one or once it is gone.
    std::optional<core::facade::LayerInfo> info() const
    {
        // Asked anew on each call and not cached, so a layer deleted in the meantime gives an
        // empty result instead of old data.
        return layers && layerId ? layers->layer(layerId) : std::nullopt;
    }

    // True for a layer that exists and is not hidden; the paging and stepping buttons are enabled
    // by it.
    bool usable() const
    {
        std::optional<core::facade::LayerInfo> const shown = info();
        return shown && !shown->hidden;
    }

    // `update` runs, queued, whenever the facade reports the held layer hidden or shown.
    template <class Update> void followHidden(Update update)
    {
        if (layers)
            QObject::connect(
                layers, &core::facade::Layers::hiddenChanged, owner,
                [this, update](int changed, bool) {
                    // The comparison is made when the queued call runs, not when the signal was
                    // sent, so news of a layer replaced in between is ignored.
                    if (changed == layerId && layerId != 0)
                        update();
                },
                Qt::QueuedConnection);
    }

    // Also the context of the connections made here, which therefore end with the panel.
    LayerPanelBase* const owner;
    // A plain pointer that is not cleared when the facade goes, so the facade has to outlive the
    // panel's use of it.
    core::facade::Layers* const layers;
    // The Layers facade's ID of the layer; 0 for none.
    int layerId = 0;
    // Owned here, unlike `buttons`, which the panel deletes as its child widget.
    TitleController* const title;
    Buttons* const buttons;
    bool hovered = false;
};

} // namespace

// The answer for the kinds that can't be expanded; the playlist panel overrides it.
bool LayerPanelBase::isExpanded() const
{
    return false;
}

int layerPanelTypeFor(core::facade::Layers* layers, int layerId)
{
    return panelTypeOf(layers, layerId);
}

void TitledLayerPanel::setScene(int sceneId)
{
    driver().setScene(sceneId);
}

void TitledLayerPanel::setLayer(int layerId)
{
    driver().setLayer(layerId);
}

void TitledLayerPanel::setLayerState(VideoLayerState state)
{
    driver().setLayerState(state);
}

void TitledLayerPanel::enterEvent(QEvent* event)
{
    LayerPanelBase::enterEvent(event);
    // This and leaveEvent() are what sets the hover state of the kinds; it starts as false.
    driver().setHovered(true);
}

void TitledLayerPanel::leaveEvent(QEvent* event)
{
    LayerPanelBase::leaveEvent(event);
    driver().setHovered(false);
}

// --- standard ----------------------------------------------------------------------------------------------------

class StandardLayerPanel::Impl : public PanelCommon<CommonLayerButtons>
{
public:
    Impl(StandardLayerPanel* owner, core::facade::Facades* core, Services const& services)
        : PanelCommon(owner, core, services, TitleController::WithSourceIcon)
    {
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 8_dpy, 16_dpx, 8_dpy);
        layout->setSpacing(8_dpx);
        layout->addWidget(title->view(), 1, Qt::AlignVCenter);
        layout->addWidget(buttons, 0);
    }

    // The result is not needed: this kind has nothing beyond the title and the buttons, and
    // takeLayer() has already served those.
    void setLayer(int next) override { takeLayer(next, nullptr); }
};

StandardLayerPanel::StandardLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
    : TitledLayerPanel(0, parent), d(std::make_unique<Impl>(this, core, services))
{}

// Defaulted here and not in the header, because the unique_ptr can destroy Impl only where Impl is
// a complete type. The same holds for the other kinds.
StandardLayerPanel::~StandardLayerPanel() = default;

LayerPanelDriver& StandardLayerPanel::driver() const
{
    return *d;
}

// --- movie -------------------------------------------------------------------------------------------------------

class MovieLayerPanel::Impl : public PanelCommon<CommonLayerButtons>
{
public:
    Impl(MovieLayerPanel* owner, core::facade::Facades* core, Services const& services)
        : PanelCommon(owner, core, services, TitleController::WithoutSourceIcon)
    {
        playPause = new ui::controls::IconedButton(QStringLiteral("tools/presets/play_pause"), owner);
        playPause->setObjectName(QStringLiteral("moviePlayPause"));
        timeLabel = new ui::controls::PlainText(owner);
        timeLabel->setObjectName(QStringLiteral("movieTime"));
        slider = new ui::tools::common::ProgressSlider(owner);
        slider->setObjectName(QStringLiteral("moviePosition"));
        presenter = new ui::tools::common::ProgressSliderPresenter(slider);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 8_dpy, 16_dpx, 0);
        layout->setSpacing(0);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8_dpx);
        row->addWidget(playPause, 0, Qt::AlignVCenter);
        row->addWidget(title->view(), 1, Qt::AlignVCenter);
        row->addWidget(buttons, 0);
        row->addWidget(timeLabel, 0, Qt::AlignVCenter);
        layout->addLayout(row);
        layout->addWidget(slider);
        // The time shares the right end of the row with the buttons and gives way to them;
        // setHovered() applies the same rule later.
        if (buttons->hasVisibleButtons())
            timeLabel->hide();

        // The button is not switched by the click itself. Its state follows from pausedChanged, so
        // it shows what the engine did.
        onClickGuarded(playPause, owner, "play or pause", [this] { playPauseAction(); });
        QObject::connect(buttons, &CommonLayerButtons::hasVisibleButtonsChanged, owner, [this] { updateTime(); });
        QObject::connect(
            &notifier, &LayerInfoChangeNotifier::nameChanged, owner, [this] { updateToolTip(); }, Qt::QueuedConnection);
        if (layers) {
            QObject::connect(
                layers, &core::facade::Layers::pausedChanged, owner,
                [this](int changed, bool) {
                    if (changed == layerId && layerId != 0)
                        updateButton();
                },
                Qt::QueuedConnection);
            QObject::connect(
                layers, &core::facade::Layers::playbackPositionChanged, owner,
                [this](int changed, double) {
                    if (changed == layerId && layerId != 0)
                        updateTime();
                },
                Qt::QueuedConnection);
        }
        followHidden([this] { updateButton(); });
        // The notifier has no layer yet; this puts its text for an empty layer into the tool tip
        // until the first nameChanged() arrives.
        updateToolTip();
        followTheme(timeLabel, owner);
    }

    ~Impl()
    {
        // The presenter lets go of the layer and is deleted while the slider it works on still
        // exists: the slider is a child of the panel, and children are deleted later, in the
        // QWidget destructor.
        presenter->setLayer(nullptr, 0);
        delete presenter;
    }

    void setLayer(int next) override
    {
        if (!takeLayer(next, &notifier))
            return;
        // Follows takeLayer(), which has set the ID these three steps read. The tool tip is left
        // out because the notifier's queued nameChanged() brings it up to date.
        presenter->setLayer(layers, layerId);
        updateButton();
        updateTime();
    }

    void updateButton()
    {
        std::optional<core::facade::LayerInfo> const shown = info();
        // State 1 stands for a layer that is playing, 0 for one that is paused, gone or not set.
        playPause->activateState(shown && !shown->paused ? 1 : 0);
    }

    void playPauseAction()
    {
        // Decided by the layer's present state and not by the button's look, which may lag behind
        // as its updates are queued. The layer may also have gone since the click; then nothing
        // happens.
        std::optional<core::facade::LayerInfo> const shown = info();
        if (!shown)
            return;
        if (shown->paused)
            layers->play(layerId);
        else
            layers->pause(layerId);
    }

    void updateTime()
    {
        if (!layers || !layerId)
            return;
        std::optional<double> const position = layers->playbackPosition(layerId);
        std::optional<qint64> const duration = layers->activeItemDuration(layerId);
        // Either value may be missing; the label is written when both are known.
        if (!position || !duration)
            return;
        timeLabel->setText(elapsedText(static_cast<unsigned int>(*duration), static_cast<float>(*position)));
    }

    void updateToolTip() { owner->setToolTip(notifier.sourceName()); }

    void setHovered(bool on) override
    {
        PanelCommon::setHovered(on);
        // The buttons are asked after the base call, which has just told them of the hover and may
        // have changed the answer.
        timeLabel->setVisible(!on && !buttons->hasVisibleButtons());
    }

    LayerInfoChangeNotifier notifier;
    ui::controls::IconedButton* playPause = nullptr;
    ui::controls::PlainText* timeLabel = nullptr;
    ui::tools::common::ProgressSlider* slider = nullptr;
    ui::tools::common::ProgressSliderPresenter* presenter = nullptr;
};

MovieLayerPanel::MovieLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
    : TitledLayerPanel(2, parent), d(std::make_unique<Impl>(this, core, services))
{}

MovieLayerPanel::~MovieLayerPanel() = default;

LayerPanelDriver& MovieLayerPanel::driver() const
{
    return *d;
}

// --- pageable ----------------------------------------------------------------------------------------------------

class PageableLayerPanel::Impl : public PanelCommon<CommonLayerButtons>
{
public:
    Impl(PageableLayerPanel* owner, core::facade::Facades* core, Services const& services)
        : PanelCommon(owner, core, services, TitleController::WithSourceIcon)
    {
        backButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/back"), owner);
        backButton->setObjectName(QStringLiteral("pageBack"));
        forwardButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/forward"), owner);
        forwardButton->setObjectName(QStringLiteral("pageForward"));
        pageLabel = new ui::controls::PlainText(owner);
        pageLabel->setObjectName(QStringLiteral("pageIndex"));
        sliderController = new PageSliderController;

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 8_dpy, 16_dpx, 0);
        layout->setSpacing(0);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8_dpx);
        row->addWidget(title->view(), 1);
        row->addWidget(backButton, 0);
        row->addWidget(forwardButton, 0);
        row->addWidget(buttons, 0);
        row->addWidget(pageLabel, 0, Qt::AlignVCenter);
        layout->addLayout(row);
        layout->addWidget(sliderController->view());

        // The adapter is looked up when the click is handled, so the buttons work on the present
        // document and do nothing while there is none.
        onClickGuarded(backButton, owner, "paging back", [this] {
            if (adapter)
                adapter->back();
        });
        onClickGuarded(forwardButton, owner, "paging on", [this] {
            if (adapter)
                adapter->forward();
        });
        QObject::connect(buttons, &CommonLayerButtons::hasVisibleButtonsChanged, owner, [this] { updatePageIndex(); });
        // The adapter is made in this handler alone: a new layer and a new source in the same
        // layer both arrive here through the notifier.
        QObject::connect(
            &notifier, &LayerInfoChangeNotifier::sourceChanged, owner, [this] { updateSource(); },
            Qt::QueuedConnection);
        QObject::connect(
            &notifier, &LayerInfoChangeNotifier::nameChanged, owner,
            [this] { this->owner->setToolTip(notifier.sourceName()); }, Qt::QueuedConnection);
        followHidden([this] { updatePageButtons(); });
        owner->setToolTip(notifier.sourceName());
        followTheme(pageLabel, owner);
        // With no adapter and no hover yet, these two calls hide the page index and both page
        // buttons.
        updatePageIndex();
        updatePageButtons();
    }

    ~Impl()
    {
        // The slider controller has its own share in the adapter. It goes first, then the panel
        // gives up its share; the slider itself is left to the panel, its parent.
        delete sliderController;
        adapter.reset();
    }

    void setLayer(int next) override
    {
        if (!takeLayer(next, &notifier))
            return;
        // No adapter is made here. updateSource() does that when the notifier's queued
        // sourceChanged() is delivered.
        updatePageIndex();
    }

    void updateSource()
    {
        if (!info())
            return;
        // Needed because dropping this pointer may not destroy the old adapter: the slider
        // controller shares it, and its signals would go on reaching the panel.
        if (adapter)
            QObject::disconnect(adapter.get(), nullptr, owner, nullptr);
        // Null for a source without pages. The slider controller accepts that, and
        // updatePageIndex() then hides the label.
        adapter = createAdapterFrom(layers, layerId);
        sliderController->setAdapter(adapter);
        if (adapter)
            QObject::connect(
                adapter.get(), &PageableAdapter::currentPageChanged, owner, [this] { updatePageIndex(); },
                Qt::QueuedConnection);
        updatePageIndex();
    }

    void updatePageIndex()
    {
        // The page index and the buttons share one place in the row, so the index shows only while
        // no button does.
        if (!adapter || buttons->hasVisibleButtons()) {
            pageLabel->hide();
            return;
        }
        // Pages count from 0 in the adapter and from 1 for the user: page 0 of 12 reads "1/12".
        pageLabel->setText(QStringLiteral("%1/%2").arg(adapter->currentPage() + 1).arg(adapter->pageCount()));
        pageLabel->show();
    }

    void updatePageButtons()
    {
        // Two separate rules: the hover decides whether the buttons are seen, the layer's state
        // whether they can be pressed.
        bool const enabled = usable();
        for (ui::controls::IconedButton* const button : {backButton, forwardButton}) {
            button->setVisible(hovered);
            button->setEnabled(enabled);
        }
    }

    void setHovered(bool on) override
    {
        PanelCommon::setHovered(on);
        updatePageButtons();
    }

    LayerInfoChangeNotifier notifier;
    ui::controls::IconedButton* backButton = nullptr;
    ui::controls::IconedButton* forwardButton = nullptr;
    ui::controls::PlainText* pageLabel = nullptr;
    PageSliderController* sliderController = nullptr;
    // Shared with the slider controller; null until a source with pages has been announced.
    std::shared_ptr<PageableAdapter> adapter;
};

PageableLayerPanel::PageableLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
    : TitledLayerPanel(1, parent), d(std::make_unique<Impl>(this, core, services))
{}

PageableLayerPanel::~PageableLayerPanel() = default;

LayerPanelDriver& PageableLayerPanel::driver() const
{
    return *d;
}

// --- playlist ----------------------------------------------------------------------------------------------------

namespace {

// From this many items on the progress strip shows one slider instead of a bar per item, and the row offers
// stepping through the items.
int const longPlaylist = 11;

} // namespace

class PlaylistLayerPanel::Impl : public ui::WidgetImplBase, public PanelCommon<PlaylistLayerButtons>
{
public:
    Impl(PlaylistLayerPanel* owner, core::facade::Facades* core, Services const& services)
        : PanelCommon(owner, core, services, TitleController::WithSourceIcon), panel(owner)
    {
        expandButton = new ui::controls::IconedButton(QStringLiteral("common_expand"), owner);
        expandButton->setObjectName(QStringLiteral("playlistExpand"));
        expandButton->disableAnimation();
        keepPlaceWhenHidden(expandButton);
        // Shown by setHovered() while the pointer is over the panel. Its space stays reserved, so
        // the title next to it doesn't move.
        expandButton->hide();
        previousButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/back"), owner);
        previousButton->setObjectName(QStringLiteral("playlistPrevious"));
        nextButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/forward"), owner);
        nextButton->setObjectName(QStringLiteral("playlistNext"));

        auto* const grid = new QGridLayout(owner);
        grid->setContentsMargins(0, 8_dpy, 16_dpx, 0);
        grid->setSpacing(0);
        grid->addWidget(expandButton, 0, 0);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(title->view(), 0);
        row->addSpacing(8_dpx);
        row->addWidget(previousButton, 0);
        row->addSpacing(8_dpx);
        row->addWidget(nextButton, 0);
        row->addSpacing(8_dpx);
        row->addWidget(buttons, 0);
        grid->addLayout(row, 0, 1);
        // Stays empty until setLayer() puts the progress strip of a layer into it, below the title
        // row.
        progressRow = new QHBoxLayout;
        progressRow->setContentsMargins(0, 0, 0, 0);
        progressRow->setSpacing(0);
        grid->addLayout(progressRow, 1, 1);

        onClickGuarded(previousButton, owner, "the previous item", [this] {
            if (layers)
                layers->playPreviousItem(layerId);
        });
        onClickGuarded(nextButton, owner, "the next item", [this] {
            if (layers)
                layers->playNextItem(layerId);
        });
        if (layers)
            QObject::connect(
                layers, &core::facade::Layers::playlistChanged, owner,
                [this](int changed) {
                    if (changed == layerId && layerId != 0)
                        updateItemButtons();
                },
                Qt::QueuedConnection);
        followHidden([this] { updateItemButtons(); });
        // Connected directly, unlike the other clicks, as it changes nothing but the panel. The
        // state is switched before the signal goes out, so a listener that calls isExpanded() gets
        // the new value.
        QObject::connect(expandButton, &ui::controls::BaseButton::clicked, owner, [this] {
            expandButton->activateState(expandButton->activatedStateId() == 0 ? 1 : 0);
            emit panel->expandChanged();
        });

        retranslateUI();
        updateItemButtons();
    }

    // Sets the texts that depend on the language, apart from the constructor's other work so that
    // it can be repeated. Both buttons must exist by then.
    void retranslateUI() override
    {
        previousButton->setToolTip(QCoreApplication::translate("Mix", "Previous item"));
        nextButton->setToolTip(QCoreApplication::translate("Mix", "Next item"));
    }

    void setLayer(int next) override
    {
        if (!takeLayer(next, nullptr))
            return;
        // A progress strip is made for one layer and can't be moved to another, so it is replaced.
        // deleteLater() lets it finish an event it may be handling, and the pointer is cleared at
        // once so that nothing here uses it any more.
        if (progress) {
            progress->deleteLater();
            progress = nullptr;
        }
        // A layer that is none or already gone gets no strip.
        if (info()) {
            progress = new PlaylistProgressWidget(layers, layerId, owner);
            progressRow->addWidget(progress);
        }
        updateItemButtons();
    }

    void updateItemButtons()
    {
        // The hover is tested first, so the playlist is not fetched while the buttons would be
        // hidden anyway. With 10 items they stay hidden, with 11 they appear.
        bool const offered = hovered && layers && layers->playlist(layerId).size() >= longPlaylist;
        bool const enabled = usable();
        for (ui::controls::IconedButton* const button : {previousButton, nextButton}) {
            button->setVisible(offered);
            button->setEnabled(enabled);
        }
    }

    void setHovered(bool on) override
    {
        // Must precede updateItemButtons(), which reads the `hovered` set by it.
        PanelCommon::setHovered(on);
        updateItemButtons();
        expandButton->setVisible(on);
    }

    PlaylistLayerPanel* const panel;
    ui::controls::IconedButton* expandButton = nullptr;
    ui::controls::IconedButton* previousButton = nullptr;
    ui::controls::IconedButton* nextButton = nullptr;
    QHBoxLayout* progressRow = nullptr;
    QPointer<PlaylistProgressWidget> progress;
};

PlaylistLayerPanel::PlaylistLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent)
    : TitledLayerPanel(3, parent), d(std::make_unique<Impl>(this, core, services))
{}

PlaylistLayerPanel::~PlaylistLayerPanel() = default;

bool PlaylistLayerPanel::isExpanded() const
{
    // The button's state is the one place where the expansion is kept. setLayer() doesn't touch
    // it, so it survives a change of layer.
    return d->expandButton->activatedStateId() == 1;
}

void PlaylistLayerPanel::setExpanded(bool expanded)
{
    d->expandButton->activateState(expanded ? 1 : 0);
    emit expandChanged();
}

LayerPanelDriver& PlaylistLayerPanel::driver() const
{
    return *d;
}

} // namespace ui::tools::presets

#include "moc_layer_panels.cpp"
