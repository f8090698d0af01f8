# The effects panel manager on a real engine root, its dialogs shown for real over a main window.
find_package(Qt5 5.15 REQUIRED COMPONENTS DBus)
set(vz_tools_effects_manager_test_libs vz_ui_tools_effects_manager vz_ui_tools_effects_models
    vz_ui_face_module_dialogs vz_ui_common_dialogs vz_ui_dialogs vz_ui_main vz_ui_buttons vz_ui_iconed_button
    vz_ui_check_box vz_ui_line_edit vz_ui_labels vz_ui_controls vz_ui_settings vz_ui_application vz_ui_theme
    vz_ui_common vz_ui_helpers vz_ui_common_helpers vz_ui_types vz_feature vz_resources_themes
    vz_resources_legacy_icons vz_resources_fonts vz_resources_images vz_facades vz_core_root vz_virtual_device
    vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer vz_objects vz_object_controller
    vz_effects_stack vz_effects_model vz_effects_explorer vz_effects_resolver vz_settings_types vz_settings vz_misc vz_urls vz_log
    vz_test_support Qt5::DBus Qt5::Widgets Qt5::Test)
# On the offscreen screen.
vz_add_test(ui_tools_effects_manager_test TIMEOUT 120
    SOURCES effect_manager_test.cpp effect_manager_fixture.h
        ${PROJECT_SOURCE_DIR}/tests/core/facade/effect_catalog_fixture.h
        ${PROJECT_SOURCE_DIR}/tests/ui/dialogs/dialog_kit_fixture.h
    LIBS ${vz_tools_effects_manager_test_libs}
    ENV QT_FONT_DPI=72)
# The face-detection module's download from a server on loopback, on an X display: face effects need OpenGL.
vz_add_test(ui_tools_effects_manager_module_test TIMEOUT 120
    SOURCES effect_manager_module_test.cpp
    LIBS ${vz_tools_effects_manager_test_libs}
    ENV QT_FONT_DPI=72
    XVFB)
