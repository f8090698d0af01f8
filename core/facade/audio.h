#pragma once

#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to sound: the microphones, the mix, the playback device.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Audio : public QObject
{
    Q_OBJECT

public:
    explicit Audio(core::Core& root, QObject* parent = nullptr);
    ~Audio() override;

private:
    core::Core& m_root;
};

} // namespace core::facade
