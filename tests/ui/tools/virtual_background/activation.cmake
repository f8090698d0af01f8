# The background switch: the activator's candidates on recording steps and on a real engine root's layer without
# matting weights, the switch's presenter following the selected layer, the switch itself, and the dialogs of the
# error route and of the matting engine's report (also for a real creation on damaged weights), with their pictures
# in both themes at 100 % and at 200 %. The weights are made by tests/support/matting_weights.py.
set(vz_vb_interface_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp)
set(vz_vb_root_libs vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_video
    vz_box_collection vz_box vz_layer vz_player vz_playlist vz_object_controller vz_source vz_source_info
    vz_virtual_background vz_portrait_matting vz_matting_weights_key vz_settings vz_misc vz_log vz_test_support)
set(vz_vb_dialog_libs vz_ui_tools_vb_activation vz_ui_tools_vb_enabled_view vz_ui_scene_watchers
    vz_ui_common_dialogs vz_ui_dialogs_dependencies vz_ui_dialogs vz_ui_main vz_ui_buttons vz_ui_iconed_button
    vz_ui_check_box vz_ui_busy vz_ui_line_edit vz_ui_labels vz_ui_controls vz_ui_settings vz_ui_application
    vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_feature vz_urls vz_resources_themes
    vz_resources_legacy_icons vz_resources_fonts vz_resources_images ${vz_vb_root_libs} Qt5::Widgets Qt5::Test)
vz_add_test(ui_tools_vb_activator_test
    SOURCES activator_test.cpp
    LIBS vz_ui_tools_vb_activation ${vz_vb_root_libs} Qt5::Test)
vz_add_test(ui_tools_vb_enabled_presenter_test
    SOURCES ${vz_vb_interface_start} enabled_presenter_test.cpp
    LIBS ${vz_vb_dialog_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_error_dialogs_test
    SOURCES ${vz_vb_interface_start} error_dialogs_fixture.h error_dialogs_test.cpp
    LIBS ${vz_vb_dialog_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_error_dialogs_pictures_100_test
    SOURCES ${vz_vb_interface_start} error_dialogs_fixture.h error_dialogs_pictures.h
        error_dialogs_pictures_100_test.cpp
    LIBS ${vz_vb_dialog_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_tools_vb_error_dialogs_pictures_200_test
    SOURCES ${vz_vb_interface_start} error_dialogs_fixture.h error_dialogs_pictures.h
        error_dialogs_pictures_200_test.cpp
    LIBS ${vz_vb_dialog_libs}
    ENV QT_FONT_DPI=144)
