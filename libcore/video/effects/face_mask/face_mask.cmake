# The face mask's OpenGL objects: owning wrappers around buffers, textures, framebuffers and vertex arrays, made
# through the engine's OpenGL function table.
vz_add_library(vz_effects_gl
    SOURCES face_mask/opengl_type.h face_mask/opengl_type.cpp face_mask/gl_buffer.h face_mask/gl_buffer.cpp
            face_mask/gl_texture_2d.h face_mask/gl_texture_2d.cpp face_mask/gl_framebuffer.h face_mask/gl_framebuffer.cpp
            face_mask/opengl_vao_type.h face_mask/opengl_vao_type.cpp face_mask/help_funcs.h face_mask/help_funcs.cpp
    PUBLIC vz_gl Qt5::Core Qt5::Gui)

# The face mask's pure geometry: the border ring, the extended rectangles and the deformations of the landmarks.
vz_add_library(vz_effects_face_mesh
    SOURCES face_mask/face_mesh_geometry.h face_mask/face_mesh_geometry.cpp)
