#pragma once

#include "libcore/video/effects/engine_type.h"

#include <QImage>
#include <QString>

#include <cstdint>

class QByteArray;

namespace core::video::effects::vzv2 {

// What "effect.json" of a vzv2 package says about the effect.
struct Info
{
    EngineType type = EngineType::None;
    QString name;
    QString category;
    QString subcategory;
    QString author;
    QString time;
    // The "type" text as stored; it tells "fullscreen_object" from "object".
    QString typeName;
    QImage thumbnail;
    std::int32_t foreignId = -1;
};

// Both throw std::runtime_error for anything that is not a readable vzv2 package of version 2.
Info generateInfoByData(QByteArray const& data, bool skipThumbnail);
// The path must end with ".vzv" exactly; nothing else is opened.
Info generateInfoByEffectPath(QString const& path, bool skipThumbnail);

} // namespace core::video::effects::vzv2
