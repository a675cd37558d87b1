#include "KTracking.h"

int KTracking::AddPattern(int x, int y, unsigned int value) {
  patterns.push_back(Pattern{x, y, value});
  return int(patterns.size());
}
