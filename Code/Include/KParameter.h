#pragma once
// One declared parameter of an effect: everything the tool needs to build its host inputs and
// to write the input's value into the effect's variable before each request.
#include <Dovado/StringT.h>

#include <cstdint>

#include "KColor.h"
#include "KList.h"
#include "KName.h"
#include "KParameterType.h"
#include "KRange.h"
#include "KString.h"
#include "KVector.h"

// Bits of a parameter's flags word.
enum KParameterFlag : uint32_t {
  KPFL_Notify = 0x1,
  KPFL_Hidden = 0x2,
  KPFL_Viewer = 0x4,
  KPFL_MainInput = 0x8,
  KPFL_Passive = 0x10,
  KPFL_TimeDependent = 0x20,
  KPFL_TextOption1 = 0x40,
  KPFL_TextOption2 = 0x80,
  KPFL_SoftMinimum = 0x400,
  KPFL_SoftMaximum = 0x800,
  KPFL_Ellipse = 0x100000,
  KPFL_RectangleWidth = 0x200000,
  KPFL_RectangleHeight = 0x400000,
  KPFL_RelativePoint = 0x800000,
  KPFL_CentredAngle = 0x1000000,
};

class KParameter : public KListItem {
 public:
  KString label = "Dummy";
  // 0: the id (or main-input number); 1: a range's upper id, a colour's green id; 2 blue; 3 alpha.
  uint32_t ids[4] = {0, 0, 0, 0};
  // The host control group of colours, curves, ranges, 3-D points and transformations; the line
  // count of a text; -1 otherwise.
  int controlGroup = -1;
  KNameList names;
  float columns = 0.0f;
  KTransformationType transformationType = KTT_All;
  KParameterType type = KPT_None;
  KControlType control = KCT_Standard;
  void* target = nullptr;
  float defaultValue = 0.0f;
  float minimum = 0.0f;
  float maximum = 0.0f;
  KColor defaultColor;
  KRange defaultRange = KRange(0.0f, 1.0f);
  KVector2 defaultPoint;
  KVector3 defaultPoint3D;
  Dovado::StringT<char> defaultText;
  KTransformation defaultTransformation;
  int angleType = 0;
  int pointType = 0;
  int standard = 0;
  uint32_t flags = 0;

  KParameter();
  KParameter(const char* label, uint32_t id, uint32_t flags, KParameterType type, KControlType control,
             void* target);

  uint32_t Id() const { return ids[0]; }
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
  KParameter* Next() const { return static_cast<KParameter*>(next); }
};
