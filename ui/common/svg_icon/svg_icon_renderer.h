#pragma once

#include "ui/common/svg_icon/i_svg_icon_renderer.h"

#include <QString>
#include <QVector>

#include <memory>
#include <stdexcept>

class QColor;

namespace ui::common {

// Why a built-in multi-state icon could not be loaded. Every failure of the reader is thrown as this type, so
// that the code that shows icons can catch icon failures alone and draw no icon rather than stop.
class SvgIconLoadError : public std::runtime_error
{
public:
    enum class Reason
    {
        notFound,   // no file at the path
        unreadable, // a file that cannot be opened for reading
        invalid,    // a file that is not a well-formed multi-state icon
    };

    SvgIconLoadError(Reason reason, QString const& path, std::string const& message);

    Reason reason() const { return m_reason; }
    QString const& path() const { return m_path; }

private:
    Reason m_reason;
    QString m_path;
};

// One of the program's older built-in icons: a file that bundles SVG documents with a table saying, for every
// logical and visual state, which document to draw, where and in which colours. The file is read at once; a
// file that cannot be used throws SvgIconLoadError.
class SvgIconRenderer : public ISvgIconRenderer
{
public:
    explicit SvgIconRenderer(QString const& path);
    ~SvgIconRenderer() override;

    SvgIconRenderer(SvgIconRenderer const&) = delete;
    SvgIconRenderer& operator=(SvgIconRenderer const&) = delete;

    QString const& path() const;

    int availableStateCount() const override;
    QSize size() const override;
    void setRotation(double degrees) override;
    void render(QPainter* painter, QRect const& rect, State const& state) const override;
    void renderF(QPainter* painter, QRectF const& rect, State const& state) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The process-wide store of shared built-in icons, alive from the interface's start to its shutdown.
void initSvgIconRendererChacher();
// Destroys every shared icon; pointers handed out before are no longer valid.
void deinitSvgIconRendererChacher();
// The shared icon of the path, read on first use. The caller never deletes it. A file that cannot be used
// throws SvgIconLoadError and is not kept, so a later request reads it again. Asking while the store does not
// exist throws std::logic_error.
SvgIconRenderer* cachedSvgIconRenderer(QString const& path);

// The text with its six-digit hex colours replaced, in text order, by the given colours; matches beyond the
// list stay as they are.
QString colorizeSvg(QString const& svg, QVector<QColor> const& colors);

} // namespace ui::common
