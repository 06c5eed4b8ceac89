#include "cross_site.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::server {
namespace {

TEST(CrossSiteTest, WritesAreEveryMethodButGetAndHeadAndGetsThatNameAWriteAction) {
  struct Case {
    const char* method;
    const char* query;
    bool write;
  };
  // clang-format off
  const Case cases[] = {
      {"GET",  "",                          false},
      {"HEAD", "action=delete",             true},   // a HEAD runs the page as a GET does
      {"POST", "",                          true},
      {"PUT",  "",                          true},
      {"GET",  "action=list&page=2",        false},
      {"GET",  "action=search2&x=1",        false},
      {"GET",  "action=delete&planID=7",    true},
      {"GET",  "page=1&ac=del&id=5",        true},
      {"GET",  "ac=rename&id=1&name=x",     true},
      {"GET",  "AC=Del&id=5",               true},   // names and values in any case
      {"GET",  "action=%64elete",           true},   // encoded
      {"GET",  "action=+insert2+",          true},   // blanks around
      {"GET",  "action=deleted",            false},
      {"GET",  "xaction=delete",            false},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(IsWriteRequest(c.method, c.query), c.write) << c.method << " " << c.query;
}

TEST(CrossSiteTest, TheBrowsersFetchSiteElseOriginElseRefererSaysWhereARequestCameFrom) {
  using Headers = std::map<std::string, std::string>;
  struct Case {
    Headers headers;
    bool crossSite;
  };
  const std::string host = "office.example:8080";
  // clang-format off
  const Case cases[] = {
      {{},                                                              false},  // not from a browser page
      {{{"Sec-Fetch-Site", "same-origin"}},                             false},
      {{{"Sec-Fetch-Site", "none"}},                                    false},  // typed or bookmarked
      {{{"Sec-Fetch-Site", "cross-site"}},                              true},
      {{{"Sec-Fetch-Site", "same-site"}},                               true},   // a sibling host is another site
      {{{"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://evil.example"}}, false},  // the browser's word wins
      {{{"Origin", "http://office.example:8080"}},                      false},
      {{{"Origin", "http://OFFICE.example:8080"}},                      false},
      {{{"Origin", "http://office.example:9090"}},                      true},
      {{{"Origin", "http://evil.example"}},                             true},
      {{{"Origin", "null"}},                                            true},
      {{{"Referer", "http://office.example:8080/notice.asp?x=1"}},      false},
      {{{"Referer", "http://evil.example/office.example:8080/"}},       true},
      {{{"Referer", "http://office.example:8080@evil.example/"}},       true},
  };
  // clang-format on
  for (const Case& c : cases) {
    Headers h = c.headers;
    h["Host"] = host;
    bool got = IsCrossSite([&](std::string_view name) {
      auto it = h.find(std::string(name));
      return it == h.end() ? std::string() : it->second;
    });
    EXPECT_EQ(got, c.crossSite) << (c.headers.empty() ? "(none)" : c.headers.begin()->second);
  }
}

}  // namespace
}  // namespace corvane::server
