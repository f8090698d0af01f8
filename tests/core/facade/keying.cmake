# The keying facade: the chroma key, its settings and the matting effect of a real engine root's layer, the matting
# engine's state, and the virtual background's refusals where the engine's weights are missing or damaged (weights
# made by tests/support/matting_weights.py).
vz_add_test(keying_facade_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keying_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video vz_box_collection vz_box vz_layer
        vz_virtual_background vz_chromakey vz_portrait_matting vz_matting_weights_key vz_settings vz_misc vz_log
        vz_test_support Qt5::Gui Qt5::Test)
