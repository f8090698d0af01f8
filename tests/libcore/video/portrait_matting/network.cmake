# The matting weights and their decoder, checked against openssl and against the weight trees numpy writes
# (tests/support/matting_weights.py, python3-numpy).
vz_add_test(video_portrait_matting_weights_test SOURCES weights_test.cpp decoder_test.cpp data_source_test.cpp
    LIBS vz_portrait_matting vz_matting_weights_key vz_misc vz_test_support)
# The network on OpenCV's DNN module against the numpy network of the same weight trees, its stages' sizes and the
# trees it refuses.
include_directories(SYSTEM ${VZ_OPENCV_DNN_INCLUDE_DIR})
vz_add_test(video_portrait_matting_network_test SOURCES network_test.cpp
    LIBS vz_portrait_matting vz_matting_weights_key vz_misc vz_test_support)
# The engine on the processor: weights missing or damaged, every frame and region, the previous matte fed back, and
# the threshold network finding a red figure.
vz_add_test(video_portrait_matting_engine_test SOURCES engine_test.cpp engine_fixture.h
    LIBS vz_portrait_matting vz_matting_weights_key vz_render vz_media vz_misc vz_test_support)
# On OpenGL (Mesa under the test's own X server): texture frames read back on the caller's context.
vz_add_test(video_portrait_matting_engine_gl_test XVFB TIMEOUT 120
    SOURCES ${PROJECT_SOURCE_DIR}/tests/libcore/video/gl/gl_test_main.cpp engine_gl_test.cpp engine_fixture.h
    LIBS vz_portrait_matting vz_matting_weights_key vz_gl vz_render vz_media vz_misc vz_log vz_test_support Qt5::Gui)
# On the Vulkan back-end (lavapipe under the validation layer): the region brought down on the device, and the mask
# handed back there.
vz_add_test(video_portrait_matting_engine_vulkan_test TIMEOUT 120
    SOURCES engine_vulkan_test.cpp engine_fixture.h ${PROJECT_SOURCE_DIR}/tests/libcore/video/metal/engine_fixture.h
    LIBS vz_portrait_matting vz_matting_weights_key vz_metal vz_platform_metal vz_resources_vulkan_shaders vz_render
         vz_media vz_misc vz_log vz_test_support)
