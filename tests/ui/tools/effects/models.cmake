# The effects panel's models of the catalogue's packs and effects and of one effect stack, on a real engine root
# with the effects the test adds.
vz_add_test(ui_tools_effects_models_test TIMEOUT 120
    SOURCES ${PROJECT_SOURCE_DIR}/tests/core/facade/effect_catalog_fixture.h effect_models_test.cpp
        effect_instance_model_test.cpp
    LIBS vz_ui_tools_effects_models vz_ui_common_helpers vz_facades vz_core_root vz_virtual_device
         vz_core_video_driver vz_video_core vz_box_collection vz_box vz_layer vz_objects vz_object_controller
         vz_effects_stack vz_effects_model vz_effects_explorer vz_settings_types vz_settings vz_misc vz_log
         vz_test_support Qt5::Core Qt5::Gui Qt5::Test)
