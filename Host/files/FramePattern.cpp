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
