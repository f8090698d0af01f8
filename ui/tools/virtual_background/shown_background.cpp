/*
 * Turns a layer's background state into a name and a picture and hands them to the view through
 * callbacks. Each call of show() also replaces the thumbnail being followed, which is the only
 * state that changes between calls.
 */
#include "ui/tools/virtual_background/shown_background.h"

#include "core/facade/backgrounds.h"
#include "core/facade/effects.h"

#include <QCoreApplication>

namespace ui::tools::virtual_background {

// All three sinks must be set: they are called without a check, and calling an empty std::function
// throws.
ShownBackground::ShownBackground(core::facade::Backgrounds& library, Sinks sinks, UnknownFile unknown)
    : m_library(library), m_sinks(std::move(sinks)), m_unknown(unknown)
{}

ShownBackground::~ShownBackground() = default;

void ShownBackground::show(core::facade::VirtualBackgroundState const& state)
{
    if (state.mode == core::facade::BackgroundMode::Blur) {
        // A thumbnail still being made for the file before must not cover the blur's picture when it comes.
        setThumbnail(nullptr);
        m_sinks.name(QCoreApplication::translate("VirtualBackground", "No Background"));
        m_sinks.thumbnail(QPixmap(QStringLiteral(":images/tools/virtual_background/NoBackground.png")));
        return;
    }
    QString const id = m_library.findIdByPath(state.backgroundPath);
    // An empty path is named "Transparent" even under KeepName; only a non-empty path unknown to
    // the library leaves the shown name untouched.
    if (!id.isEmpty())
        m_sinks.name(m_library.localBackground(id).name);
    else if (state.backgroundPath.isEmpty() || m_unknown == UnknownFile::Transparent)
        m_sinks.name(QCoreApplication::translate("Chromakey", "Transparent"));
    setThumbnail(m_library.thumbnailOfFile(state.backgroundPath, m_sinks.thumbnailSize()));
}

void ShownBackground::setThumbnail(std::shared_ptr<core::facade::BackgroundThumbnail> next)
{
    if (m_thumbnail)
        disconnect(m_thumbnail.get(), nullptr, this, nullptr);
    // Sharing ownership keeps the thumbnail object alive while its picture is awaited.
    m_thumbnail = std::move(next);
    if (!m_thumbnail)
        return;
    connect(
        m_thumbnail.get(), &core::facade::BackgroundThumbnail::pixmapChanged, this,
        [this] { m_sinks.thumbnail(m_thumbnail->pixmap()); }, Qt::QueuedConnection);
    m_sinks.thumbnail(m_thumbnail->pixmap());
}

} // namespace ui::tools::virtual_background
