# Effect identity, the base class of live effects, categories and description records.
vz_add_test(effects_model_test
    SOURCES effect_hash_test.cpp abstract_effect_test.cpp info_test.cpp
    LIBS vz_effects_model Qt5::Core Qt5::Gui)
# The area an object effect takes in the frame, moved and resized with the pointer.
vz_add_test(effects_dragged_area_test SOURCES dragged_area_test.cpp LIBS vz_effects_model Qt5::Core Qt5::Gui Qt5::Widgets)

# vzv2 packages, group files and the description reader, each checked against packages that outside tools make and
# read (python3's zipfile and json, unzip, base64, md5sum).
vz_add_test(effects_vzv2_reader_test
    SOURCES vzv2_reader_test.cpp package_fixtures.h
    LIBS vz_effects_files vz_effects_model vz_misc Qt5::Core Qt5::Gui)
vz_add_test(effects_vzv2_writer_test
    SOURCES effect_creator_test.cpp package_fixtures.h
    LIBS vz_effects_files vz_effects_model vz_misc Qt5::Core Qt5::Gui)
vz_add_test(effects_group_file_test
    SOURCES group_effect_file_test.cpp package_fixtures.h
    LIBS vz_effects_files vz_effects_model vz_misc Qt5::Core Qt5::Gui)
vz_add_test(effects_info_loader_test
    SOURCES info_loader_test.cpp package_fixtures.h
    LIBS vz_effects_files vz_effects_model vz_misc Qt5::Core Qt5::Gui)

# First use of the shared tables and package work from several threads at once.
vz_add_test(effects_concurrency_test CONCURRENCY
    SOURCES effects_concurrency_test.cpp
    LIBS vz_effects_files vz_effects_model vz_misc Qt5::Core Qt5::Gui)

# The description reader with the older formats, where the build has their readers: packages made by the scripts of
# their own tests.
if(TARGET vz_effects_vzv1)
    set(vz_effects_formats_defines)
    set(vz_effects_formats_libs)
    if(TARGET vz_effects_vze)
        list(APPEND vz_effects_formats_defines VZ_EFFECTS_HAVE_VZE)
        list(APPEND vz_effects_formats_libs vz_effects_vze_build_values)
    endif()
    vz_add_test(effects_info_loader_formats_test
        SOURCES info_loader_formats_test.cpp
        LIBS vz_effects_files vz_effects_vzv1 vz_license vz_effects_model vz_misc vz_misc_build_values
             ${vz_effects_formats_libs} Qt5::Core Qt5::Gui
        DEFINES ${vz_effects_formats_defines})
endif()
