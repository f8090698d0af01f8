#pragma once

#include <QString>

namespace ui::tools::effects {

// The retired-backgrounds warning as shown: the words from the first "[" to the next "]" become a link to the
// address, everything else stays text (escaped, as are the address and the words). A text without such a pair is
// returned unchanged.
QString backgroundsWarningText(QString const& text, QString const& address);

} // namespace ui::tools::effects
