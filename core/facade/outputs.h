#pragma once

#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to the outputs: the virtual camera, recording, RTMP, NDI and snapshots.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Outputs : public QObject
{
    Q_OBJECT

public:
    explicit Outputs(core::Core& root, QObject* parent = nullptr);
    ~Outputs() override;

private:
    core::Core& m_root;
};

} // namespace core::facade
