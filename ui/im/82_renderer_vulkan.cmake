# The call renderer of the Vulkan back-end (the render type "Metal", whose folder keeps the name): each picture drawn
# offscreen by the calls facade's painter, read back and painted as an ordinary widget.
vz_add_library(vz_ui_im_renderer_vulkan
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/renderer/metal/sample_renderer.h
        ${CMAKE_CURRENT_SOURCE_DIR}/renderer/metal/sample_renderer.cpp
    PUBLIC vz_ui_im_renderer vz_facades Qt5::Core Qt5::Gui Qt5::Widgets)
