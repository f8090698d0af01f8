# The gallery's media manager over a real gallery explorer, thumbnail loader and picture files, its deletion
# questions answered in the real dialog over a main window.
set(vz_gallery_model_test_libs vz_ui_gallery_model vz_facades vz_gallery vz_thumbnails vz_ui_common_dialogs
    vz_ui_dialogs_dependencies vz_ui_dialogs vz_ui_main vz_ui_buttons vz_ui_iconed_button vz_ui_check_box
    vz_ui_line_edit vz_ui_labels vz_ui_controls vz_ui_settings vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers
    vz_ui_types vz_feature vz_misc vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_resources_images
    vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_gallery_manager_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp gallery_fixture.h
        media_manager_test.cpp
    LIBS ${vz_gallery_model_test_libs}
    ENV QT_FONT_DPI=72)
