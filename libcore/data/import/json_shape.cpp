/*
 * Walks a JSON text once, byte by byte, with a stack of open containers in place of a parsed tree.
 * An opening bracket pushes a level and a closing one pops it; each value is counted as it starts,
 * in the total and in the array that directly holds it. An array's length is recorded when it
 * closes directly under the root object.
 */
#include "libcore/data/import/json_shape.h"

#include <cstring>
#include <vector>

namespace core::data {

namespace {

constexpr std::size_t kLongestName = 64;

struct Level
{
    bool array = false;
    std::uint64_t count = 0;
    // For an array that is a member of the root object, its name.
    std::string name;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// For {"a":[1,[2]]} values ends at 5 (object, outer array, 1, inner array, 2) and rootArrays["a"]
// at 2, since the inner array counts there as one element.
JsonShape jsonShapeOf(QByteArray const& text)
{
    JsonShape shape;
    std::vector<Level> levels;
    // In an object, before a member's name.
    bool expectName = false;
    std::string lastRootName;
    char const* p = text.constData();
    char const* const end = p + text.size();
    auto valueStarts = [&] {
        ++shape.values;
        if (!levels.empty() && levels.back().array)
            ++levels.back().count;
    };
    auto inRootObject = [&] { return levels.size() == 1 && !levels.front().array; };

    while (p < end) {
        char const c = *p;
        if (c == '"') {
            bool const isName = expectName;
            bool const keep = isName && inRootObject();
            if (!isName)
                valueStarts();
            std::string name;
            for (++p; p < end && *p != '"'; ++p) {
                // An escaped quote must not end the string, so the character after a backslash is
                // stepped over untested.
                if (*p == '\\' && p + 1 < end)
                    ++p;
                if (keep && name.size() < kLongestName)
                    name.push_back(*p);
            }
            if (keep)
                lastRootName = name;
            expectName = false;
            ++p;
            continue;
        }
        if (c == '/' && p + 1 < end && (p[1] == '/' || p[1] == '*')) {
            bool const line = p[1] == '/';
            for (p += 2; p < end; ++p) {
                if (line ? *p == '\n' : (*p == '*' && p + 1 < end && p[1] == '/'))
                    break;
            }
            p += line ? 1 : 2;
            continue;
        }
        switch (c) {
        case '{':
            valueStarts();
            levels.push_back({false, 0, std::string()});
            expectName = true;
            break;
        case '[':
            // Counted before the push, so the array goes into its parent's count and not into its
            // own.
            valueStarts();
            levels.push_back({true, 0, inRootObject() ? lastRootName : std::string()});
            break;
        case '}':
        case ']':
            if (!levels.empty()) {
                Level const done = std::move(levels.back());
                levels.pop_back();
                // Tested after the pop, when the top level is the parent; a repeated name keeps
                // the count of the array closed last.
                if (done.array && inRootObject())
                    shape.rootArrays[done.name] = done.count;
            }
            expectName = false;
            break;
        case ',':
            expectName = !levels.empty() && !levels.back().array;
            break;
        case ':':
            expectName = false;
            break;
        default:
            if (isSpace(c))
                break;
            // A number or a word, counted at its first character.
            valueStarts();
            // Stops on the token's last character, because the step after the switch moves past
            // it. A slash ends the token too, so a comment right behind a number is still seen.
            while (p + 1 < end && !isSpace(p[1]) && std::strchr(",]}:/\"[{", p[1]) == nullptr)
                ++p;
            break;
        }
        ++p;
    }
    return shape;
}

} // namespace core::data
