# The transitions and the blur painter of the Vulkan back-end: their arithmetic without a device.
vz_add_test(metal_transition_geometry_test
    SOURCES transition_geometry_test.cpp ${PROJECT_SOURCE_DIR}/libcore/video/metal/transitions/transition_geometry.cpp
    LIBS Qt5::Core)
