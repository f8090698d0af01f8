#include "libcore/misc/helpers/find_get_parameter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::misc::helpers::findGETParameter;

struct ParameterCase
{
    char const* url;
    char const* name;
    char const* value; // nullptr: a null QString
};

class FindGETParameter : public ::testing::TestWithParam<ParameterCase>
{
};

TEST_P(FindGETParameter, ReadsOneQueryParameter)
{
    ParameterCase const& c = GetParam();
    QString const result = findGETParameter(QString::fromUtf8(c.url), QString::fromUtf8(c.name));
    if (c.value == nullptr) {
        EXPECT_TRUE(result.isNull()) << c.url << " gave \"" << result.toStdString() << "\"";
    } else {
        EXPECT_FALSE(result.isNull()) << c.url;
        EXPECT_EQ(result.toStdString(), c.value) << c.url;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, FindGETParameter,
    ::testing::Values(ParameterCase{"page?a=1&B=2", "b", "2"},     // names match ignoring case
                      ParameterCase{"page?a=1&B=2", "A", "1"},     //
                      ParameterCase{"page?a", "a", nullptr},       // no value
                      ParameterCase{"page?a=1=2", "a", nullptr},   // three parts
                      ParameterCase{"page?", "a", nullptr},        // nothing after "?"
                      ParameterCase{"page", "a", nullptr},         // no query
                      ParameterCase{"", "a", nullptr},             //
                      ParameterCase{"page?x=1&x=2", "x", "1"},     // the first match wins
                      ParameterCase{"page?a=1?b=2", "a", nullptr}, // only the text after the last "?" counts
                      ParameterCase{"page?a=1?b=2", "b", "2"},     //
                      ParameterCase{"page?a==1", "a", "1"},        // empty parts are dropped
                      ParameterCase{"page?&&a=1&", "a", "1"},      // empty pieces are dropped
                      ParameterCase{"page?=a=1", "a", "1"},        //
                      ParameterCase{"page?ab=1", "a", nullptr},    // whole names only
                      ParameterCase{"page?a=1", "", nullptr},      //
                      ParameterCase{"https://h/p?token=x%20y", "token", "x%20y"}, // no percent-decoding
                      ParameterCase{"https://h/p?a=1&t=abc#top", "t", "abc#top"}, // a fragment stays in the last value
                      ParameterCase{"wss://h/push?id=7&token=\xC3\xA9t\xC3\xA9", "TOKEN", "\xC3\xA9t\xC3\xA9"}));

} // namespace
