#pragma once

#include <functional>
#include <memory>

namespace core::video::helpers {

// A few threads that paint the bands of one large frame together with the thread that asks. One job at a time:
// a caller that finds the pool busy (another thread's frame) paints all its bands itself rather than wait.
class BandPool
{
public:
    // workers threads of the pool's own; 0 paints everything on the calling thread. Negative counts as 0.
    explicit BandPool(int workers);
    ~BandPool();

    BandPool(BandPool const&) = delete;
    BandPool& operator=(BandPool const&) = delete;

    // The software back-end's pool: one worker fewer than the cores this process may run on, at most three.
    static BandPool& shared();

    int workers() const;
    // The calling thread and the workers together.
    int threads() const { return workers() + 1; }

    // Calls band(i) once for each i in [0, count) and returns when all calls have returned; the calling thread
    // takes a share. band must not throw.
    void run(int count, std::function<void(int)> const& band);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::helpers
