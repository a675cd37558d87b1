// The channel operations of the data tools. Each returns a new channel that the caller owns and
// leaves this one alone.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "KDataChannel.h"
#include "KDataRecords.h"
#include "KRandom.h"

namespace {

// Mode 0 writes v, 1 adds it, any other mode multiplies by it.
float Apply(float old, float v, int mode) { return mode == 0 ? v : mode == 1 ? old + v : old * v; }
int Apply(int old, int v, int mode) {
  // Unsigned arithmetic: sums and products of large typed values wrap instead of overflowing.
  if (mode == 0) return v;
  // Example: old 2147483647 plus 1 comes back as -2147483648 rather than trapping.
  if (mode == 1) return int(unsigned(old) + unsigned(v));
  return int(unsigned(old) * unsigned(v));
}

// Writes the components of v into element e by mode.
void ApplyAll(float* e, const float* v, int n, int mode) {
  for (int k = 0; k < n; ++k) e[k] = Apply(e[k], v[k], mode);
}

// The same numbering as GetTypeIndex for 1 to 6. Transformation (7), Text (8) and anything else
// give KPT_None, which ChangeTypeOf treats as no conversion.
KParameterType TypeOfIndex(int index) {
  static const KParameterType types[] = {KPT_None, KPT_Bool, KPT_Int, KPT_Float, KPT_Point, KPT_Point3D, KPT_Color};
  return index >= 1 && index <= 6 ? types[index] : KPT_None;
}

}  // namespace

// No bounds check: callers keep i inside the channel. With a stride of 0 every index lands on the
// start of the array.
float* KDataChannel::FloatsAt(int i) { return floatValues.data() + size_t(i) * size_t(floatStride); }
const float* KDataChannel::FloatsAt(int i) const { return floatValues.data() + size_t(i) * size_t(floatStride); }

// A vector gives its x and a Color its red; Transformation and Text give 0.
float KDataChannel::GetElementValue(int i) const {
  if (i < 0 || i >= count) return 0.0f;
  if (floatStride > 0) return *FloatsAt(i);
  if (intStride > 0) return float(intValues[size_t(i) * size_t(intStride)]);
  return 0.0f;
}

// Writes one element by the channel's type from values per type; Bool takes on as given.
void KDataChannel::WriteElement(int i, bool on, int n, const float* components, int mode) {
  // Bool ignores mode and takes on as given. Int combines by mode with wrapping arithmetic, and
  // Point3D goes through SetVector3, which checks the index again.
  switch (type) {
    case KPT_Bool: intValues[size_t(i)] = on ? 1 : 0; break;
    case KPT_Int: intValues[size_t(i)] = Apply(intValues[size_t(i)], n, mode); break;
    case KPT_Float: ApplyAll(FloatsAt(i), components, 1, mode); break;
    case KPT_Point: ApplyAll(FloatsAt(i), components, 2, mode); break;
    case KPT_Point3D: SetVector3(i, KVector3(components[0], components[1], components[2]), mode); break;
    case KPT_Color: ApplyAll(FloatsAt(i), components, 4, mode); break;
    default: break;
  }
}

namespace {

// The components a write takes for the channel's type, from the values of each type.
struct TypedValue {
  // Fields a type does not use stay zero, so one value can be passed to WriteElement for any type.
  bool on = false;
  int n = 0;
  float c[4] = {};
};

// Only the components of the channel's own type are copied into c; on and n are kept for every
// type, since WriteElement reads them only for Bool and Int.
TypedValue ValueFor(KParameterType type, bool on, int n, float f, const KVector2& v2, const KVector3& v3,
                    const KColor& col) {
  TypedValue t;
  t.on = on;
  t.n = n;
  switch (type) {
    case KPT_Float: t.c[0] = f; break;
    case KPT_Point: t.c[0] = v2.x, t.c[1] = v2.y; break;
    case KPT_Point3D: t.c[0] = v3.x, t.c[1] = v3.y, t.c[2] = v3.z; break;
    case KPT_Color: t.c[0] = col.r, t.c[1] = col.g, t.c[2] = col.b, t.c[3] = col.a; break;
    default: break;
  }
  return t;
}

}  // namespace

KDataChannel* KDataChannel::SetConstantOf(const KDataEffectSetConstantData& r) const {
  KDataChannel* out = CopyOf();
  const TypedValue v =
      ValueFor(type, r.boolValue != 0, r.intValue, r.floatValue, r.vector2, r.vector3, r.color);
  // Every element gets the same value, combined by mode with the value already there.
  for (int i = 0; i < count; ++i) out->WriteElement(i, v.on, v.n, v.c, r.mode);
  return out;
}

KDataChannel* KDataChannel::SetRampOf(const KDataEffectSetRampData& r) const {
  KDataChannel* out = CopyOf();
  // A Bool channel comes back unchanged, since a ramp has no Bool value.
  if (type == KPT_Bool) return out;
  for (int i = 0; i < count; ++i) {
    // t runs from 0 at the first element to 1 at the last: with 5 elements, element 2 gets t =
    // 0.5. A single element takes the end value.
    const float t = count == 1 ? 1.0f : float(i) / float(count - 1);
    const float s = 1.0f - t;
    const auto mix = [s, t](float a, float b) { return a * s + b * t; };
    // The integer ramp runs in floats and truncates toward zero; a value outside int saturates.
    const double n = std::trunc(double(mix(float(r.intMin), float(r.intMax))));
    // Example: intMin 0, intMax 10 over 4 elements; element 1 has t = 1/3, which gives 3.33 and is
    // stored as 3.
    const int ni = std::isfinite(n) ? int(std::max(-2147483648.0, std::min(2147483647.0, n))) : 0;
    const TypedValue v = ValueFor(type, false, ni, mix(r.floatMin, r.floatMax),
                                  KVector2(mix(r.vector2Min.x, r.vector2Max.x), mix(r.vector2Min.y, r.vector2Max.y)),
                                  KVector3(mix(r.vector3Min.x, r.vector3Max.x), mix(r.vector3Min.y, r.vector3Max.y),
                                           mix(r.vector3Min.z, r.vector3Max.z)),
                                  KColor(mix(r.colorMin.r, r.colorMax.r), mix(r.colorMin.g, r.colorMax.g),
                                         mix(r.colorMin.b, r.colorMax.b), mix(r.colorMin.a, r.colorMax.a)));
    out->WriteElement(i, false, v.n, v.c, r.mode);
  }
  return out;
}

KDataChannel* KDataChannel::SetRandomOf(const KDataEffectSetRandomData& r) const {
  KDataChannel* out = CopyOf();
  // Seeded once a channel: every selected channel draws the same sequence.
  KRandomSeed(unsigned(r.seed));
  // Each element draws in order, so the result depends on the seed and on the element count.
  for (int i = 0; i < count; ++i) {
    TypedValue v;
    switch (type) {
      // Each element is on with about even odds.
      case KPT_Bool: v.on = KRandom(1.0f) > 0.5f; break;
      case KPT_Int: v.n = KRandomInt(r.intMin, r.intMax); break;
      case KPT_Float: v.c[0] = KRandom(r.floatMin, r.floatMax); break;
      case KPT_Point:
        v.c[0] = KRandom(r.vector2Min.x, r.vector2Max.x);
        v.c[1] = KRandom(r.vector2Min.y, r.vector2Max.y);
        break;
      case KPT_Point3D:
        for (int k = 0; k < 3; ++k) v.c[k] = KRandom(r.vector3Min[k], r.vector3Max[k]);
        break;
      case KPT_Color:
        v.c[0] = KRandom(r.colorMin.r, r.colorMax.r);
        v.c[1] = KRandom(r.colorMin.g, r.colorMax.g);
        v.c[2] = KRandom(r.colorMin.b, r.colorMax.b);
        v.c[3] = KRandom(r.colorMin.a, r.colorMax.a);
        break;
      // Transformation, Text and other types return the copy as soon as the first element is
      // reached, with nothing drawn or written.
      default: return out;
    }
    out->WriteElement(i, v.on, v.n, v.c, r.mode);
  }
  return out;
}

KDataChannel* KDataChannel::SetManualOf(const KDataEffectSetManualData& r) const {
  KDataChannel* out = CopyOf();
  // c is the number of manual entries in use, never more than the record's capacity; with none the
  // channel is copied unchanged.
  const int c = std::min(r.count, KDataEffectSetManualData::kEntries);
  if (c < 1) return out;
  // Seeded only for the random entry choice in the default case.
  KRandomSeed(unsigned(r.seed));
  for (int i = 0; i < count; ++i) {
    // In 64 bits: a start index far from 0 must not overflow the distance.
    const long long d = (long long)i - r.start;
    long long k = 0;
    switch (r.outOfRange) {
      case KDataEffectSetManualData::kKeep:
        if (d < 0 || d >= c) continue;
        k = d;
        break;
      // Extend: positions before the first entry take entry 0, and positions after the last take
      // the last entry.
      case KDataEffectSetManualData::kExtend: k = d < 0 ? 0 : d < c ? d : c - 1; break;
      // Repeat: double modulo keeps k in 0..c-1 for a negative d; with c = 3, d = -1 gives entry
      // 2.
      case KDataEffectSetManualData::kRepeat: k = ((d % c) + c) % c; break;
      case KDataEffectSetManualData::kPingPong: {
        // Ping-pong over a period of 2c: with c = 3, d = 0..5 gives entries 0, 1, 2, 2, 1, 0.
        const long long rr = ((d % (2 * c)) + 2 * c) % (2 * c);
        k = rr < c ? rr : 2 * c - 1 - rr;
        break;
      }
      // Any other out-of-range setting picks an entry at random for each element.
      default: k = KRandomInt(c) % count; break;
    }
    // The entry index is clamped to 0..63 before the arrays are read.
    const int e = int(std::max(0LL, std::min(k, 63LL)));
    const TypedValue v =
        ValueFor(type, r.bools[e], r.ints[e], r.floats[e], r.vector2s[e], r.vector3s[e], r.colors[e]);
    out->WriteElement(i, v.on, v.n, v.c, r.mode);
  }
  return out;
}

KDataChannel* KDataChannel::ChangeTypeOf(const KDataEffectCopy& r) const {
  const KParameterType to = TypeOfIndex(r.typeOut);
  // The copy comes back unchanged when no output type is set, when the output type equals the
  // input filter, or when the output is Transformation, Text or out of range.
  if (r.typeOut == 0 || r.typeOut == r.typeIn || to == KPT_None) return CopyOf();
  // A nonzero typeIn acts as a filter: a channel of any other type passes through unchanged.
  if (r.typeIn != 0 && r.typeIn != GetTypeIndex()) return CopyOf();
  auto* out = new KDataChannel(name, to, count);
  for (int i = 0; i < count; ++i) {
    float c[4] = {};
    bool on = false;
    int n = 0;
    if (floatStride > 0) {
      const float* s = FloatsAt(i);
      const int m = floatStride;
      // A float element counts as on above 0.5.
      on = s[0] > 0.5f;
      // Adding 0.5 and truncating rounds a positive value to nearest, so 0.7 gives 1. -0.7 gives
      // 0, and the clamp keeps huge values inside int.
      n = int(std::max(-2147483648.0, std::min(2147483647.0, double(s[0]) + 0.5)));
      // One component fills all; two give (c0, c1, 0, 0); three add alpha 1.
      c[0] = s[0];
      // Example: Vector2 (x, y) to Color gives (x, y, 0, 0); Vector3 (x, y, z) to Color gives (x,
      // y, z, 1); Float f to Color gives (f, f, f, f).
      c[1] = m >= 2 ? s[1] : s[0];
      c[2] = m >= 3 ? s[2] : m == 1 ? s[0] : 0.0f;
      c[3] = m >= 4 ? s[3] : m == 1 ? s[0] : m == 3 ? 1.0f : 0.0f;
    } else if (intStride > 0) {
      // An integer fills every float component with its value, and any nonzero value counts as on.
      n = intValues[size_t(i)];
      on = n != 0;
      c[0] = c[1] = c[2] = c[3] = float(n);
    } else {
      // A Transformation or Text source has nothing to convert, so the new channel keeps its
      // zeros.
      continue;
    }
    // Mode 0: the new channel is fresh, so converted values are written, not combined.
    out->WriteElement(i, on, n, c, 0);
  }
  return out;
}

KDataChannel* KDataChannel::RemapOf(KDataEffectRemapData& r) const {
  KDataChannel* out = CopyOf();
  // Float, Point, Point3D and Color pass; Bool, Int and others are copied unchanged.
  if (!TypeIsCompatible(KPT_Float)) return out;
  // Mode 1 measures the end from the data and writes it back into the record, so the caller can
  // see the value used. The minimum is taken over every component.
  if (r.sourceMinMode == 1) r.sourceMin = GetFloatMin();
  if (r.sourceMaxMode == 1) r.sourceMax = GetFloatMax();
  // Equal source ends would divide by zero, so the span counts as 1. Every value is then shifted
  // by sourceMin and scaled by the destination span.
  const float span = r.sourceMax == r.sourceMin ? 1.0f : r.sourceMax - r.sourceMin;
  const float scale = (r.destinationMax - r.destinationMin) / span;
  for (int i = 0; i < count; ++i) {
    float* e = out->FloatsAt(i);
    // Only the first component changes. With source 0..10 and destination 0..1, the scale is 0.1
    // and 5 becomes 0.5.
    e[0] = (e[0] - r.sourceMin) * scale + r.destinationMin;
  }
  return out;
}

float KDataChannel::GetSortValue(int i, int direction, int component, const KVector3& point) const {
  float v = 0.0f;
  switch (type) {
    case KPT_Bool:
    case KPT_Int: v = float(intValues[size_t(i)]); break;
    case KPT_Float: v = *FloatsAt(i); break;
    case KPT_Point: {
      const float* e = FloatsAt(i);
      // Component 1 picks y and 3 the planar distance to point; any other value picks x.
      v = component == 1 ? e[1] : component == 3 ? std::hypot(e[0] - point.x, e[1] - point.y) : e[0];
      break;
    }
    case KPT_Point3D: {
      const float* e = FloatsAt(i);
      const float dx = e[0] - point.x, dy = e[1] - point.y, dz = e[2] - point.z;
      // A component outside 0..2 other than 3 is clamped into range, so -1 reads x and 7 reads z.
      v = component == 3 ? std::sqrt(dx * dx + dy * dy + dz * dz) : e[std::max(0, std::min(component, 2))];
      break;
    }
    default: break;
  }
  // Direction 1 negates the value, so an ascending sort puts the largest values first.
  return direction == 1 ? -v : v;
}

namespace {

// Ascending, with values that are no number after all others (a strict order even then).
bool Before(float a, float b) {
  // A NaN is never before anything and everything else is before a NaN, so NaNs sort last. The
  // order stays strict, as std::sort needs.
  if (std::isnan(a)) return false;
  return std::isnan(b) || a < b;
}

// Rows compare by their first value, then the second, then the third. Rows equal in all three are
// neither before nor after each other.
bool RowBefore(const KValueIndexed& x, const KValueIndexed& y) {
  for (int k = 0; k < 3; ++k) {
    if (Before(x.values[k], y.values[k])) return true;
    if (Before(y.values[k], x.values[k])) return false;
  }
  return false;
}

}  // namespace

// Three-way form of RowBefore, in the shape a qsort comparator needs: -1, 1 or 0.
int KSortCompareIndexedValues(const void* a, const void* b) {
  const auto& x = *static_cast<const KValueIndexed*>(a);
  const auto& y = *static_cast<const KValueIndexed*>(b);
  return RowBefore(x, y) ? -1 : RowBefore(y, x) ? 1 : 0;
}

void KSortIndexedValues(std::vector<KValueIndexed>& rows) {
  // std::sort with the comparison inlined: the C library's qsort calls through a pointer per
  // comparison, which doubles the time of a large sort.
  std::sort(rows.begin(), rows.end(), RowBefore);
}

// Reads go to this channel and writes to the copy, so swaps and cycles in the table see the
// original values. A table row with an index outside the channel leaves that element unchanged.
KDataChannel* KDataChannel::RemapOf(const KValueIndexed* table, int rows) const {
  KDataChannel* out = CopyOf();
  // Channels without storage, such as Text, have nothing to move.
  if (floatStride == 0 && intStride == 0) return out;
  // Only the first rows elements move; an element beyond the table keeps its place.
  const int n = std::min(rows, count);
  for (int j = 0; j < n; ++j) {
    const int from = table[j].index;
    if (from < 0 || from >= count) continue;
    if (floatStride > 0) std::copy(FloatsAt(from), FloatsAt(from) + floatStride, out->FloatsAt(j));
    if (intStride > 0) out->intValues[size_t(j)] = intValues[size_t(from)];
  }
  return out;
}

KDataChannel* KDataChannel::SortOf(int direction, int component, const KVector3& point) const {
  // Each row holds the sort value and the element's index; the index also tells RemapOf where to
  // fetch the element from.
  std::vector<KValueIndexed> rows(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The element's own index as the second and third values keeps equal values in input order.
    rows[size_t(i)] = {{GetSortValue(i, direction, component, point), float(i), float(i)}, i};
  }
  // After sorting, row j names the element that belongs at place j.
  if (count > 1) KSortIndexedValues(rows);
  return RemapOf(rows.data(), count);
}

KDataChannel* KDataChannel::TransformOf(const KTransformation& t, const KDataChannel* weights) const {
  KDataChannel* out = CopyOf();
  if (type != KPT_Point3D) return out;
  // The full matrix is built once and used for every element that has no weight.
  const KMatrix4 full = t.GetMatrix();
  for (int i = 0; i < count; ++i) {
    // Elements beyond the weight channel take the whole transformation.
    const KMatrix4 m = weights && i < weights->count ? t.GetMatrixInterpolate(weights->GetElementValue(i)) : full;
    float* e = out->FloatsAt(i);
    // Transformed as a point, so a translation in the matrix applies.
    const KVector3 p = m.TransformPoint(KVector3(e[0], e[1], e[2]));
    e[0] = p.x, e[1] = p.y, e[2] = p.z;
  }
  return out;
}

KDataChannel* KDataChannel::GrowOf(const KGrowData& g) const {
  KDataChannel* out = CopyOf();
  // Only Float channels fade; other types are copied unchanged.
  if (type != KPT_Float) return out;
  // The grow state is built from the element count and the record before the loop asks it about
  // each element.
  const KGrow grow(count, g);
  for (int i = 0; i < count; ++i) {
    float low = 0.0f, high = 1.0f;
    grow.Get(i, low, high);
    // Example: low 0.25 and high 1 scale the value by 0.75; low 0 and high 0 clear it.
    out->floatValues[size_t(i)] *= (1.0f - low) * high;
  }
  return out;
}
