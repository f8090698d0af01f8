/*
 * Rewrites a source's placeholder into the name of a device found on this machine, and tells
 * whether a source can be used here. Both steps take camera and display names from the same two
 * helpers, so a name the resolver sets is one the validator finds while the device stays present.
 * Resolving has to come first, since the validator knows no placeholders and compares them as
 * plain device names. The resolver walks from project to preset to layer to source and changes the
 * descriptors in place.
 */
#include "libcore/data/import/source_checks.h"

#include "libcore/media/camera/explorer.h"
#include "libcore/misc/machine_info.h"
#include "libcore/misc/window/window_info.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"

#include <QFile>

#include <algorithm>

namespace core::data {

namespace {

namespace info = core::video::source::info;

// No explorer (a program part that runs without cameras) lists no camera.
QStringList cameraNames()
{
    using core::media::camera::Explorer;
    return Explorer::isInitialized() ? Explorer::instance()->cameraNames() : QStringList();
}

// The order of the enumeration matters: resolveSource takes entry 0 as the primary display and
// entry 1 as the secondary.
QStringList displayNames()
{
    QStringList names;
    for (auto const& display : core::misc::monitor::enumerate())
        names << display.name;
    return names;
}

} // namespace

SourceValidator::SourceValidator() : m_fileChecker([](QString const& path) { return QFile::exists(path); }) {}

void SourceValidator::setFileChecker(FileChecker const& checker)
{
    // Calling an empty std::function throws, so m_fileChecker must stay callable at all times.
    if (checker)
        m_fileChecker = checker;
}

bool SourceValidator::isSourceValid(core::info::SourceInfo const& source) const
{
    info::Info const* const descriptor = source.info.data();
    // A source without a descriptor names nothing that could be absent, so it passes.
    if (!descriptor)
        return true;

    // The type picks the cast; should the object be of another class, qobject_cast gives null and
    // the source counts as unusable.
    switch (descriptor->type()) {
    case info::Type::Camera:
        return cameraNames().contains(descriptor->name(), Qt::CaseSensitive);
    case info::Type::Image: {
        auto const* const image = qobject_cast<info::ImageInfo const*>(descriptor);
        return image && m_fileChecker(image->file());
    }
    case info::Type::Movie: {
        auto const* const movie = qobject_cast<info::MovieInfo const*>(descriptor);
        return movie && m_fileChecker(movie->file());
    }
    case info::Type::Screen: {
        auto const* const screen = qobject_cast<info::ScreenInfo const*>(descriptor);
        return screen && displayNames().contains(screen->monitor(), Qt::CaseSensitive);
    }
    case info::Type::Application: {
        auto const* const application = qobject_cast<info::ApplicationInfo const*>(descriptor);
        if (!application)
            return false;
        auto const windows = core::misc::window::enumerate();
        // The window is matched by its number alone, so the source fails once no listed window has
        // that number.
        return std::any_of(windows.begin(), windows.end(),
                           [&](auto const& window) { return window.number == application->window(); });
    }
    case info::Type::IpCamera: {
        // A camera the package carries is added by the import under this name, so the source is usable then too.
        if (source.ipCamera)
            return true;
        auto const cameras = core::settings::globalSettings()->ipcamera()->cameras();
        return std::any_of(cameras.begin(), cameras.end(),
                           [&](auto const& camera) { return camera.name == descriptor->name(); });
    }
    case info::Type::Presentation: {
        auto const* const presentation = qobject_cast<info::PresentationInfo const*>(descriptor);
        return presentation && m_fileChecker(presentation->path());
    }
    case info::Type::Pdf: {
        auto const* const pdf = qobject_cast<info::PdfInfo const*>(descriptor);
        return pdf && m_fileChecker(pdf->path());
    }
    // A kind without a case of its own lands here and passes, so a new kind that needs a device or
    // a file must get one above.
    default:
        return true;
    }
}

void SourceResolver::resolveSource(core::info::SourceInfo& source) const
{
    info::Info* const descriptor = source.info.data();
    if (!descriptor)
        return;

    if (descriptor->type() == info::Type::Screen) {
        auto* const screen = qobject_cast<info::ScreenInfo*>(descriptor);
        if (!screen)
            return;
        // Index into the display list, or -1 for a name that is no placeholder. With one display,
        // the secondary placeholder gives 1, which is not below the size 1, so the name stays and
        // isSourceValid then looks for a display called that.
        int wanted = -1;
        if (screen->monitor().compare(kPrimaryMonitorPlaceholder, Qt::CaseInsensitive) == 0)
            wanted = 0;
        else if (screen->monitor().compare(kSecondaryMonitorPlaceholder, Qt::CaseInsensitive) == 0)
            wanted = 1;
        if (wanted < 0)
            return;
        QStringList const displays = displayNames();
        if (wanted < displays.size())
            screen->setMonitor(displays.at(wanted));
    } else if (descriptor->type() == info::Type::Camera) {
        // Compared before the cameras are listed, so a source with an ordinary camera name costs
        // no device query.
        if (descriptor->name().compare(kDefaultCameraPlaceholder, Qt::CaseInsensitive) != 0)
            return;
        QStringList const cameras = cameraNames();
        if (!cameras.isEmpty())
            descriptor->setName(cameras.first());
    }
}

void SourceResolver::resolveLayer(core::info::LayerInfo& layer) const
{
    for (auto& source : layer.sources)
        resolveSource(source);
}

void SourceResolver::resolvePreset(core::info::PresetInfo& preset) const
{
    // Taken by reference, so that the caller's records are resolved and not copies of them.
    for (auto& layer : preset.layers)
        resolveLayer(layer);
}

void SourceResolver::resolveProject(core::info::ProjectInfo& project) const
{
    // The map keeps the presets in ascending index.
    for (auto& entry : project.presets)
        resolvePreset(entry.second);
}

} // namespace core::data
