# The transitions and the blur painter of the Vulkan back-end: their arithmetic and type objects without a device,
# then their pictures on lavapipe against the software drawing and blur of the same pictures.
vz_add_test(metal_transition_geometry_test SOURCES transition_geometry_test.cpp LIBS vz_metal)
vz_add_test(metal_transition_types_test SOURCES transition_types_test.cpp LIBS vz_metal vz_log)
vz_add_test(metal_transitions_test
    SOURCES transition_renderer_test.cpp blur_painter_test.cpp transitions_gpu.h
    LIBS vz_metal vz_render vz_platform_metal vz_media vz_paint vz_transition vz_resources_vulkan_shaders vz_log
         vz_test_support Qt5::Gui
    ENV VZ_VULKAN_VALIDATION=1
    TIMEOUT 120)
