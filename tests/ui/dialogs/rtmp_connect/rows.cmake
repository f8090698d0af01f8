# The streaming destination rows on a real engine root and a real application object for the theme; at 72 DPI a
# design point is a pixel.
set(vz_rtmp_rows_test_libs vz_ui_rtmp_connect_rows vz_ui_settings_page vz_ui_check_box vz_ui_buttons
    vz_ui_iconed_button vz_ui_controls vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types
    vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons vz_facades vz_core_root
    vz_virtual_device vz_core_video_driver vz_video_core vz_broadcast_manager vz_settings vz_misc vz_test_support
    Qt5::Widgets Qt5::Test)
# The row base's visibility, running time, stream button and edit form, the stream check box, and the custom row
# without a broadcast.
vz_add_test(ui_rtmp_connect_rows_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp rows_fixture.h rows_test.cpp
    LIBS ${vz_rtmp_rows_test_libs}
    ENV QT_FONT_DPI=72)
# Custom rows streaming to nginx with its RTMP module on loopback, read back with ffprobe; destinations that refuse,
# are not there or die mid-stream.
vz_add_test(ui_rtmp_connect_rows_broadcast_test LOCK media-pace TIMEOUT 120
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp rows_fixture.h rows_feed.h
        rows_broadcast_test.cpp
    LIBS ${vz_rtmp_rows_test_libs} vz_sample_sender vz_rtmp)
# The NDI row with receivers of the runtime's peer program, all in a network namespace of the program's own.
vz_add_test(ui_rtmp_connect_rows_ndi_test TIMEOUT 90
    SOURCES rows_fixture.h rows_ndi_test.cpp
    LIBS ${vz_rtmp_rows_test_libs} vz_ndi
    DEPENDS vezmora-ndi vz_ndi_peer
    ENV QT_FONT_DPI=72 VZ_NDI_PEER=$<TARGET_FILE:vz_ndi_peer>)
# The service rows signed in through the web API stand-in, the browser and the push stand-in, and streaming to the
# ingest they are answered, nginx on loopback.
vz_add_test(ui_rtmp_connect_rows_service_test LOCK media-pace TIMEOUT 120 MOC
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp rows_fixture.h rows_feed.h
        rows_browser.h rows_service_test.cpp
    LIBS ${vz_rtmp_rows_test_libs} vz_sample_sender vz_rtmp vz_web_api
    ENV QT_FONT_DPI=72)
# Pictures of every row kind and state in both themes, at 100 % and at 200 %.
foreach(vz_rows_scale 100 200)
    math(EXPR vz_rows_dpi "72 * ${vz_rows_scale} / 100")
    vz_add_test(ui_rtmp_connect_rows_pictures_${vz_rows_scale}_test LOCK media-pace TIMEOUT 120
        SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp rows_fixture.h rows_feed.h
            rows_pictures.h rows_pictures_${vz_rows_scale}_test.cpp
        LIBS ${vz_rtmp_rows_test_libs} vz_sample_sender vz_rtmp
        ENV QT_FONT_DPI=${vz_rows_dpi})
endforeach()
