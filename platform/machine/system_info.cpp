#include "platform/machine/system_info.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform::machine {

namespace {

bool readFile(std::string const& path, std::string* content)
{
    // A folder opens like a file and reads as nothing; it is no file to read.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    *content = out.str();
    return true;
}

std::string trim(std::string const& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// os-release values follow shell quoting: single quotes keep everything, double quotes and bare words take
// backslash escapes.
std::string unquote(std::string const& value)
{
    std::string result;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char const c = value[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                result += c;
        } else if (c == '\\' && i + 1 < value.size()) {
            result += value[++i];
        } else if (c == quote) {
            quote = 0;
        } else if (!quote && (c == '"' || c == '\'')) {
            quote = c;
        } else {
            result += c;
        }
    }
    return result;
}

std::string jsonString(std::string const& text)
{
    std::string result = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            result += escaped;
        } else {
            result += char(c);
        }
    }
    return result + "\"";
}

std::string firstLine(std::string const& text)
{
    return trim(text.substr(0, text.find('\n')));
}

} // namespace

std::string kernelRelease()
{
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return name.release;
}

std::string osReleaseValue(std::string const& key, std::string const& root)
{
    // The first file that exists is the one that counts, as os-release(5) says.
    std::string content;
    if (!readFile(root + "/etc/os-release", &content) && !readFile(root + "/usr/lib/os-release", &content))
        return {};
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t const equals = line.find('=');
        if (equals == std::string::npos || trim(line.substr(0, equals)) != key)
            continue;
        return unquote(trim(line.substr(equals + 1)));
    }
    return {};
}

bool parseReleaseNumbers(std::string const& release, int* major, int* minor, int* patch)
{
    int numbers[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (pos >= release.size() || !std::isdigit(static_cast<unsigned char>(release[pos]))) {
            if (i == 0)
                return false;
            break;
        }
        long value = 0;
        while (pos < release.size() && std::isdigit(static_cast<unsigned char>(release[pos]))) {
            value = value * 10 + (release[pos] - '0');
            if (value > 1000000)
                value = 1000000;
            ++pos;
        }
        numbers[i] = int(value);
        if (pos >= release.size() || release[pos] != '.')
            break;
        ++pos;
    }
    *major = numbers[0];
    *minor = numbers[1];
    *patch = numbers[2];
    return true;
}

bool hardwareReport(std::string* json, std::string const& root)
{
    std::string vendor;
    std::string product;
    bool const hasVendor = readFile(root + "/sys/class/dmi/id/sys_vendor", &vendor);
    bool const hasProduct = readFile(root + "/sys/class/dmi/id/product_name", &product);
    std::string model = firstLine(vendor);
    std::string const productName = firstLine(product);
    if (!productName.empty())
        model += (model.empty() ? "" : " ") + productName;

    std::string cpuinfo;
    bool const hasCpuinfo = readFile(root + "/proc/cpuinfo", &cpuinfo);
    std::string processor;
    bool hasProcessor = false;
    std::istringstream lines(cpuinfo);
    std::string line;
    while (hasCpuinfo && std::getline(lines, line)) {
        std::size_t const colon = line.find(':');
        if (colon != std::string::npos && trim(line.substr(0, colon)) == "model name") {
            processor = trim(line.substr(colon + 1));
            hasProcessor = true;
            break;
        }
    }

    if (!hasVendor && !hasProduct && !hasCpuinfo)
        return false;
    std::string record;
    if (hasVendor || hasProduct)
        record += "\"machine_model\":" + jsonString(model);
    if (hasProcessor)
        record += std::string(record.empty() ? "" : ",") + "\"cpu_type\":" + jsonString(processor);
    *json = "{\"SPHardwareDataType\":[{" + record + "}]}";
    return true;
}

} // namespace platform::machine
