# Effect packs read from files or bytes, the pinned packs and the favourite effects.
vz_add_library(vz_effects_packs
    SOURCES effect_pack_parser.h effect_pack_parser.cpp pinned_effect_packs.h pinned_effect_packs.cpp
            favorites.h favorites.cpp
    PUBLIC vz_effects_model vz_data_storing Qt5::Core
    PRIVATE vz_effects_files vz_misc vz_log PkgConfig::VZ_EFFECTS_JSONCPP)
