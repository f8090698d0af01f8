#pragma once

// A snapshot of the live engine as the description records: one preset for a box, or the whole project (every box,
// the microphones and the audio player). It only reads; the project user interface hands the records to the export.
//
// Threads: every operation runs on the thread that calls it, the UI thread in every use; the engine objects guard
// their own state behind their getters and the introspector takes no lock of its own. It holds only the engine root.

#include "libcore/info/records.h"

#include <QSharedPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace core {
class Core;
}

namespace core::video {
class TimeObjectItem;
}
namespace core::video::box {
class IBox;
}
namespace core::video::player {
class IPlayer;
}
namespace core::video::effects {
class AbstractEffect;
class Stack;
} // namespace core::video::effects
namespace core::video::lower_third {
class ILowerThirdModel;
}
namespace core::video::chromakey {
class IChromakey;
}
namespace core::video::portrait_matting {
class IEffect;
}
namespace core::video::virtual_background {
class IVirtualBackground;
}

namespace core::info {

class Introspector
{
public:
    // A null root gives default records everywhere.
    explicit Introspector(core::Core const* core);
    ~Introspector();

    // index -2 and defaults when no box has the id.
    PresetInfo presetInfo(int boxId) const;
    // The scenes' records without previews: a project package keeps none of its scenes' pictures, and drawing
    // every scene's preview held the interface thread at each export.
    ProjectInfo projectInfo() const;

    QImage createPresetPreview(core::video::box::IBox* box) const;
    // An empty entry of the box's list takes a position and gives no record, for layers and objects alike.
    std::vector<LayerInfo> getLayerInfos(core::video::box::IBox* box) const;
    ObjectsInfo getObjectInfos(core::video::box::IBox* box) const;
    PlayerInfo playerInfo(core::video::player::IPlayer* player) const;
    std::vector<MicInfo> microphonesInfo() const;
    AudioPlaylistInfo audioPlaylistInfo() const;

    std::vector<EffectInfo> getEffectInfos(core::video::effects::Stack const* stack) const;
    // A group's members come first, each with the group's hash, then the group itself.
    void collectEffectInfo(core::video::effects::AbstractEffect const* effect, std::vector<EffectInfo>& infos,
                           QString groupHash) const;

    ClockInfo getClockInfo(QSharedPointer<core::video::TimeObjectItem> const& item) const;
    TimerInfo getTimerInfo(QSharedPointer<core::video::TimeObjectItem> const& item) const;
    StopwatchInfo getStopwatchInfo(QSharedPointer<core::video::TimeObjectItem> const& item) const;

    // The title exported as a title package into a private temporary folder, which is removed in every case;
    // nothing when the model has no such title, the export fails or gives an empty file.
    std::optional<TitleInfo> titleInfo(int id,
                                       std::shared_ptr<core::video::lower_third::ILowerThirdModel> const& model) const;

private:
    PresetInfo presetRecord(int boxId, bool withPreview) const;

    core::Core const* m_core;
};

ChromakeyInfo getChromakeyInfo(core::video::chromakey::IChromakey const* chromakey);
PortraitMattingInfo getPortraitMattingInfo(core::video::portrait_matting::IEffect const* effect);
VirtualBackgroundInfo getBackgroundInfo(core::video::virtual_background::IVirtualBackground const* background);

} // namespace core::info
