#pragma once

// The names the web API client and its login commands share.
namespace core::network::web::api {

// How the access token held was obtained. Token also stands for "no token held yet" and for a login answer that
// names a social service the program does not know.
enum class AuthorizationType : int
{
    Token = 0,
    Password = 1,
    Facebook = 2,
    Twitter = 3,
    GooglePlus = 4,
};

// The services of the browser-assisted sign-in.
enum class SocialNetwork : int
{
    Facebook = 1,
    Twitter = 2,
    GooglePlus = 3,
};

} // namespace core::network::web::api
