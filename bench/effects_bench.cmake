# A plain timing program: a box's effect stack (a lower third, a placed object, a GIF, a face picture) per 1080p
# frame, tracking taken off, against ffmpeg's overlay of the same pictures on the same raw frames on one thread.
add_executable(vz_effects_stack_bench effects_stack_bench.cpp ffmpeg_cpu.h temporary_home.h
               ${PROJECT_SOURCE_DIR}/tests/libcore/video/effects/live/live_scene.h)
target_link_libraries(vz_effects_stack_bench PRIVATE vz_base vz_effects_stack vz_effects_instantiator
                                                     vz_effects_explorer vz_effects_vzv2_face vz_effects_context
                                                     vz_effects_face vz_effects_model vz_test_support Qt5::Core
                                                     Qt5::Gui)

# A plain timing program: the face-mask effect on OpenGL per 1080p frame, tracking taken off, beside the box's
# read-back of the same frame from OpenGL; needs a display with OpenGL (xvfb-run).
if(TARGET vz_effects_vzv2_face_mask)
    add_executable(vz_face_mask_bench face_mask_bench.cpp ffmpeg_cpu.h temporary_home.h
                   ${PROJECT_SOURCE_DIR}/tests/libcore/video/effects/live/live_scene.h)
    target_link_libraries(vz_face_mask_bench PRIVATE vz_base vz_effects_instantiator vz_effects_vzv2_face_mask
                                                     vz_effects_context vz_effects_face vz_effects_model vz_gl_engine
                                                     vz_gl_transfer vz_gl vz_resources_shaders vz_test_support
                                                     Qt5::Core Qt5::Gui)
endif()
