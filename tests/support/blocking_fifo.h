#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>

namespace test_support {

// A FIFO nobody writes to, to show whether some work opens the file it is named by: opening it for reading blocks
// until a writer comes, so work that opens it does not end. The FIFO goes with the object.
class BlockingFifo
{
public:
    explicit BlockingFifo(std::string path) : m_path(std::move(path)) { m_made = ::mkfifo(m_path.c_str(), 0600) == 0; }
    ~BlockingFifo() { ::unlink(m_path.c_str()); }
    BlockingFifo(BlockingFifo const&) = delete;
    BlockingFifo& operator=(BlockingFifo const&) = delete;

    bool made() const { return m_made; }
    std::string const& path() const { return m_path; }

    // Runs the work on a thread of its own. True when it ends within the wait, so it never opened the FIFO. When
    // it does not, it is blocked in an open of the FIFO: every open it makes is then let through (a writer comes
    // and goes at once, so the reader sees an empty file) until it ends, and the answer is false.
    bool endsWithoutOpening(std::function<void()> work,
                            std::chrono::milliseconds wait = std::chrono::milliseconds(10000)) const
    {
        std::future<void> done = std::async(std::launch::async, std::move(work));
        if (done.wait_for(wait) == std::future_status::ready) {
            done.get();
            return true;
        }
        while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            int const writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        done.get();
        return false;
    }

private:
    std::string m_path;
    bool m_made = false;
};

} // namespace test_support
