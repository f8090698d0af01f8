# The face mask of vzv2 packages: the mask and the deformations laid on the tracked face by the OpenGL renderer,
# with the mesh's border ring and the package's grounds.
if(TARGET vz_effects_face_mask_renderer AND TARGET vz_effects_grounds)
    vz_add_library(vz_effects_vzv2_face_mask
        SOURCES vzv2/face/face_mask_effect.h vzv2/face/face_mask_effect.cpp
        PUBLIC vz_effects_model Qt5::Core Qt5::Gui
        PRIVATE vz_effects_vzv2_face vz_effects_face_mask_renderer vz_effects_grounds vz_effects_face_mesh
                vz_effects_context vz_effects_face vz_effects_files vz_metrics vz_misc vz_log)
endif()
