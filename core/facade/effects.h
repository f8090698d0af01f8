#pragma once

#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to effects and keying.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Effects : public QObject
{
    Q_OBJECT

public:
    explicit Effects(core::Core& root, QObject* parent = nullptr);
    ~Effects() override;

private:
    core::Core& m_root;
};

} // namespace core::facade
