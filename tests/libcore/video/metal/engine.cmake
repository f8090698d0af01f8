# The engine, its context and factory, the shader functions the build makes, and the textures and pixel transfers.
vz_add_test(video_metal_engine_test
    SOURCES engine_test.cpp transfer_test.cpp engine_fixture.h
    LIBS vz_metal vz_platform_metal vz_media vz_resources_vulkan_shaders vz_log vz_test_support Qt5::Gui
    TIMEOUT 120)
# Qt's view of the engine's instance, in a GUI application on the test's own display.
vz_add_test(video_metal_qt_instance_test XVFB SOURCES qt_instance_test.cpp
    LIBS vz_metal vz_platform_metal vz_log vz_test_support Qt5::Gui)
