# The painter, its functions and the layer painter: their arithmetic and state without a device, then their
# pictures on lavapipe against the software back-end's.
vz_add_test(video_metal_painter_test
    SOURCES painter_tables_test.cpp layer_painter_state_test.cpp
    LIBS vz_metal vz_chromakey_key vz_chromakey_models vz_video vz_media vz_log vz_test_support Qt5::Gui)
vz_add_test(video_metal_painter_pictures_test
    SOURCES painter_pictures_test.cpp
    LIBS vz_metal vz_platform_metal vz_chromakey_key vz_chromakey_models vz_video vz_media
         vz_resources_vulkan_shaders vz_log vz_test_support Qt5::Gui
    ENV VZ_VULKAN_VALIDATION=1
    TIMEOUT 120)
