#pragma once

#include <QByteArray>

namespace core::license {

// Whether the last 256 bytes of the data are an RSA signature (PKCS#1 v1.5 over SHA-256) of everything before them,
// made with the private half of the build's verification key. The key is a 2048-bit RSA public key that the build
// embeds (VZ_VZV1_PUBLIC_KEY_FILE in libcore/license/CMakeLists.txt); a key of another size or kind is treated as
// missing, so nothing verifies. Data of 256 bytes or less is never signed. Keeps no state: safe on any thread.
bool isDataSigned(unsigned char const* data, unsigned long size);
bool isDataSigned(QByteArray const& data);

} // namespace core::license
