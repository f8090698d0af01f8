// The meta objects of the background library's shared interfaces.

#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

#include "moc_i_background_info.cpp"
#include "moc_i_download_info.cpp"
#include "moc_i_list_item.cpp"
