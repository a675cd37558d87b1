#pragma once
// The parameter records of the data tools: each tool's inputs fill one record, which is handed by
// reference to the data set's operation and from there to each selected channel.
#include <Dovado/StringT.h>

#include <vector>

#include "KColor.h"
#include "KGrowData.h"
#include "KVector.h"

// Modes of "Type": 0 writes the new value, 1 adds it, any other multiplies by it.
struct KDataEffectSetConstantData {
  Dovado::StringT<char> channels;
  int mode = 0;
  int boolValue = 0;
  int intValue = 0;
  float floatValue = 0.0f;
  KVector2 vector2;
  KVector3 vector3;
  KColor color;
};

// The two ends of every kind of value, which the ramp runs between and the random values lie in.
struct KDataEffectRangeData {
  int intMin = 0, intMax = 10;
  float floatMin = 0.0f, floatMax = 1.0f;
  KVector2 vector2Min, vector2Max;
  KVector3 vector3Min, vector3Max;
  KColor colorMin, colorMax;
};

struct KDataEffectSetRampData : KDataEffectRangeData {
  Dovado::StringT<char> channels;
  int mode = 0;
};

struct KDataEffectSetRandomData : KDataEffectRangeData {
  Dovado::StringT<char> channels;
  int mode = 0;
  int seed = 0;
  // Declared and saved; no operation reads it.
  float bias = 0.0f;
};

struct KDataEffectSetManualData {
  enum OutOfRange { kKeep = 0, kExtend = 1, kRepeat = 2, kPingPong = 3, kRandom = 4 };
  static constexpr int kEntries = 64;
  Dovado::StringT<char> channels;
  int mode = 0;
  int seed = 0;
  int start = 0;
  int count = 0;
  int outOfRange = kKeep;
  // Declared and saved; the operation does not read it.
  bool randomizeWithinRange = false;
  bool bools[kEntries] = {};
  int ints[kEntries] = {};
  float floats[kEntries] = {};
  KVector2 vector2s[kEntries];
  KVector3 vector3s[kEntries];
  KColor colors[kEntries];
};

// Type indexes as KDataChannel::GetTypeIndex gives them; 0 is any type.
struct KDataEffectCopy {
  Dovado::StringT<char> channels;
  // 0 Replace, 1 Copy; selected channels are replaced in place either way.
  int doMode = 0;
  Dovado::StringT<char> copyName;
  int typeIn = 0;
  int typeOut = 0;
};

struct KDataEffectRemapData {
  Dovado::StringT<char> channels;
  // 0 the value below, 1 the channel's own extreme (stored back into the value).
  int sourceMinMode = 0;
  int sourceMaxMode = 1;
  float sourceMin = 0.0f, sourceMax = 1.0f;
  float destinationMin = 0.0f, destinationMax = 1.0f;
};

struct KDataEffectSortData {
  enum Type { kIndividually = 0, kFollowKey = 1 };
  Dovado::StringT<char> channels;
  int type = kIndividually;
  KVector3 point;
  Dovado::StringT<char> keys[3];
  // 0 ascending, 1 descending.
  int directions[3] = {};
  // 0 x, 1 y, 2 z, 3 distance from the point.
  int components[3] = {};
};

// One row of a sort table: three sort values, then the element the row stands for.
struct KValueIndexed {
  float values[3];
  int index;
};

// The comparison for qsort over KValueIndexed rows: by the first value, then the second, then the
// third, ascending; a value that is no number comes after every number.
int KSortCompareIndexedValues(const void* a, const void* b);
// Sorts rows in the order KSortCompareIndexedValues gives; rows that compare equal may come in any
// order (the sort of one channel makes none equal: its second and third values are the index).
void KSortIndexedValues(std::vector<KValueIndexed>& rows);

struct KDataEffectTransformData {
  Dovado::StringT<char> channels;
  Dovado::StringT<char> multiplierName;
  KTransformation transformation;
};

// Operations: 0 None, 1 Add, 2 Subtr, 3 Mult, 4 Div, 5 Power, 6 Mod.
struct KDataEffectMathData {
  static constexpr int kValues = 8;
  Dovado::StringT<char> resultName;
  Dovado::StringT<char> valueNames[kValues];
  int operations[kValues] = {1, 1, 1, 1, 1, 1, 1, 1};
  bool overrides[kValues] = {};
  float adds[kValues] = {};
  float multiplies[kValues] = {1, 1, 1, 1, 1, 1, 1, 1};
};

// No operation reads the flags or the limits: the tool passes its input on.
struct KDataEffectToolData {
  Dovado::StringT<char> channels;
  bool limitCount = false, equalizeCount = false, shiftValues = false;
  int limitStart = 0, limitEnd = 0;
};

struct KDataEffectDeleteData {
  Dovado::StringT<char> channels;
};

struct KDataEffectGrowData {
  Dovado::StringT<char> channels;
  KGrowData grow;
};
