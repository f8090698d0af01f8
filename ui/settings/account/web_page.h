#pragma once

#include <QString>

namespace ui::settings::view::account {

// Opens an address of the web service in the default browser, only when it is an http or https address with a
// host: an address from an answer must not start another program or open a local file. False when refused.
bool openWebPage(QString const& address);

} // namespace ui::settings::view::account
