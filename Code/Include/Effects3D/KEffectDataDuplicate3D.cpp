/*
 * Turns each element of the connected data set into one transform record for a copy of the scene,
 * with named channels giving the position, rotation in degrees, scale, time offset and keep
 * chance. The constructor binds every input to a member. F looks each channel up by name and type
 * and keeps it only when it holds floats for at least minCount elements; when a channel is
 * missing, F uses a default for it. F also clears cachable as soon as any record's time differs
 * from the requested time.
 */
#include "Effects3D/KEffectDataDuplicate3D.h"

#include "KCore.h"
#include "KData.h"
#include "KRandom.h"

namespace {

// Degrees to radians: a rotation value of 90 becomes about 1.5708.
constexpr float kDegrees = 3.14159265358979f / 180.0f;

// The first three values of element i of a channel of floats.
KVector3 Vector3At(const KDataChannel& channel, int i) {
  // Element i starts i * floatStride floats into the values, so with stride 3 element 4 starts at
  // float 12. The size_t casts keep that product out of int range.
  const float* v = channel.floatValues.data() + size_t(i) * size_t(channel.floatStride);
  // A stride of 1 or 2 fills the missing components with 0, so a one-value channel read as a
  // vector gives (v, 0, 0).
  return KVector3(v[0], channel.floatStride > 1 ? v[1] : 0.0f, channel.floatStride > 2 ? v[2] : 0.0f);
}

float FloatAt(const KDataChannel& channel, int i) {
  // Only the first value of element i is read, whatever the stride.
  return channel.floatValues[size_t(i) * size_t(channel.floatStride)];
}

// A channel the elements can be read from as floats: found, holding floats, and holding at
// least count elements.
const KDataChannel* Readable(const KDataChannel* channel, int count) {
  // A null channel, a channel without floats (stride below 1) or one with fewer than count
  // elements counts as missing, and the caller falls back to its default.
  if (!channel || channel->floatStride < 1 || channel->count < count) return nullptr;
  // The storage must also really hold count * stride floats, so reads of elements below count stay
  // inside floatValues.
  return size_t(channel->floatStride) * size_t(count) <= channel->floatValues.size() ? channel : nullptr;
}

}  // namespace

KEffectDataDuplicate3D::KEffectDataDuplicate3D() {
  parameters.AddChapter("Data Duplicate");
  // Binds the "Data" input to the data member that F reads.
  parameters.AddData(reinterpret_cast<void**>(&data), "Data", 2, KPFL_MainInput);
  parameters.AddText(&namePosition, "position", "Channel Name Position (3f in)", KId("CNPo"), 0, 1);
  parameters.AddText(&nameRotationOrder, "rotationorder", "Channel Name Rotation Order (1i in)", KId("CNRo"), 0, 1);
  parameters.AddButtons(&rotationOrder, 0, "Rotation Order", KId("ROrd"), 0, "XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX",
                        "[end]");
  parameters.AddText(&nameRotation, "rotation", "Channel Name Rotation (3f in)", KId("CNRo"), 0, 1);
  // F looks this name up as a three-value channel first and as a one-value channel only if that
  // fails.
  parameters.AddText(&nameScale, "scale", "Channel Name Scale (1f/3f in)", KId("CNRo"), 0, 1);
  parameters.AddText(&nameTime, "time", "Channel Name Time (1f in)", KId("CNRo"), 0, 1);
  parameters.AddCheckbox(&timeRelative, true, "Time Relative to Main Time", KId("TRel"), KPFL_Notify, 1);
  parameters.AddText(&nameProbability, "probability", "Channel Name Probability (1f in)", KId("CNPr"), 0, 1);
  parameters.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
}

const char* KEffectDataDuplicate3D::Category() { return "Talvix\\3D"; }

const char* KEffectDataDuplicate3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3DDup";
    case KPN_Help: return "Create dulpicates, fully controlled by data channels.";
    default: return "Data Duplicate 3D";
  }
}

// Returns the number of records written. Every early return of 0 leaves *records null.
int KEffectDataDuplicate3D::F(K3ObjectTransform** records, float time) {
  cachable = true;
  *records = nullptr;
  if (!data || data->channels.empty()) return 0;
  // Every channel used must hold at least this many elements (see Readable).
  const int n = data->minCount;
  if (n <= 0) return 0;
  // F reseeds on every call, so the same seed gives the same draws for each element.
  KRandomSeed(unsigned(seed));
  const KDataChannel* position = Readable(data->GetChannelFlexible(namePosition, KPT_Point3D), n);
  const KDataChannel* rotation = Readable(data->GetChannelFlexible(nameRotation, KPT_Point3D), n);
  const KDataChannel* scale3 = Readable(data->GetChannelFlexible(nameScale, KPT_Point3D), n);
  // A uniform scale channel is looked up only when no three-value scale channel was found.
  const KDataChannel* scale1 = scale3 ? nullptr : Readable(data->GetChannelFlexible(nameScale, KPT_Float), n);
  // Looked up as a three-value channel, as it always was: a Float channel named for the time is
  // not found.
  const KDataChannel* timing = Readable(data->GetChannelFlexible(nameTime, KPT_Point3D), n);
  const KDataChannel* probability = Readable(data->GetChannelFlexible(nameProbability, KPT_Float), n);

  auto* out = new K3ObjectTransform[size_t(n)];
  for (int i = 0; i < n; ++i) {
    const KVector3 p = position ? Vector3At(*position, i) : KVector3(0, 0, 0);
    KVector3 r = rotation ? Vector3At(*rotation, i) : KVector3(0, 0, 0);
    // Rotation channels hold degrees; Rotate receives radians.
    r = KVector3(r.x * kDegrees, r.y * kDegrees, r.z * kDegrees);
    KVector3 s(1, 1, 1);
    if (scale3) s = Vector3At(*scale3, i);
    else if (scale1) s = KVector3(FloatAt(*scale1, i), FloatAt(*scale1, i), FloatAt(*scale1, i));
    // With timeRelative the channel value offsets the requested time; without it, the value is the
    // time itself. A missing channel gives time or 0.
    float t = timeRelative ? time : 0.0f;
    if (timing) t += FloatAt(*timing, i);
    // One record away from the requested time makes the whole result uncachable. With timeRelative
    // on and all offsets 0, the result stays cachable.
    if (t != time) cachable = false;
    const float chance = probability ? FloatAt(*probability, i) : 1.0f;
    K3ObjectTransform& record = out[i];
    // The matrix is built by a move, then a rotation in the chosen order, then a scale.
    record.matrix.Move(p);
    record.matrix.Rotate(r, rotationOrder);
    record.matrix.Scale(s);
    record.time = t;
    // The random value is drawn for every element, so each element keeps its draw.
    const float draw = KRandom(1.0f);
    // A scale component of 0 or less deactivates the copy, for example (1, 0, 1). So does a chance
    // below the draw, for example a chance of 0.3 against a draw of 0.5.
    record.active = s.x > 0.0f && s.y > 0.0f && s.z > 0.0f && chance >= draw;
  }
  *records = out;
  return n;
}
