# The selected effects over a real engine root and the panel's manager: rows in the stack's reversed order or grouped
# by pack, drops, commands and the kept order and folded groups; the pointer through an X server (drags, the row's
# buttons, the menu, a stack cleared during a drag); pictures of both orders in both themes at 100 % and 200 %.
# The rows alone.
vz_add_test(ui_tools_effects_selected_rows_test
    SOURCES selected_rows_test.cpp
    LIBS vz_ui_tools_effects_selected_rows vz_ui_drag_and_drop vz_ui_iconed_button vz_ui_buttons vz_ui_controls
        vz_ui_popups vz_ui_common_helpers vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon
        vz_ui_svg_icon_object vz_ui_helpers vz_ui_types vz_feature vz_resources_themes vz_resources_legacy_icons
        vz_resources_fonts vz_log vz_test_support Qt5::Widgets Qt5::Test
    XVFB
    ENV QT_FONT_DPI=72)
set(vz_tools_effects_selected_test_libs vz_ui_tools_effects_selected vz_ui_tools_effects_manager vz_ui_common_dialogs vz_ui_dialogs
    vz_ui_main vz_ui_shortcuts vz_resources_images
    vz_ui_tools_effects_selected_presenter vz_ui_tools_effects_models vz_ui_effects_thumbnails vz_ui_settings
    vz_ui_drag_and_drop vz_ui_menu vz_ui_scrolling vz_ui_iconed_button vz_ui_buttons vz_ui_controls vz_ui_popups
    vz_ui_common_helpers vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_helpers
    vz_ui_types vz_feature vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_facades vz_core_root
    vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer vz_objects
    vz_object_controller vz_effects_stack vz_effects_model vz_effects_explorer vz_settings_types vz_settings vz_misc
    vz_log vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_effects_selected_test
    SOURCES selected_fixture.h selected_effects_test.cpp
    LIBS ${vz_tools_effects_selected_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_selected_x11_test
    SOURCES selected_fixture.h selected_effects_x11_test.cpp
    LIBS ${vz_tools_effects_selected_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_selected_pictures_100_test
    SOURCES selected_pictures.h selected_pictures_100_test.cpp
    LIBS ${vz_tools_effects_selected_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_selected_pictures_200_test
    SOURCES selected_pictures_200_test.cpp
    LIBS ${vz_tools_effects_selected_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=144)
# Show and hide seen in the virtual camera: gst-launch-1.0 reads it through pipewiresrc, with the engine root's own
# virtual device and the camera-extension program on a PipeWire session of the test's own.
vz_add_test(ui_tools_effects_selected_camera_test
    SOURCES selected_effects_camera_test.cpp ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_reader.h
        ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_session.h
    LIBS ${vz_tools_effects_selected_test_libs} vz_video vz_player vz_playlist vz_source_info
    XVFB
    TIMEOUT 90
    DEPENDS vezmora-camera-extension
    ENV QT_FONT_DPI=72 VZ_CAMERA_EXTENSION_BINARY=$<TARGET_FILE:vezmora-camera-extension>)
