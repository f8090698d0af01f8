/*
 * Reads a log folder back for tests, either as parsed records or as raw text. Both forms pick
 * files with logFiles and load them whole with readFile; the waiting readRecords polls the plain
 * one, while textLoggedInto first waits for the shared trace to go and then for the text to stop
 * changing. Nothing is cached, so each poll reads the disk again.
 */
#include "tests/support/log_reader.h"
#include "tests/support/log_capture.h"

#include "platform/log/p7.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace test_support {

std::vector<std::filesystem::path> logFiles(std::filesystem::path const& folder, std::string const& prefix)
{
    std::vector<std::filesystem::path> files;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string const name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".log" && name.rfind(prefix, 0) == 0)
            files.push_back(entry.path());
    }
    // Directory iteration has no defined order, so the order of the records rests on this sort.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<LogRecord> parseRecords(std::string const& content)
{
    std::vector<LogRecord> records;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        LogRecord record;
        std::string* fields[] = {&record.time,     &record.level,    &record.thread, &record.module,
                                 &record.position, &record.function, &record.text};
        std::size_t start = 0;
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            // The last field looks for no tab and takes the rest of the line, so tabs inside a
            // message survive. A line with fewer tabs fills the leading fields and leaves the
            // others empty: "a\tb" sets time and level only.
            std::size_t const tab = i + 1 < std::size(fields) ? line.find('\t', start) : std::string::npos;
            *fields[i] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (tab == std::string::npos) {
                start = line.size();
                break;
            }
            start = tab + 1;
        }
        records.push_back(record);
    }
    return records;
}

std::vector<LogRecord> readRecords(std::filesystem::path const& folder, std::string const& prefix)
{
    std::vector<LogRecord> records;
    for (auto const& file : logFiles(folder, prefix)) {
        auto const more = parseRecords(readFile(file));
        records.insert(records.end(), more.begin(), more.end());
    }
    return records;
}

std::vector<LogRecord> readRecords(std::filesystem::path const& folder, std::string const& prefix, std::size_t atLeast,
                                   int timeoutMs)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<LogRecord> records = readRecords(folder, prefix);
        // The files are read before the clock is checked, so even a timeout of 0 reads once. After
        // a timeout the result may hold fewer than atLeast records.
        if (records.size() >= atLeast || std::chrono::steady_clock::now() >= deadline)
            return records;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::size_t countText(std::vector<LogRecord> const& records, std::string const& text)
{
    return static_cast<std::size_t>(
        std::count_if(records.begin(), records.end(), [&](LogRecord const& r) { return r.text == text; }));
}

std::string textLoggedInto(std::filesystem::path const& folder)
{
    using namespace std::chrono_literals;
    auto const deadline = std::chrono::steady_clock::now() + 3s;
    // A thread that was logging as the logger went may still hold its trace; its last reference writes the
    // buffered records out.
    while (std::chrono::steady_clock::now() < deadline) {
        platform::log::ITrace* const trace = P7_Get_Shared_Trace(P7::Logger::_GeneralLogTraceName);
        if (!trace)
            break;
        // The lookup's own reference has to go back before the sleep, or this loop would itself
        // keep the trace alive.
        trace->release();
        std::this_thread::sleep_for(5ms);
    }
    // And the files are complete once they stop growing.
    auto const read = [&] {
        std::string text;
        for (auto const& file : logFiles(folder))
            text += readFile(file);
        return text;
    };
    std::string text = read();
    // Two equal readings 20 ms apart count as complete. The deadline is shared with the loop
    // above; once it has passed, one more reading is made and returned as it is.
    for (;;) {
        std::this_thread::sleep_for(20ms);
        std::string again = read();
        if (again == text || std::chrono::steady_clock::now() >= deadline)
            return again;
        text = std::move(again);
    }
}

} // namespace test_support
