# The text tool panel on a real engine root whose live scene holds a text object, with a real interface application
# object for the theme and the icons, on an X display of its own. At 72 DPI a design point is a pixel.
set(vz_tools_text_test_libs vz_ui_tools_text vz_ui_fonts_combo_box vz_ui_combo_box vz_ui_buttons vz_ui_text_edits vz_ui_line_edit vz_ui_sliders vz_ui_check_box vz_ui_tool_expander vz_ui_controls vz_ui_application vz_ui_settings vz_ui_shortcuts vz_ui_theme vz_ui_common
    vz_ui_common_helpers vz_ui_helpers vz_ui_types vz_core_root vz_facades vz_virtual_device vz_core_video_driver
    vz_video_core vz_video vz_box_collection vz_box vz_layer vz_objects vz_object_controller vz_text vz_settings
    vz_feature vz_misc vz_log vz_test_support vz_resources_themes vz_resources_fonts vz_resources_images
    vz_resources_legacy_icons Qt5::Widgets Qt5::Test)
set(vz_tools_text_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)

# The presenter between a recording view and the text: what it pushes, the actions, the reports, the text leaving.
vz_add_test(ui_tools_text_presenter_test
    SOURCES ${vz_tools_text_start} text_presenter_test.cpp
    LIBS ${vz_tools_text_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)

# The panel's controls against the text: clicks and typing through the X server.
vz_add_test(ui_tools_text_widget_test
    SOURCES ${vz_tools_text_start} text_widget_fixture.h text_widget_test.cpp
    LIBS ${vz_tools_text_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)

# Pictures of the panel in both themes, at 100 % and at 200 %.
vz_add_test(ui_tools_text_pictures_100_test
    SOURCES text_pictures.h text_pictures_100_test.cpp
    LIBS ${vz_tools_text_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_text_pictures_200_test
    SOURCES text_pictures_200_test.cpp
    LIBS ${vz_tools_text_test_libs}
    XVFB
    ENV QT_FONT_DPI=144)

# The panel's edits in the frames the engine composes.
vz_add_test(ui_tools_text_frames_test
    SOURCES ${vz_tools_text_start} text_widget_fixture.h text_frames_test.cpp
    LIBS ${vz_tools_text_test_libs} vz_media
    XVFB
    ENV QT_FONT_DPI=72)

# The panel in the real main window, a program for each layout (the layout is the build's).
set(vz_text_window_test_libs vz_ui_tools_text vz_ui_text_edits vz_ui_main_window vz_ui_main_menu_bar
    vz_ui_main_header vz_ui_main_layouts vz_ui_main_menu vz_ui_properties vz_ui_profile vz_ui_about_dialog
    vz_ui_introduction vz_ui_common_dialogs vz_ui_dialogs vz_ui_main vz_ui_menu vz_ui_buttons vz_ui_iconed_button
    vz_ui_labels vz_ui_lists vz_ui_containers_controls vz_ui_controls vz_ui_settings vz_ui_application vz_ui_theme
    vz_ui_svg_icon vz_ui_common vz_ui_helpers vz_ui_types vz_feature vz_core_root vz_facades vz_virtual_device
    vz_core_video_driver vz_video_core vz_box_collection vz_box vz_objects vz_object_controller vz_text vz_settings
    vz_media vz_metrics vz_network vz_misc vz_log vz_test_support vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_resources_images Qt5::Widgets Qt5::Test)
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/text_window)
add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/text_window_lite)

# Typed words in the frames gst-launch-1.0 reads from the virtual camera through pipewiresrc, with the engine root's
# own virtual device and the camera-extension program on a PipeWire session of the test's own.
vz_add_test(ui_tools_text_camera_test
    SOURCES text_camera_test.cpp ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_reader.h
        ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_session.h
    LIBS ${vz_tools_text_test_libs} vz_media
    XVFB
    TIMEOUT 120
    DEPENDS vezmora-camera-extension
    ENV QT_FONT_DPI=72 VZ_CAMERA_EXTENSION_BINARY=$<TARGET_FILE:vezmora-camera-extension>)
