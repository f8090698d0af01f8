# The effects panel host: alone over a real engine root and the interface's settings (the panes' visibility, the
# handle, the kept split and answers, also over a restart), its store tile against a local store, and in the real
# main window with the virtual camera read through pipewiresrc; pictures of it in the window in both themes at 100 %
# and 200 %.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebKitWidgets Network)
set(vz_tools_effects_host_test_libs vz_ui_tools_effects_host vz_ui_tools_effects_browser
    vz_ui_tools_effects_browser_presenter vz_ui_tools_effects_pack_list_presenter vz_ui_tools_effects_pack_list
    vz_ui_tools_effects_grid vz_ui_tools_effects_tile vz_ui_tools_effects_selected
    vz_ui_tools_effects_selected_presenter vz_ui_tools_effects_selected_rows vz_ui_tools_effects_manager
    vz_ui_tools_effects_models vz_ui_effects_thumbnails vz_ui_effects_marks vz_ui_effect_store vz_ui_common_dialogs
    vz_ui_dialogs vz_ui_main vz_ui_shortcuts vz_ui_settings vz_ui_tools_common vz_ui_containers_controls
    vz_ui_drag_and_drop vz_ui_line_edit vz_ui_menu vz_ui_scrolling vz_ui_iconed_button vz_ui_buttons vz_ui_check_box
    vz_ui_controls vz_ui_popups vz_ui_common_helpers vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon
    vz_ui_svg_icon_object vz_ui_helpers vz_ui_types vz_feature vz_resources_themes vz_resources_legacy_icons
    vz_resources_fonts vz_resources_images vz_facades vz_core_root vz_virtual_device vz_core_video_driver
    vz_video_core vz_box_collection vz_box vz_layer vz_objects vz_object_controller vz_effects_stack
    vz_effects_model vz_effects_explorer vz_settings_types vz_settings vz_misc vz_urls vz_log vz_test_support
    Qt5::WebKitWidgets Qt5::Network Qt5::Widgets Qt5::Test)
set(vz_tools_effects_host_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)
vz_add_test(ui_tools_effects_host_test
    SOURCES ${vz_tools_effects_host_start} host_fixture.h host_test.cpp
    LIBS ${vz_tools_effects_host_test_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_host_store_test
    SOURCES ${vz_tools_effects_host_start} host_fixture.h host_store_test.cpp
    LIBS ${vz_tools_effects_host_test_libs}
    XVFB
    TIMEOUT 90
    ENV QT_FONT_DPI=72)
# In the whole window: its layouts and the engine's picture, with the camera-extension program.
set(vz_tools_effects_host_window_libs vz_ui_main_window vz_ui_main_menu_bar vz_ui_main_header vz_ui_main_layouts
    vz_ui_profile vz_ui_about_dialog vz_ui_introduction vz_ui_labels vz_ui_lists ${vz_tools_effects_host_test_libs}
    vz_video vz_player vz_playlist vz_source_info vz_network vz_media vz_metrics)
set(vz_tools_effects_host_window_sources ${vz_tools_effects_host_start} host_window_fixture.h
    ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_reader.h
    ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_session.h)
vz_add_test(ui_tools_effects_host_window_test
    SOURCES ${vz_tools_effects_host_window_sources} host_window_test.cpp
    LIBS ${vz_tools_effects_host_window_libs}
    XVFB
    TIMEOUT 90
    DEPENDS vezmora-camera-extension
    ENV QT_FONT_DPI=72 VZ_CAMERA_EXTENSION_BINARY=$<TARGET_FILE:vezmora-camera-extension>)
vz_add_test(ui_tools_effects_host_pictures_100_test
    SOURCES ${vz_tools_effects_host_window_sources} host_pictures.h host_pictures_100_test.cpp
    LIBS ${vz_tools_effects_host_window_libs}
    XVFB
    TIMEOUT 120
    DEPENDS vezmora-camera-extension
    ENV QT_FONT_DPI=72 VZ_CAMERA_EXTENSION_BINARY=$<TARGET_FILE:vezmora-camera-extension>)
vz_add_test(ui_tools_effects_host_pictures_200_test
    SOURCES ${vz_tools_effects_host_window_sources} host_pictures.h host_pictures_200_test.cpp
    LIBS ${vz_tools_effects_host_window_libs}
    XVFB
    TIMEOUT 120
    DEPENDS vezmora-camera-extension
    ENV QT_FONT_DPI=144 VZ_CAMERA_EXTENSION_BINARY=$<TARGET_FILE:vezmora-camera-extension>)
