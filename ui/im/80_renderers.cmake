# The call renderers: the interface they share (the item, the preparer, the clear colour, the log name), the noise
# picture's values with its painter drawing, and the renderer that paints with QPainter on the software back-end.
vz_add_library(vz_ui_im_renderer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/renderer/sample_renderer.h
        ${CMAKE_CURRENT_SOURCE_DIR}/renderer/sample_renderer.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/renderer/noise_values.h ${CMAKE_CURRENT_SOURCE_DIR}/renderer/noise_values.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/renderer/image_sample_renderer.h
        ${CMAKE_CURRENT_SOURCE_DIR}/renderer/image_sample_renderer.cpp
    PUBLIC vz_facades Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_media)
# The call renderer of the OpenGL back-end, on the application's shared OpenGL 3.3 core context.
vz_add_library(vz_ui_im_renderer_gl
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/renderer/opengl/sample_renderer.h
        ${CMAKE_CURRENT_SOURCE_DIR}/renderer/opengl/sample_renderer.cpp
    PUBLIC vz_ui_im_renderer Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_gl vz_media vz_log)
