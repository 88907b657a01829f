/*
 * Checks that JSON nesting is measured on the raw text, and that a request body nested too deeply
 * is refused with status 400.
 */
#include "accounts/serviceerror.h"
#include "http/httpsupport.h"

#include <gtest/gtest.h>

using namespace accountd;

TEST(JsonBody, DepthIsBoundedBeforeParsing)
{
    // nested(4) is "[[[[]]]]", exactly at the limit of 4 passed below; nested(5) is one level over
    // it.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case
    {
        std::string text;
        bool within;
    } cases[] = {
        {"{}", true},
        {nested(4), true},
        {nested(5), false},
        {R"({"a":[{"b":[]}]})", true},
        {R"({"a":[{"b":[[]]}]})", false},
        // Brackets inside strings, escaped quotes included, are text.
        {R"({"a":"[[[[[[[[\"[[[[[["})", true},
        {R"({"a":"\\"}[[[[[[)", false},
    };
    for (const auto &c : cases) EXPECT_EQ(http::jsonDepthWithin(c.text, 4), c.within) << c.text;
}

TEST(JsonBody, ADeepDocumentIsA400)
{
    httplib::Request req;
    // The object around the brackets adds a level, so this is 58001 deep.
    req.body = "{\"servers\":" + std::string(58000, '[') + std::string(58000, ']') + "}";
    try {
        http::jsonBody(req);
        FAIL() << "accepted";
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.status(), 400);
    }
}
