# The back-end on a device of the test's own that is lost or runs out of memory.
vz_add_test(video_metal_device_loss_test
    SOURCES device_loss_test.cpp
    LIBS vz_metal vz_platform_metal vz_media vz_resources_vulkan_shaders vz_log vz_test_support Qt5::Gui
    ENV VZ_VULKAN_VALIDATION=1
    TIMEOUT 120)
