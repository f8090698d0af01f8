# The queue that runs the remote-control commands on the engine root, one per turn of the UI event loop.
vz_add_library(vz_api_processor
    SOURCES command_processor.h command_processor.cpp
    PUBLIC vz_api_model Qt5::Core)
