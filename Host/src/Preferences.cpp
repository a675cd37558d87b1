// User preferences of the host.
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "Dovado/Document.h"
#include "Dovado/Image.h"

namespace Dovado {

namespace {

// Pixels an image read from a file may have by default: a sixty-fourth of the memory, so that a
// float image (16 bytes a pixel) and the reader's own buffer of it take at most half; never more
// than 32768 x 32768 nor fewer than 4096 x 4096.
long DefaultMaxImagePixels() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  const long most = 32768L * 32768L, least = 4096L * 4096L;
  if (pages <= 0 || pageSize <= 0) return least;
  return std::max(least, std::min(most, long(double(pages) * double(pageSize) / 64.0)));
}

struct Preferences {
  std::mutex Mutex;
  std::map<int, long> Values{{PREF_GrabDistance, 5},
                             {PREF_MaxImageSide, 32768},
                             {PREF_MaxImagePixels, DefaultMaxImagePixels()},
                             {PREF_ImagePoolMB, 512}};
};

Preferences& Prefs() {
  static Preferences prefs;
  return prefs;
}

}  // namespace

long GetPrefLong(int pref) {
  std::lock_guard<std::mutex> lock(Prefs().Mutex);
  auto found = Prefs().Values.find(pref);
  return found == Prefs().Values.end() ? 0 : found->second;
}

void SetPrefLong(int pref, long value) {
  std::lock_guard<std::mutex> lock(Prefs().Mutex);
  Prefs().Values[pref] = value;
}

bool ImageSizeAllowed(int64_t width, int64_t height, std::string& why) {
  const long side = GetPrefLong(PREF_MaxImageSide), pixels = GetPrefLong(PREF_MaxImagePixels);
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) {
    why = "an image of " + size + " pixels has no pixels";
    return false;
  }
  if (width > side || height > side) {
    why = "an image of " + size + " pixels is larger than " + std::to_string(side) + " pixels a side";
    return false;
  }
  // Both sides are within a long here; the product of their doubles is near enough to compare.
  if (double(width) * double(height) > double(pixels)) {
    why = "an image of " + size + " pixels has more than " + std::to_string(pixels) + " pixels";
    return false;
  }
  return true;
}

}  // namespace Dovado
