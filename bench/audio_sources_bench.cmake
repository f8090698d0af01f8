# A plain timing program: the sound sources panel with ten microphones fed tones, the audio player and ten layers
# with sound, its interface thread's processor time against a plain window of 21 QProgressBars set from the same
# levels, and microphone-to-virtual-microphone latency with the panel shown and hidden, on a private PipeWire
# session and a real engine root; needs a display (xvfb-run).
set(vz_audio_sources_bench_libs vz_ui_tools_audio vz_ui_scene_watchers vz_ui_tools_common vz_ui_presets_buttons
    vz_ui_scrolling vz_ui_menu vz_ui_iconed_button vz_ui_controls vz_ui_settings vz_ui_app_settings vz_ui_application
    vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types vz_core_root vz_facades vz_virtual_device vz_core_video_driver
    vz_video_core vz_video vz_box_collection vz_box vz_layer vz_player vz_playlist vz_transition vz_source
    vz_source_info vz_object_controller vz_audio_core vz_audio_microphones vz_settings vz_feature vz_misc vz_log
    vz_test_support vz_resources_themes vz_resources_fonts vz_resources_images Qt5::Widgets Qt5::Test)
add_executable(vz_audio_sources_bench ${CMAKE_CURRENT_LIST_DIR}/audio_sources_bench.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/audio_bench_support.h
                                      ${CMAKE_CURRENT_LIST_DIR}/percentile.h)
target_link_libraries(vz_audio_sources_bench PRIVATE vz_base ${vz_audio_sources_bench_libs})
