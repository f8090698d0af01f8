#pragma once

#include <QString>

namespace core::video::effects {

// The Haar cascades of the classic face detector are compiled into the program as the resources
// ":/opencv/haarcascade_frontalface_alt.xml" (faces) and ":/opencv/eye_8.xml" (eyes); whoever copies them into
// core::misc::openCvCascadesFolder() calls this first, since a static library's resources are only linked into a
// program that asks for them. Safe to call more than once and from any thread. False when the build had no cascade
// files to compile in.
bool registerFaceCascadeResources();

inline QString faceCascadeResource()
{
    return QStringLiteral(":/opencv/haarcascade_frontalface_alt.xml");
}

inline QString eyeCascadeResource()
{
    return QStringLiteral(":/opencv/eye_8.xml");
}

} // namespace core::video::effects
