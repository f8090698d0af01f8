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
# The gallery's tiles and ring layout over a real manager: fades and the spinner on a clock the test sets, renames,
# drags, placement, and pictures of every tile state in both themes at 100 % and at 200 %.
set(vz_gallery_previews_test_libs vz_ui_gallery_previews ${vz_gallery_model_test_libs})
vz_add_test(ui_tools_gallery_previews_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp gallery_fixture.h preview_fixture.h
        media_preview_test.cpp
    LIBS ${vz_gallery_previews_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_gallery_previews_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp gallery_fixture.h preview_fixture.h
        media_preview_pictures_200_test.cpp
    LIBS ${vz_gallery_previews_test_libs}
    ENV QT_FONT_DPI=144)
# A tile dragged out with the pointer of an X display to a window that takes file drops.
vz_add_test(ui_tools_gallery_drag_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp gallery_fixture.h preview_fixture.h
        drag_test.cpp
    LIBS ${vz_gallery_previews_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
