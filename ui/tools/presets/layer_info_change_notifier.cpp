#include "ui/tools/presets/layer_info_change_notifier.h"

#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
#include "ui/helpers/language_change_notifier.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ui::tools::presets {

LayerInfoChangeNotifier::LayerInfoChangeNotifier()
{
    connect(ui::LanguageChangeNotifier::instance(), &ui::LanguageChangeNotifier::languageChanged, this,
            &LayerInfoChangeNotifier::nameChanged, Qt::QueuedConnection);
}

LayerInfoChangeNotifier::~LayerInfoChangeNotifier() = default;

void LayerInfoChangeNotifier::setLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    if (layer == m_layer)
        return;
    disconnect(m_playerToSlot);
    disconnect(m_playerToSignal);
    m_layer = layer;
    if (m_layer) {
        auto* const player = m_layer->player();
        m_playerToSlot = connect(player, &core::video::player::IPlayer::currentSourceChanged, this,
                                 &LayerInfoChangeNotifier::onActivatedItemChanged, Qt::QueuedConnection);
        m_playerToSignal = connect(player, &core::video::player::IPlayer::currentSourceChanged, this,
                                   &LayerInfoChangeNotifier::sourceChanged, Qt::QueuedConnection);
    }
    onActivatedItemChanged();
    emit sourceChanged();
}

QSharedPointer<core::video::layer::ILayer> LayerInfoChangeNotifier::layer() const
{
    return m_layer;
}

void LayerInfoChangeNotifier::onActivatedItemChanged()
{
    if (!m_layer) {
        setSourceInfo(nullptr);
        return;
    }
    auto* const player = m_layer->player();
    int const item = player->activatedItem();
    auto const playlist = player->playlist();
    setSourceInfo(playlist && playlist->isItemExist(item) ? playlist->item(item) : nullptr);
}

void LayerInfoChangeNotifier::setSourceInfo(QSharedPointer<core::video::source::info::Info> const& info)
{
    if (info == m_info)
        return;
    disconnect(m_infoName);
    m_info = info;
    if (m_info)
        m_infoName = connect(m_info.data(), &core::video::source::info::Info::nameChanged, this,
                             &LayerInfoChangeNotifier::nameChanged, Qt::QueuedConnection);
    emit nameChanged();
}

QSharedPointer<core::video::source::info::Info> LayerInfoChangeNotifier::sourceInfo() const
{
    return m_info;
}

QString LayerInfoChangeNotifier::name() const
{
    QString const full = sourceName();
    if (m_layer && m_layer->isPlaylist())
        return full;
    if (!m_info)
        return full;
    QFileInfo const file(full);
    return file.isFile() ? file.fileName() : full;
}

QString LayerInfoChangeNotifier::sourceName() const
{
    if (m_layer && m_layer->isPlaylist())
        return QCoreApplication::translate("Mix", "Playlist");
    if (!m_info)
        return QCoreApplication::translate("PresetsTab", "Empty layer");
    return m_info->name();
}

} // namespace ui::tools::presets

#include "moc_layer_info_change_notifier.cpp"
