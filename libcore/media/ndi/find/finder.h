#pragma once

#include <QStringList>

#include <memory>

namespace core::media::ndi {

// The runtime's list of the NDI sources it sees now, local ones included. Without a runtime or a find instance
// the list is empty. Used on one thread (the UI thread).
class Finder
{
public:
    Finder();
    ~Finder();

    Finder(Finder const&) = delete;
    Finder& operator=(Finder const&) = delete;

    // The NDI names, in the runtime's order.
    QStringList sources() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::ndi
