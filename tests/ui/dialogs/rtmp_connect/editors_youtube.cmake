# The YouTube stream editor and the thumbnail picker, shown for real on the offscreen screen over a real engine root
# whose Streaming facade keeps the description in the test's settings store and asks the web API stand-in for the
# categories; at 72 DPI a design point is a pixel.
set(vz_rtmp_connect_youtube_test_libs vz_ui_rtmp_connect_youtube vz_ui_rtmp_connect_base vz_ui_combo_box
    vz_ui_line_edit vz_ui_text_edits vz_ui_check_box vz_ui_iconed_button vz_ui_labels vz_ui_controls vz_ui_application
    vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_resources_themes vz_resources_fonts vz_resources_images
    vz_resources_legacy_icons vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core
    vz_settings vz_misc vz_log vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_rtmp_connect_thumbnail_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp thumbnail_fixture.h
        thumbnail_editor_test.cpp
    LIBS ${vz_rtmp_connect_youtube_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_rtmp_connect_youtube_editor_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp thumbnail_fixture.h
        youtube_editor_fixture.h youtube_editor_test.cpp
    LIBS ${vz_rtmp_connect_youtube_test_libs}
    ENV QT_FONT_DPI=72)
# Pictures of the editor and of the thumbnail picker's states in both themes at 100 % and at 200 %.
vz_add_test(ui_rtmp_connect_youtube_pictures_100_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp youtube_pictures.h
        youtube_pictures_100_test.cpp
    LIBS ${vz_rtmp_connect_youtube_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_rtmp_connect_youtube_pictures_200_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp youtube_pictures_200_test.cpp
    LIBS ${vz_rtmp_connect_youtube_test_libs}
    ENV QT_FONT_DPI=144)
