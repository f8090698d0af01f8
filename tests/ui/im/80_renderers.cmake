# The call renderers on an X display of their own with Mesa's OpenGL: the item table on the painter and OpenGL
# renderers (at 100 % and 200 %), their noise and clear colour, and the OpenGL set-up failing in a program without
# the global share context.
set(vz_call_renderer_test_libs vz_ui_im_renderer vz_ui_im_renderer_gl vz_gl vz_media vz_log vz_test_support
    Qt5::Widgets Qt5::Test)
vz_add_test(ui_im_call_renderer_test
    SOURCES renderer/renderer_start.cpp renderer/renderer_cases.h renderer/renderer_checks.h renderer/renderers_test.cpp
    LIBS ${vz_call_renderer_test_libs}
    XVFB)
vz_add_test(ui_im_call_renderer_200_test
    SOURCES renderer/renderer_cases.h renderer/renderer_checks.h renderer/renderers_200_test.cpp
    LIBS ${vz_call_renderer_test_libs}
    XVFB
    ENV QT_SCALE_FACTOR=2)
vz_add_test(ui_im_call_renderer_setup_test
    SOURCES renderer/renderer_gl_setup_test.cpp
    LIBS ${vz_call_renderer_test_libs}
    XVFB)
