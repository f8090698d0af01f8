#pragma once

#include <QString>

#include <memory>

namespace ui::helpers {

// Keeps a second copy of the program from running for the same user: an exclusive advisory lock on an empty file
// in the user's own runtime folder. The system drops the lock when the holder ends, crashed or not.
class RunGuard
{
public:
    explicit RunGuard(QString const& key);
    ~RunGuard();
    RunGuard(RunGuard const&) = delete;
    RunGuard& operator=(RunGuard const&) = delete;

    // True when this guard holds the lock (also when it held it already).
    bool acquare();
    void release();

    // Why the last acquare() failed: another process holds the lock, or the lock could not be taken at all (then
    // errorString() says why). Start-up tells a running copy from a broken lock by these.
    bool heldByAnotherCopy() const;
    QString errorString() const;

    QString lockFilePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui::helpers
