/*
 * Compares the text with three fixed names in turn; anything else, an empty text included, gives
 * nullopt, on which the login page ignores the message.
 */
#include "ui/settings/account/social_message.h"

namespace ui::settings::view::account {

std::optional<core::facade::SocialNetwork> socialNetworkOfMessage(QString const& message)
{
    using core::facade::SocialNetwork;
    if (message == QLatin1String("login_facebook"))
        return SocialNetwork::Facebook;
    if (message == QLatin1String("login_twitter"))
        return SocialNetwork::Twitter;
    if (message == QLatin1String("login_googleplus"))
        return SocialNetwork::Google;
    return std::nullopt;
}

} // namespace ui::settings::view::account
