#include "ui/tools/presets/layer_panels.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/source.h"
#include "ui/application.h"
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
#include <vector>

namespace ui::tools::presets {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using core::video::source::info::Type;

} // namespace

FacadeLayer facadeLayerOf(LayerPtr const& layer)
{
    ui::Application const* const application = ui::app();
    core::facade::Facades* const facades = application ? application->core() : nullptr;
    core::video::ICore* const video = facades ? facades->videoCore() : nullptr;
    core::video::box::ICollection* const boxes = video ? video->boxCollection() : nullptr;
    if (!layer || !boxes)
        return {};
    auto const inScene = [&](core::video::box::IBox* box) -> FacadeLayer {
        int const index = box ? box->layers().indexOf(layer) : -1;
        if (index < 0)
            return {};
        QList<int> const ids = facades->layers().order(box->id());
        return index < ids.size() ? FacadeLayer{&facades->layers(), ids.at(index)} : FacadeLayer{};
    };
    for (int const sceneId : boxes->allBoxIDs())
        if (FacadeLayer const found = inScene(boxes->boxByID(sceneId)); found.id)
            return found;
    return inScene(boxes->globalBox());
}

namespace {

// The one rule by which a row picks the panel of its layer.
int panelTypeOf(LayerPtr const& layer)
{
    if (!layer)
        return 0;
    if (layer->isPlaylist())
        return 3;
    core::video::player::Player* const player = layer->player();
    QSharedPointer<core::video::player::PlayList> const playlist = player ? player->playlist() : nullptr;
    if (!playlist || playlist->empty())
        return 0;
    QSharedPointer<core::video::source::info::Info> const info = playlist->item(player->activatedItem());
    if (!info)
        return 0;
    switch (info->type()) {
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
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << what << " failed: " << error.what();
    }
}

void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// "mm:ss" of the played part; the minutes keep counting past the hour.
QString elapsedText(unsigned int durationMs, float position)
{
    auto const t = static_cast<unsigned int>(static_cast<float>(durationMs) * position);
    return QStringLiteral("%1:%2")
        .arg(t / 60000, 2, 10, QLatin1Char('0'))
        .arg((t / 1000) % 60, 2, 10, QLatin1Char('0'));
}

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
    if (auto* const manager = ui::common::themeManager())
        QObject::connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, context, [label] { applyLabelTheme(label); },
            Qt::QueuedConnection);
    applyLabelTheme(label);
}

// The work runs after the click's own handling has returned, guarded.
template <class F> void onClickGuarded(ui::controls::IconedButton* button, QObject* context, char const* what, F work)
{
    QObject::connect(
        button, &ui::controls::BaseButton::clicked, context, [what, work] { panelGuarded(what, work); },
        Qt::QueuedConnection);
}

} // namespace

// What a titled panel hands on to the part of its kind.
class LayerPanelDriver
{
public:
    virtual ~LayerPanelDriver() = default;

    virtual void setBox(core::video::box::IBox* box) = 0;
    virtual void setLayer(LayerPtr const& layer) = 0;
    virtual void setLayerState(VideoLayerState state) = 0;
    virtual void setHovered(bool on) = 0;
};

namespace {

// What every kind holds and does alike: the layer, the title row it owns and the button strip.
template <class Buttons> struct PanelCommon : LayerPanelDriver
{
    PanelCommon(LayerPanelBase* owner, TitleController::Option option)
        : owner(owner), title(new TitleController(option)), buttons(new Buttons)
    {
        QObject::connect(buttons, &Buttons::layerPropertiesRequired, owner, &LayerPanelBase::layerPropertiesRequired);
        QObject::connect(buttons, &Buttons::deletionRequired, owner, &LayerPanelBase::deletionRequired);
    }

    ~PanelCommon() { delete title; }

    void setBox(core::video::box::IBox* box) override { buttons->setBox(box); }
    void setLayerState(VideoLayerState state) override { title->setLayerState(state); }

    void setHovered(bool on) override
    {
        hovered = on;
        buttons->setLayerHovered(on);
    }

    // False when the layer is the one held already.
    bool takeLayer(LayerPtr const& next, LayerInfoChangeNotifier* notifier)
    {
        if (next == layer)
            return false;
        if (layer)
            QObject::disconnect(layer.data(), nullptr, owner, nullptr);
        layer = next;
        shown = facadeLayerOf(layer);
        if (notifier)
            notifier->setLayer(shown.layers, shown.id);
        buttons->setLayer(layer);
        title->setLayer(shown.layers, shown.id);
        return true;
    }

    core::video::player::Player* player() const { return layer ? layer->player() : nullptr; }

    LayerPanelBase* const owner;
    LayerPtr layer;
    // The layers facade and its ID of the layer.
    FacadeLayer shown;
    TitleController* const title;
    Buttons* const buttons;
    bool hovered = false;
};

} // namespace

bool LayerPanelBase::isExpanded() const
{
    return false;
}

int layerPanelTypeFor(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    return panelTypeOf(layer);
}

void TitledLayerPanel::setBox(core::video::box::IBox* box)
{
    driver().setBox(box);
}

void TitledLayerPanel::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    driver().setLayer(layer);
}

void TitledLayerPanel::setLayerState(VideoLayerState state)
{
    driver().setLayerState(state);
}

void TitledLayerPanel::enterEvent(QEvent* event)
{
    LayerPanelBase::enterEvent(event);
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
    explicit Impl(StandardLayerPanel* owner) : PanelCommon(owner, TitleController::WithSourceIcon)
    {
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 8_dpy, 16_dpx, 8_dpy);
        layout->setSpacing(8_dpx);
        layout->addWidget(title->view(), 1, Qt::AlignVCenter);
        layout->addWidget(buttons, 0);
    }

    void setLayer(LayerPtr const& next) override { takeLayer(next, nullptr); }
};

StandardLayerPanel::StandardLayerPanel(QWidget* parent) : TitledLayerPanel(0, parent), d(std::make_unique<Impl>(this))
{}

StandardLayerPanel::~StandardLayerPanel() = default;

LayerPanelDriver& StandardLayerPanel::driver() const
{
    return *d;
}

// --- movie -------------------------------------------------------------------------------------------------------

class MovieLayerPanel::Impl : public PanelCommon<CommonLayerButtons>
{
public:
    explicit Impl(MovieLayerPanel* owner) : PanelCommon(owner, TitleController::WithoutSourceIcon)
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
        if (buttons->hasVisibleButtons())
            timeLabel->hide();

        onClickGuarded(playPause, owner, "play or pause", [this] { playPauseAction(); });
        QObject::connect(buttons, &CommonLayerButtons::hasVisibleButtonsChanged, owner, [this] { updateTime(); });
        QObject::connect(
            &notifier, &LayerInfoChangeNotifier::nameChanged, owner, [this] { updateToolTip(); }, Qt::QueuedConnection);
        updateToolTip();
        followTheme(timeLabel, owner);
    }

    ~Impl()
    {
        presenter->setLayer(nullptr, 0);
        delete presenter;
    }

    void setLayer(LayerPtr const& next) override
    {
        core::video::player::Player* const previous = player();
        if (!takeLayer(next, &notifier))
            return;
        if (previous)
            QObject::disconnect(previous, nullptr, owner, nullptr);
        if (core::video::player::Player* const current = player()) {
            QObject::connect(
                current, &core::video::player::IPlayer::playbackModeChanged, owner, [this] { updateButton(); },
                Qt::QueuedConnection);
            QObject::connect(
                layer.data(), &core::video::layer::ILayer::hiddenChanged, owner, [this] { updateButton(); },
                Qt::QueuedConnection);
            QObject::connect(
                current, &core::video::player::IPlayer::playbackPositionChanged, owner, [this] { updateTime(); },
                Qt::QueuedConnection);
        }
        presenter->setLayer(shown.layers, shown.id);
        updateButton();
        updateTime();
    }

    void updateButton()
    {
        core::video::player::Player* const current = player();
        playPause->activateState(current && !current->isPaused() ? 1 : 0);
    }

    void playPauseAction()
    {
        core::video::player::Player* const current = player();
        if (!current)
            return;
        if (current->isPaused())
            current->play();
        else
            current->pause();
    }

    void updateTime()
    {
        core::video::player::Player* const current = player();
        if (!current)
            return;
        timeLabel->setText(elapsedText(current->activatedSourceDuration(), current->playbackPosition()));
    }

    void updateToolTip() { owner->setToolTip(notifier.sourceName()); }

    void setHovered(bool on) override
    {
        PanelCommon::setHovered(on);
        timeLabel->setVisible(!on && !buttons->hasVisibleButtons());
    }

    LayerInfoChangeNotifier notifier;
    ui::controls::IconedButton* playPause = nullptr;
    ui::controls::PlainText* timeLabel = nullptr;
    ui::tools::common::ProgressSlider* slider = nullptr;
    ui::tools::common::ProgressSliderPresenter* presenter = nullptr;
};

MovieLayerPanel::MovieLayerPanel(QWidget* parent) : TitledLayerPanel(2, parent), d(std::make_unique<Impl>(this)) {}

MovieLayerPanel::~MovieLayerPanel() = default;

LayerPanelDriver& MovieLayerPanel::driver() const
{
    return *d;
}

// --- pageable ----------------------------------------------------------------------------------------------------

class PageableLayerPanel::Impl : public PanelCommon<CommonLayerButtons>
{
public:
    explicit Impl(PageableLayerPanel* owner) : PanelCommon(owner, TitleController::WithSourceIcon)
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

        onClickGuarded(backButton, owner, "paging back", [this] {
            if (adapter)
                adapter->back();
        });
        onClickGuarded(forwardButton, owner, "paging on", [this] {
            if (adapter)
                adapter->forward();
        });
        QObject::connect(buttons, &CommonLayerButtons::hasVisibleButtonsChanged, owner, [this] { updatePageIndex(); });
        QObject::connect(
            &notifier, &LayerInfoChangeNotifier::sourceChanged, owner, [this] { updateSource(); },
            Qt::QueuedConnection);
        QObject::connect(
            &notifier, &LayerInfoChangeNotifier::nameChanged, owner,
            [this] { this->owner->setToolTip(notifier.sourceName()); }, Qt::QueuedConnection);
        owner->setToolTip(notifier.sourceName());
        followTheme(pageLabel, owner);
        updatePageIndex();
        updatePageButtons();
    }

    ~Impl()
    {
        delete sliderController;
        adapter.reset();
    }

    void setLayer(LayerPtr const& next) override
    {
        if (!takeLayer(next, &notifier))
            return;
        updatePageIndex();
        if (layer)
            QObject::connect(
                layer.data(), &core::video::layer::ILayer::hiddenChanged, owner, [this] { updatePageButtons(); },
                Qt::QueuedConnection);
    }

    void updateSource()
    {
        if (!player())
            return;
        if (adapter)
            QObject::disconnect(adapter.get(), nullptr, owner, nullptr);
        adapter = createAdapterFrom(shown.layers, shown.id);
        sliderController->setAdapter(adapter);
        if (adapter)
            QObject::connect(
                adapter.get(), &PageableAdapter::currentPageChanged, owner, [this] { updatePageIndex(); },
                Qt::QueuedConnection);
        updatePageIndex();
    }

    void updatePageIndex()
    {
        if (!adapter || buttons->hasVisibleButtons()) {
            pageLabel->hide();
            return;
        }
        pageLabel->setText(QStringLiteral("%1/%2").arg(adapter->currentPage() + 1).arg(adapter->pageCount()));
        pageLabel->show();
    }

    void updatePageButtons()
    {
        bool const usable = layer && !layer->isHidden();
        for (ui::controls::IconedButton* const button : {backButton, forwardButton}) {
            button->setVisible(hovered);
            button->setEnabled(usable);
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
    std::shared_ptr<PageableAdapter> adapter;
};

PageableLayerPanel::PageableLayerPanel(QWidget* parent) : TitledLayerPanel(1, parent), d(std::make_unique<Impl>(this))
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
    explicit Impl(PlaylistLayerPanel* owner) : PanelCommon(owner, TitleController::WithSourceIcon), panel(owner)
    {
        expandButton = new ui::controls::IconedButton(QStringLiteral("common_expand"), owner);
        expandButton->setObjectName(QStringLiteral("playlistExpand"));
        expandButton->disableAnimation();
        keepPlaceWhenHidden(expandButton);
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
        progressRow = new QHBoxLayout;
        progressRow->setContentsMargins(0, 0, 0, 0);
        progressRow->setSpacing(0);
        grid->addLayout(progressRow, 1, 1);

        onClickGuarded(previousButton, owner, "the previous item", [this] {
            if (auto* const current = player())
                current->previous();
        });
        onClickGuarded(nextButton, owner, "the next item", [this] {
            if (auto* const current = player())
                current->next();
        });
        QObject::connect(expandButton, &ui::controls::BaseButton::clicked, owner, [this] {
            expandButton->activateState(expandButton->activatedStateId() == 0 ? 1 : 0);
            emit panel->expandChanged();
        });

        retranslateUI();
        updateItemButtons();
    }

    void retranslateUI() override
    {
        previousButton->setToolTip(QCoreApplication::translate("Mix", "Previous item"));
        nextButton->setToolTip(QCoreApplication::translate("Mix", "Next item"));
    }

    void setLayer(LayerPtr const& next) override
    {
        QSharedPointer<core::video::player::PlayList> const previousPlaylist =
            player() ? player()->playlist() : nullptr;
        if (!takeLayer(next, nullptr))
            return;
        if (previousPlaylist)
            QObject::disconnect(previousPlaylist.data(), nullptr, owner, nullptr);
        if (progress) {
            progress->deleteLater();
            progress = nullptr;
        }
        if (core::video::player::Player* const current = player()) {
            progress = new PlaylistProgressWidget(shown.layers, shown.id, owner);
            progressRow->addWidget(progress);
            QObject::connect(
                layer.data(), &core::video::layer::ILayer::hiddenChanged, owner, [this] { updateItemButtons(); },
                Qt::QueuedConnection);
            QSharedPointer<core::video::player::PlayList> const playlist = current->playlist();
            QObject::connect(
                playlist.data(), &core::video::player::PlayList::itemAdded, owner, [this] { updateItemButtons(); },
                Qt::QueuedConnection);
            QObject::connect(
                playlist.data(), &core::video::player::PlayList::itemDeleted, owner, [this] { updateItemButtons(); },
                Qt::QueuedConnection);
        }
        updateItemButtons();
    }

    void updateItemButtons()
    {
        core::video::player::Player* const current = player();
        bool const offered = hovered && current && current->playlist()->count() >= longPlaylist;
        bool const usable = layer && !layer->isHidden();
        for (ui::controls::IconedButton* const button : {previousButton, nextButton}) {
            button->setVisible(offered);
            button->setEnabled(usable);
        }
    }

    void setHovered(bool on) override
    {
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

PlaylistLayerPanel::PlaylistLayerPanel(QWidget* parent) : TitledLayerPanel(3, parent), d(std::make_unique<Impl>(this))
{}

PlaylistLayerPanel::~PlaylistLayerPanel() = default;

bool PlaylistLayerPanel::isExpanded() const
{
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
