# The face mask's OpenGL renderer: the textured and deforming mesh over the landmarks, and the framebuffer, copy
# texture and read-back buffer its texturers share.
vz_add_library(vz_effects_face_mask_renderer
    SOURCES face_mask/shared_gl_buffer_keeper.h face_mask/shared_gl_buffer_keeper.cpp
            face_mask/opengl_animated_face_texturer.h face_mask/opengl_animated_face_texturer.cpp
    PUBLIC vz_effects_gl vz_effects_vzv2_face Qt5::Core Qt5::Gui
    PRIVATE vz_gl vz_log)
