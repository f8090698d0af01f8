# The flat layers a face mask paints over the whole frame before and after the mask, read from "properties.json".
if(TARGET vz_effects_vzv2_face)
    vz_add_library(vz_effects_grounds
        SOURCES face_mask/blank_ground.h face_mask/blank_ground.cpp
                face_mask/grounds_applier.h face_mask/grounds_applier.cpp
        PUBLIC PkgConfig::VZ_EFFECTS_JSONCPP Qt5::Core Qt5::Gui
        PRIVATE vz_effects_vzv2_face)
endif()
