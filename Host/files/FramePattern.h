#pragma once
// File names with a frame number: one printf-like "%d" or "%0Nd" stands for the frame number and
// "%%" for a percent sign. Patterns are expanded here rather than by printf, so that a file name
// read from a flow can never act as a format.
#include <string>

namespace Dovado {

struct FramePattern {
  std::string Before, After;  // the text around the frame number, "%%" already undone
  int Width = 0;              // digits the number is padded to with zeros; 0: no padding
  bool HasFrame = false;      // false: a plain name (Before holds all of it)
};

// Splits a name; false with a message in error when it holds any other "%" sequence or more
// than one frame number.
bool ParseFramePattern(const std::string& name, FramePattern& pattern, std::string& error);
// The name of one frame (the plain name when the pattern has no frame number).
std::string ExpandFramePattern(const FramePattern& pattern, int frame);
// The lowest and highest frame of the sequence found on disk; false when there is none, or when
// the frame number sits in a folder name.
bool FindFramesOnDisk(const FramePattern& pattern, int& first, int& last);
// True when the file exists, or for a pattern when at least one frame of it does.
bool FileOrSequenceExists(const std::string& name);

}  // namespace Dovado
