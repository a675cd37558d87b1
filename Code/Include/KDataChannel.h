#pragma once
// One named, typed channel of a data set: an array of elements stored as integers (Bool,
// Integer) or as floats (Float, Vector2, Vector3, Color: one to four floats an element).
// Element i starts at i x stride in its array.
#include <Dovado/StringT.h>

#include <string>
#include <vector>

#include "KParameterType.h"
#include "KVector.h"

class KDataChannel {
 public:
  Dovado::StringT<char> name;
  KParameterType type;
  int count;
  int floatStride;
  int intStride;
  std::vector<int> intValues;
  std::vector<float> floatValues;
  // Carried along by copies; nothing fills it yet.
  std::vector<std::string> textValues;

  // The name loses its surrounding spaces; an empty name becomes "name". A negative count
  // counts as 0. All values start at zero.
  KDataChannel(Dovado::StringT<char> name, KParameterType type, int count);
  KDataChannel(const KDataChannel&) = default;
  KDataChannel& operator=(const KDataChannel&) = delete;

  KDataChannel* CopyOf() const;

  // 1 Bool, 2 Integer, 3 Float, 4 Vector2, 5 Vector3, 6 Color, 7 Transformation, 8 Text,
  // 0 for any other type.
  int GetTypeIndex() const;
  // Whether this channel can serve where a value of the given type is asked for (0: any).
  bool TypeIsCompatible(KParameterType asked) const;
  // "name [count]     storage [components]      Type" on one line.
  Dovado::StringT<char> GetInfo() const;

  // Element index of a Vector3 channel: mode 0 sets it, 1 adds v, any other mode multiplies
  // component by component. Other channels and indices outside the channel are left alone.
  void SetVector3(int index, const KVector3& v, int mode);
  void SetIntegerConstant(int v);
  void SetFloatConstant(float v);
  // Seeds the shared random numbers with seed, then draws every float in order.
  void SetFloatRandom(float min, float max, int seed);

  // Over every float of every element, in storage order; 0 without floats.
  float GetFloatSum() const;
  float GetFloatMin() const;
  float GetFloatMax() const;

 private:
  static int FloatStrideOf(KParameterType type);
  static int IntStrideOf(KParameterType type);
};
