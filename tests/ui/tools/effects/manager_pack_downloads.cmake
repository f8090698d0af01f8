# The effects panel manager's pack downloads from a Python HTTP server on 127.0.0.1 standing for the store, into the
# real catalogue, shown in a download record.
vz_add_test(ui_tools_effects_manager_pack_downloads_test TIMEOUT 120
    SOURCES effect_manager_pack_downloads_test.cpp ${PROJECT_SOURCE_DIR}/tests/core/facade/effect_catalog_fixture.h
        ${PROJECT_SOURCE_DIR}/tests/core/facade/effect_pack_server.h
    LIBS ${vz_tools_effects_manager_test_libs} vz_effects_downloads
    ENV QT_FONT_DPI=72)
