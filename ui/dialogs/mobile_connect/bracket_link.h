#pragma once

#include <QString>

namespace ui::dialogs::mobile_connect {

// The rich text of a translated sentence whose first bracketed part ("... [Troubleshoot device pairing]") becomes a
// link to the address, in the colour (a "#rrggbb" name) and without underline. The sentence is escaped first and
// the address goes in percent-encoded, so neither can add markup of its own. A sentence without a bracketed part is
// shown as it is, without a link.
QString bracketLinkText(QString const& sentence, QString const& address, QString const& colorName);

} // namespace ui::dialogs::mobile_connect
