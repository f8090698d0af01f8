# The background library: the local catalogue of built-in, user and downloaded backgrounds, the web service's
# list of downloadable ones and their downloads into the catalogue.
vz_add_library(vz_background_library
    SOURCES background_explorer.h background_explorer.cpp
            downloadable_backgrounds_explorer.h downloadable_backgrounds_explorer.cpp
            background_download_manager.h background_download_manager.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_misc vz_network vz_web_api)
