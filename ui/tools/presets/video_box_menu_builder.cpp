#include "ui/tools/presets/video_box_menu_builder.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"
#include "libcore/video/pip/type.h"
#include "ui/common/source_menu/source_menu.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>

namespace ui::tools::presets {

namespace {

using InfoList = QList<core::facade::SourceChoice>;

} // namespace

class VideoBoxMenuBuilder::Impl : public QObject
{
public:
    Impl(core::facade::Facades* core, Services const& services) : core(core), services(services) {}

    void onCreateSourcesTriggered(QVariant const& content, InfoList const& items)
    {
        try {
            createSources(content, items);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not add the chosen sources: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not add the chosen sources";
        }
    }

    void onCreatePlaylistTriggered()
    {
        if (videoPlaylistHidden() || !core)
            return;
        try {
            core->layers().addPlaylistLayer(sceneId);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not add a playlist layer: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Ui) << "could not add a playlist layer";
        }
    }

    void createSources(QVariant const& content, InfoList const& items)
    {
        InfoList sources;
        sources.reserve(items.size());
        for (auto const& item : items) {
            if (item.kind != core::video::source::info::Type::None)
                sources.push_back(item);
        }
        // A choice that yields no source (a cancelled dialog, a device that went away) leaves the scene as it was:
        // neither the target's playlist is cleared nor an empty layer made.
        if (sources.empty())
            return;

        // The scene went while its menu was open: its layers, the target among them, are no longer shown anywhere.
        if (!core || !core->scenes().exists(sceneId))
            return;
        // The target is the layer ID the menu was opened for; 0 asks for a new layer.
        int layer = content.toInt();
        if (layer <= 0) {
            layer = core->layers().addLayer(sceneId);
            if (layer <= 0)
                return;
        }
        core->layers().placeSources(layer, sources);
    }

    bool videoPlaylistHidden() const
    {
        return services.hiddenFeatures && services.hiddenFeatures->hideVideoPlaylist();
    }

    // Not owned; null means no engine.
    core::facade::Facades* const core;
    Services const services;
    int sceneId = -1;
    QPointer<QWidget> parent;
};

VideoBoxMenuBuilder::VideoBoxMenuBuilder(core::facade::Facades* core, Services const& services)
    : d(std::make_unique<Impl>(core, services))
{}

VideoBoxMenuBuilder::~VideoBoxMenuBuilder() = default;

void VideoBoxMenuBuilder::setScene(int sceneId)
{
    d->sceneId = sceneId;
}

int VideoBoxMenuBuilder::scene() const
{
    return d->sceneId;
}

void VideoBoxMenuBuilder::setParentWidget(QWidget* parent)
{
    d->parent = parent;
}

QWidget* VideoBoxMenuBuilder::parentWidget() const
{
    return d->parent;
}

bool VideoBoxMenuBuilder::execMenu(QPoint const& position)
{
    core::facade::Facades* const core = d->core;
    std::optional<core::video::pip::Type> const mode = core ? core->layers().pipMode(d->sceneId) : std::nullopt;
    if (!mode)
        return false;

    int target = 0;
    QList<int> const layers = core->layers().order(d->sceneId);
    if (!layers.isEmpty() && core->layers().playlist(layers.front()).isEmpty())
        target = layers.front();

    core::metrics::Action(QStringLiteral("CreateSourceMenuInVideoBox"), core::metrics::ActionTrackingType::Invoke,
                          QStringLiteral("common"));

    // The layer section is offered only where layers are placed freely.
    ui::common::SourceMenu::LayerMenuInfo info;
    if (*mode == core::video::pip::FreePip)
        info = ui::common::SourceMenu::LayerMenuInfo{d->sceneId, target};

    // The menu is a child of the parent widget, which may be replaced (and deleted) by what an entry does.
    QPointer<ui::common::SourceMenu> const menu(
        new ui::common::SourceMenu(core, false, false, true, info, QVariant(target), d->services, d->parent));
    QObject::connect(menu, &ui::common::SourceMenu::itemTriggeredCreateSources, d.get(),
                     &Impl::onCreateSourcesTriggered);
    QObject::connect(menu, &ui::common::SourceMenu::itemTriggeredCreatePlaylist, d.get(),
                     &Impl::onCreatePlaylistTriggered);
    menu->exec(position);
    delete menu.data();
    return true;
}

} // namespace ui::tools::presets
