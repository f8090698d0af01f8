#pragma once

#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to a scene's layers: adding, removing, reordering, placing, hiding, locking, a layer's source and
// its playlist.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Layers : public QObject
{
    Q_OBJECT

public:
    explicit Layers(core::Core& root, QObject* parent = nullptr);
    ~Layers() override;

private:
    core::Core& m_root;
};

} // namespace core::facade
