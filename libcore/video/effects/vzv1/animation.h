#pragma once

#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>

namespace core::video::effects::vzv1 {

// The animation script of a vzv1 package ("AnimationFiles.xml", a border's "Settings.xml",
// "FaceAccessoriesFiles.xml"): loops of frames, each frame a member name and how long it shows. The text is read
// line by line rather than as XML, so lines this grammar does not know (declarations, root elements, comments) are
// passed over. The first loop stored is the main loop; after every run of it one loop, the main loop included, is
// chosen with the C library's rand() and played once.
//
// Belongs to one effect and is used by one thread at a time.
class Animation
{
public:
    // Throws "Failed to parse animation script" when the text stores no loop with frames.
    explicit Animation(QString const& script);
    ~Animation();

    Animation(Animation const&) = delete;
    Animation& operator=(Animation const&) = delete;

    QString currentFrameFile() const;
    // Milliseconds; a negative delay in the script counts as 0, so such a frame is left at the next step.
    std::uint32_t currentFrameDuration() const;
    QPointF currentFramePosition() const;
    void currentFrameAnchors(bool* left, bool* top, bool* right, bool* bottom) const;

    void gotoNextFrame();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv1
