/*
 * Walks a preset record's layers and then its effect stacks, gathering the paths they name into
 * one set; the type tag of each source descriptor decides which accessor supplies its path.
 */
#include "libcore/info/media_files.h"

#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"

namespace core::info {

namespace {

QString sourceFile(core::video::source::info::Info const& info)
{
    namespace src = core::video::source::info;
    // The casts are unchecked, so each case must name the class that really reports that type.
    switch (info.type()) {
    case src::Type::Image:
        return static_cast<src::ImageInfo const&>(info).file();
    case src::Type::Movie:
        return static_cast<src::MovieInfo const&>(info).file();
    case src::Type::Presentation:
        return static_cast<src::PresentationInfo const&>(info).path();
    case src::Type::Pdf:
        return static_cast<src::PdfInfo const&>(info).path();
    default:
        // Other source types yield an empty path, which the caller drops.
        return {};
    }
}

} // namespace

QSet<QString> collectPresetMediaFiles(PresetInfo const& preset)
{
    QSet<QString> files;
    for (auto const& layer : preset.layers) {
        for (auto const& source : layer.sources) {
            if (!source.info)
                continue;
            QString const file = sourceFile(*source.info);
            if (!file.isEmpty())
                files.insert(file);
        }
        files.insert(layer.virtualBackground.backgroundFilePath);
    }
    // Group members lie in the same flat list as their group, so no recursion is needed.
    for (auto const& stack : preset.objects.effects) {
        for (auto const& effect : stack.effects)
            files.insert(effect.path);
    }
    return files;
}

} // namespace core::info
