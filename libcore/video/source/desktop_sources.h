#pragma once

#include "libcore/video/source/duration_source.h"

namespace core::video::source::info {
class ApplicationInfo;
class CursorAreaInfo;
class CustomAreaInfo;
class FullScreenInfo;
class ScreenInfo;
} // namespace core::video::source::info

// The kinds that show a part of the desktop. None captures anything itself: each asks the engine's desktop capture
// manager for a client, which shares one capture among every layer of the same target, and draws it through a
// captured-frame drawer. They are ready from the start; a missing display or an unusable area shows as an empty
// picture. Capture runs between play() and pause(). draw and frameSize run on the video thread, the rest on the UI
// thread.
namespace core::video::source {

// The whole desktop, over all displays.
class FullScreen : public DurationSource
{
    Q_OBJECT

public:
    FullScreen(ICore* core, QSharedPointer<info::FullScreenInfo> info, int id);
    ~FullScreen() override;

    int state() const override;
    void play() override;
    void pause() override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize) override;
    // The invalid size without a client.
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One display, found by its unique display name.
class Screen : public DurationSource
{
    Q_OBJECT

public:
    Screen(ICore* core, QSharedPointer<info::ScreenInfo> info, int id);
    ~Screen() override;

    int state() const override;
    void play() override;
    void pause() override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize) override;
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A fixed rectangle of the desktop; a descriptor without a valid one is given (320, 240, 640 x 480).
class CustomArea : public DurationSource
{
    Q_OBJECT

public:
    CustomArea(ICore* core, QSharedPointer<info::CustomAreaInfo> info, int id);
    ~CustomArea() override;

    int state() const override;
    void play() override;
    void pause() override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize) override;
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The desktop round the mouse pointer, one desktop pixel per output pixel of the layer, kept inside the desktop.
class CursorArea : public DurationSource
{
    Q_OBJECT

public:
    CursorArea(ICore* core, QSharedPointer<info::CursorAreaInfo> info, int id);
    ~CursorArea() override;

    int state() const override;
    void play() override;
    void pause() override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize) override;

    // The area the pointer at that position gives for a target of that size on a desktop D.
    static QRect areaAroundPointer(QPoint const& pointer, QRectF const& target, QRect const& desktop);

private:
    void drawAroundPointer(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// One application window, captured as a window, or as the area of the desktop it covers.
class Application : public DurationSource
{
    Q_OBJECT

public:
    Application(ICore* core, QSharedPointer<info::ApplicationInfo> info, int id);
    ~Application() override;

    // Ready while the window (or the area) can be captured, failed once a captured window is gone.
    int state() const override;
    // Start and pause only the capture: the duration clock stays paused.
    void play() override;
    void pause() override;
    void draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect) override;
    void drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize) override;
    QSize frameSize() const override;
    QRectF croppedRect() const override;
    void setCroppedRect(QRectF const& rect) override;

private:
    void drawWindow(IPainter* painter, QRectF const& target, QRectF const& crop, QSizeF* sourceSize,
                    QRect* paintedRect);

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::source
