#pragma once
// The sizes of the values tools hand on (data sets, shape groups, region trees), and the bounds
// a tool's result must keep. A chain of tools that each copy their input and add to it, or a
// tool fed several times by the one before it, grows its value a step; past these bounds the
// step fails with a message instead of taking memory without end. The bounds stand far above
// anything a frame can show.
#include <cstdint>

class KData;
class KShapeGroup;

// Elements summed over a data set's channels (a pattern's largest grid makes 7 x 10,000,000).
constexpr int64_t kMaxDataElements = int64_t(1) << 27;
// Channels of one data set, as many as a comma-separated file may make.
constexpr int64_t kMaxDataChannels = 100000;
// Points over every shape of every list of a group.
constexpr int64_t kMaxShapePoints = int64_t(1) << 22;
// Lists of a group. Each list carries its eight styles (about 5 KB) whatever its points, and
// only merging adds lists: a chain of merges each adding a list stays under the host's chain
// limit of 1000 tools, while merges fed twice by the merge before them double them a step.
constexpr int64_t kMaxShapeLists = 4096;
// Regions in one region tree, the region itself included; one tool adds one region.
constexpr int64_t kMaxRegionNodes = 256;

// Saturating counts; a null value counts 0.
int64_t KDataElementCount(const KData* data);
int64_t KShapePointCount(const KShapeGroup* group);
