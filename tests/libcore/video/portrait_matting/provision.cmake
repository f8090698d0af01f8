# The matting engine's provision: names, the stored choice, the future, the factory with the program's engine
# (which finds no model files here), the creator, the shared provider and the initializer's choices, with
# creations the tests hold back, fail or let through.
vz_add_test(video_portrait_matting_provision_test
    SOURCES provision_test.cpp provision_support.h
    LIBS vz_portrait_matting vz_render vz_media vz_data_storing vz_misc vz_test_support Qt5::Test)
# The effect with engines: one creation for every layer, the answers of earlier periods ignored, apply with the
# engine and the filter of an enabled period; and the virtual background of a layer without model files.
vz_add_test(video_portrait_matting_effect_engine_test
    SOURCES effect_engine_test.cpp provision_support.h
    LIBS vz_portrait_matting vz_virtual_background vz_virtual_background_register vz_chromakey vz_render vz_media
        vz_data_storing vz_misc vz_test_support Qt5::Test)
# The engine swapped under the proxy while the video thread mattes through it and through a layer's effect.
vz_add_test(video_portrait_matting_provision_threads_test CONCURRENCY
    SOURCES provision_threads_test.cpp provision_support.h
    LIBS vz_portrait_matting vz_render vz_media vz_misc vz_test_support Threads::Threads)
# In the video engine: made at start from the stored choice, a user without model files (the background off, one
# log line naming the folder), and the choice written back for the next start.
vz_add_test(video_portrait_matting_core_test TIMEOUT 120
    SOURCES provision_core_test.cpp ${PROJECT_SOURCE_DIR}/tests/libcore/video/core_test_support.h
    LIBS vz_video_core vz_portrait_matting vz_virtual_background vz_virtual_background_register vz_chromakey
        vz_box_collection vz_sample_sender vz_settings vz_render vz_gl vz_gl_engine vz_media vz_misc vz_log vz_pdf
        vz_test_support Qt5::Test)
# A layer on the Vulkan back-end (lavapipe with the validation layer) whose ready effect makes nothing of a frame:
# it shows its own picture; with the real engine (the threshold network's weights) and filters, the figure sharp
# over its blurred ground.
vz_add_test(video_portrait_matting_layer_vulkan_test TIMEOUT 120
    SOURCES effect_layer_vulkan_test.cpp provision_support.h engine_fixture.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/video/layer/vulkan_layer_support.h
        ${PROJECT_SOURCE_DIR}/tests/libcore/video/layer/layer_draw_support.h
    ENV VZ_VULKAN_VALIDATION=1
    LIBS vz_layer vz_portrait_matting vz_settings vz_source vz_render vz_media vz_metal vz_platform_metal
         vz_resources_vulkan_shaders vz_matting_weights_key vz_log vz_test_support Qt5::Gui)
