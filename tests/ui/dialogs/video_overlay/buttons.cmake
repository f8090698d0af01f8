# The strip's buttons and lists on a real engine root with a real interface application object for the theme and
# the icons; the recorder writes real movies, read back by ffprobe. At 72 DPI a design point is a pixel.
set(vz_overlay_buttons_test_libs vz_ui_video_overlay_buttons vz_ui_video_overlay_lists vz_ui_rtmp_connect_rows
    vz_ui_video_box vz_ui_tools_audio vz_ui_settings_page vz_ui_iconed_button vz_ui_controls vz_ui_buttons
    vz_ui_application vz_ui_settings vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_core_root vz_facades
    vz_virtual_device vz_core_video_driver vz_video_core vz_video vz_video_recorder vz_broadcast_manager
    vz_box_collection vz_settings vz_feature vz_misc vz_log vz_test_support vz_resources_themes vz_resources_fonts
    vz_resources_images vz_resources_legacy_icons Qt5::Widgets Qt5::Test)
set(vz_overlay_buttons_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)

# The meter, the buttons at rest, the record button against the recorder, and the presets, streaming and microphone
# lists without a broadcast.
vz_add_test(ui_video_overlay_buttons_test
    SOURCES ${vz_overlay_buttons_start} buttons_fixture.h buttons_test.cpp lists_test.cpp
    LIBS ${vz_overlay_buttons_test_libs}
    TIMEOUT 90
    ENV QT_FONT_DPI=72)

# A custom server's stream started from the streaming list to nginx on loopback, read back with ffprobe, and the audio
# button over a private sound server's fake microphone playing a tone.
vz_add_test(ui_video_overlay_buttons_live_test LOCK media-pace TIMEOUT 120
    SOURCES ${vz_overlay_buttons_start} buttons_fixture.h live_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/ui/dialogs/rtmp_connect/rows_feed.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/media/microphones/sound_fixtures.cpp
    LIBS ${vz_overlay_buttons_test_libs} vz_sample_sender vz_rtmp vz_audio_core vz_audio_microphones
    ENV QT_FONT_DPI=72)

# The stream button while the NDI output runs, in a network namespace of the program's own.
vz_add_test(ui_video_overlay_buttons_ndi_test TIMEOUT 90
    SOURCES buttons_fixture.h ndi_test.cpp
    LIBS ${vz_overlay_buttons_test_libs} vz_ndi
    DEPENDS vezmora-ndi
    ENV QT_FONT_DPI=72)

# Pictures of every button state and of the three lists in both themes, at 100 % and at 200 %.
foreach(vz_overlay_scale 100 200)
    math(EXPR vz_overlay_dpi "72 * ${vz_overlay_scale} / 100")
    vz_add_test(ui_video_overlay_buttons_pictures_${vz_overlay_scale}_test TIMEOUT 120
        SOURCES ${vz_overlay_buttons_start} buttons_fixture.h pictures.h pictures_${vz_overlay_scale}_test.cpp
        LIBS ${vz_overlay_buttons_test_libs}
        ENV QT_FONT_DPI=${vz_overlay_dpi})
endforeach()
