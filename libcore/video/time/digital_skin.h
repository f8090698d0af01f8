#pragma once

#include <QColor>
#include <QSharedPointer>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QRectF;

namespace core::video::time {

// A way of drawing a time text. Instances are immutable, so one may be measured on the UI thread and drawn on the
// video thread at the same time.
class ISkin
{
public:
    virtual ~ISkin() = default;
    // Size of `text` in skin units.
    virtual QSizeF size(QString const& text) const = 0;
    virtual void draw(QPainter* painter, QRectF const& rect, QString const& text) const = 0;
};

// A skin read from an SVG drawing that holds one glyph element per character ("digit0".."digit9",
// "timeSeparator", "space", "dateSeparator", "pm", "am", optionally "head" and "tail"), with the shapes whose fill
// contains "custom" painted in the chosen colour and an optional "bg" rectangle behind the text.
//
// Threads: built on any thread; afterwards only read. The SVG renderer is not documented as safe for concurrent
// use, so size and draw take an internal mutex around each renderer call (never around anything but the
// renderer; no other lock is taken while holding it).
class DigitalSkin : public ISkin
{
public:
    // Largest skin file read; anything bigger is refused as an invalid drawing.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;

    // Throws std::runtime_error "Invalid svg file" when the file is missing, not a regular file or resource, too
    // large or not an SVG the renderer accepts, and "Element with name \"<id>\" does not exist." when a required
    // glyph is missing or has no area.
    DigitalSkin(QString const& path, QColor const& color);
    ~DigitalSkin() override;

    QSizeF size(QString const& text) const override;
    void draw(QPainter* painter, QRectF const& rect, QString const& text) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Builds a DigitalSkin; throws std::runtime_error when the file cannot be used. Callable from any thread.
QSharedPointer<ISkin const> createSkin(QString const& path, QColor const& color);

} // namespace core::video::time
