#pragma once

#include "libcore/video/effects/engine_type.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace core::video::effects::vze {

// The effect kind in the header.
enum Type : std::int32_t
{
    ObjectEffect = 1,
    FaceEffect = 4,
};

// The description of one vze file.
struct Info
{
    EngineType type = EngineType::None;
    // vze files carry no subcategory; always empty.
    QString subcategory;
    QString name;
    QString author;
    // The creation date, "dd.MM.yyyy" in local time.
    QString date;
    QString category;
    // Scaled into 75 x 75; null when not asked for or when the file's picture does not decode.
    QImage thumbnail;
};

// The description of a whole vze file in memory. Throws std::runtime_error: "Corrupted file." (shorter than the
// header, a thumbnail outside the file), "Failed signature verification.", "Unsupported vze effect version."
// (outside 100 to 200) and "Unsupported vze effect type.", checked in this order. A thumbnail whose picture claims
// more than 4096 x 4096 pixels is not decoded.
Info generateInfoByEffectData(QByteArray const& data, bool skipThumbnail);
// The same for a file; "Did not open vze effect to read." when it is not a regular file or cannot be opened,
// "Corrupted file." when it is larger than MaxContainerSize (reader.h).
Info generateInfoByEffectPath(QString const& path, bool skipThumbnail);

// ObjectEffect gives EngineType::Object, FaceEffect gives EngineType::Face; anything else throws
// std::runtime_error "Unsupported vze effect type.".
EngineType vzeEffectTypeToEngineType(Type type);

} // namespace core::video::effects::vze
