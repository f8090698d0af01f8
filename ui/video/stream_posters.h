#pragma once

#include <memory>

class QPainter;
class QRect;

namespace core::facade {
class Facades;
}

namespace ui::video {

// "PAUSED" in the middle of the live picture while the broadcast output is paused.
class PauseStreamPoster
{
public:
    explicit PauseStreamPoster(core::facade::Facades* core);
    ~PauseStreamPoster();
    PauseStreamPoster(PauseStreamPoster const&) = delete;
    PauseStreamPoster& operator=(PauseStreamPoster const&) = delete;

    void draw(QPainter* painter, QRect const& rect) const;
    void retranslateUI();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// "Starting" near the bottom of the live picture while a broadcast stream is still being opened.
class BroadcastStreamPoster
{
public:
    explicit BroadcastStreamPoster(core::facade::Facades* core);
    ~BroadcastStreamPoster();
    BroadcastStreamPoster(BroadcastStreamPoster const&) = delete;
    BroadcastStreamPoster& operator=(BroadcastStreamPoster const&) = delete;

    void draw(QPainter* painter, QRect const& rect) const;
    void retranslateUI();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
