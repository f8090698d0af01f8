# The effects facade: the blur, virtual background, chroma key and effect files of a real engine root.
vz_add_test(effects_facade_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/effects_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video vz_box_collection vz_box vz_layer
        vz_blur vz_virtual_background vz_chromakey vz_effects_explorer vz_settings_types vz_settings vz_misc vz_log
        vz_test_support Qt5::Gui Qt5::Test)
