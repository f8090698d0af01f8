#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <stdexcept>
#include <vector>

class QColor;
class QPainter;
class QRect;
class QRectF;
class QSize;

namespace ui::common {

class State;

namespace theme {
class SvgVisualIcon;
}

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

// What a control draws its icon through, whichever kind of icon it is: a theme's icon, one visual icon per logical
// state, or one of the program's older built-in icons, a file that bundles SVG documents with a table saying, for
// every logical and visual state, which document to draw, where and in which colours.
class SvgIconRenderer
{
public:
    // The built-in icon of the file, read at once; a file that cannot be used throws SvgIconLoadError.
    explicit SvgIconRenderer(QString const& path);
    // The theme icon whose visual icon at index i serves the State of id i. Drawing sets the visual icon's visual
    // state from the State, and the visual icon keeps it afterwards.
    explicit SvgIconRenderer(std::vector<std::shared_ptr<theme::SvgVisualIcon>> visualIcons);
    ~SvgIconRenderer();

    SvgIconRenderer(SvgIconRenderer const&) = delete;
    SvgIconRenderer& operator=(SvgIconRenderer const&) = delete;

    // The built-in icon's file; empty for a theme icon.
    QString const& path() const;

    // The number of logical states (ids) the icon has.
    int availableStateCount() const;
    // The icon's design size: a built-in icon's from its file, a theme icon's that of its first logical state at
    // the visual state last set on it; (-1, -1) for a theme icon without states.
    QSize size() const;
    // Degrees, clockwise as QPainter rotates. Theme icons do not rotate.
    void setRotation(double degrees);
    // Through a raster of the last drawing, redrawn only when the size, the turn or the colours have changed. A
    // built-in icon draws an unknown State as its first one; a theme icon draws nothing for an id it lacks.
    void render(QPainter* painter, QRect const& rect, State const& state) const;
    // Straight into the fractional rectangle, with no raster in between.
    void renderF(QPainter* painter, QRectF const& rect, State const& state) const;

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
