#pragma once

class QString;

namespace test_support {

// Writes the crafted ZIP archives of tests/libcore/misc/hostile_zips.py into the folder (its comment says what each
// holds), failing the test when the script does not end well. It writes 100,000 entries through Python's zipfile,
// which takes some seconds on a loaded machine: the script runs once per build tree (a shared fixture) and its
// archives are copied into the folder.
void makeHostileArchives(QString const& folder);

} // namespace test_support
