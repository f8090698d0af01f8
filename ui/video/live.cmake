# The live previews: the picture geometry both share, the OpenGL preview with its double-buffered textures and its
# fragment shader, and the painter preview. Each owns the live controls over its picture.
set(vz_live_dir ${CMAKE_CURRENT_LIST_DIR})
qt5_add_resources(vz_live_resources ${vz_live_dir}/live_resources/live_preview.qrc)
vz_add_library(vz_ui_video_live
    SOURCES ${vz_live_dir}/i_live_renderer.h ${vz_live_dir}/live_geometry.h ${vz_live_dir}/live_geometry.cpp
        ${vz_live_dir}/live_texture_pair.h ${vz_live_dir}/live_texture_pair.cpp
        ${vz_live_dir}/live_gl_renderer.h ${vz_live_dir}/live_gl_renderer.cpp
        ${vz_live_dir}/live_renderer.h ${vz_live_dir}/live_renderer.cpp ${vz_live_resources}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_video_overlays vz_ui_helpers vz_ui_types vz_core_root vz_settings vz_box_collection vz_video
        vz_gl vz_gl_transfer vz_media vz_log)
