#include "platform/shell_address.h"

#include <gtest/gtest.h>

#include <string>

namespace plimo {
namespace {

TEST(ShellAddress, AnAddressWithoutASchemeIsOpenedOverHttps) {
    const struct {
        const char* typed;
        const char* opened;
    } cases[] = {
        {"example.com", "https://example.com"},
        {"example.com:8080/stat", "https://example.com:8080/stat"},
        {"example.com/?next=http://other.example", "https://example.com/?next=http://other.example"},
        {"C:\\Windows\\notepad.exe", "https://C:\\Windows\\notepad.exe"},
        {"mailto:someone@example.com", "https://mailto:someone@example.com"},
        {"http://example.com/", "http://example.com/"},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"svn+ssh://example.com/repo", "svn+ssh://example.com/repo"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithWebScheme(c.typed), c.opened) << c.typed;
    }
}

TEST(ShellAddress, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/stat?x=1#top", true},
        {"HtTpS://EXAMPLE.com", true},
        {"https://user:secret@example.com:8443/", true},
        {"http://\xEF\xF0\xE8\xEC\xE5\xF0.\xF0\xF4/", true},  // Cyrillic host in Windows-1251
        {"", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/", false},
        {"javascript:alert(1)", false},
        {"http:example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http://user@/", false},
        {"http://:80/", false},
        {" http://example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
    }
}

}  // namespace
}  // namespace plimo
