# The painters that draw a title into the frames of its box and play its entrance and exit: the base with the
# timing and the title at rest, the null, plain and custom painters, and the factory. The key-frame painters'
# fragment, included after this one, adds its sources to this library; the factory needs them, so it joins once
# that fragment is there.
if(TARGET vz_title_drawing AND TARGET vz_title_package)
    set(vz_title_painters_sources
        animation_painter_abstract.h animation_painter_abstract.cpp
        null_painter.h null_painter.cpp
        animation_none_painter.h animation_none_painter.cpp
        animation_custom_painter.h animation_custom_painter.cpp)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/key_frame_painters.cmake)
        list(APPEND vz_title_painters_sources painter_factory.h painter_factory.cpp)
    endif()
    vz_add_library(vz_title_painters
        SOURCES ${vz_title_painters_sources}
        PUBLIC vz_title_records Qt5::Svg
        PRIVATE vz_title_drawing vz_title_package vz_video vz_misc vz_log)
endif()
