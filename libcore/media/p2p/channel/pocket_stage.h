#pragma once

// The records and the callback class of the peer-to-peer transport plug-in, as the engine sees them. They are
// defined once, with the plug-in's entry points, in the platform layer.

#include "platform/p2p/pocket_stage_interface.h"
