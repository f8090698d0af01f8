# The streaming dialog on a real engine root, shown as a window of its own or modally over a main window, clicked and
# typed into as a person does; what it stores is read back from the settings file with sqlite3.
set(vz_rtmp_connect_dialog_test_libs vz_ui_rtmp_connect_dialog vz_ui_settings_page vz_ui_settings_codec
    vz_ui_common_dialogs vz_ui_dialogs vz_ui_main vz_ui_tabs vz_ui_buttons vz_ui_iconed_button vz_ui_line_edit
    vz_ui_controls vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_feature vz_misc
    vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons vz_facades vz_core_root
    vz_virtual_device vz_core_video_driver vz_video_core vz_broadcast_manager vz_settings vz_test_support
    Qt5::Widgets Qt5::Test)
set(vz_rtmp_connect_dialog_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    connect_dialog_fixture.h)
vz_add_test(ui_rtmp_connect_dialog_test
    SOURCES ${vz_rtmp_connect_dialog_test_sources} connect_dialog_test.cpp connect_dialog_servers_test.cpp
        connect_dialog_description_test.cpp
    LIBS ${vz_rtmp_connect_dialog_test_libs}
    ENV QT_FONT_DPI=72)
# Pictures of every page in both themes, at 100 % and at 200 %; the compatible-applications tab shows the page of
# connect_page_server.py on loopback as the web site.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebKitWidgets Network)
vz_add_test(ui_rtmp_connect_dialog_pictures_100_test
    SOURCES ${vz_rtmp_connect_dialog_test_sources} connect_dialog_pictures.h connect_dialog_pictures_100_test.cpp
        ${PROJECT_SOURCE_DIR}/tests/ui/connect_tab/connect_site.h
    LIBS ${vz_rtmp_connect_dialog_test_libs} vz_ui_connect_tab Qt5::WebKitWidgets Qt5::Network
    ENV QT_FONT_DPI=72)
vz_add_test(ui_rtmp_connect_dialog_pictures_200_test
    SOURCES ${vz_rtmp_connect_dialog_test_sources} connect_dialog_pictures_200_test.cpp
    LIBS ${vz_rtmp_connect_dialog_test_libs} vz_ui_connect_tab Qt5::WebKitWidgets Qt5::Network
    ENV QT_FONT_DPI=144)
# The live view's stream button opening the dialog, one at a time; the panel stands on the picture's extras.
if(TARGET vz_ui_video_extras)
    set(vz_rtmp_connect_panel_test_libs vz_ui_video_panel vz_ui_video_extras vz_ui_shortcuts vz_ui_shortcut_controllers
        vz_video_recorder vz_box_collection vz_audio_microphones vz_ui_app_settings vz_ui_menu
        ${vz_rtmp_connect_dialog_test_libs})
    vz_add_test(ui_rtmp_connect_dialog_panel_test
        SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp connect_dialog_panel_fixture.h
            connect_dialog_panel_test.cpp
        LIBS ${vz_rtmp_connect_panel_test_libs}
        ENV QT_FONT_DPI=72)
    # The same through the X server, clicked with xdotool.
    vz_add_test(ui_rtmp_connect_dialog_x11_test
        SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp connect_dialog_x11_test.cpp
        LIBS ${vz_rtmp_connect_panel_test_libs}
        XVFB
        ENV QT_FONT_DPI=72)
endif()
# Custom rows of the dialog streaming to two nginx servers with the RTMP module on loopback at once.
vz_add_test(ui_rtmp_connect_dialog_broadcast_test LOCK media-pace TIMEOUT 120
    SOURCES ${vz_rtmp_connect_dialog_test_sources} connect_dialog_broadcast_fixture.h connect_dialog_broadcast_test.cpp
        rows_feed.h
    LIBS ${vz_rtmp_connect_dialog_test_libs} vz_sample_sender vz_rtmp
    ENV QT_FONT_DPI=72)
# Two custom rows and the NDI output at once, in a network namespace of the program's own with a receiver of the
# NDI runtime's peer program.
vz_add_test(ui_rtmp_connect_dialog_ndi_test LOCK media-pace TIMEOUT 120
    SOURCES connect_dialog_fixture.h connect_dialog_broadcast_fixture.h connect_dialog_ndi_test.cpp rows_feed.h
    LIBS ${vz_rtmp_connect_dialog_test_libs} vz_sample_sender vz_rtmp vz_ndi
    DEPENDS vezmora-ndi vz_ndi_peer
    ENV QT_FONT_DPI=72 VZ_NDI_PEER=$<TARGET_FILE:vz_ndi_peer>)
