#pragma once

class QString;

namespace test_support {

// Writes the crafted ZIP archives of tests/libcore/misc/hostile_zips.py into the folder (its comment says what each
// holds), failing the test when the script does not end well. It deflates 250 MB of zeros and writes 100,000
// entries, which takes some seconds on a loaded machine.
void makeHostileArchives(QString const& folder);

} // namespace test_support
