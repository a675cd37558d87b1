// File names with a frame number.
#include "FramePattern.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Dovado {

namespace {

// Reads "%d" or "%0Nd" at name[i] (name[i] == '%'); the index after it, or 0 when it is none.
size_t ReadFrameField(const std::string& name, size_t i, int& width) {
  size_t j = i + 1;
  width = 0;
  if (j < name.size() && name[j] == '0') {
    ++j;
    const size_t digits = j;
    while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
    if (j == digits || j - digits > 2) return 0;
    width = std::atoi(name.substr(digits, j - digits).c_str());
  }
  return (j < name.size() && name[j] == 'd') ? j + 1 : 0;
}

}  // namespace

bool ParseFramePattern(const std::string& name, FramePattern& pattern, std::string& error) {
  pattern = FramePattern();
  std::string* part = &pattern.Before;
  for (size_t i = 0; i < name.size();) {
    if (name[i] != '%') {
      *part += name[i++];
      continue;
    }
    if (i + 1 < name.size() && name[i + 1] == '%') {
      *part += '%';
      i += 2;
      continue;
    }
    int width = 0;
    const size_t next = ReadFrameField(name, i, width);
    if (!next) {
      error = "\"" + name + "\": a \"%\" must start a frame number such as %04d (write %% for a percent sign)";
      return false;
    }
    if (pattern.HasFrame) {
      error = "\"" + name + "\": more than one frame number";
      return false;
    }
    pattern.HasFrame = true;
    pattern.Width = width;
    part = &pattern.After;
    i = next;
  }
  return true;
}

std::string ExpandFramePattern(const FramePattern& pattern, int frame) {
  if (!pattern.HasFrame) return pattern.Before;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*d", pattern.Width, frame);
  return pattern.Before + digits + pattern.After;
}

}  // namespace Dovado
