#pragma once

#include <initializer_list>

// The thread roles the engine can assert on. This build keeps no registry: registering does nothing and no
// thread is ever reported as one of the roles.
namespace core::assert {

enum class Thread : int
{
    UI = 1,
    Video = 2,
};

void registerThread(Thread thread);
bool isCurrentThread(std::initializer_list<Thread> threads);

} // namespace core::assert
