/*
 * Builds a typed channel and gives it its basic reads and writes. The constructor picks an int
 * stride and a float stride from the type and sizes each array to count times its stride, so each
 * element lives in exactly one of the two arrays. The compatibility test and the info line work
 * from the same type switch. The whole-channel setters and the sum, minimum and maximum run over
 * the flat float or int array, not element by element.
 */
#include "KDataChannel.h"

#include <algorithm>

#include "KDataNames.h"
#include "KRandom.h"

// Sizes follow the strides: a Vector3 channel of 10 elements gets 30 floats and no ints, and a
// Transformation or Text channel gets no storage in either array.
KDataChannel::KDataChannel(Dovado::StringT<char> channelName, KParameterType channelType, int channelCount)
    : name(channelName.IsEmpty() ? Dovado::StringT<char>("name") : KStringCleanSpaces(channelName)),
      type(channelType),
      count(std::max(channelCount, 0)),
      floatStride(FloatStrideOf(channelType)),
      intStride(IntStrideOf(channelType)),
      // size_t products: count x stride overflows int for large counts.
      intValues(size_t(count) * size_t(intStride), 0),
      floatValues(size_t(count) * size_t(floatStride), 0.0f) {}

// Floats per element for the float-stored types; 0 for Bool, Int and any other type, which keeps
// them out of floatValues.
int KDataChannel::FloatStrideOf(KParameterType t) {
  switch (t) {
    case KPT_Float: return 1;
    case KPT_Point: return 2;
    case KPT_Point3D: return 3;
    case KPT_Color: return 4;
    default: return 0;
  }
}

// Bool and Integer keep one int per element; every other type keeps none.
int KDataChannel::IntStrideOf(KParameterType t) { return t == KPT_Bool || t == KPT_Int ? 1 : 0; }

// A heap copy through the defaulted copy constructor, arrays included; the caller owns and must
// delete it.
KDataChannel* KDataChannel::CopyOf() const { return new KDataChannel(*this); }

int KDataChannel::GetTypeIndex() const {
  switch (type) {
    case KPT_Bool: return 1;
    case KPT_Int: return 2;
    case KPT_Float: return 3;
    case KPT_Point: return 4;
    case KPT_Point3D: return 5;
    case KPT_Color: return 6;
    case KPT_Transformation: return 7;
    case KPT_Text: return 8;
    default: return 0;
  }
}

// A Color can stand in for a Float, Point or Point3D because readers take its leading components.
// A Point3D serves Float and Point the same way, and Bool and Int serve each other.
bool KDataChannel::TypeIsCompatible(KParameterType asked) const {
  if (asked == KPT_None) return true;
  switch (type) {
    case KPT_Bool:
    case KPT_Int: return asked == KPT_Bool || asked == KPT_Int;
    case KPT_Color: return asked == KPT_Color || asked == KPT_Float || asked == KPT_Point || asked == KPT_Point3D;
    case KPT_Point: return asked == KPT_Float || asked == KPT_Point;
    case KPT_Point3D: return asked == KPT_Float || asked == KPT_Point || asked == KPT_Point3D;
    default: return asked == type;
  }
}

// Transformation, Text and other types have no storage text, so the line ends after the count.
Dovado::StringT<char> KDataChannel::GetInfo() const {
  const char* storage = "";
  switch (type) {
    case KPT_Bool: storage = "int32 [1]      Bool"; break;
    case KPT_Int: storage = "int32 [1]      Integer"; break;
    case KPT_Float: storage = "float32 [1]      Float"; break;
    case KPT_Point: storage = "float32 [2]      Vector2"; break;
    case KPT_Point3D: storage = "float32 [3]      Vector3"; break;
    case KPT_Color: storage = "float32 [4]      Color"; break;
    default: break;
  }
  Dovado::StringT<char> line;
  line.Format("%s [%d]     %s", name.c_str(), count, storage);
  return line;
}

void KDataChannel::SetVector3(int index, const KVector3& v, int mode) {
  // The index check lets WriteElement pass any element through here without a second bounds test.
  if (type != KPT_Point3D || index < 0 || index >= count) return;
  // Element index starts at index x 3: element 2 covers floats 6, 7 and 8.
  float* e = &floatValues[size_t(index) * 3];
  for (int k = 0; k < 3; ++k) {
    if (mode == 0)
      e[k] = v[k];
    else if (mode == 1)
      e[k] += v[k];
    else
      e[k] *= v[k];
  }
}

void KDataChannel::SetIntegerConstant(int v) { std::fill(intValues.begin(), intValues.end(), v); }

void KDataChannel::SetFloatConstant(float v) { std::fill(floatValues.begin(), floatValues.end(), v); }

// Using the same seed again gives the same values, since the draws come from the shared generator
// in storage order.
void KDataChannel::SetFloatRandom(float min, float max, int seed) {
  KRandomSeed(unsigned(seed));
  for (float& f : floatValues) f = KRandom(min, max);
}

// Vector components are added together as well: a Vector2 channel holding (1, 2) and (3, 4) sums
// to 10.
float KDataChannel::GetFloatSum() const {
  float sum = 0.0f;
  for (const float f : floatValues) sum += f;
  return sum;
}

// The minimum is taken over every component, not per element, so a Vector2 channel holding (5, 1)
// gives 1.
float KDataChannel::GetFloatMin() const {
  if (floatValues.empty()) return 0.0f;
  return *std::min_element(floatValues.begin(), floatValues.end());
}

float KDataChannel::GetFloatMax() const {
  if (floatValues.empty()) return 0.0f;
  return *std::max_element(floatValues.begin(), floatValues.end());
}
