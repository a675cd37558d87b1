#pragma once
// The shared growth settings: tools that make their elements (pieces, values, vertices, sort
// segments) appear one after another declare the same "Range ..." inputs and ask a KGrow table
// for every element's progress at the two ends of the user's range.
#include <cstddef>
#include <vector>

#include "KRange.h"

class KParameterList;

// A plain record held by value by the effect or data object that uses it.
struct KGrowData {
  enum Type { kForward = 0, kOutsideIn = 1, kRandom = 2 };
  enum Curve { kLinear = 0, kEaseIn = 1, kEaseOut = 2, kEaseInOut = 3 };

  KRange range{0.0f, 1.0f};
  int seed = 0;
  bool oneByOne = false;
  int type = kForward;
  int seeds = 1;
  // No input: the owner may shift every seed position by this many times (n - 1) elements.
  int seedShift = 0;
  float seedsJitter = 0.0f;
  float overlap = 0.0f;
  float length = 1.0f;
  // No input: the owner may vary each element's length by up to this much either way.
  float lengthJitter = 0.0f;
  int curve = kLinear;

  // Declares the "Range ..." inputs with this record's fields as their targets.
  void ParameterListAdd(KParameterList& list);
};

// One element's place in the growth: when it starts, how long it grows, and how far it has grown
// at the low and at the high end of the range.
struct KGrowValue {
  float start = 0.0f;
  float length = 0.0f;
  float low = 0.0f;
  float high = 0.0f;
};

class KGrow {
 public:
  // The table of n elements; empty for n below 1. Seeds and draws the calling thread's shared
  // random numbers.
  KGrow(int n, const KGrowData& data);

  int Count() const { return int(m_Values.size()); }
  // The element's value at the range's low and high ends; 0 and 1 outside the table.
  void Get(int i, float& low, float& high) const;
  // The element's whole entry; only for indices inside the table.
  const KGrowValue& At(int i) const { return m_Values[size_t(i)]; }

 private:
  std::vector<KGrowValue> m_Values;
};
