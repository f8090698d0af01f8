#pragma once

#include <qopengl.h>

#include <QSharedPointer>

namespace core::gl {

// A GPU sync object placed after the work issued so far on the current context (which must exist); shared as
// QSharedPointer<Fence> between the objects whose contents it guards. Without sync objects it counts as ready.
// Sync objects belong to the share group, so the fence is polled and deleted through whichever context is current
// then: the context it was made on may be gone by the time the last holder lets go. With no context current it
// reports not ready, and on destruction leaves the sync object to be freed with the share group.
class Fence
{
public:
    Fence();
    ~Fence();

    Fence(Fence const&) = delete;
    Fence& operator=(Fence const&) = delete;

    bool isReady() const;
    bool waitSync(unsigned long long timeoutNs, unsigned flags) const;
    // Polls every millisecond instead of blocking in the driver; true when the fence was signalled (or there is
    // no sync object) before the timeout ran out.
    bool sleepSync(unsigned long long timeoutNs, unsigned flags) const;
    // What the last sleepSync slept, in nanoseconds.
    unsigned long long waitedTime() const { return m_waitedNs; }

    GLsync sync() const { return m_sync; }

private:
    GLsync m_sync = nullptr;
    mutable unsigned long long m_waitedNs = 0;
};

} // namespace core::gl
