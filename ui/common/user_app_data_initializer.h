#pragma once

#include <memory>

namespace ui::common {

// Brings the user's data folder up to date with the content the installation shares with every user of the
// machine. The version marker decides: a new installation refreshes every user's copy once. What the user added
// under the "UserData" sub-folders of the backgrounds and lower-third folders survives.
class UserAppDataInitializer
{
public:
    UserAppDataInitializer();
    ~UserAppDataInitializer();
    UserAppDataInitializer(UserAppDataInitializer const&) = delete;
    UserAppDataInitializer& operator=(UserAppDataInitializer const&) = delete;

    // True when the user's marker is missing or unreadable or differs from the shared one; false (with an error
    // logged) when the shared marker cannot be read, for then there is nothing sound to copy from.
    bool needCopyFromCommon() const;
    // Failures are logged per file; the rest is still handled.
    void copyFromCommonData();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui::common
