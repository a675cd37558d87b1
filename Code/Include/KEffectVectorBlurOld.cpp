/*
 * Blurs an image along a vector field by splatting. Init copies the user's KVectorField into a
 * per-pass copy with its fallbacks, and allocates one weight buffer and four colour-sum buffers of
 * width times height: int64 sums for integer images, float sums for float images. F and FFlt only
 * return each pixel, unpremultiplied when both Normalize and Pre-multiplied are set. Done splats
 * every source pixel along a mirrored line of offsets, divides the sums by the weights into the
 * destination and calls Release, so Init must run before each Done. AffectInputs and the two
 * SetVisibility methods only steer which inputs are shown.
 */
#include "KEffectVectorBlurOld.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"
#include "KMemory.h"
#include "KOffsets.h"
#include "KOffsetsTable.h"
#include "Lic/LicValues.h"

namespace {

// The rounded division by 65535 of a 16.16 product.
inline int64_t Down16(int64_t p) {
  // Adding 32768 rounds to nearest, and adding r >> 16 before the final shift makes that shift by
  // 16 act as a division by 65535 rather than 65536. For p = 65535 * 1000, r = 65567768, r >> 16 =
  // 1000, and (65567768 + 1000) >> 16 = 1000.
  const int64_t r = p + 32768;
  return (r + (r >> 16)) >> 16;
}

// Maps a double into the 16-bit range by truncation. Zero, negatives and NaN (for which v > 0 is
// false) give 0, 12.9 gives 12, and 70000.0 gives 65535.
inline uint32_t Clamp16(double v) {
  if (!(v > 0.0)) return 0;
  return v >= 65535.0 ? 65535u : uint32_t(v);
}

}  // namespace

// Each Add binds a member as the target of an input under a four-character id that AffectInputs
// matches. Most targets live in vectorField, which Init copies for each pass. Angle type index 3
// (Path) is referred to by its number in the visibility rules.
KEffectVectorBlurOld::KEffectVectorBlurOld() {
  KVectorField& f = vectorField;
  parameters.AddChapter("Vector Field");
  parameters.AddButtons(&f.angleType, 0, "Angle type", KId("VeAT"), 0x1, "Linear", "Radial", "Bitmap", "Path",
                        "[end]");
  parameters.AddList(&f.angleChannel, 0, "Angle channel", KId("VeAC"), 0x1, "Velocity", "Luminance", "Height", "Red",
                     "Green", "Blue", "Alpha", "[end]");
  parameters.AddPoint(&f.centre, KVector2(0.5f, 0.5f), "Center", KId("VeCe"), 0x4, KPOT_Aspect);
  parameters.AddAngle(&f.angle, 0.0f, "Angle", KId("VeAn"), 0x1000004, KAT_Radians);
  parameters.AddAngle(&f.angleWhite, 360.0f, "Angle white", KId("VeAW"), 0x0, KAT_Radians);
  parameters.AddCheckbox(&f.swap, false, "Swap X/Y", KId("VeSw"), 0x0, 1);
  parameters.AddButtons(&f.lengthType, 0, "Length type", KId("VeLT"), 0x1, "Constant", "Radial", "Bitmap", "[end]");
  parameters.AddList(&f.lengthChannel, 0, "Length channel", KId("VeLC"), 0x1, "Velocity", "Luminance", "Height",
                     "Red", "Green", "Blue", "Alpha", "[end]");
  parameters.AddSlider(&f.length, 0.01f, "Length", KId("VeLe"), 0x800, 0.0, 0.1);
  parameters.AddSlider(&f.lengthWhite, 0.05f, "Length white", KId("VeLW"), 0x800, 0.0, 0.1);
  parameters.AddSlider(&f.lengthMultiplier, 1.0f, "Length multiplier", KId("VeLM"), 0x802, 0.0, 10.0);
  parameters.AddSlider(&quality, 10.0f, "Quality", KId("VeQu"), 0x800, 1.0, 50.0);
  parameters.AddButtons(&apply, kVectorBlur, "Apply", KId("ViSh"), 0x80000001, "Vector blur", "LIC", "[end]");
  parameters.AddCheckbox(&normalize, true, "Normalize values", KId("ViNo"), 0x1, 1);
  parameters.AddCheckbox(&premultiplied, true, "Image is pre-multiplied", KId("ViPM"), 0x0, 1);
  // A map left unset stays null, and Init then samples the source image itself.
  parameters.AddImage(reinterpret_cast<void**>(&f.orientationMap), "Vector orientation map", 2, 0x8);
  parameters.AddImage(reinterpret_cast<void**>(&f.lengthMap), "Vector length map", 3, 0x8);
  parameters.AddStandard(&multiThreading, 0, KPS_MultiThreading, 0x0);
}

KEffectVectorBlurOld::~KEffectVectorBlurOld() { Release(); }

// The base result comes first. list() creates a message list only when one of these ids adds a
// message, so any other id returns what the base gave, possibly null. Type and channel choices are
// written into vectorField before the visibility rules run, because those rules read vectorField
// rather than the incoming value.
KMessageList* KEffectVectorBlurOld::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPixel::AffectInputs(id, value);
  const int v = int(value.number);
  auto list = [&messages]() {
    if (!messages) messages = new KMessageList;
    return messages;
  };
  if (id == KId("VeAT") || id == KId("VeAC")) {
    (id == KId("VeAT") ? vectorField.angleType : vectorField.angleChannel) = v;
    SetVisibility_Angle(list());
  } else if (id == KId("VeLT") || id == KId("VeLC")) {
    (id == KId("VeLT") ? vectorField.lengthType : vectorField.lengthChannel) = v;
    SetVisibility_Length(list());
  } else if (id == KId("ViNo")) {
    // Pre-multiplied only matters when values are normalised, so it is shown only while Normalize
    // is 1.
    list()->AddLast(new KMessage(KMT_Visible, KId("ViPM"), v == 1 ? 1.0f : 0.0f));
  } else if (id == KId("ViSh")) {
    // Normalize is shown only for the Vector blur mode; the LIC mode splats nothing it could
    // affect.
    list()->AddLast(new KMessage(KMT_Visible, KId("ViNo"), v == kVectorBlur ? 1.0f : 0.0f));
  }
  return messages;
}

namespace {

// Appends a visibility message for the id spelled by a four-character code. The array of 5
// includes the terminating zero, so only string literals of exactly four characters fit.
void Show(KMessageList* m, const char (&code)[5], bool shown) {
  m->AddLast(new KMessage(KMT_Visible, KId(code), shown ? 1.0f : 0.0f));
}

}  // namespace

// Channel and Swap are shown only for a bitmap angle. Angle is hidden only for a bitmap read from
// the velocity channel, and Angle white is shown only for a bitmap read from another channel.
// Center is shown whenever the angle type is Radial or index 3, or the length type is Radial. With
// a bitmap, Angle is renamed to Angle black, the partner of Angle white.
void KEffectVectorBlurOld::SetVisibility_Angle(KMessageList* m) {
  const KVectorField& f = vectorField;
  const bool bitmap = f.angleType == KVectorField::kBitmap;
  Show(m, "VeAC", bitmap);
  Show(m, "VeSw", bitmap);
  Show(m, "VeAn", !(bitmap && f.angleChannel == KVectorField::kVelocity));
  Show(m, "VeAW", bitmap && f.angleChannel != KVectorField::kVelocity);
  Show(m, "VeCe", f.angleType == KVectorField::kRadial || f.angleType == 3 || f.lengthType == KVectorField::kRadial);
  m->AddLast(new KMessage(KMT_Name, KId("VeAn"), bitmap ? "Angle black" : "Angle"));
}

// Mirrors the angle rules for length. Quality is shown only for length type 0, the only case for
// which Init builds the offsets table that Quality sizes. Length multiplier appears only for a
// bitmap read from the velocity channel.
void KEffectVectorBlurOld::SetVisibility_Length(KMessageList* m) {
  const KVectorField& f = vectorField;
  const bool bitmap = f.lengthType == KVectorField::kBitmap;
  const bool velocity = f.lengthChannel == KVectorField::kVelocity;
  Show(m, "VeLC", bitmap);
  Show(m, "VeQu", f.lengthType == 0);
  Show(m, "VeLe", !bitmap || !velocity);
  Show(m, "VeLW", bitmap && !velocity);
  Show(m, "VeLM", bitmap && velocity);
  Show(m, "VeCe", f.angleType == KVectorField::kRadial || f.angleType == 3 || f.lengthType == KVectorField::kRadial);
  m->AddLast(new KMessage(KMT_Name, KId("VeLe"), bitmap ? "Length black" : "Length"));
}

// Quick renders always use 90 slots. Otherwise quality is clamped to the range 1 to
// kMaximumQuality, with NaN taken as 1, and multiplied by 90: 10 gives 900, 0.5 gives 90, and 5000
// gives 90000.
int KEffectVectorBlurOld::AngleSteps(float q, bool quick) {
  if (quick) return 90;
  if (!(q >= 1.0f)) q = 1.0f;
  if (q > kMaximumQuality) q = kMaximumQuality;
  return int(q * 90.0f);
}

// Swapping with empty vectors frees their capacity as well as their contents. Clearing source and
// ready makes a later Done skip the splatting.
void KEffectVectorBlurOld::Release() {
  delete offsetsTable;
  offsetsTable = nullptr;
  std::vector<float>().swap(weights);
  for (int k = 0; k < 4; k++) {
    std::vector<int64_t>().swap(sumsInt[k]);
    std::vector<float>().swap(sumsFloat[k]);
  }
  source = nullptr;
  ready = false;
}

// The base Init runs first, then Release drops the previous pass's buffers, so a failed Init
// leaves nothing allocated and ready false.
bool KEffectVectorBlurOld::Init(KImage* image) {
  KEffectPixel::Init(image);
  Release();
  if (!image || !image->image) return false;
  // The splats are summed at the source's depth and written into the destination at the request's:
  // a destination of the other depth cannot take them.
  if ((settings.depth == 2) != image->IsFloat()) {
    stepFailure = "Vector Blur: the output's pixel depth differs from the input's";
    return false;
  }
  // The pass works on a copy so the fallbacks below never overwrite what the user set.
  field = vectorField;
  KVectorField& f = field;
  f.frameAspect = frameAspect;
  f.pixelAspect = pixelAspect;
  if (!f.orientationMap) f.orientationMap = image;
  // A bitmap angle read from the velocity channel of a map without velocity falls back to a linear
  // angle of 0.
  if (!f.orientationMap->HasVelocity() && f.angleType == KVectorField::kBitmap &&
      f.angleChannel == KVectorField::kVelocity) {
    f.angleType = KVectorField::kLinear;
    f.angle = 0.0f;
  }
  if (!f.lengthMap) f.lengthMap = image;
  // The multiplier is divided by the full-resolution width, with 1 as the floor so a zero width
  // cannot divide by zero.
  f.lengthMultiplier /= float(std::max(image->OriginalWidth(), 1));
  if (!f.lengthMap->HasVelocity() && f.lengthType == KVectorField::kBitmap &&
      f.lengthChannel == KVectorField::kVelocity) {
    f.lengthType = KVectorField::kLinear;
    f.length = 0.0f;
  }
  // In LIC mode source stays null, so Done writes nothing into the destination.
  if (apply == kLic) {
    // The line integral convolution settings are made and dropped: that mode splats nothing.
    LicValues lic;
    (void)lic;
  } else {
    // Only the constant length type shares one precomputed offsets table; for other length types
    // Line builds offsets for each pixel.
    if (f.lengthType == 0)
      offsetsTable = KNeedMemory(
          new KOffsetsTable(KOTT_Line, AngleSteps(quality, settings.quick), pixelAspect, true, settings.quick));
    // The count is formed in size_t so that width times height cannot overflow int.
    const size_t n = size_t(width) * size_t(height);
    weights.assign(n, 0.0f);
    // Only the sums matching the source depth are allocated. The AddPoint overload for the other
    // depth sees empty vectors and does nothing.
    for (int k = 0; k < 4; k++) {
      if (image->IsFloat()) sumsFloat[k].assign(n, 0.0f);
      else sumsInt[k].assign(n, 0);
    }
    source = image;
  }
  ready = true;
  return true;
}

// Accumulates into the row-major cell of (x, y). Points outside the image are dropped, and so is
// every point while the integer sums are unallocated, as for a float source or after Release.
void KEffectVectorBlurOld::AddPoint(int x, int y, float weight, int64_t r, int64_t g, int64_t b, int64_t a) {
  if (x < 0 || y < 0 || x >= width || y >= height || sumsInt[0].empty()) return;
  const size_t i = size_t(y) * size_t(width) + size_t(x);
  weights[i] += weight;
  sumsInt[0][i] += r;
  sumsInt[1][i] += g;
  sumsInt[2][i] += b;
  sumsInt[3][i] += a;
}

// The float twin of the integer AddPoint, gated on the float sums instead.
void KEffectVectorBlurOld::AddPoint(int x, int y, float weight, float r, float g, float b, float a) {
  if (x < 0 || y < 0 || x >= width || y >= height || sumsFloat[0].empty()) return;
  const size_t i = size_t(y) * size_t(width) + size_t(x);
  weights[i] += weight;
  sumsFloat[0][i] += r;
  sumsFloat[1][i] += g;
  sumsFloat[2][i] += b;
  sumsFloat[3][i] += a;
}

template <class Side>
void KEffectVectorBlurOld::Line(int x, int y, float angle, float length, Side side) {
  float half = float(width) * length * 0.5f;
  if (!(half > 0.0f)) return;
  // No entry of a longer line can land in the image: every direction covers at least half a
  // pixel a step along its major axis.
  const float reach = 2.0f * float(std::max(width, height) + 2);
  if (half > reach) half = reach;
  // The table, or a freshly built KOffsets, supplies the offsets for the direction pi minus angle.
  // The table may also return sign flips in sx and sy, which a fresh set leaves at 1. A fresh set
  // is deleted on return.
  const float direction = float(M_PI) - angle;
  int sx = 1, sy = 1;
  const KOffsets* offsets = nullptr;
  KOffsets* own = nullptr;
  if (offsetsTable) {
    offsets = offsetsTable->GetOffsets(direction, half, sx, sy);
  } else {
    own = new KOffsets(direction, half, pixelAspect, false, false);
    offsets = own;
  }
  if (offsets) {
    // Entry 0 is skipped, and every other entry lands mirrored on both sides of (x, y), so the
    // line is symmetric; the caller adds the pixel at (x, y) itself. A null offsets pointer adds
    // nothing.
    for (int i = 1; i < offsets->count; i++) {
      const KOffset& e = offsets->entries[i];
      side(x + e.x * sx, y + e.y * sy, e.weight);
      side(x - e.x * sx, y - e.y * sy, e.weight);
    }
  }
  delete own;
}

// Transparent pixels are skipped when normalising, and a non-finite angle or length is reset to 0
// so the pixel lands only on itself. The weight s / (width * l + 1) shrinks as the line grows:
// width 1000 and l = 0.01 give 1/11.
void KEffectVectorBlurOld::SplatInt(int x, int y) {
  Dovado::Pixel p;
  source->GetPixel(x, y, p);
  if (normalize && p.A == 0) return;
  float a = 0.0f, l = 0.0f, s = 1.0f;
  field.GetVector(x, y, a, l, s);
  if (!std::isfinite(a) || !std::isfinite(l)) a = l = 0.0f;
  float w = s / (float(width) * l + 1.0f);
  // Channels above 16 bits are capped at 65535 before weighting.
  uint32_t c[4] = {std::min(p.R, 65535u), std::min(p.G, 65535u), std::min(p.B, 65535u), std::min(p.A, 65535u)};
  // Colours are unpremultiplied and the weight is scaled by alpha: R = 16384 with A = 32768
  // becomes 32767, and w halves. A cannot be zero here, since normalising already returned on it.
  if (normalize && premultiplied) {
    for (int k = 0; k < 3; k++) c[k] = uint32_t(std::min<uint64_t>(uint64_t(c[k]) * 65535u / c[3], 65535u));
    w *= float(c[3]) / 65535.0f;
  }
  if (!std::isfinite(w)) return;
  int64_t cw[4];
  // Each weighted channel is truncated to an integer once. Line entries then scale it by their
  // 16-bit weight f through Down16, so f = 32768 adds about half.
  for (int k = 0; k < 4; k++) cw[k] = int64_t(float(c[k]) * w);
  AddPoint(x, y, w, cw[0], cw[1], cw[2], cw[3]);
  Line(x, y, a, l, [&](int px, int py, int f) {
    AddPoint(px, py, w * float(f) / 65535.0f, Down16(cw[0] * f), Down16(cw[1] * f), Down16(cw[2] * f),
             Down16(cw[3] * f));
  });
}

// The float version of SplatInt keeps the same skip, reset and weight, without capping, and
// unpremultiplies by plain division.
void KEffectVectorBlurOld::SplatFlt(int x, int y) {
  Dovado::FltPixel p;
  source->GetPixel(x, y, p);
  if (normalize && p.A == 0.0f) return;
  float a = 0.0f, l = 0.0f, s = 1.0f;
  field.GetVector(x, y, a, l, s);
  if (!std::isfinite(a) || !std::isfinite(l)) a = l = 0.0f;
  float w = s / (float(width) * l + 1.0f);
  float c[4] = {p.R, p.G, p.B, p.A};
  if (normalize && premultiplied) {
    for (int k = 0; k < 3; k++) c[k] /= p.A;
    w *= p.A;
  }
  float cw[4];
  for (int k = 0; k < 4; k++) cw[k] = c[k] * w;
  AddPoint(x, y, w, cw[0], cw[1], cw[2], cw[3]);
  Line(x, y, a, l, [&](int px, int py, int f) {
    const float g = float(f) / 65535.0f;
    AddPoint(px, py, w * g, cw[0] * g, cw[1] * g, cw[2] * g, cw[3] * g);
  });
}

// The row pass only reads the pixel and returns it, unpremultiplied by the same integer rule as
// SplatInt when both Normalize and Pre-multiplied are set. A transparent pixel comes back
// unchanged.
Dovado::Pixel KEffectVectorBlurOld::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  in->GetPixel(x, y, p);
  if (normalize && p.A == 0) return p;
  if (normalize && premultiplied) {
    const uint32_t alpha = std::min(p.A, 65535u);
    for (uint32_t* c : {&p.R, &p.G, &p.B}) *c = uint32_t(std::min<uint64_t>(uint64_t(*c) * 65535u / alpha, 65535u));
  }
  return p;
}

// Float twin of F, dividing colour by alpha; a zero alpha returns the pixel as read.
Dovado::FltPixel KEffectVectorBlurOld::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  in->GetPixel(x, y, p);
  if (normalize && p.A == 0.0f) return p;
  if (normalize && premultiplied) {
    p.R /= p.A;
    p.G /= p.A;
    p.B /= p.A;
  }
  return p;
}

// Resolves only in Vector blur mode, after a successful Init, with a destination of the source's
// depth. All pixels are splatted first, row after row on this thread. The overlap of the effect
// size and the destination is then read back from the sums, with a stride of width.
void KEffectVectorBlurOld::Done(KImage** destination) {
  KImage* d = destination ? *destination : nullptr;
  if (ready && apply == kVectorBlur && source && d && d->image && d->IsFloat() == source->IsFloat()) {
    const bool isFloat = source->IsFloat();
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) isFloat ? SplatFlt(x, y) : SplatInt(x, y);
    for (int y = 0; y < std::min(height, d->height); y++) {
      for (int x = 0; x < std::min(width, d->width); x++) {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        const float W = weights[i];
        if (isFloat) {
          Dovado::FltPixel p;
          d->GetPixel(x, y, p);
          float* out[4] = {&p.R, &p.G, &p.B, &p.A};
          const float S[4] = {sumsFloat[0][i], sumsFloat[1][i], sumsFloat[2][i], sumsFloat[3][i]};
          // Without normalising, the raw sums are written. Normalised straight colour is each sum
          // over the weight, or 0 where no weight landed. Normalised premultiplied output takes
          // alpha from the alpha sum, capped at 1, and multiplies the averaged colour back by it.
          if (!normalize) {
            for (int k = 0; k < 4; k++) *out[k] = S[k];
          } else if (!premultiplied) {
            for (int k = 0; k < 4; k++) *out[k] = W > 0.0f ? S[k] / W : 0.0f;
          } else {
            p.A = std::min(S[3], 1.0f);
            for (int k = 0; k < 3; k++) *out[k] = p.A != 0.0f && W > 0.0f ? S[k] / W * p.A : 0.0f;
          }
          d->SetPixel(x, y, p);
        } else {
          Dovado::Pixel p;
          d->GetPixel(x, y, p);
          uint32_t* out[4] = {&p.R, &p.G, &p.B, &p.A};
          const int64_t S[4] = {sumsInt[0][i], sumsInt[1][i], sumsInt[2][i], sumsInt[3][i]};
          if (!normalize) {
            for (int k = 0; k < 4; k++) *out[k] = Clamp16(double(S[k]));
          } else if (!premultiplied) {
            for (int k = 0; k < 4; k++) *out[k] = W > 0.0f ? Clamp16(double(S[k]) / W) : 0u;
          } else {
            // In the integer premultiplied case, an average of 65535 with alpha 32768 gives 65535
            // * 32768 / 65535 = 32768.
            p.A = Clamp16(double(S[3]));
            for (int k = 0; k < 3; k++)
              *out[k] = p.A != 0 && W > 0.0f ? uint32_t(uint64_t(Clamp16(double(S[k]) / W)) * p.A / 65535u) : 0u;
          }
          d->SetPixel(x, y, p);
        }
      }
    }
  }
  // Buffers are released on every path, whether or not anything was resolved, before the base
  // Done.
  Release();
  KEffectPixel::Done(destination);
}
