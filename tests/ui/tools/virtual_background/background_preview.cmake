# The background card alone on a real interface application: its texts, thumbnail and click, and its pictures in
# both themes at 100 % and at 200 %.
set(vz_vb_preview_test_libs vz_ui_tools_vb_preview vz_ui_labels vz_ui_controls vz_ui_application vz_ui_theme
    vz_ui_common vz_ui_helpers vz_ui_types vz_feature vz_misc vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_vb_preview_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp background_preview_fixture.h
        background_preview_test.cpp
    LIBS ${vz_vb_preview_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_preview_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp background_preview_fixture.h
        background_preview_pictures_200_test.cpp
    LIBS ${vz_vb_preview_test_libs}
    ENV QT_FONT_DPI=144)
# The card's presenter on a real engine root over real background folders.
vz_add_test(ui_tools_vb_preview_presenter_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/core/facade/backgrounds_fixture.h background_preview_presenter_test.cpp
    LIBS vz_ui_tools_vb_preview_presenter vz_facades vz_core_root vz_virtual_device vz_core_video_driver
        vz_video_core vz_box_collection vz_box vz_layer vz_object_controller vz_misc vz_log vz_settings
        vz_resources_images vz_test_support Qt5::Gui Qt5::Test)
