#pragma once

#include <QString>

namespace core::auto_login {

// An account name and its password, as stored for signing in without asking; empty when both are empty.
struct Credentials
{
    QString account;
    QString password;

    bool isEmpty() const { return account.isEmpty() && password.isEmpty(); }
    bool operator==(Credentials const& other) const { return account == other.account && password == other.password; }
    bool operator!=(Credentials const& other) const { return !(*this == other); }
};

} // namespace core::auto_login
