#pragma once

#include <QObject>

#include <memory>

namespace core::facade {
class Facades;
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

// Whether a scene has no source yet: at most one layer, that layer no playlist layer and its playlist empty, and no
// overlay object. It follows the scene's layers, their playlists and its objects through the facades, queued, so a
// burst of changes is answered after the changing code returned.
class EmptyVideoBoxDetector : public IEmptyStateDetector
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the detector; without them every scene is empty.
    explicit EmptyVideoBoxDetector(core::facade::Facades* core);
    ~EmptyVideoBoxDetector() override;

    // A scene ID below 0 or the scene already watched changes nothing; another scene is watched from now on and
    // the answer recomputed, signalling when it changed.
    void setScene(int id);
    // -1 before the first scene.
    int scene() const;

    // True with no scene.
    bool isEmpty() const override;

    void updateState();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
