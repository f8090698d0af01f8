#pragma once

#include "libcore/log/channel.h"

#include <QString>

namespace core::gl {

class Functions;

// Reads glGetError until it reports no error; logs each code and returns true when there was one. False for a null
// table. An error stays with OpenGL until it is read, so a check reports whatever happened since the last read:
// clear the errors first when the step checked must not answer for earlier calls.
bool checkError(Functions* functions);
// Reads and drops every error still pending, logging each as a warning; the number dropped (0 for a null table).
int clearErrors(Functions* functions);
// The log channel of the OpenGL error probes.
vz::log::Channel logName();
// Bytes per pixel of a pixel data format; 4 for a format it does not know.
int getFormatPixelSize(unsigned format);
// GL_UNSIGNED_INT_8_8_8_8_REV for 4-byte formats, else GL_UNSIGNED_BYTE.
unsigned getOptimalPixelType(unsigned format);
// The name of a pixel data format, for logs; "UNKNOWN" for others.
QString GLenumToString(unsigned value);

} // namespace core::gl
