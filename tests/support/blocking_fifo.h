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

    // Runs the work on a thread of its own until it ends; true when it never opened the FIFO. A reader blocked in
    // an open of it is seen at once, as a writer's open that does not block then succeeds: every such open is let
    // through (the writer comes and goes, so the reader sees an empty file), and the answer is false.
    bool endsWithoutOpening(std::function<void()> work) const
    {
        std::future<void> done = std::async(std::launch::async, std::move(work));
        bool opened = false;
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            int const writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
                opened = true;
            }
        }
        done.get();
        return !opened;
    }

private:
    std::string m_path;
    bool m_made = false;
};

} // namespace test_support
