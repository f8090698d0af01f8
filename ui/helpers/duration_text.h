#pragma once

class QString;

namespace ui::helpers {

// A playing time as minutes and seconds, each at least two digits: 125 gives "02:05", 6000 gives "100:00".
QString secondToDurationText(int seconds);

// Whether the caller runs on the application's thread; false before the application exists. Any thread may ask.
bool isMainThread();

} // namespace ui::helpers
