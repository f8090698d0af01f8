# Effect packs read from files or bytes, the pinned packs and the favourite effects.
vz_add_library(vz_effects_packs
    SOURCES effect_pack_parser.h effect_pack_parser.cpp pinned_effect_packs.h pinned_effect_packs.cpp
            favorites.h favorites.cpp
    PUBLIC vz_effects_model vz_data_storing Qt5::Core
    PRIVATE vz_effects_files vz_misc vz_log PkgConfig::VZ_EFFECTS_JSONCPP)

# What needs the catalogue: pack downloads, which store what they fetch through it, and group files whose nested
# groups are looked up there.
if(TARGET vz_effects_explorer)
    vz_add_library(vz_effects_downloads
        SOURCES effect_pack_download_manager.h effect_pack_download_manager.cpp
        PUBLIC Qt5::Core
        PRIVATE vz_effects_packs vz_effects_explorer vz_network vz_urls vz_web_api_roots vz_misc vz_log
            Qt5::Network)
    vz_add_library(vz_effects_groups
        SOURCES group_effect_file_creation.cpp
        PUBLIC vz_effects_files
        PRIVATE vz_effects_explorer vz_effects_model)
endif()
