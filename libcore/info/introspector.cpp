/*
 * Takes a snapshot of the running program's presets and audio settings into plain records.
 * presetInfo describes one box with a picture; projectInfo describes the listed boxes and the
 * global one without pictures, plus microphones and the audio playlist. Both go through
 * presetRecord, which walks the box's layers and objects and leaves the details to small readers
 * for players, effects, timers, titles and layer filters. Most readers answer a null argument with
 * an empty or default record, so callers pass on what the live objects return. Nothing is cached:
 * state is read anew through the core pointer, which has to outlive the object.
 */
#include "libcore/info/introspector.h"

#include "core/core/core.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/player/source_info.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/misc/files.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_chromakey.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/effects/vzv2/group_effect.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/i_effect.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/stopwatch.h"
#include "libcore/video/time/time.h"
#include "libcore/video/time/timer.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/titles/records.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/virtual_background/i_virtual_background.h"
#include "libcore/video/virtual_background/virtual_background.h"

#include <QPainter>
#include <QTemporaryDir>

#include <limits>

namespace core::info {

namespace {

// Null when the core or its video part is not there, and whatever boxCollection returns otherwise,
// so callers still test the result.
video::box::ICollection* collectionOf(core::Core const* core)
{
    if (!core || !core->videoCore())
        return nullptr;
    return core->videoCore()->boxCollection();
}

// The reading common to timers and stopwatches; getStopwatchInfo returns the same record as its
// own type. A null counter gives the default record, which stands for a part the time object does
// not have.
TimerInfo counterInfo(video::time::ICounter const* counter)
{
    TimerInfo info;
    if (!counter)
        return info;
    info.disabled = counter->isDisabled();
    info.visible = counter->isVisible();
    info.scale = counter->scale();
    info.seconds = counter->time();
    info.skin = counter->skin();
    info.color = counter->color();
    info.position = counter->rect().topLeft();
    return info;
}

} // namespace

Introspector::Introspector(core::Core const* core) : m_core(core) {}

Introspector::~Introspector() = default;

PresetInfo Introspector::presetInfo(int boxId) const
{
    return presetRecord(boxId, true);
}

// Fills the record of one box. Without a preview the box is not drawn, which spares projectInfo a
// rendering per box.
PresetInfo Introspector::presetRecord(int boxId, bool withPreview) const
{
    PresetInfo info;
    // -2 is the mark for no such box. It is set before the first early return and projectInfo
    // tests for it; any other index, -1 included, passes as a real one.
    info.index = -2;
    video::box::ICollection* const collection = collectionOf(m_core);
    if (!collection)
        return info;
    video::box::IBox* const box = collection->boxByID(boxId);
    if (!box)
        return info;
    info.index = static_cast<int>(collection->indexById(boxId));
    info.name = box->name();
    if (withPreview)
        info.preview = createPresetPreview(box);
    info.live = box->isLiveBox();
    info.pipMode = box->pipMode();
    info.layers = getLayerInfos(box);
    info.objects = getObjectInfos(box);
    return info;
}

ProjectInfo Introspector::projectInfo() const
{
    ProjectInfo info;
    video::box::ICollection* const collection = collectionOf(m_core);
    if (!collection)
        return info;
    std::vector<int> ids = collection->allBoxIDs();
    if (video::box::IBox* const global = collection->globalBox())
        ids.push_back(global->id());
    for (int const id : ids) {
        if (id < 0)
            continue;
        PresetInfo preset = presetRecord(id, false);
        // Records are keyed by index, not by box id, so of two boxes with one index the later
        // replaces the earlier. std::move is only a cast here, so the index is still readable when
        // the key is evaluated.
        if (preset.index != -2)
            info.presets[preset.index] = std::move(preset);
    }
    info.microphones = microphonesInfo();
    info.audioPlaylist = audioPlaylistInfo();
    return info;
}

QImage Introspector::createPresetPreview(video::box::IBox* box) const
{
    if (!box)
        return {};
    QImage picture(box->previewSize(), QImage::Format_ARGB32_Premultiplied);
    // A null image comes from an empty preview size or a failed allocation; a painter could not be
    // opened on it.
    if (picture.isNull())
        return picture;
    // A new QImage holds uninitialised pixels, so parts the box does not paint would show garbage
    // without this.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    box->drawPreview(&painter, QRectF(0, 0, picture.width(), picture.height()));
    return picture;
}

std::vector<LayerInfo> Introspector::getLayerInfos(video::box::IBox* box) const
{
    std::vector<LayerInfo> infos;
    if (!box)
        return infos;
    int position = 0;
    for (QSharedPointer<video::layer::ILayer> const& layer : box->layers()) {
        // Counted before the null test, so an index is the layer's place in the box: for A, null,
        // B the records carry 0 and 2, not 0 and 1.
        int const index = position++;
        if (!layer)
            continue;
        LayerInfo info;
        info.index = index;
        info.geometry = layer->geometry();
        info.cornerRadius = layer->cornerRadius();
        info.opacity = layer->opacity();
        info.locked = layer->isLocked();
        info.palette = layer->palette();
        info.transform = layer->layerTransform();
        info.portraitMatting = getPortraitMattingInfo(layer->portraitMattingEffect());
        info.chromakey = getChromakeyInfo(layer->chromakey());
        info.virtualBackground = getBackgroundInfo(layer->virtualBackground());
        video::player::IPlayer* const player = layer->player();
        // playerInfo accepts null, but the lines below use the player directly and need the test.
        // A layer without a player keeps the default muted state and has no sources.
        info.player = playerInfo(player);
        if (player) {
            info.muted = player->isMuted();
            if (QSharedPointer<video::player::PlayList> const playlist = player->playlist()) {
                for (int const id : playlist->orderedIdentifiers()) {
                    if (QSharedPointer<video::source::info::Info> const item = playlist->item(id)) {
                        SourceInfo source;
                        source.info = item;
                        source.archived = false;
                        info.sources.push_back(std::move(source));
                    }
                }
            }
        }
        infos.push_back(std::move(info));
    }
    return infos;
}

// The settings of a layer's player without its sources, which getLayerInfos collects itself. The
// transition is copied as type and duration, and the common duration is set only when there is a
// playlist.
PlayerInfo Introspector::playerInfo(video::player::IPlayer* player) const
{
    PlayerInfo info;
    if (!player)
        return info;
    info.loopingMode = player->loopingMode();
    info.volume = player->volume();
    info.transition.type = player->transition().type();
    info.transition.duration = player->transition().duration();
    if (QSharedPointer<video::player::PlayList> const playlist = player->playlist())
        info.playlist.commonDuration = std::chrono::seconds(playlist->commonDuration().count());
    return info;
}

// Sorts the box's objects into one list per kind. The index is shared by the lists, so their
// common order can be rebuilt: text, drawing, text gives texts 0 and 2 and drawing 1. An object of
// a kind not handled below uses up its index and leaves no record.
ObjectsInfo Introspector::getObjectInfos(video::box::IBox* box) const
{
    ObjectsInfo infos;
    if (!box)
        return infos;
    int position = 0;
    for (QSharedPointer<video::IObjectItem> const& object : box->objects()) {
        int const index = position++;
        if (!object)
            continue;
        switch (object->type()) {
        case video::IObjectItem::Type::Text: {
            auto const item = object.dynamicCast<video::TextObjectItem>();
            QSharedPointer<video::text::Text> const text = item ? item->textInterface() : nullptr;
            // break leaves the switch, not the loop: this object is passed over and the next one
            // is looked at.
            if (!text)
                break;
            TextInfo info;
            info.index = index;
            info.text = text->text();
            info.enabled = text->isEnabled();
            info.scrollingType = text->scrollingType();
            info.scrollingSpeed = text->scrollingSpeed();
            info.font = text->font();
            info.fontScaleFactor = text->fontScaleFactor();
            info.alignment = text->alignment();
            info.textColor = text->textColor();
            info.backgroundColor = text->backgroundColor();
            info.visible = text->isVisible();
            info.rect = text->rect();
            infos.texts.push_back(std::move(info));
            break;
        }
        case video::IObjectItem::Type::Time: {
            auto const item = object.dynamicCast<video::TimeObjectItem>();
            if (!item)
                break;
            TimeInfo info;
            // One time object can carry all three; a part it lacks comes back as a default record,
            // so the record is added either way.
            info.index = index;
            info.clock = getClockInfo(item);
            info.timer = getTimerInfo(item);
            info.stopwatch = getStopwatchInfo(item);
            infos.times.push_back(std::move(info));
            break;
        }
        case video::IObjectItem::Type::EffectStack: {
            auto const item = object.dynamicCast<video::EffectsObjectItem>();
            if (!item)
                break;
            EffectsInfo info;
            info.index = index;
            info.effects = getEffectInfos(item->effectsStack().data());
            infos.effects.push_back(std::move(info));
            break;
        }
        case video::IObjectItem::Type::Draw: {
            auto const item = object.dynamicCast<video::DrawObjectItem>();
            if (!item)
                break;
            DrawInfo info;
            info.index = index;
            info.visible = item->isVisible();
            // Picture and blur are independent: a drawing without either still gets a record, with
            // those fields at their defaults.
            if (QSharedPointer<video::paint::Paint> const paint = item->paintInterface())
                info.picture = paint->copyBuffer();
            if (QSharedPointer<video::blur::IBlur> const blur = item->blurInterface()) {
                // A blur segment is a pair of points, flattened to x and y of the first, then of
                // the second. The casts are spelled out because braces accept no narrowing
                // conversion.
                for (auto const& segment : blur->vertices())
                    info.blurSegments.push_back(
                        {static_cast<float>(segment.first.x()), static_cast<float>(segment.first.y()),
                         static_cast<float>(segment.second.x()), static_cast<float>(segment.second.y())});
                info.blurEnabled = blur->isEnabled();
                info.blurVisible = blur->isVisible();
            }
            infos.draws.push_back(std::move(info));
            break;
        }
        case video::IObjectItem::Type::Title: {
            auto const item = object.dynamicCast<video::LowerThirdObjectItem>();
            if (!item)
                break;
            LowerThirdInfo info;
            info.index = index;
            if (std::shared_ptr<video::lower_third::ILowerThirdModel> const model = item->lowerThirdModel()) {
                // Only titles the user made are exported. One that titleInfo cannot export is
                // dropped, while the lower-third object itself stays in the list, even with no
                // titles.
                for (video::lower_third::MetaInfo const& title : model->getUserCreatedLowerThirds()) {
                    if (std::optional<TitleInfo> exported = titleInfo(title.id, model))
                        info.titles.push_back(std::move(*exported));
                }
            }
            infos.lowerThirds.push_back(std::move(info));
            break;
        }
        }
    }
    return infos;
}

// The mixer's microphones in its order, null ones left out. Without an audio core or a mixer the
// list is empty, the same result as a mixer without microphones.
std::vector<MicInfo> Introspector::microphonesInfo() const
{
    std::vector<MicInfo> infos;
    if (!m_core || !m_core->audioCore())
        return infos;
    QSharedPointer<audio::microphone::IMixer> const mixer = m_core->audioCore()->microphoneMixer();
    if (!mixer)
        return infos;
    for (QSharedPointer<audio::microphone::IMicrophone> const& microphone : mixer->microphones()) {
        if (!microphone)
            continue;
        MicInfo info;
        info.name = microphone->name();
        info.systemSound = microphone->isSystemSound();
        info.muted = microphone->isMuted();
        info.mixChannels = microphone->doesMixChannels();
        info.volume = microphone->volume();
        info.effectName = microphone->effectName();
        info.delayMs = static_cast<int>(microphone->syntheticAudioDelay().count());
        infos.push_back(std::move(info));
    }
    return infos;
}

// Player settings and playlist are separate: with a player but no playlist, volume, loop mode and
// the rest are still filled in, havePlaylist is false and activatedItemIndex is -1.
AudioPlaylistInfo Introspector::audioPlaylistInfo() const
{
    AudioPlaylistInfo info;
    if (!m_core || !m_core->audioCore())
        return info;
    QSharedPointer<audio::player::IPlayer> const player = m_core->audioCore()->player();
    if (!player)
        return info;
    info.muted = player->isMuted();
    info.shuffle = player->shuffle();
    info.paused = player->isPaused();
    info.volume = player->volume();
    info.loopMode = player->loopingMode();
    info.equalizerType = player->equalizerMode();
    audio::player::Playlist const* const playlist = player->playlist();
    info.havePlaylist = playlist != nullptr;
    if (!playlist) {
        info.activatedItemIndex = -1;
        return info;
    }
    info.activatedItemIndex = playlist->itemIndex(player->activatedItem());
    for (int const id : playlist->identifiers(false)) {
        QSharedPointer<audio::source::Info> const item = playlist->item(id);
        if (!item || item->type == audio::source::Type::no_source)
            continue;
        // The kind is written as a word: file is File, and whatever else passed the test above is
        // Radio.
        info.items.push_back({item->location, item->type == audio::source::Type::file ? QStringLiteral("File")
                                                                                      : QStringLiteral("Radio")});
    }
    return info;
}

// Flattens the stack into one list. Top-level effects get an empty groupHash, which tells them
// from members of a group.
std::vector<EffectInfo> Introspector::getEffectInfos(video::effects::Stack const* stack) const
{
    std::vector<EffectInfo> infos;
    if (!stack)
        return infos;
    for (QSharedPointer<video::effects::AbstractEffect> const& effect : stack->effects())
        collectEffectInfo(effect.data(), infos, QString());
    return infos;
}

// Adds the effect and, for a group, its members. The members come first, since the group's own
// record goes in at the end: a group G of A and B gives A, B, G, with the hash of G as groupHash
// of A and B. In nested groups a member names its nearest group.
void Introspector::collectEffectInfo(video::effects::AbstractEffect const* effect, std::vector<EffectInfo>& infos,
                                     QString groupHash) const
{
    if (!effect)
        return;
    using video::effects::AbstractEffect;
    EffectInfo info;
    info.hash = effect->hash().toHexString();
    info.groupHash = std::move(groupHash);
    if (video::effects::Explorer const* const explorer = video::effects::Explorer::instance())
        info.path = explorer->effectPath(effect->hash());
    // An effect the catalogue does not hold, such as one a project named by a path of this machine, keeps the file
    // it was made from: without it an export would leave the effect out.
    if (info.path.isEmpty())
        info.path = effect->sourcePath();
    info.hidden = effect->visualState() != AbstractEffect::VisualState::Shown;
    // The type decides the group flag; members and rect need the cast to succeed as well, so a
    // group that fails it is recorded with neither.
    if (effect->type() == AbstractEffect::EffectType::Vzv2Group) {
        info.group = true;
        if (auto const group = dynamic_cast<video::effects::vzv2::GroupEffect const*>(effect)) {
            // info.hash is handed on here, before info is moved into the list below; after that
            // move it could be empty.
            for (QSharedPointer<AbstractEffect> const& member : group->effects())
                collectEffectInfo(member.data(), infos, info.hash);
            info.rect = effect->rect();
        }
    } else {
        info.rect = effect->rect();
    }
    infos.push_back(std::move(info));
}

// Clocks have a format and no seconds to record, so they do not go through counterInfo. A missing
// item, time or clock gives the default record.
ClockInfo Introspector::getClockInfo(QSharedPointer<video::TimeObjectItem> const& item) const
{
    ClockInfo info;
    QSharedPointer<video::time::Time> const time = item ? item->timeInterface() : nullptr;
    video::time::IClock const* const clock = time ? time->clock() : nullptr;
    if (!clock)
        return info;
    info.disabled = clock->isDisabled();
    info.visible = clock->isVisible();
    info.scale = clock->scale();
    info.format = clock->format();
    info.skin = clock->skin();
    info.color = clock->color();
    info.position = clock->rect().topLeft();
    return info;
}

TimerInfo Introspector::getTimerInfo(QSharedPointer<video::TimeObjectItem> const& item) const
{
    QSharedPointer<video::time::Time> const time = item ? item->timeInterface() : nullptr;
    return counterInfo(time ? time->timer() : nullptr);
}

StopwatchInfo Introspector::getStopwatchInfo(QSharedPointer<video::TimeObjectItem> const& item) const
{
    QSharedPointer<video::time::Time> const time = item ? item->timeInterface() : nullptr;
    return counterInfo(time ? time->stopwatch() : nullptr);
}

// Exports one title to bytes by way of a temporary file. No model, no vzlt2Path, no folder, a
// failed export or an empty file all give nullopt, on which getObjectInfos leaves the title out.
std::optional<TitleInfo>
Introspector::titleInfo(int id, std::shared_ptr<video::lower_third::ILowerThirdModel> const& model) const
{
    if (!model)
        return std::nullopt;
    video::lower_third::MetaInfo const title = model->getUserLowerThird(id);
    if (title.vzlt2Path.isEmpty())
        return std::nullopt;
    // A folder of this export's own: a fixed name in the shared temporary folder could be another export's file,
    // or a link someone else planted there. The folder goes with everything in it when this returns.
    QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
    QString const path = folder.filePath(QStringLiteral("lower_third_preset.vzlt2"));
    std::optional<TitleInfo> result;
    if (model->exportLowerThird(id, path)) {
        QByteArray const bytes = core::misc::readFile(path);
        if (!bytes.isEmpty()) {
            TitleInfo info;
            info.id = title.id;
            info.enabled = title.enabled;
            info.exportedData = bytes;
            result = std::move(info);
        }
    }
    return result;
}

// Blur radius and setup mode are read first, so they are there even when no algorithm settings
// exist. algorithm keeps its default for missing settings, an algorithm not handled below, or
// settings whose class does not fit their type.
ChromakeyInfo getChromakeyInfo(video::chromakey::IChromakey const* chromakey)
{
    ChromakeyInfo info;
    if (!chromakey)
        return info;
    info.blurRadius = chromakey->blurRadius();
    info.setupMode = chromakey->setupMode();
    std::shared_ptr<video::chromakey::IAlgorithmSettings> const settings = chromakey->currentAlgorithmSettings();
    if (!settings)
        return info;
    switch (settings->algorithmType()) {
    case video::chromakey::AlgorithmType::yuv_ellipsoid: {
        auto const yuv = std::dynamic_pointer_cast<video::chromakey::yuv_ellipsoid::ISettings>(settings);
        if (!yuv)
            break;
        // chromakey names a namespace here although the parameter has the same name: before the
        // double colon, lookup considers only namespaces, types and templates. The record is a new
        // object filled by setters, not the live settings.
        auto record = std::make_shared<chromakey::YUVEllipsoid>();
        record->setKeyEllipsoid(yuv->ellipsoidDesc());
        record->setSoftness(yuv->softness());
        record->setSpillReduction(yuv->spillReduction());
        info.algorithm = std::move(record);
        break;
    }
    case video::chromakey::AlgorithmType::hsl_keying: {
        auto const hsl = std::dynamic_pointer_cast<video::chromakey::hsl::ISettings>(settings);
        if (!hsl)
            break;
        auto record = std::make_shared<chromakey::HSL>();
        record->setSpillReductionEnabled(hsl->spillReductionEnabled());
        record->setHue(hsl->hueFilter());
        record->setLuminance(hsl->luminanceFilter());
        record->setSaturation(hsl->saturationFilter());
        info.algorithm = std::move(record);
        break;
    }
    default:
        break;
    }
    return info;
}

PortraitMattingInfo getPortraitMattingInfo(video::portrait_matting::IEffect const* effect)
{
    PortraitMattingInfo info;
    if (!effect)
        return info;
    info.blurPower = effect->blurPower();
    info.alphaDilation = effect->alphaDilationPower();
    return info;
}

VirtualBackgroundInfo getBackgroundInfo(video::virtual_background::IVirtualBackground const* background)
{
    VirtualBackgroundInfo info;
    if (!background)
        return info;
    info.enabled = background->isEnabled();
    // Two settings become one mode, and blur wins: a background in Blur mode with the chroma key
    // flag set is recorded as Blur. The flag decides only between Chromakey and Replace.
    if (background->mode() == video::virtual_background::Blur)
        info.mode = virtual_background::Blur;
    else if (background->isUseChromakey())
        info.mode = virtual_background::Chromakey;
    else
        info.mode = virtual_background::Replace;
    info.backgroundFilePath = background->background();
    info.archived = false;
    info.backgroundImageBlurred = background->isBackgroundImageBlurred();
    return info;
}

} // namespace core::info
