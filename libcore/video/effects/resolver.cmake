# What an effect needs beyond the program before it can run (OpenGL 3.3 and the landmark model for face masks,
# their members' needs for groups), and the download of that model.
vz_add_library(vz_effects_resolver
    SOURCES dependency_resolver.h dependency_resolver.cpp
    PUBLIC vz_effects_model vz_network Qt5::Core Qt5::Gui
    PRIVATE vz_effects_explorer vz_effects_files vz_urls vz_misc vz_log)
foreach(vz_resolver_format vzv1 vze)
    if(TARGET vz_effects_${vz_resolver_format})
        string(TOUPPER ${vz_resolver_format} vz_resolver_format_upper)
        target_link_libraries(vz_effects_resolver PRIVATE vz_effects_${vz_resolver_format})
        target_compile_definitions(vz_effects_resolver PRIVATE VZ_RESOLVER_HAVE_${vz_resolver_format_upper})
    endif()
endforeach()
