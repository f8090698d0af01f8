# The call renderer of the Vulkan back-end and the calls facade's offscreen painter under it, on lavapipe with the
# validation layer: the painter over a back-end of the test's own (set-up failures, noise, teardown with draws in
# flight, also under ThreadSanitizer), and the renderer on an engine composing on Vulkan, against the painter
# renderer's pictures at 100 % and 200 %.
vz_add_test(ui_im_call_painter_test CONCURRENCY
    SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
        renderer_metal/call_painter_test.cpp renderer/renderer_cases.h
    LIBS vz_facades vz_metal vz_platform_metal vz_media vz_log vz_test_support Qt5::Widgets Qt5::Test
    ENV VZ_VULKAN_MODULES=${VZ_VULKAN_SHADER_MODULES_DIR}
    TIMEOUT 120)
set(vz_ui_im_vulkan_renderer_test_sources ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    renderer_metal/vulkan_renderer_fixture.h renderer/renderer_cases.h)
set(vz_ui_im_vulkan_renderer_test_libs vz_ui_im_renderer_vulkan vz_ui_im_renderer vz_test_im_fixture vz_metal
    vz_platform_metal vz_media Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_vulkan_renderer_test
    SOURCES ${vz_ui_im_vulkan_renderer_test_sources} renderer_metal/vulkan_renderer_test.cpp
    LIBS ${vz_ui_im_vulkan_renderer_test_libs}
    TIMEOUT 120)
vz_add_test(ui_im_vulkan_renderer_200_test
    SOURCES ${vz_ui_im_vulkan_renderer_test_sources} renderer_metal/vulkan_renderer_200_test.cpp
    LIBS ${vz_ui_im_vulkan_renderer_test_libs}
    ENV QT_SCALE_FACTOR=2
    TIMEOUT 120)
# Beside an OpenGL renderer on an X display of its own, whose texture frames the Vulkan renderer leaves out.
vz_add_test(ui_im_vulkan_renderer_gl_frame_test
    SOURCES renderer/renderer_start.cpp renderer_metal/vulkan_renderer_fixture.h renderer/renderer_cases.h
        renderer/renderer_checks.h renderer_metal/vulkan_renderer_gl_frame_test.cpp
    LIBS ${vz_ui_im_vulkan_renderer_test_libs} vz_ui_im_renderer_gl vz_gl
    XVFB
    TIMEOUT 120)
