#pragma once

class QChar;

namespace ui::common {

// The registered-trademark sign, for the placeholder behind a registered name in translated texts
// ("NDI%1 Input").
QChar registeredSign();

} // namespace ui::common
