#pragma once

#include "libcore/video/effects/engine_type.h"

#include <QImage>
#include <QString>

class QByteArray;

namespace core::video::effects::vzv1 {

// What "Effect.xml" of a vzv1 package says about the effect.
struct Info
{
    EngineType type = EngineType::None;
    QString name;
    QString category;
    QString subcategory;
    QString author;
    // Stored as the package writes it; never parsed.
    QString creationDate;
    QImage thumbnail;
};

// Both throw std::runtime_error for anything that is not a readable vzv1 package with a known subcategory.
Info generateInfoByEffectData(QByteArray const& data, bool skipThumbnail);
// The path must end with ".vzv" exactly; nothing else is opened.
Info generateInfoByEffectPath(QString const& path, bool skipThumbnail);

} // namespace core::video::effects::vzv1
