# Any effect file made a live effect, tried as each package format in turn; the stacks' background factory; the
# vzv2 kinds and the group effect, whose members are built the same way.
vz_add_library(vz_effects_instantiator
    SOURCES instantiator.h instantiator.cpp vzv2/instantiate.h vzv2/instantiate.cpp
            vzv2/group_effect.h vzv2/group_effect.cpp
    PUBLIC vz_effects_model Qt5::Core Qt5::Gui
    PRIVATE vz_effects_files vz_effects_vzv2_objects vz_effects_vzv2_face vz_effects_explorer vz_misc vz_log)
# The kinds this build has.
foreach(vz_instantiator_part vzv2_face_mask vzv1_effects vze_effects)
    if(TARGET vz_effects_${vz_instantiator_part})
        string(TOUPPER ${vz_instantiator_part} vz_instantiator_part_upper)
        target_link_libraries(vz_effects_instantiator PRIVATE vz_effects_${vz_instantiator_part})
        target_compile_definitions(vz_effects_instantiator PRIVATE VZ_INSTANTIATOR_HAVE_${vz_instantiator_part_upper})
    endif()
endforeach()
