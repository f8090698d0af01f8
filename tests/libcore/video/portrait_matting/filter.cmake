# The matting filters: their shared arithmetic and the filter for frames in main memory (its strong blurs held
# against OpenCV's Gaussian at full size; the folder's program is made at its end, so the path reaches it).
include_directories(SYSTEM ${VZ_OPENCV_DNN_INCLUDE_DIR})
vz_add_test(video_matting_filter_test SOURCES filter_cpu_test.cpp filter_support.h
    LIBS vz_portrait_matting vz_render vz_media vz_test_support Qt5::Gui
         ${VZ_OPENCV_MATTING_core_LIBRARY} ${VZ_OPENCV_MATTING_imgproc_LIBRARY})
# The Vulkan back-end's filter against the main-memory one's pictures, on lavapipe with the validation layer.
vz_add_test(video_matting_filter_vulkan_test SOURCES filter_vulkan_test.cpp filter_support.h
    LIBS vz_portrait_matting vz_metal vz_platform_metal vz_render vz_media vz_resources_vulkan_shaders vz_log
         vz_test_support Qt5::Gui
    ENV VZ_VULKAN_VALIDATION=1
    TIMEOUT 120)
# OpenGL frames read back, composed in main memory and handed back as textures (Mesa under the test's own X server).
vz_add_test(video_matting_filter_gl_test XVFB TIMEOUT 120
    SOURCES ${PROJECT_SOURCE_DIR}/tests/libcore/video/gl/gl_test_main.cpp filter_gl_test.cpp filter_support.h
    LIBS vz_portrait_matting vz_gl_engine vz_gl_transfer vz_gl vz_render vz_video vz_media vz_resources_shaders vz_log
         vz_test_support Qt5::Gui)
