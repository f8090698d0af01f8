// The camera-extension program: serves the virtual camera until it is told to stop.

#include "camera_extension/camera_extension_provider_source.h"
#include "camera_extension/log.h"

#include "platform/cmio/server.h"

#include <pthread.h>
#include <signal.h>

#include <exception>

int main(int, char**)
{
    // Every thread the provider starts inherits the blocked signals, so that only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-write must not end the program.
    signal(SIGPIPE, SIG_IGN);

    try {
        camera_extension::CameraExtensionProviderSource provider(
            camera_extension::CameraExtensionProviderSource::Options::fromEnvironment());
        int received = 0;
        sigwait(&stopSignals, &received);
        camera_extension::logError("Stopping on signal %d", received);
    } catch (platform::cmio::AnotherServerRuns const& error) {
        // Started twice (a login item and a start by hand, say): the first one serves, this one is not needed.
        camera_extension::logInfo("Another camera extension runs already (%s); this one exits", error.what());
        return 0;
    } catch (std::exception const& error) {
        camera_extension::logError("%s", error.what());
        return 1;
    }
    return 0;
}
