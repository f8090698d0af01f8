# The thumbnails of the effects: real PNG and JPEG files decoded on the thread pool by a reader keyed by effect hash,
# as the catalogue's is; the cache's shapes and bound, broken files, deletions and a dispenser that goes mid-load.
set(vz_tools_effects_thumbnails_test_libs vz_ui_effects_thumbnails vz_settings_types vz_test_support Qt5::Gui
    Qt5::Test)
vz_add_test(ui_tools_effects_thumbnail_dispenser_test
    SOURCES thumbnail_files.h thumbnail_dispenser_test.cpp
    LIBS ${vz_tools_effects_thumbnails_test_libs})
# The interface thread asking, letting go, removing and tearing down while the pool decodes.
vz_add_test(ui_tools_effects_thumbnail_dispenser_concurrency_test CONCURRENCY
    SOURCES thumbnail_files.h thumbnail_dispenser_concurrency_test.cpp
    LIBS ${vz_tools_effects_thumbnails_test_libs})
