#pragma once

#include <QObject>

#include <mutex>
#include <set>
#include <vector>

namespace core::video::virtual_background {

class IVirtualBackground;

// The virtual backgrounds that exist now, one per layer, for observers across the program (the usage metrics)
// that must not walk the scene model. Each virtual background registers itself when made and unregisters itself
// when destroyed; the register does not own them.
//
// Threads: any thread may call the three operations. The mutex guards the set only and is never held while a
// signal is emitted, so a receiver connected directly may call vbInstances() from its slot. A signal is emitted
// on the calling thread, once for each change of the set. instanceUnregistered comes from the virtual
// background's destructor: its receivers only forget the pointer, they never call into it.
class InstanceRegister : public QObject
{
    Q_OBJECT

public:
    InstanceRegister();
    ~InstanceRegister() override;

    // A null pointer and a pointer already present change nothing and emit nothing.
    void registerInstance(IVirtualBackground* vbInstance);
    // A null pointer and a pointer not present change nothing and emit nothing.
    void unregisterInstance(IVirtualBackground* vbInstance);
    // A copy of the set, by ascending address.
    std::vector<IVirtualBackground*> vbInstances() const;

signals:
    void instanceRegistered(core::video::virtual_background::IVirtualBackground* vbInstance);
    void instanceUnregistered(core::video::virtual_background::IVirtualBackground* vbInstance);

private:
    // A standard mutex rather than a QMutex, so that ThreadSanitizer sees what it orders.
    mutable std::mutex m_mutex;
    std::set<IVirtualBackground*> m_instances;
};

} // namespace core::video::virtual_background
