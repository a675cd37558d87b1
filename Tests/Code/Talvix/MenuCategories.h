#pragma once
// The menu categories of the plug-in with the number of menu tools in each, for the tests that
// walk the menu one category at a time (so that no single test runs long).
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace MenuCategories {

using Count = std::pair<const char*, int>;

inline auto All() {
  return testing::Values(Count("Talvix\\Image", 25), Count("Talvix\\Image Create", 6),
                         Count("Talvix\\Image Pixel", 31), Count("Talvix\\Image Color", 7),
                         Count("Talvix\\Image Warp", 16), Count("Talvix\\Image Position", 3),
                         Count("Talvix\\Image Vector", 5), Count("Talvix", 7), Count("Talvix\\Data", 15),
                         Count("Talvix\\Data Create", 7), Count("Talvix\\Shape", 13), Count("Talvix\\Shape Create", 4),
                         Count("Talvix\\3D", 11), Count("Talvix\\3D Region", 9), Count("Talvix\\3D Create", 7));
}

// The test name of a category: its letters and digits, the parts joined by "_" ("Talvix_Image_Create").
inline std::string Name(const testing::TestParamInfo<Count>& info) {
  std::string name;
  for (const char* c = info.param.first; *c; ++c) {
    const bool keep = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9');
    if (keep) name += *c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  return name;
}

}  // namespace MenuCategories
