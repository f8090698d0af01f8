// The count of a document's values and root arrays from its text, on texts that could mislead a plain count of
// brackets and commas.

#include "libcore/data/import/json_shape.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// The root counts as one value, and so does each nested object, array and scalar; member names do
// not count. In the second case the root, "layers", its three numbers, "effects" and "x" make 7.
TEST(JsonShape, CountsValuesAndRootArraysFromTheText)
{
    using Arrays = std::map<std::string, std::uint64_t>;
    struct Case
    {
        char const* what;
        char const* text;
        std::uint64_t values;
        // An entry stands for an array held directly by the root object, with the number of its
        // direct elements: [[1, 2], [3]] gives 2. The name is stored unescaped. An array cut off
        // before its closing bracket gets no entry, though its elements still count as values.
        Arrays rootArrays;
    } const cases[] = {
        {"empty object", "{}", 1, {}},
        {"root arrays by name",
         R"({"layers": [1, 2, 3], "effects": [], "name": "x"})",
         7,
         {{"layers", 3}, {"effects", 0}}},
        {"brackets and commas inside strings", R"({"layers": ["[1,2]", "}{", "a\"],["]})", 5, {{"layers", 3}}},
        {"an escaped quote before the end of a name",
         R"({"lay\"ers": [1], "layers": [1, 2]})",
         6,
         {{"lay\"ers", 1}, {"layers", 2}}},
        {"nested arrays count toward the values only", R"({"layers": [[1, 2], [3]]})", 7, {{"layers", 2}}},
        {"words and numbers", R"({"a": [true, false, null, -1.5e3, 0]})", 7, {{"a", 5}}},
        {"comments are skipped", "{/* [1,2,3] */ \"a\": [1, // ,2,3]\n 2]}", 4, {{"a", 2}}},
        {"a root array has no named arrays", "[[1], [2]]", 5, {}},
        {"a cut text counts what came before", R"({"layers": [1, 2)", 4, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        core::data::JsonShape const shape = core::data::jsonShapeOf(QByteArray(c.text));
        EXPECT_EQ(shape.values, c.values);
        EXPECT_EQ(shape.rootArrays, c.rootArrays);
    }
}
