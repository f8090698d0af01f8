#include "libcore/network/curl_trace.h"

#include "libcore/log/logger.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>

namespace core::network {

namespace {

bool startsWithNoCase(std::string const& text, char const* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string redactHeaderLine(std::string const& line)
{
    static char const* const kSecretHeaders[] = {"authorization:", "proxy-authorization:", "cookie:", "set-cookie:"};
    for (char const* h : kSecretHeaders) {
        if (startsWithNoCase(line, h)) {
            std::string name = line.substr(0, std::char_traits<char>::length(h));
            std::string end;
            if (!line.empty() && line.back() == '\n')
                end = line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
            return name + " <redacted>" + end;
        }
    }
    return line;
}

void writeTrace(curl_infotype kind, char* data, size_t size)
{
    std::string const block(data, size);
    std::string out;
    // An outgoing header block comes in one piece; redact line by line.
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        end = end == std::string::npos ? block.size() : end + 1;
        out += redactTraceLine(kind, block.substr(start, end - start));
        start = end;
    }
    char const* prefix = kind == CURLINFO_TEXT ? "* " : kind == CURLINFO_HEADER_IN ? "< " : "> ";
    std::fprintf(stderr, "%s%s", prefix, out.c_str());
    if (!out.empty() && out.back() != '\n')
        std::fputc('\n', stderr);
}

int trace(CURL*, curl_infotype kind, char* data, size_t size, void*)
{
    if (kind != CURLINFO_TEXT && kind != CURLINFO_HEADER_IN && kind != CURLINFO_HEADER_OUT)
        return 0;
    try {
        writeTrace(kind, data, size);
    } catch (...) {
        // Nothing may unwind through libcurl. libcurl gives a trace no way to stop the transfer, and a line
        // left out of a diagnostic does not spoil it, so the transfer goes on without that line.
        std::fputs("* <trace line lost>\n", stderr);
    }
    return 0;
}

} // namespace

std::string redactTraceLine(int kind, std::string const& line)
{
    if (kind == CURLINFO_HEADER_OUT || kind == CURLINFO_HEADER_IN)
        return redactHeaderLine(line);
    if (kind == CURLINFO_TEXT) {
        // e.g. "Proxy auth using Basic with user 'alice'"
        static std::regex const user("(user ')[^']*(')", std::regex::icase);
        return std::regex_replace(line, user, "$1<redacted>$2");
    }
    return line;
}

void setRedactedVerboseTrace(void* curl)
{
    // The standard error stream is the user's: the trace is written there only when the program runs verbose.
    if (!curl || !P7::Logger::verbose())
        return;
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &trace);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
}

} // namespace core::network
