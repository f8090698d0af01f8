# A plain timing program: the source properties dialog's crop preview of a 1280 x 720 synthetic camera on the
# software and the OpenGL interface context, each against a plain widget painting a frame as a QImage at 50 Hz
# (UI-thread CPU per second, paint p99, the video thread's period meanwhile); needs a display with OpenGL
# (xvfb-run) and VZ_SYNTHETIC_CAMERA=1.
add_executable(vz_crop_preview_bench crop_preview_bench.cpp percentile.h temporary_home.h)
target_link_libraries(vz_crop_preview_bench PRIVATE vz_base vz_ui_common_dialogs vz_ui_application vz_ui_svg_icon
    vz_core_root vz_facades vz_virtual_device vz_core_video_driver vz_video_core vz_video vz_box_collection vz_box
    vz_layer vz_player vz_playlist vz_source vz_source_info vz_settings vz_media vz_log vz_platform_capture
    vz_test_support vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons
    vz_resources_shaders Qt5::Widgets Qt5::Test)
