#include "ui/tools/presets/video_box_menu_builder.h"

#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/metrics/action.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "ui/application.h"
#include "ui/common/source_menu/opener_ids.h"
#include "ui/common/source_menu/source_menu.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <vector>

namespace ui::tools::presets {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using InfoList = QList<core::facade::SourceChoice>;

bool playlistIsEmpty(LayerPtr const& layer)
{
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    QSharedPointer<core::video::player::PlayList> const playlist = player ? player->playlist() : nullptr;
    return !playlist || playlist->empty();
}

bool videoPlaylistHidden()
{
    ui::Application const* const application = ui::app();
    core::feature::IHiddenFeatures const* const hidden = application ? application->hiddenFeatures() : nullptr;
    return hidden && hidden->hideVideoPlaylist();
}

} // namespace

class VideoBoxMenuBuilder::Impl : public QObject
{
public:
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
        if (videoPlaylistHidden() || !box)
            return;
        try {
            box->createPlaylist();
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
        if (!box)
            return;
        LayerPtr layer = qvariant_cast<LayerPtr>(content);
        if (!layer) {
            layer = box->createLayer();
            if (!layer)
                return;
        }
        ui::common::placeSourcesOn(layer, sources);
    }

    // Guarded: the scene can go while its menu is open.
    QPointer<core::video::box::IBox> box;
    core::video::box::ICollection* collection = nullptr;
    QPointer<QWidget> parent;
};

VideoBoxMenuBuilder::VideoBoxMenuBuilder() : d(std::make_unique<Impl>()) {}

VideoBoxMenuBuilder::~VideoBoxMenuBuilder() = default;

void VideoBoxMenuBuilder::setBox(core::video::box::IBox* box)
{
    d->box = box;
}

core::video::box::IBox* VideoBoxMenuBuilder::box() const
{
    return d->box;
}

void VideoBoxMenuBuilder::setBoxCollection(core::video::box::ICollection* collection)
{
    d->collection = collection;
}

core::video::box::ICollection* VideoBoxMenuBuilder::boxCollection() const
{
    return d->collection;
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
    core::video::box::IBox* const box = d->box;
    if (!box || !d->collection)
        return false;

    core::video::pip::Type const mode = box->pipMode();
    LayerPtr target;
    if (box->layerCount() > 0) {
        QList<LayerPtr> const layers = box->layers();
        if (!layers.isEmpty() && layers.front() && playlistIsEmpty(layers.front()))
            target = layers.front();
    }

    core::metrics::Action(QStringLiteral("CreateSourceMenuInVideoBox"), core::metrics::ActionTrackingType::Invoke,
                          QStringLiteral("common"));

    // The layer section is offered only where layers are placed freely.
    ui::common::SourceMenu::LayerMenuInfo info;
    if (mode == core::video::pip::FreePip)
        info = ui::common::menuInfoOf(box, target);

    // The menu is a child of the parent widget, which may be replaced (and deleted) by what an entry does.
    QPointer<ui::common::SourceMenu> const menu(
        new ui::common::SourceMenu(false, false, true, info, QVariant::fromValue(target), d->parent));
    QObject::connect(menu, &ui::common::SourceMenu::itemTriggeredCreateSources, d.get(),
                     &Impl::onCreateSourcesTriggered);
    QObject::connect(menu, &ui::common::SourceMenu::itemTriggeredCreatePlaylist, d.get(),
                     &Impl::onCreatePlaylistTriggered);
    menu->exec(position);
    delete menu.data();
    return true;
}

} // namespace ui::tools::presets
