#pragma once

#include <QObject>

namespace core {
class Core;
}

namespace core::facade {

// The interface's way to the account and the web service: its commands and push messages.
//
// Interface thread only; what the engine reports from its own threads reaches its signals queued.
class Service : public QObject
{
    Q_OBJECT

public:
    explicit Service(core::Core& root, QObject* parent = nullptr);
    ~Service() override;

private:
    core::Core& m_root;
};

} // namespace core::facade
