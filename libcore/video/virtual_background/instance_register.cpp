/*
 * Tracks the live instances as a set of bare pointers and announces each arrival and departure.
 * Both operations alter the set under the mutex, leave the lock's scope and only then emit, so
 * that a directly connected slot can take the mutex again.
 */
#include "libcore/video/virtual_background/instance_register.h"

#include "libcore/video/virtual_background/i_virtual_background.h"

#include <QMetaType>

namespace core::video::virtual_background {

InstanceRegister::InstanceRegister()
{
    // For receivers that take the signals queued, or record them.
    qRegisterMetaType<IVirtualBackground*>("core::video::virtual_background::IVirtualBackground*");
}

InstanceRegister::~InstanceRegister() = default;

void InstanceRegister::registerInstance(IVirtualBackground* vbInstance)
{
    if (!vbInstance)
        return;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // insert() reports false for a pointer already held, so registering twice still needs only
        // one unregistration.
        if (!m_instances.insert(vbInstance).second)
            return;
    }
    emit instanceRegistered(vbInstance);
}

void InstanceRegister::unregisterInstance(IVirtualBackground* vbInstance)
{
    if (!vbInstance)
        return;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_instances.erase(vbInstance) == 0)
            return;
    }
    emit instanceUnregistered(vbInstance);
}

std::vector<IVirtualBackground*> InstanceRegister::vbInstances() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return {m_instances.begin(), m_instances.end()};
}

} // namespace core::video::virtual_background

#include "moc_instance_register.cpp"
