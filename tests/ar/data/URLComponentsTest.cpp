#include <gtest/gtest.h>

#include "ar/data/URLComponents.hpp"

namespace wyvo {
namespace {

TEST(URLComponentsTest, splits_uri_references_into_their_parts) {
    auto c = URLComponents::parse("HTTPS://us%40er:pw@Host.example:8443/a/%7Eb;c?x=1&y=a%2Fb#frag/?");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->scheme, "HTTPS");
    EXPECT_EQ(c->percentEncodedUser, "us%40er:pw");
    EXPECT_EQ(c->host(), "Host.example");
    EXPECT_EQ(c->port, "8443");
    EXPECT_EQ(c->percentEncodedPath, "/a/%7Eb;c");
    EXPECT_EQ(c->path(), "/a/~b;c");
    EXPECT_EQ(c->query(), "x=1&y=a/b");
    EXPECT_EQ(c->percentEncodedFragment, "frag/?");

    auto v6 = URLComponents::parse("http://[::1]:3001/token");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "[::1]");
    EXPECT_EQ(v6->port, "3001");

    auto relative = URLComponents::parse("token/a:b?q");
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->scheme);
    EXPECT_FALSE(relative->host());
    EXPECT_EQ(relative->path(), "token/a:b");

    auto bad8 = URLComponents::parse("http://h/%FF");
    ASSERT_TRUE(bad8);
    EXPECT_EQ(bad8->path(), "") << "a decoded path that is not UTF-8 reads as empty";
}

TEST(URLComponentsTest, refuses_texts_that_are_not_uri_references) {
    for (const std::string& text :
         std::vector<std::string>{"", " ", "http://a b/", "http://h/a b", "http://h/%4", "http://h/%zz",
                                  "http://[::1/", "http://[]/", "http://[::g]/", "http://h:12ab/",
                                  "http://h:1:2/", "1abc:x", ":x", "http://h/\xc3\xa9", "http://h/\x01",
                                  "http://h/p#a#b", "http://h/{x}", "http://h/p?a|b", "http://u@h@x/"}) {
        EXPECT_FALSE(URLComponents::parse(text)) << text;
    }
}

TEST(URLComponentsTest, utf8_validation) {
    EXPECT_TRUE(isValidUTF8("plain \u00e9\u20ac\U0001F600"));
    for (const std::string& bad : std::vector<std::string>{"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80",
                                                           "\xf4\x90\x80\x80", "\xe2\x82"}) {
        EXPECT_FALSE(isValidUTF8(bad));
    }
}

}  // namespace
}  // namespace wyvo
