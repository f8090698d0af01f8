# The layers' facade on a real engine root: listing, commands, signals, refused identities.
vz_add_test(facade_layers_test TIMEOUT 120 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_source vz_source_info vz_object_controller vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test
         vz_pdf)

# Moving a layer through the facade while the settings store is slow: the video thread keeps its frame rate. The
# frame times are measured against the wall clock, so it runs alone.
vz_add_test(facade_layers_slow_store_test CONCURRENCY TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_slow_store_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_source vz_source_info vz_settings vz_misc vz_log vz_test_support Qt5::Core Qt5::Gui
         Qt5::Test)
if(TEST facade_layers_slow_store_test.FacadeSlowStore)
    set_tests_properties(facade_layers_slow_store_test.FacadeSlowStore PROPERTIES RUN_SERIAL TRUE)
endif()

# What the overlay controls of documents and presentations reach through the layers' facade: a PDF's view and a
# presentation's slides and slide show, converted by a stand-in office program.
vz_add_test(facade_layers_documents_test TIMEOUT 120 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_documents_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_source vz_source_info vz_presentation vz_platform_presentation vz_settings vz_misc
         vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test vz_pdf)

# The movie controls' part of the layers' facade: looping mode, volume and a source that failed.
vz_add_test(facade_layers_movie_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_movie_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_source vz_source_info vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)

# A layer's colour adjustment, corner radius and opacity through the layers' facade on a real engine root.
vz_add_test(facade_layers_palette_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_palette_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_video vz_settings vz_misc vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test)

# What the video player settings reach through the layers' facade: a layer's playlist mode and its player's shuffle.
vz_add_test(facade_layers_player_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_player_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_video vz_settings vz_misc vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test)
# Whether a layer is at its source's own size, through the layers' facade on a real engine root that composes frames.
vz_add_test(facade_layers_settings_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_settings_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_video vz_settings vz_misc vz_log vz_test_support Qt5::Core Qt5::Gui Qt5::Test)

# What the source properties dialog reaches through the layers' facade: a source's crop and picture, the player held.
vz_add_test(facade_layers_crop_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_crop_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_source vz_source_info vz_video vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test)
# The same picture read back from the OpenGL back-end, on an X display of its own.
vz_add_test(facade_layers_crop_gl_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/layers_crop_gl_test.cpp
    LIBS vz_facades vz_core_root vz_virtual_device vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer
         vz_player vz_playlist vz_source vz_source_info vz_video vz_settings vz_misc vz_log vz_test_support
         Qt5::Core Qt5::Gui Qt5::Test
    XVFB)
