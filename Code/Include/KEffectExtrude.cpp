/*
 * Gives visible shapes a solid side by stacking pixels along a line behind each pixel that is not
 * fully opaque. Init builds the shared offset line used in Parallel mode, an optional height field
 * for lighting (from a blurred copy when detail is removed), and the bounding box of the visible
 * content in normalised coordinates. F skips opaque pixels and those whose extrusion segment
 * misses that box. Extrude then walks the line front to back, accumulating coverage, colour and
 * lighting, and composites the side under the pixel. Radial mode builds a line of its own for each
 * pixel.
 */
#include "KEffectExtrude.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KCore.h"
#include "KImage.h"
#include "KOffsets.h"
#include "VX_HeightField.h"

namespace {

constexpr int64_t kFull = 65535;

int64_t Div(int64_t t) { return KColor32::Div65535(t); }

}  // namespace

KEffectExtrude::KEffectExtrude() {
  parameters.AddChapter("Extrude");
  parameters.AddButtons(&perspective, kParallel, "Perspective type", KId("ExPe"), KPFL_Notify, "Parallel", "Radial",
                        "[end]");
  parameters.AddAngle(&angle, 45.0f, "Angle", KId("ExAn"), 0, KAT_Radians);
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("ExCe"), KPFL_Viewer, KPOT_Aspect);
  parameters.AddSlider(&length, 0.01f, "Length", KId("ExLe"), KPFL_SoftMaximum, 0.0, 0.5);
  parameters.AddButtons(&colorType, 0, "Color type", KId("ExCT"), KPFL_Notify, "Solid", "Original", "[end]");
  parameters.AddColor(&colour, KColor(0, 0, 1, 1), "Color", KId("ExCR"), 0);
  parameters.AddChapter("Light");
  parameters.AddCheckbox(&useLight, true, "Use light", KId("ExSh"), KPFL_Notify, 1);
  parameters.AddAngle(&lightAngle, 45.0f, "Light angle", KId("ExSA"), 0, KAT_Radians);
  parameters.AddSlider(&removeDetail, 0.0f, "Remove lighting detail", KId("ExSS"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&importance, 1.0f, "Importance", KId("ExSi"), 0, 0.0, 1.0);
}

KEffectExtrude::~KEffectExtrude() { Release(); }

const char* KEffectExtrude::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectExtrude::Name(KProcessNameType which) { return which == KPN_ShortName ? "Extr" : "Extrude"; }

KMessageList* KEffectExtrude::AffectInputs(unsigned id, KParameterValue& value) {
  // Only the three notifying controls answer here. Any other id drops this list and goes to the
  // base class.
  auto* messages = new KMessageList;
  const auto show = [messages](uint32_t target, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
  };
  if (id == KId("ExCT")) {
    show(KId("ExCR"), value.number == 0);
  } else if (id == KId("ExSh")) {
    // The three light controls are shown only while "Use light" is checked.
    for (const uint32_t target : {KId("ExSA"), KId("ExSS"), KId("ExSi")}) show(target, value.number >= 1);
  } else if (id == KId("ExPe")) {
    show(KId("ExAn"), value.number < 1);
    show(KId("ExCe"), value.number > 0);
  } else {
    delete messages;
    return KEffectPixel::AffectInputs(id, value);
  }
  return messages;
}

void KEffectExtrude::Release() {
  KSAFE_DELETE(m_Field);
  KSAFE_DELETE(m_Line);
}

bool KEffectExtrude::Init(KImage* source) {
  KEffectPixel::Init(source);
  Release();
  if (!source) return false;
  m_Colour = colour;
  if (useLight) {
    // The negated test also sends NaN and negative values to the unblurred source.
    if (!(removeDetail > 0.0f)) {
      m_Field = new VX_HeightField(source, 0.0f, true);
    } else {
      const std::unique_ptr<KImage> blurred(source->BlurOf(removeDetail, removeDetail, 4, 8, 1.0, 1.0));
      if (!blurred) return false;
      m_Field = new VX_HeightField(blurred.get(), 0.0f, true);
    }
  }
  // The line's length is in pixels. For example, width 1000 × length 0.01 gives 10.
  m_Line = new KOffsets(angle, float(width) * length, pixelAspect, false, settings.quick);
  m_Box = source->BoundingBox();
  // When the source has no visible content there is nothing to extrude, and Init fails.
  if (m_Box.IsEmpty()) return false;
  // The box is grown by one pixel and then scaled into the coordinates F uses: x / width and y /
  // (height × frameAspect).
  m_Box.Expand(1.0, 1.0);
  m_Box.Scale(1.0f / float(width), 1.0f / (float(height) * frameAspect));
  return true;
}

Dovado::Pixel KEffectExtrude::Extrude(int x, int y, const KImage& in, const Dovado::Pixel& o,
                                       const KOffsets& line) const {
  // The loop below starts at entry 1, so a line with fewer than two entries has nothing to sample.
  if (line.count < 2) return o;
  int64_t acc = 0;
  int64_t sums[3] = {0, 0, 0};
  double f = 1.0, weightSum = 0.0, lightSum = 0.0;
  const bool original = colorType == 1;
  Dovado::Pixel s;
  for (int i = 1; i < line.count; ++i) {
    const KOffset& e = line.entries[i];
    const int px = x + e.x, py = y + e.y;
    // The walk ends at the first sample outside the image; transparent samples are skipped but do
    // not end it.
    if (px < 0 || py < 0 || px >= width || py >= height) break;
    in.GetPixel(px, py, s);
    if (s.A == 0) continue;
    const int64_t w = e.weight;
    // a is the sample's coverage: alpha × weight / 65535. share is the part of a that still fits
    // under full coverage. For example, with acc 60000 and a 10000, share is 5535. Lighting is
    // weighted by share.
    const int64_t a = Div(int64_t(s.A) * w);
    const int64_t share = acc + a <= kFull ? a : kFull - acc;
    if (original) {
      // Each colour contribution is capped at the sample's coverage a.
      sums[0] += std::min(Div(int64_t(s.R) * w), a);
      sums[1] += std::min(Div(int64_t(s.G) * w), a);
      sums[2] += std::min(Div(int64_t(s.B) * w), a);
    }
    acc += a;
    if (m_Field) {
      bool valid = false;
      const double l = m_Field->GetLighting(px, py, -lightAngle, valid);
      if (valid) {
        weightSum += double(share) * f;
        lightSum += l * double(share) * f;
      }
      // f shrinks after every sample taken while there is a field, whether or not it gave a value.
      // With importance 0.5 the samples weigh 1, 0.5, 0.25, and so on.
      f *= importance;
    }
    // The walk stops once coverage reaches 65535.
    if (acc > 65534) break;
  }
  if (acc == 0) return o;

  int64_t ext[4];
  if (original) {
    // The last sample can push acc past full. Original colours are then rescaled by 65535 / acc
    // and the alpha is set to full.
    if (acc >= 65536) {
      for (int c = 0; c < 3; ++c) ext[c] = sums[c] * kFull / acc;
      ext[3] = kFull;
    } else {
      for (int c = 0; c < 3; ++c) ext[c] = sums[c];
      ext[3] = acc;
    }
  } else {
    const int64_t c32[4] = {m_Colour.r, m_Colour.g, m_Colour.b, m_Colour.a};
    if (acc >= kFull) {
      for (int c = 0; c < 3; ++c) ext[c] = c32[c];
      ext[3] = kFull;
    } else {
      // A solid colour is scaled by the coverage. For example, acc 32768 gives about half of each
      // channel, alpha included.
      for (int c = 0; c < 4; ++c) ext[c] = Div(c32[c] * acc);
    }
  }
  // Where no sample gave a lighting value the side keeps its colour.
  if (m_Field && weightSum > 0.0) {
    // The factor is the weighted mean lighting of the samples that gave a value.
    const double factor = lightSum / weightSum;
    for (int c = 0; c < 3; ++c) ext[c] = int64_t(double(ext[c]) * factor);
  }
  Dovado::Pixel out = o;
  uint32_t* const channels[4] = {&out.R, &out.G, &out.B, &out.A};
  const uint32_t in4[4] = {o.R, o.G, o.B, o.A};
  for (int c = 0; c < 4; ++c) {
    // The side goes under the pixel: channel + side × (65535 − alpha) / 65535. A fully transparent
    // pixel takes the side as it is.
    const int64_t v = o.A != 0 ? std::min<int64_t>(in4[c] + Div(ext[c] * (kFull - o.A)), kFull) : ext[c];
    *channels[c] = uint32_t(std::clamp<int64_t>(v, 0, kFull));
  }
  return out;
}

Dovado::Pixel KEffectExtrude::F(int x, int y, KImage* in) {
  Dovado::Pixel o;
  in->GetPixel(x, y, o);
  // Nothing behind a fully opaque pixel can show.
  if (o.A >= 65535) return o;
  const KVector2 p(float(x) / float(width), float(y) / (float(height) * frameAspect));
  float a = angle, l = length;
  if (perspective == kRadial) {
    // In radial mode the direction comes from the vector to the centre, and the length scales with
    // its distance, so pixels farther from the centre get longer sides.
    const KVector2 d = centre - p;
    float r;
    a = -d.AngleLength(r);
    l = length * r;
  }
  // q is the far end of the extrusion segment, in the box's coordinates. When LineCuts reports
  // that the segment misses the box, the pixel is returned unchanged.
  const KVector2 q(p.x - l * std::cos(a), p.y + l * std::sin(a));
  if (!m_Box.LineCuts(p, q)) return o;
  if (perspective != kRadial) return Extrude(x, y, *in, o, *m_Line);
  // Each pixel's own line, built and freed here: nothing shared is written.
  const KOffsets line(a, float(width) * l, pixelAspect, false, settings.quick);
  return Extrude(x, y, *in, o, line);
}

void KEffectExtrude::Done(KImage** destination) {
  Release();
  KEffectPixel::Done(destination);
}
