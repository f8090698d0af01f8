#pragma once

// The process-wide registry of OpenGL function tables (one per QOpenGLContext, owned here) and of the context that
// code on each thread uses (not owned). Every function but initialize() needs the registry to exist, between
// initialize() at start-up and deinitialize() at shutdown; all of them may be called from any thread.

#include <QSurfaceFormat>

class QOpenGLContext;
class QThread;

namespace core::gl {

class Functions;
class OffscreenContext;

// The version and renderable type asked for first when a context is created.
struct OpenGLInfo
{
    int major = 3;
    int minor = 3;
    QSurfaceFormat::RenderableType renderableType = QSurfaceFormat::OpenGL;
};

void initialize();
// Before the application object exists: OpenGL 3.3 core as the default format of every surface and context, and
// contexts sharing their objects, as the program starts and every program that draws as it does.
void setApplicationDefaults();
// Whether the registry exists, between initialize() and deinitialize().
bool isInitialized();
// Deletes every function table, then the registry.
void deinitialize();

// Null for a null context; otherwise the context's table, built on the first request, which must be made while
// that context is current on the calling thread. Later requests give the same table.
Functions* getFunctions(QOpenGLContext* context);
void freeFunctions(QOpenGLContext* context);

// Replaces any earlier entry of the thread.
void registerContext(OffscreenContext* context, QThread* thread);
void unregisterContext(QThread* thread);
// The thread's entry, or null.
OffscreenContext* currentContext(QThread* thread);
// The entry of the application object's thread, or null.
OffscreenContext* uiSharedContext();

OpenGLInfo openglInfo();

} // namespace core::gl
