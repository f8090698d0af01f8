#pragma once

#include <QObject>

#include <memory>

namespace core::video::box {
class IBox;
}

namespace ui::main {

// Tells whether something is still empty and signals every change of that answer.
class IEmptyStateDetector : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IEmptyStateDetector() override = default;

    virtual bool isEmpty() const = 0;

signals:
    void changed();
};

// Whether a scene has no source yet: at most one layer, that layer no playlist layer and its player's playlist
// empty, and no overlay object. It watches the box, its layers, their playlists and its objects, queued, so a burst
// of changes is answered after the changing code returned.
class EmptyVideoBoxDetector : public IEmptyStateDetector
{
    Q_OBJECT

public:
    EmptyVideoBoxDetector();
    ~EmptyVideoBoxDetector() override;

    // A null box or the box already watched changes nothing; another box is watched from now on and the answer
    // recomputed, signalling when it changed.
    void setBox(core::video::box::IBox* box);
    core::video::box::IBox* box() const;

    // True with no box.
    bool isEmpty() const override;

    void updateState();
    void onLayersChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
