# The titles of a lower third object through the objects facade, for the title editors, with their reports.
vz_add_test(facade_objects_titles_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/objects_titles_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_objects vz_object_controller vz_lower_third vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test
    ENV VZ_TITLE_PACKAGES=${CMAKE_BINARY_DIR}/shared/UserAppData/lowers
    DEPENDS vz_title_packages)
