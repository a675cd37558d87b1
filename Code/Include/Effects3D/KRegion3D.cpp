#include "Effects3D/KRegion3D.h"

#include <cmath>
#include <memory>

#include "KCore.h"
#include "KImage.h"
#include "KLookUpTable.h"
#include "KShapeGroup.h"

namespace {

constexpr int kMaxSamples = 100;
// The steps per curve segment a shape's own membership test flattens with.
constexpr int kShapeFlattenSteps = 16;

// NaN gives 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

int ClampSamples(int n) { return n < 1 ? 1 : (n > kMaxSamples ? kMaxSamples : n); }

float ChannelOf(const Dovado::FltPixel& p, int channel) {
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    case 4: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
    default: return p.R;
  }
}

}  // namespace

float ClipValue(float value, float centre, float softness) {
  const float half = softness / 2.0f;
  if (!(value < centre + half)) return 0.0f;
  if (value <= centre - half) return 1.0f;
  return 1.0f - (value - (centre - half)) / softness;
}

float KMod(float x, float y) {
  // Wrapping image coordinates divides by 1, where fmod is the fractional part: exact, and far
  // cheaper than the library call on the per-point path.
  const float r = y == 1.0f ? x - std::trunc(x) : std::fmod(x, y);
  return x >= 0.0f ? r : y + r;
}

KRegion3D::KRegion3D(KRegion3DType regionType) : type(regionType) {}

KRegion3D::KRegion3D(const KRegion3D& o)
    : type(o.type),
      mergeMode(o.mergeMode),
      invert(o.invert),
      matrix(o.matrix),
      inverse(o.inverse),
      softness(o.softness),
      unused(o.unused),
      seed(o.seed),
      noise(o.noise),
      brightness(o.brightness),
      contrast(o.contrast),
      edge(o.edge),
      lookUpTable(o.lookUpTable),
      channel(o.channel),
      outside(o.outside),
      sampled(o.sampled),
      sampleWidth(o.sampleWidth),
      sampleHeight(o.sampleHeight),
      mapping(o.mapping),
      interpolate(o.interpolate),
      samples(o.samples) {
  // The owned parts are held until every one is made: the destructor does not run for a copy
  // that runs out of memory part-way, so these free what was made.
  std::unique_ptr<KRegion3D> firstCopy(o.first ? o.first->CopyOf() : nullptr);
  std::unique_ptr<KRegion3D> secondCopy(o.second ? o.second->CopyOf() : nullptr);
  std::unique_ptr<KShapeGroup> groupCopy(o.shapeGroup ? o.shapeGroup->CopyOf() : nullptr);
  std::unique_ptr<KShapeGroup> flatCopy(o.flatShape ? o.flatShape->CopyOf() : nullptr);
  if (o.image) KeepImage(o.image);
  first = firstCopy.release();
  second = secondCopy.release();
  shapeGroup = groupCopy.release();
  flatShape = flatCopy.release();
}

KRegion3D::~KRegion3D() {
  KSAFE_DELETE(first);
  KSAFE_DELETE(second);
  KSAFE_DELETE(shapeGroup);
  KSAFE_DELETE(flatShape);
  ReleaseImage();
}

KRegion3D* KRegion3D::CopyOf() const { return new KRegion3D(*this); }

int64_t KRegion3D::NodeCount() const {
  return 1 + (first ? first->NodeCount() : 0) + (second ? second->NodeCount() : 0);
}

void KRegion3D::SetInputs(const KRegion3D* a, const KRegion3D* b, KRegion3DMergeType mode) {
  // Copies are made before the old inputs go, so a region's own input may be passed in; they are
  // held until both are made, so that memory running out frees the first.
  std::unique_ptr<KRegion3D> newFirst(a ? a->CopyOf() : nullptr);
  std::unique_ptr<KRegion3D> newSecond(b ? b->CopyOf() : nullptr);
  KSAFE_DELETE(first);
  KSAFE_DELETE(second);
  first = newFirst.release();
  second = newSecond.release();
  mergeMode = mode;
}

void KRegion3D::SetModify(float b, float c, float e, const KLookUpTable* table) {
  brightness = b;
  contrast = c;
  edge = e;
  lookUpTable.reset(table ? table->CopyOf() : nullptr);
}

void KRegion3D::SetShape(const KShapeGroup* shape, KRegion3DMappingType shapeMapping) {
  mapping = shapeMapping;
  // Copies are made before the old group goes, so the region's own group may be passed in; they
  // are held until both are made, so that memory running out frees the first.
  std::unique_ptr<KShapeGroup> copy(shape ? shape->CopyOf() : nullptr);
  std::unique_ptr<KShapeGroup> flat(shape ? shape->FlattenOf(kShapeFlattenSteps) : nullptr);
  KSAFE_DELETE(shapeGroup);
  KSAFE_DELETE(flatShape);
  shapeGroup = copy.release();
  flatShape = flat.release();
}

void KRegion3D::SetImage(KImage* source, int imageChannel, int outsideMode, KRegion3DMappingType imageMapping,
                         int sampledMode, int width, int height, bool interpolated) {
  channel = imageChannel;
  outside = outsideMode;
  mapping = imageMapping;
  if (!source) {
    sampled = -1;
    ReleaseImage();
    return;
  }
  sampled = sampledMode;
  if (sampled == 0) {
    KeepImage(source);
    return;
  }
  ReleaseImage();
  // A grid of no cells would be read anyway, and a negative count cannot size one.
  sampleWidth = ClampSamples(width);
  sampleHeight = ClampSamples(height);
  interpolate = interpolated;
  source->Use();
  ReadSamples(source);
  source->Recycle();
}

void KRegion3D::ReadSamples(KImage* source) {
  samples.assign(size_t(sampleWidth) * size_t(sampleHeight), 0.0f);
  Dovado::FltPixel pixel;
  for (int c = 0; c < sampleWidth; ++c) {
    const int x = int(int64_t(source->width) * c / sampleWidth);
    for (int r = 0; r < sampleHeight; ++r) {
      const int y = int(int64_t(source->height) * r / sampleHeight);
      source->GetPixelB(x, y, pixel);
      samples[size_t(r) * size_t(sampleWidth) + size_t(c)] = ChannelOf(pixel, channel);
    }
  }
}

void KRegion3D::KeepImage(KImage* source) {
  // A wrapper of our own, so the region outlives the wrapper of the request that built it.
  KImage* own = source->FImage() ? new KImage(source->FImage(), true) : nullptr;
  if (own) own->Use();
  ReleaseImage();
  image = own;
}

void KRegion3D::ReleaseImage() { KSAFE_DELETE(image); }

void KRegion3D::Transform(const KMatrix4& m) {
  matrix = m;
  inverse = m.Inverse();
}

void KRegion3D::Set(const KMatrix4& m, bool inverted, const KVector3& soft) {
  Transform(m);
  invert = inverted;
  softness = soft;
}

void KRegion3D::Use() const {
  if (image) image->Use();
}

void KRegion3D::Recycle() const {
  if (image) image->Recycle();
}

float KRegion3D::IsIn(const KVector3& point) const { return Finish(Membership(inverse.TransformPoint(point))); }

float KRegion3D::Membership(const KVector3& p) const {
  switch (type) {
    case KRT_Merge: return MergeValue(p);
    case KRT_Transform: return first ? first->IsIn(p) : 0.0f;
    case KRT_Modify: return ModifyValue(p);
    case KRT_Plane: return PlaneValue(p);
    case KRT_Cube: return CubeValue(p);
    case KRT_Sphere: return ClipValue(p.Length(), 1.0f, softness.x);
    case KRT_Shape: return ShapeValue(p);
    case KRT_Image: return Levels(ImageValue(p));
    case KRT_Noise: return Levels(float(noise.noise(p.x, p.y, p.z)));
    default: return 1.0f;
  }
}

float KRegion3D::ShapeValue(const KVector3& p) const {
  // Without a shape group the region contains nothing.
  if (!flatShape || !std::isfinite(p.x) || !std::isfinite(p.y)) return 0.0f;
  return flatShape->Inside(KVector2(p.x, p.y)) ? 1.0f : 0.0f;
}

float KRegion3D::MergeValue(const KVector3& p) const {
  const float a = first ? first->IsIn(p) : 0.0f;
  const float b = second ? second->IsIn(p) : 0.0f;
  switch (mergeMode) {
    case KRM_Intersect: return a * b;
    case KRM_Add: return std::fmin(a + b, 1.0f);
    case KRM_Subtract: return std::fmax(a - b, 0.0f);
    case KRM_Exclusive: {
      const float s = a + b;
      return s > 1.0f ? 2.0f - s : s;
    }
    default: return 1.0f - (1.0f - a) * (1.0f - b);
  }
}

float KRegion3D::ModifyValue(const KVector3& p) const {
  const float u = first ? first->IsIn(p) : 0.0f;
  const float c = Levels(u);
  float t = 2.0f * c;
  if (t > 1.0f) t = 2.0f - t;
  return edge * t + (1.0f - edge) * c;
}

float KRegion3D::PlaneValue(const KVector3& p) const {
  const float half = softness.z / 2.0f;
  if (p.z >= half) return 1.0f;
  if (!(p.z > -half)) return 0.0f;
  return (p.z + half) / softness.z;
}

float KRegion3D::CubeValue(const KVector3& p) const {
  return ClipValue(std::fabs(p.x), 1.0f, softness.x) * ClipValue(std::fabs(p.y), 1.0f, softness.y) *
         ClipValue(std::fabs(p.z), 1.0f, softness.z);
}

float KRegion3D::Levels(float w) const { return Clamp01(brightness + contrast * (w - 0.5f) + 0.5f); }

float KRegion3D::ImageValue(const KVector3& p) const {
  float u = p.x + 0.5f;
  float t = p.y + 0.5f;
  // Nowhere in the image: no wrap or clamp can place such a point, and no index may come of it.
  if (!std::isfinite(u) || !std::isfinite(t)) return 0.0f;
  if (outside == 1) {
    u = Clamp01(u);
    t = Clamp01(t);
  } else if (outside == 2) {
    u = Clamp01(KMod(u, 1.0f));
    t = Clamp01(KMod(t, 1.0f));
  } else if (u < 0.0f || u > 1.0f || t < 0.0f || t > 1.0f) {
    return 0.0f;
  }
  if (sampled == 1) return SampledValue(u, t);
  return image ? WholeImageValue(u, t) : 0.0f;
}

float KRegion3D::SampledValue(float u, float t) const {
  if (samples.empty()) return 0.0f;
  const int c = int(float(sampleWidth - 1) * u);
  const int r = int(float(sampleHeight - 1) * t);
  return samples[size_t(r) * size_t(sampleWidth) + size_t(c)];
}

float KRegion3D::WholeImageValue(float u, float t) const {
  // The point is already inside 0..1 or was rejected, so the border rule of the host sampler
  // only shapes the last half pixel.
  const int edges = outside == 2 ? Dovado::EM_Wrap : Dovado::EM_Duplicate;
  Dovado::FltPixel pixel;
  image->GetSamplePixel(u * float(image->width - 1), t * float(image->height - 1), pixel, edges);
  return ChannelOf(pixel, channel);
}

float KRegion3D::Finish(float v) const {
  // A curve without entries maps nothing: it counts as no curve.
  if (lookUpTable && lookUpTable->GetCount() > 0) v = lookUpTable->GetValueFloat(v);
  return invert ? 1.0f - v : v;
}
