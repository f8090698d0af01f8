#include "libcore/misc/thumbnail/provider.h"

namespace core::misc::thumbnail {

namespace {
Provider* instance = nullptr;
}

Provider* Provider::provider()
{
    if (!instance)
        instance = new Provider;
    return instance;
}

void Provider::destroyProvider()
{
    delete instance;
    instance = nullptr;
}

bool Provider::exists()
{
    return instance != nullptr;
}

} // namespace core::misc::thumbnail
