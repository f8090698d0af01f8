#pragma once

#include <QString>

namespace core::gl {

class Functions;

// Reads glGetError; logs a non-zero code and returns true. False for a null table.
bool checkError(Functions* functions);
// The log module of the OpenGL error probes.
QString logName();
// Bytes per pixel of a pixel data format; 4 for a format it does not know.
int getFormatPixelSize(unsigned format);
// GL_UNSIGNED_INT_8_8_8_8_REV for 4-byte formats, else GL_UNSIGNED_BYTE.
unsigned getOptimalPixelType(unsigned format);
// The name of a pixel data format, for logs; "UNKNOWN" for others.
QString GLenumToString(unsigned value);

} // namespace core::gl
