#pragma once

#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to the scenes: adding, removing and reordering them, which one is live and which one is
// previewed, the transitions between them.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Scenes : public QObject
{
    Q_OBJECT

public:
    explicit Scenes(core::Core& root, QObject* parent = nullptr);
    ~Scenes() override;

private:
    core::Core& m_root;
};

} // namespace core::facade
