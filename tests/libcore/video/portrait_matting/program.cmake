# Portrait matting in the whole program, a suite per back-end (software, OpenGL on Mesa, Vulkan on lavapipe under the
# validation layer), each stored before the engine root starts, on the test's own X server. At 72 DPI a design
# point is a pixel.
set(vz_matting_program_libs vz_ui_presets_buttons vz_ui_iconed_button vz_ui_controls vz_ui_buttons vz_ui_main
    vz_ui_application vz_ui_theme vz_ui_common vz_ui_common_helpers vz_ui_helpers vz_ui_types vz_ui_settings
    vz_core_root vz_facades vz_virtual_device vz_core_video_driver vz_video_core vz_video vz_box_collection vz_box
    vz_layer vz_player vz_playlist vz_source_info vz_virtual_background vz_objects vz_object_controller
    vz_portrait_matting vz_matting_weights_key vz_metal vz_platform_metal vz_settings vz_feature vz_misc vz_log
    vz_metrics vz_test_support vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons
    Qt5::Widgets Qt5::Test)
# The layer's background blurred, then replaced, through the effects facade, as gst-launch-1.0 reading the virtual
# camera (pipewiresrc) sees it: the engine root activates the camera-extension program on a PipeWire session of the
# test's own.
vz_add_test(video_portrait_matting_camera_test
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp program_camera_test.cpp
        program_fixture.h engine_fixture.h ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_reader.h
        ${PROJECT_SOURCE_DIR}/tests/ui/video/panel/camera_session.h
    LIBS ${vz_matting_program_libs}
    XVFB
    TIMEOUT 120
    DEPENDS vezmora-camera-extension
    ENV QT_FONT_DPI=72 VZ_CAMERA_EXTENSION_BINARY=$<TARGET_FILE:vezmora-camera-extension>)
# The powers kept across starts, the user without model files or with damaged ones, the background removal of a
# picture with the real engine, and a layer removed while its engine is built.
vz_add_test(video_portrait_matting_program_test
    SOURCES program_test.cpp program_fixture.h engine_fixture.h
    LIBS ${vz_matting_program_libs}
    XVFB
    TIMEOUT 120
    ENV QT_FONT_DPI=72)
