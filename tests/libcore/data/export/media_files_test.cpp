// The media files a preset refers to.

#include "libcore/info/media_files.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"

#include <gtest/gtest.h>

namespace media_files_test {

namespace src = core::video::source::info;

// Fills a preset by hand with two layers and an effect stack, then compares the set of paths
// collected from it with the expected one. The item helper wraps a descriptor, which may be null,
// into a source record whose other fields stay at false or empty.
core::info::SourceInfo item(src::info_ptr const& info)
{
    return {info, false, {}, {}};
}

TEST(PresetMediaFiles, GathersSourceFilesBackgroundsAndEffectsOnce)
{
    core::info::PresetInfo preset;
    auto& first = preset.layers.emplace_back();
    // The camera's name is shaped like a path but must not be collected, and the null descriptor
    // must be passed over without a crash.
    first.sources = {item(QSharedPointer<src::ImageInfo>::create(QStringLiteral("/m/logo.png"))),
                     item(QSharedPointer<src::MovieInfo>::create(QStringLiteral("/m/clip.mov"))),
                     item(QSharedPointer<src::CameraInfo>::create(QStringLiteral("/not/a/file"))),
                     item(QSharedPointer<src::ImageInfo>::create(QString())), item(nullptr)};
    first.virtualBackground.backgroundFilePath = QStringLiteral("/m/back.jpg");
    auto& second = preset.layers.emplace_back();
    second.sources = {item(QSharedPointer<src::PresentationInfo>::create(QStringLiteral("/m/talk.pptx"))),
                      item(QSharedPointer<src::PdfInfo>::create(QStringLiteral("/m/doc.pdf"))),
                      item(QSharedPointer<src::MovieInfo>::create(QStringLiteral("/m/clip.mov")))};
    // Effects hang on the preset's objects, not on a layer. The second one reuses the path of the
    // logo picture, and clip.mov stands in both layers, so both paths test that a repeated file
    // comes back as one entry.
    core::info::EffectsInfo stack;
    stack.effects.push_back({{}, {}, QStringLiteral("/fx/glow.vzfx"), false, false, {}});
    stack.effects.push_back({{}, {}, QStringLiteral("/m/logo.png"), false, false, {}});
    preset.objects.effects.push_back(stack);

    // The second layer's empty background path is kept: the export's selection drops it.
    QSet<QString> const expected{QStringLiteral("/m/logo.png"),
                                 QStringLiteral("/m/clip.mov"),
                                 QStringLiteral("/m/back.jpg"),
                                 QStringLiteral("/m/talk.pptx"),
                                 QStringLiteral("/m/doc.pdf"),
                                 QStringLiteral("/fx/glow.vzfx"),
                                 QString()};
    EXPECT_EQ(core::info::collectPresetMediaFiles(preset), expected);
    // With no layers there is not even an empty path, so the set itself is empty.
    EXPECT_TRUE(core::info::collectPresetMediaFiles(core::info::PresetInfo{}).isEmpty());
}

} // namespace media_files_test
