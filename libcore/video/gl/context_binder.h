#pragma once

namespace core::gl {

class OffscreenContext;

// Makes the target current on the calling thread for the guard's scope and then makes the thread's registered
// context current again. Contexts are compared as registered, so a binder for the thread's own context changes
// nothing; without a registered context nothing is restored.
class ContextBinder
{
public:
    explicit ContextBinder(OffscreenContext* target);
    ~ContextBinder();

    ContextBinder(ContextBinder const&) = delete;
    ContextBinder& operator=(ContextBinder const&) = delete;

private:
    OffscreenContext* m_target = nullptr;
    OffscreenContext* m_previous = nullptr;
};

} // namespace core::gl
