#include "libcore/misc/assert.h"

namespace core::assert {

void registerThread(Thread) {}

bool isCurrentThread(std::initializer_list<Thread>)
{
    return false;
}

} // namespace core::assert
