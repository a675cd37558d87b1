#pragma once
// The frame every data tool shares: the data input "Data" (id 1), a chapter titled with the tool's
// name, and the channel filter "Channel Name (in/out)". The input arrives as a deep copy, or as an
// empty set when nothing is connected; FData builds the output from it.
#include <Dovado/StringT.h>

#include "KEffectData.h"

struct KDataEffectRangeData;

class KEffectDataFrame : public KEffectData {
 public:
  static const char* Category() { return "Talvix\\Data"; }

 protected:
  // "Data", the chapter and, when filter is given, the text input "CNam" with that target.
  void AddFrame(const char* chapter, Dovado::StringT<char>* filter, const char* filterLabel = "Channel Name (in/out)",
                const char* defaultFilter = "*");
  // "Type": "Replace", "Add", "Multiply" (the modes 0, 1, 2).
  void AddModeButtons(int* mode);
  // The groups "Integer", "Float", "Vector 2", "Vector 3" and "Color", each with a minimum and a
  // maximum; the two tools give the Vector 3 ends ids of their own.
  void AddRangeGroups(KDataEffectRangeData* range, unsigned vector3MinId, unsigned vector3MaxId);
};
