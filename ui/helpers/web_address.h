#pragma once

#include <QString>
#include <QUrl>

namespace ui::helpers {

// A valid http or https address with a host: what the interface hands to the desktop's browser.
bool isWebAddress(QUrl const& url);

// 443 for https, 80 for http (in any case), -1 for every other scheme.
int webDefaultPort(QString const& scheme);

} // namespace ui::helpers
