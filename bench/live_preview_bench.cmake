# A plain timing program: CPU per shown frame and composed-to-painted latency of the painter and the OpenGL live
# previews at 1080p30 and 1080p60 in a 1280 x 720 window, against GStreamer's videotestsrc ! videoscale ! ximagesink
# at that size and rate; then the Overlay Mode live window against a pipewiresrc reader of the program's own virtual
# camera at the window's size, on a PipeWire session of the run's own with the camera-extension program. Needs a
# display with OpenGL (xvfb-run), gstreamer1.0-x for ximagesink and gstreamer1.0-pipewire.
add_executable(vz_live_preview_bench live_preview_bench.cpp percentile.h temporary_home.h)
target_link_libraries(vz_live_preview_bench PRIVATE vz_base vz_ui_video_live vz_ui_video_overlays vz_ui_video_overlay_live vz_ui_application
    vz_ui_svg_icon vz_core_root vz_facades vz_virtual_device vz_core_video_driver vz_video_core vz_video vz_box_collection vz_box
    vz_layer vz_player vz_playlist vz_source vz_source_info vz_settings vz_media vz_log vz_test_support
    vz_resources_themes vz_resources_fonts vz_resources_images vz_resources_legacy_icons vz_resources_shaders
    vz_ui_fullscreen_broadcast Qt5::Widgets Qt5::Test)
target_compile_definitions(vz_live_preview_bench
                           PRIVATE VZ_BENCH_EXTENSION_PROGRAM="$<TARGET_FILE:vezmora-camera-extension>")
add_dependencies(vz_live_preview_bench vezmora-camera-extension)
