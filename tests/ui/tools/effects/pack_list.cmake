# The pack list with the interface's theme: rows kept by their pack, following the catalogue of a real engine root,
# the buttons, clicks and the name typed in place through an X server, and pictures of its states in both themes at
# 100 % and at 200 %.
set(vz_tools_effects_pack_list_test_libs vz_ui_tools_effects_pack_list vz_ui_tools_effects_models vz_ui_effects_marks
    vz_ui_buttons vz_ui_iconed_button vz_ui_line_edit vz_ui_controls vz_ui_popups vz_ui_common_helpers
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_svg_icon vz_ui_svg_icon_object vz_ui_helpers vz_ui_types
    vz_feature vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_facades vz_core_root
    vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer vz_objects
    vz_object_controller vz_effects_stack vz_effects_model vz_effects_explorer vz_settings_types vz_settings vz_misc
    vz_log vz_test_support Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_effects_pack_list_test TIMEOUT 120
    SOURCES pack_list_fixture.h pack_list_test.cpp
    LIBS ${vz_tools_effects_pack_list_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_pack_list_x11_test
    SOURCES pack_list_x11_test.cpp
    LIBS ${vz_tools_effects_pack_list_test_libs}
    XVFB
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_pack_list_pictures_100_test
    SOURCES pack_list_pictures.h pack_list_pictures_100_test.cpp
    LIBS ${vz_tools_effects_pack_list_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_effects_pack_list_pictures_200_test
    SOURCES pack_list_pictures_200_test.cpp
    LIBS ${vz_tools_effects_pack_list_test_libs}
    ENV QT_FONT_DPI=144)
# The list over the effects panel manager: its actions reaching the catalogue.
if(TARGET vz_ui_tools_effects_manager)
    vz_add_test(ui_tools_effects_pack_list_presenter_test TIMEOUT 120
        SOURCES pack_list_presenter_test.cpp
        LIBS vz_ui_tools_effects_pack_list_presenter vz_ui_tools_effects_manager vz_ui_main vz_ui_dialogs ${vz_tools_effects_pack_list_test_libs}
        XVFB
        ENV QT_FONT_DPI=72)
endif()
