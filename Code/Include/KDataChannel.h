#pragma once
// One named, typed channel of a data set: an array of elements stored as integers (Bool,
// Integer) or as floats (Float, Vector2, Vector3, Color: one to four floats an element).
// Element i starts at i x stride in its array.
#include <Dovado/StringT.h>

#include <string>
#include <vector>

#include "KParameterType.h"
#include "KVector.h"

struct KDataEffectSetConstantData;
struct KDataEffectSetRampData;
struct KDataEffectSetRandomData;
struct KDataEffectSetManualData;
struct KDataEffectCopy;
struct KDataEffectRemapData;
struct KValueIndexed;
struct KGrowData;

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

  // Element i as one number: its first float, else its integer, else 0 (also outside the channel).
  float GetElementValue(int i) const;

  // ---- the data tools' operations; each returns a new channel the caller owns
  KDataChannel* SetConstantOf(const KDataEffectSetConstantData& record) const;
  KDataChannel* SetRampOf(const KDataEffectSetRampData& record) const;
  KDataChannel* SetRandomOf(const KDataEffectSetRandomData& record) const;
  KDataChannel* SetManualOf(const KDataEffectSetManualData& record) const;
  KDataChannel* ChangeTypeOf(const KDataEffectCopy& record) const;
  // With automatic ends, stores the channel's minimum or maximum back into the record.
  KDataChannel* RemapOf(KDataEffectRemapData& record) const;
  // The sort value of element i: the number, a vector component (0 x, 1 y, 2 z) or the distance
  // from point (3); negated for direction 1.
  float GetSortValue(int i, int direction, int component, const KVector3& point) const;
  // Element j becomes the element row j names, for the first rows elements; the rest keep their
  // places.
  KDataChannel* RemapOf(const KValueIndexed* table, int rows) const;
  // Stable: equal values keep their order.
  KDataChannel* SortOf(int direction, int component, const KVector3& point) const;
  // Vector3 elements through the transformation, element i weighted by element i of weights
  // (when given and long enough).
  KDataChannel* TransformOf(const KTransformation& t, const KDataChannel* weights) const;
  // Float elements faded by their growth progress.
  KDataChannel* GrowOf(const KGrowData& grow) const;

 private:
  float* FloatsAt(int i);
  const float* FloatsAt(int i) const;
  // Writes one element by the channel's type: Bool takes on, Integer n, the others components,
  // each by mode.
  void WriteElement(int i, bool on, int n, const float* components, int mode);
  static int FloatStrideOf(KParameterType type);
  static int IntStrideOf(KParameterType type);
};
