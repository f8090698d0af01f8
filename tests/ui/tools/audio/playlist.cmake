# The background-music list on an X display of its own, the pointer and the keys through xdotool: double clicks
# heard in the virtual microphone, drags that move the play order and the saved file, the add menu with its file,
# folder and link dialogs, removal, list files that fail, and pictures of every state at 100 % and 200 %. At 72 DPI
# a design point is a pixel.
set(vz_tools_audio_playlist_test_libs vz_ui_tools_audio_playlist vz_ui_tools_common vz_ui_drag_and_drop vz_ui_menu
    vz_ui_line_edit vz_ui_buttons vz_ui_iconed_button vz_ui_controls vz_ui_popups vz_ui_common_dialogs vz_ui_dialogs
    vz_ui_main
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_common_helpers vz_ui_svg_icon vz_ui_svg_icon_object
    vz_ui_helpers vz_ui_types vz_ui_settings vz_ui_shortcuts vz_feature vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_resources_images vz_core_root vz_facades vz_virtual_device vz_core_video_driver
    vz_video_core vz_video vz_settings vz_misc vz_log vz_test_support Qt5::Widgets Qt5::Test)
set(vz_tools_audio_playlist_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    playlist_fixture.h ${PROJECT_SOURCE_DIR}/tests/core/facade/audio_player_sounds.h
    ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.h
    ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.cpp)
vz_add_test(ui_tools_audio_playlist_x11_test LOCK media-pace
    SOURCES ${vz_tools_audio_playlist_test_sources} playlist_x11_test.cpp
    LIBS ${vz_tools_audio_playlist_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_audio_playlist_pictures_100_test LOCK media-pace
    SOURCES ${vz_tools_audio_playlist_test_sources} playlist_pictures.h playlist_pictures_100_test.cpp
    LIBS ${vz_tools_audio_playlist_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_audio_playlist_pictures_200_test LOCK media-pace
    SOURCES ${vz_tools_audio_playlist_test_sources} playlist_pictures_200_test.cpp
    LIBS ${vz_tools_audio_playlist_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=144)
