# The classic face detector: Haar cascades and optical flow on OpenCV 4 (core, imgproc, objdetect, video). Debian's
# OpenCV has no pkg-config file for the modules alone, so the headers and the four libraries are found one by one.
find_path(VZ_OPENCV_INCLUDE_DIR opencv2/objdetect.hpp PATH_SUFFIXES opencv4 REQUIRED)
set(vz_opencv_libraries)
foreach(vz_opencv_module core imgproc objdetect video)
    find_library(VZ_OPENCV_${vz_opencv_module}_LIBRARY opencv_${vz_opencv_module} REQUIRED)
    list(APPEND vz_opencv_libraries ${VZ_OPENCV_${vz_opencv_module}_LIBRARY})
endforeach()

# The cascades of opencv-data are compiled in under the names the catalogue copies them from. They are copied into
# the build tree next to the resource list at configure time, so that the list names them by plain relative paths.
set(VZ_OPENCV_CASCADES_DIR "/usr/share/opencv4/haarcascades" CACHE PATH "Folder of OpenCV's Haar cascade files")
set(vz_cascades_build_dir ${CMAKE_CURRENT_BINARY_DIR}/classic_face_cascades)
set(vz_cascade_resources)
if(EXISTS ${VZ_OPENCV_CASCADES_DIR}/haarcascade_frontalface_alt.xml
   AND EXISTS ${VZ_OPENCV_CASCADES_DIR}/haarcascade_eye.xml)
    foreach(vz_cascade haarcascade_frontalface_alt.xml haarcascade_eye.xml)
        configure_file(${VZ_OPENCV_CASCADES_DIR}/${vz_cascade} ${vz_cascades_build_dir}/${vz_cascade} COPYONLY)
    endforeach()
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/face/classic_face_cascades.qrc
                   ${vz_cascades_build_dir}/classic_face_cascades.qrc COPYONLY)
    qt5_add_resources(vz_cascade_resources ${vz_cascades_build_dir}/classic_face_cascades.qrc)
    set_source_files_properties(${vz_cascade_resources} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
else()
    # The program still builds; the detector then finds no cascades and reports that it cannot be created.
    message(WARNING "No Haar cascades in ${VZ_OPENCV_CASCADES_DIR} (package opencv-data): the classic face detector "
                    "is built without them")
endif()

vz_add_library(vz_effects_classic_face
    SOURCES face/classic_face_detector.h face/classic_face_detector.cpp
            face/classic_face_cascades.h face/classic_face_cascades.cpp ${vz_cascade_resources}
    PUBLIC Qt5::Core Qt5::Gui
    PRIVATE vz_misc vz_log ${vz_opencv_libraries})
target_include_directories(vz_effects_classic_face SYSTEM PRIVATE ${VZ_OPENCV_INCLUDE_DIR})
if(vz_cascade_resources)
    target_compile_definitions(vz_effects_classic_face PRIVATE VZ_CLASSIC_FACE_CASCADES)
endif()
