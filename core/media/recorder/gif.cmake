# The GIF back end: the recorder that the sample sender feeds, its worker thread and the writer over the platform's
# GIF layer.
vz_add_library(vz_gif_recorder
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_custom_render.h ${CMAKE_CURRENT_LIST_DIR}/gif_custom_render.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gif_thread_transform_base.h ${CMAKE_CURRENT_LIST_DIR}/gif_writer.h
            ${CMAKE_CURRENT_LIST_DIR}/gif_writer.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_media vz_sample_sender
    PRIVATE vz_log vz_platform_gif)
