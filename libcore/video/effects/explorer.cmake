# The catalogue of the user's effects: the effect records of the state database kept in step with the effects
# folder, single effects and whole packs added to it, and its packs.
vz_add_library(vz_effects_explorer
    SOURCES explorer.h explorer_p.h explorer.cpp explorer_adding.cpp explorer_packs.cpp
    PUBLIC vz_effects_model vz_effects_packs Qt5::Core
    PRIVATE vz_effects_files vz_effects_resolver vz_state_storage vz_misc vz_log vz_feature)
# The cascades the classic face detector reads are copied out at start-up; a build without that detector's library
# starts without them.
if(TARGET vz_effects_classic_face)
    target_link_libraries(vz_effects_explorer PRIVATE vz_effects_classic_face)
    target_compile_definitions(vz_effects_explorer PRIVATE VZ_EXPLORER_FACE_CASCADES)
endif()
