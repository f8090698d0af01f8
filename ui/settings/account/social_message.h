#pragma once

#include "core/facade/service.h"

#include <QString>

#include <optional>

namespace ui::settings::view::account {

// The social network whose browser sign-in a service message of the push socket announces: "login_facebook",
// "login_twitter" or "login_googleplus", matched exactly (case and spaces count); none for any other text.
std::optional<core::facade::SocialNetwork> socialNetworkOfMessage(QString const& message);

} // namespace ui::settings::view::account
