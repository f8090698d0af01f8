#pragma once

#include "libcore/settings/types/effect_info.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

namespace core::video::effects {

// One effect pack's description: what "effect_pack_info.json" of a pack file says, and the record the state
// database keeps for each stored pack.
struct EffectPackInfo
{
    // The catalogue's id of the stored pack; -1 until the catalogue stores it (the pack parser never sets it).
    std::int32_t id = -1;
    QString name;
    QString webPageUrl;
    QString downloadUrl;
    bool isDownloadable = false;
    // The pack's id in the web effect store; -1 when it has none.
    std::int32_t foreignId = -1;
    // The built-in category the pack stands for (a CategoryType value); -1 for none.
    std::int32_t categoryType = -1;
};

// One effect package of a pack: its description, generated from its bytes, and the bytes as the pack holds them.
struct EffectPackEntry
{
    Info info;
    QByteArray data;
};

// A pack's description followed by its effects, in the archive's directory order.
struct EffectPackData : EffectPackInfo
{
    QVector<EffectPackEntry> effects;
};

} // namespace core::video::effects
