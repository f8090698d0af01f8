# The face tracker: dlib's face detector and landmark model behind small types of our own (only
# face_detection.cpp sees dlib, whose headers are slow to compile), the per-frame tracking and the face context of a
# box, with the landmark tuning compiled in as ":/shape_predictor.json".
find_package(PkgConfig REQUIRED)
# dlib.pc names its own dependencies (BLAS, LAPACK, libpng...) as plain paths, which pkg-config hands over as linker
# options ahead of the objects; they are linked as libraries instead.
pkg_check_modules(VZ_DLIB REQUIRED IMPORTED_TARGET dlib-1)
qt5_add_resources(vz_face_resources ${CMAKE_CURRENT_SOURCE_DIR}/face/face.qrc)
set_source_files_properties(${vz_face_resources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

vz_add_library(vz_effects_face
    SOURCES face/face_object.h face/face_description.h face/face_detection.h face/face_detection.cpp
            face/background_task.h face/background_task.cpp face/face_detector_wrapper.h face/face_detector_wrapper.cpp
            face/shape_predictor_capsule.h face/shape_predictor_capsule.cpp
            face/face_source.h face/face_source.cpp
            face/face_effect_context.h face/face_effect_context.cpp ${vz_face_resources}
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_misc vz_log PkgConfig::VZ_DLIB ${VZ_DLIB_LDFLAGS_OTHER} PkgConfig::VZ_EFFECTS_JSONCPP)
# dlib's headers are compiled once, in their own unit.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/face/face_detection.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
# The classic face detector, the fallback for the eyes, joins when its library is part of the build.
target_link_libraries(vz_effects_face PRIVATE $<TARGET_NAME_IF_EXISTS:vz_effects_classic_face>)
target_compile_definitions(vz_effects_face PRIVATE $<$<TARGET_EXISTS:vz_effects_classic_face>:VZ_HAVE_CLASSIC_FACE>)
# The AddressSanitizer tree checks our code in that unit, not dlib's templates (cmake/asan-ignore.txt says why).
if(VZ_SANITIZE STREQUAL "address")
    set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/face/face_detection.cpp APPEND PROPERTY COMPILE_OPTIONS
                 -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/asan-ignore.txt)
endif()
