# The live previews: the picture geometry that the previews, the live controls and the edit view share (a library
# of its own, so that the edit view takes it without the previews), the OpenGL preview with its double-buffered
# textures and its fragment shader, and the painter preview. Each preview owns the live controls over its picture.
set(vz_live_dir ${CMAKE_CURRENT_LIST_DIR})
vz_add_library(vz_ui_video_live_geometry
    SOURCES ${vz_live_dir}/i_live_renderer.h ${vz_live_dir}/live_geometry.h ${vz_live_dir}/live_geometry.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_ui_types)

qt5_add_resources(vz_live_resources ${vz_live_dir}/live_resources/live_preview.qrc)
vz_add_library(vz_ui_video_live
    SOURCES ${vz_live_dir}/live_texture_pair.h ${vz_live_dir}/live_texture_pair.cpp
        ${vz_live_dir}/live_gl_renderer.h ${vz_live_dir}/live_gl_renderer.cpp
        ${vz_live_dir}/live_renderer.h ${vz_live_dir}/live_renderer.cpp ${vz_live_resources}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_video_live_geometry
    PRIVATE vz_facades vz_ui_video_overlays vz_ui_helpers vz_ui_types vz_core_root vz_settings vz_box_collection vz_video
        vz_gl vz_gl_transfer vz_media vz_log)
