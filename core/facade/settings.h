#pragma once

#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to the settings the interface shows and changes, as plain values.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Settings : public QObject
{
    Q_OBJECT

public:
    explicit Settings(core::Core& root, QObject* parent = nullptr);
    ~Settings() override;

private:
    core::Core& m_root;
};

} // namespace core::facade
