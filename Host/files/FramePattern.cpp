// File names with a frame number.
#include "FramePattern.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Dovado {

namespace {

// Frame numbers are ints: ten digits and a sign at most. Wider padding only makes names no file
// system takes, so it is refused.
constexpr int kMaxFrameWidth = 10;

// Reads "%d" or "%0Nd" at name[i] (name[i] == '%'); the index after it, or 0 when it is none.
// width gets N, or kMaxFrameWidth + 1 for any N above kMaxFrameWidth.
size_t ReadFrameField(const std::string& name, size_t i, int& width) {
  size_t j = i + 1;
  width = 0;
  if (j < name.size() && name[j] == '0') {
    ++j;
    const size_t digits = j;
    while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) ++j;
    if (j == digits) return 0;
    const std::string number = name.substr(digits, j - digits);
    width = number.size() > 2 ? kMaxFrameWidth + 1 : std::min(std::atoi(number.c_str()), kMaxFrameWidth + 1);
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
    if (width > kMaxFrameWidth) {
      error = "\"" + name + "\": a frame number is padded to at most " + std::to_string(kMaxFrameWidth) + " digits";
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
  // As printf's "%0*d": zeros between the sign and the digits up to the width.
  const std::string number = std::to_string(frame);
  const size_t sign = frame < 0 ? 1 : 0;
  const size_t width = size_t(std::max(pattern.Width, 0));
  const std::string zeros(width > number.size() ? width - number.size() : 0, '0');
  return pattern.Before + number.substr(0, sign) + zeros + number.substr(sign) + pattern.After;
}

bool FindFramesOnDisk(const FramePattern& pattern, int& first, int& last) {
  if (!pattern.HasFrame || pattern.After.find('/') != std::string::npos) return false;
  const size_t slash = pattern.Before.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : pattern.Before.substr(0, slash + 1);
  FramePattern own = pattern;
  own.Before = slash == std::string::npos ? pattern.Before : pattern.Before.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= own.Before.size() + own.After.size() || name.compare(0, own.Before.size(), own.Before) != 0 ||
        name.compare(name.size() - own.After.size(), own.After.size(), own.After) != 0)
      continue;
    const std::string digits = name.substr(own.Before.size(), name.size() - own.Before.size() - own.After.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const int frame = std::atoi(digits.c_str());
    if (ExpandFramePattern(own, frame) != name) continue;  // "7" is no frame of a %04d sequence
    first = found ? std::min(first, frame) : frame;
    last = found ? std::max(last, frame) : frame;
    found = true;
  }
  closedir(dir);
  return found;
}

bool FileOrSequenceExists(const std::string& name) {
  FramePattern pattern;
  std::string error;
  int first = 0, last = 0;
  if (ParseFramePattern(name, pattern, error) && pattern.HasFrame) return FindFramesOnDisk(pattern, first, last);
  struct stat info;
  return stat(name.c_str(), &info) == 0;
}

}  // namespace Dovado
