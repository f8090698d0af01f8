#pragma once

// What both imports need to touch the old "vz/" part of the application's QSettings safely.

class QString;
class QVariant;

namespace core::data_storing::import {

// Registers every value type that older versions and the effects engine keep under "vz/" (old effect records,
// effect hashes). Must run before the first QSettings of the process reads that part: QSettings parses a whole
// section at once, and when it writes the file back, a value of a type it could not read is written as
// "@Invalid()", so that one unregistered type costs every value of that type in the file.
void registerLegacySettingsTypes();

// Whether a done-flag is set: a bool true. In the settings file a bool comes back as its text, so the text
// "true" that QSettings writes for it counts as well; nothing else does (not 1, not "1").
bool isDoneFlag(QVariant const& value);

// "vz/box_collection/box_" followed by the box number.
QString boxKey(int number);

} // namespace core::data_storing::import
