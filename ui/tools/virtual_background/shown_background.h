#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace core::facade {
class Backgrounds;
class BackgroundThumbnail;
struct VirtualBackgroundState;
} // namespace core::facade

namespace ui::tools::virtual_background {

// What a view shows of a layer's background, for the presenters of the background card and of the panel: in the
// blur mode "No Background" with its fixed picture; in the replace mode the library's name for the background file
// ("Transparent" without a file) and the file's thumbnail, shown at once and again once it is made. Interface thread
// only; the library is not owned and outlives this.
class ShownBackground : public QObject
{
public:
    struct Sinks
    {
        std::function<void(QString const&)> name;
        std::function<void(QPixmap const&)> thumbnail;
        std::function<QSize()> thumbnailSize;
    };

    // What a file the library does not know is called: "Transparent", or the name shown before, left as it is.
    enum class UnknownFile
    {
        Transparent,
        KeepName,
    };

    ShownBackground(core::facade::Backgrounds& library, Sinks sinks, UnknownFile unknown);
    ~ShownBackground() override;

    void show(core::facade::VirtualBackgroundState const& state);

private:
    void setThumbnail(std::shared_ptr<core::facade::BackgroundThumbnail> next);

    core::facade::Backgrounds& m_library;
    Sinks const m_sinks;
    UnknownFile const m_unknown;
    std::shared_ptr<core::facade::BackgroundThumbnail> m_thumbnail;
};

} // namespace ui::tools::virtual_background
