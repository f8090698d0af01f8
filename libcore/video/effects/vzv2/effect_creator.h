#pragma once

#include "libcore/settings/types/effect_info.h"
#include "libcore/video/effects/engine_type.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

#include <memory>

namespace core::video::effects::vzv2 {

// Writes new vzv2 packages: "effect.json", three previews made from the description's image, then the members the
// caller added, in ascending name order. Used by one thread at a time; it holds no lock and shares nothing.
class EffectCreator
{
public:
    struct MetaInformation
    {
        EngineType type = EngineType::None;
        CategoryType category = NoCategory;
        QString subcategory;
        QString name;
        QString author;
        QDate time = QDate::currentDate();
        QImage image;
        bool fullscreen = false;
        ExtensionCustomEffects sourceFormat = Unsupported;
    };

    explicit EffectCreator(MetaInformation const& info);
    ~EffectCreator();

    EffectCreator(EffectCreator const&) = delete;
    EffectCreator& operator=(EffectCreator const&) = delete;

    // A second call with the same name replaces the bytes.
    void addFile(QString const& name, QByteArray const& bytes);
    // Adds "properties.json" placed from the description's image; false, and nothing added, without an image.
    bool addProperties();
    // false when the package could not be written whole (a partly written file is removed). Throws
    // std::runtime_error("Can't create zip file.") when the file cannot be created at all.
    bool save(QString const& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The "type" text for a kind; "fullscreen_object" for a full-screen object. std::runtime_error("No vzv2 engine type")
// for a kind that packages cannot hold.
QString vzv2EngineTypeToString(EngineType type, bool fullscreen);

} // namespace core::video::effects::vzv2
