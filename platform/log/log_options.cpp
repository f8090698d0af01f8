/*
 * Turns a client's argument string into a ClientOptions. The string is cut into items, each item
 * is split at its first '=', and its value is checked before it is stored over the default, so a
 * later item replaces an earlier one of the same name. The number helpers report failure as
 * nullopt and leave the wording to the caller; the argument parser throws std::invalid_argument
 * instead. Between the helpers the items are views into the caller's string, and only values that
 * are kept are copied.
 */
#include "platform/log/log_options.h"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <vector>

namespace platform::log {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, so a plain char holding a
        // byte above 0x7f must go through unsigned char first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Digits only: a sign, a blank or an empty text gives nullopt.
std::optional<std::uint64_t> parseDigits(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        unsigned const digit = static_cast<unsigned>(c - '0');
        // Tested before the multiplication, which would wrap silently. With value
        // 1844674407370955161 a digit of 5 just reaches the 64-bit maximum and passes; a digit of
        // 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A quote counts only at the start of an item. "/P7.Dir=/a b" quoted as a whole is one item; with
// the quote placed after the '=' it would be cut at the space.
std::vector<std::string_view> splitItems(std::string_view arguments)
{
    std::vector<std::string_view> items;
    std::size_t i = 0;
    while (i < arguments.size()) {
        if (std::isspace(static_cast<unsigned char>(arguments[i]))) {
            ++i;
            continue;
        }
        if (arguments[i] == '"') {
            std::size_t const close = arguments.find('"', i + 1);
            if (close == std::string_view::npos)
                throw std::invalid_argument("log arguments: unterminated quote in " + std::string(arguments.substr(i)));
            // There is no escape inside quotes. An empty pair gives an empty item, which
            // parseClientArguments refuses.
            items.push_back(arguments.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t end = i;
        while (end < arguments.size() && !std::isspace(static_cast<unsigned char>(arguments[end])))
            ++end;
        items.push_back(arguments.substr(i, end - i));
        i = end;
    }
    return items;
}

// Being noreturn matters: callers dereference their optional right after the check that leads
// here.
[[noreturn]] void badValue(std::string_view option, std::string_view value, char const* expected)
{
    throw std::invalid_argument("log arguments: " + std::string(option) + " has the value \"" + std::string(value) +
                                "\", expected " + expected);
}

} // namespace

std::optional<std::uint64_t> parseSize(std::string_view text)
{
    // The bare "b" must stay last, since every other suffix ends in b too: tried first, it would
    // leave "10k" of "10kb" and the digits would be refused.
    static constexpr struct
    {
        char const* suffix;
        std::uint64_t factor;
    } units[] = {{"kb", 1024ull}, {"mb", 1024ull * 1024}, {"gb", 1024ull * 1024 * 1024}, {"b", 1}};

    for (auto const& unit : units) {
        std::string_view const suffix(unit.suffix);
        if (text.size() <= suffix.size() || !equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix))
            continue;
        auto const number = parseDigits(text.substr(0, text.size() - suffix.size()));
        // Dividing the maximum keeps the product below from wrapping: 17179869183gb still fits,
        // 17179869184gb would be 2^64 and gives nullopt.
        if (!number || *number > std::numeric_limits<std::uint64_t>::max() / unit.factor)
            return std::nullopt;
        return *number * unit.factor;
    }
    return std::nullopt;
}

ClientOptions parseClientArguments(std::string_view arguments)
{
    ClientOptions options;
    for (std::string_view const item : splitItems(arguments)) {
        // Only the first '=' separates, so a folder may contain others.
        std::size_t const equals = item.find('=');
        if (item.empty() || item.front() != '/' || equals == std::string_view::npos)
            throw std::invalid_argument("log arguments: \"" + std::string(item) +
                                        "\" is not of the form /Option=value");
        std::string_view const option = item.substr(0, equals);
        std::string_view const value = item.substr(equals + 1);

        if (option == "/P7.Dir") {
            if (value.empty())
                badValue(option, value, "a folder");
            options.folder = std::string(value);
        } else if (option == "/P7.Name") {
            if (value.empty() || value.find('/') != std::string_view::npos || value == "." || value == "..")
                badValue(option, value, "a file name prefix without '/'");
            options.name = std::string(value);
        } else if (option == "/P7.Roll") {
            auto const size = parseSize(value);
            if (!size || *size == 0)
                badValue(option, value, "a size such as 10mb, 512kb or 1000b");
            options.rollBytes = *size;
        } else if (option == "/P7.Files") {
            auto const count = parseDigits(value);
            // The upper bound also makes the cast to int below lossless.
            if (!count || *count < 1 || *count > 100000)
                badValue(option, value, "a number of files from 1 to 100000");
            options.maxFiles = static_cast<int>(*count);
        } else if (option == "/P7.Sink") {
            if (!equalsIgnoringCase(value, "FileBin"))
                badValue(option, value, "FileBin, the only sink");
        } else if (option == "/P7.Flush") {
            auto const ms = parseDigits(value);
            if (!ms || *ms < 1 || *ms > 3600 * 1000)
                badValue(option, value, "milliseconds from 1 to 3600000");
            options.flushDelay = std::chrono::milliseconds(*ms);
        }
        // Options of other sinks and features are not ours to judge; they are left alone.
    }
    return options;
}

} // namespace platform::log
