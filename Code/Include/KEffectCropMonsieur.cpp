/*
 * Crops the input to a box of cropWidth by cropHeight full-resolution pixels, either centred or
 * placed around a chosen centre. GetResize turns the box into an offset and an output size at the
 * request's proxy scale. Init calls GetResize so the offsets are ready before the per-pixel F and
 * FFlt run. Those read the input at the output pixel plus the offset, filling, wrapping or
 * clamping outside it. AffectInputs keeps the centre, offsets, pixel sizes and normalised sizes
 * consistent through a mirror of the last values it heard. It replies with messages that set the
 * dependent inputs.
 */
#include "KEffectCropMonsieur.h"

#include <algorithm>

#include "KImage.h"
#include "KMessage.h"
#include "KPlacementSizes.h"
#include "KPlanePlacement.h"

namespace {

constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;

// Queues a message that sets input id to v.
void Set(KMessageList* messages, uint32_t id, float v) { messages->AddLast(new KMessage(KMT_Value, id, v)); }

}  // namespace

KEffectCropMonsieur::KEffectCropMonsieur() {
  parameters.AddChapter("Crop");
  parameters.AddButtons(&crop, kFree, "Crop", KId("Crop"), KPFL_Notify, "Centered", "Free", "[end]");
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("CrCe"), KPFL_Viewer, KPOT_Frame);
  // Notify routes these edits through AffectInputs, which keeps the linked inputs consistent.
  const uint32_t linked = KPFL_Notify | KPFL_Passive;
  parameters.AddScrewInt(&offsetX, 0, "Offset horizontal", KId("CrOH"), linked | kSoftLimits, -500, 500);
  parameters.AddScrewInt(&offsetY, 0, "Offset vertical", KId("CrOV"), linked | kSoftLimits, -500, 500);
  parameters.AddScrewInt(&cropWidth, 640, "Width", KId("CrWi"), linked | KPFL_SoftMaximum, 1, 1000);
  parameters.AddScrewInt(&cropHeight, 480, "Height", KId("CrHe"), linked | KPFL_SoftMaximum, 2, 1000);
  parameters.AddScrew(&normalWidth, 1.0f, "Normalized width", KId("CrNW"),
                      linked | KPFL_Viewer | KPFL_SoftMaximum | KPFL_RectangleWidth, 0.0, 1.0);
  parameters.AddScrew(&normalHeight, 1.0f, "Normalized height", KId("CrNH"),
                      linked | KPFL_Viewer | KPFL_SoftMaximum | KPFL_RectangleHeight, 0.0, 1.0);
  parameters.AddButtons(&edges, kSolid, "Edges", KId("CrEd"), KPFL_Notify, "Solid", "Wrap", "Duplicate", "[end]");
  parameters.AddColor(&fill, KColor(0.0f, 0.0f, 0.0f, 0.0f), "Color to extend canvas with", KId("CrCR"), 0);
  parameters.AddButton("Reset", KId("Rest"), KPFL_Notify);
  parameters.AddStandard(&subPixel, 1, KPS_SubPixelSampling, 0);
}

const char* KEffectCropMonsieur::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectCropMonsieur::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "CrM";
    default: return "Crop Monsieur";
  }
}

bool KEffectCropMonsieur::GetResize(int scale, int& w, int& h, float&, float&) {
  scale = std::max(scale, 1);
  // The box is placed in full-resolution pixels (the input is w x h at this proxy factor, so
  // w x scale wide at full size), then brought to the request's resolution.
  cropOffsetX = float((double(w) * scale * centre.x - cropWidth * 0.5) / scale);
  cropOffsetY = float((double(h) * scale * centre.y - cropHeight * 0.5) / scale);
  // This uses integer arithmetic; with w 320, cropWidth 200 and scale 2, the offset is (320 - 100)
  // / 2 = 110.
  if (crop == kCentred) {
    cropOffsetX = float((w - cropWidth / scale) / 2);
    cropOffsetY = float((h - cropHeight / scale) / 2);
  }
  // The output takes the crop box's size at this scale, replacing the input size in w and h.
  w = ProxySize(cropWidth, scale, 2);
  h = ProxySize(cropHeight, scale, 2);
  return true;
}

// Each branch updates the mirror only when the new value differs from it, then sets the inputs
// derived from it.
KMessageList* KEffectCropMonsieur::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  Mirror& m = mirror;
  const float v = value.value;
  // The size is read before the branches, so an image arriving in this call affects only later
  // calls.
  const float w0 = float(W0), h0 = float(H0);
  if (id == 1) {
    if (value.image) {
      W0 = value.image->OriginalWidth();
      H0 = value.image->OriginalHeight();
    }
  } else if (id == KId("CrCe")) {
    if (value.point.x != m.centre.x || value.point.y != m.centre.y) {
      m.centre = value.point;
      // With w0 640, centre.x 0.5 and normalWidth 0.5, the offset is 640 × (0.5 - 0.25) = 160.
      Set(messages, KId("CrOH"), w0 * (m.centre.x - 0.5f * m.normalWidth));
      Set(messages, KId("CrOV"), h0 * (m.centre.y - 0.5f * m.normalHeight));
    }
  } else if (id == KId("CrWi")) {
    if (v != m.width) {
      m.width = v;
      Set(messages, KId("CrNW"), m.width / w0);
      // The box's left edge sits half the new width left of the centre, so the centre stays put.
      Set(messages, KId("CrOH"), w0 * m.centre.x - 0.5f * m.width);
    }
  } else if (id == KId("CrHe")) {
    if (v != m.height) {
      m.height = v;
      Set(messages, KId("CrNH"), m.height / h0);
      Set(messages, KId("CrOV"), h0 * m.centre.y - 0.5f * m.height);
    }
  } else if (id == KId("CrNW")) {
    if (v != m.normalWidth) {
      m.normalWidth = v;
      // Width and offset follow the normalised width, again keeping the centre fixed.
      Set(messages, KId("CrWi"), w0 * m.normalWidth);
      Set(messages, KId("CrOH"), w0 * (m.centre.x - 0.5f * m.normalWidth));
    }
  } else if (id == KId("CrNH")) {
    if (v != m.normalHeight) {
      m.normalHeight = v;
      Set(messages, KId("CrHe"), h0 * m.normalHeight);
      Set(messages, KId("CrOV"), h0 * (m.centre.y - 0.5f * m.normalHeight));
    }
  } else if (id == KId("CrOH") || id == KId("CrOV")) {
    float& offset = id == KId("CrOH") ? m.offsetX : m.offsetY;
    if (v != offset) {
      offset = v;
      // The centre is rebuilt from the box's middle; offsetX 160 with width 320 and w0 640 gives
      // (160 + 160) / 640 = 0.5.
      m.centre = KVector2((m.offsetX + 0.5f * m.width) / w0, (m.offsetY + 0.5f * m.height) / h0);
      messages->AddLast(new KMessage(KMT_Value, KId("CrCe"), m.centre));
    }
  } else if (id == KId("CrEd")) {
    // The fill colour's inputs are shown only for solid edges, the only mode that uses the fill
    // colour.
    const float solid = value.number == kSolid ? 1.0f : 0.0f;
    for (uint32_t c : {KId("CrCR"), KId("CrCG"), KId("CrCB"), KId("CrCA")})
      messages->AddLast(new KMessage(KMT_Visible, c, solid));
  } else if (id == KId("Crop")) {
    const float free = value.number == kFree ? 1.0f : 0.0f;
    for (uint32_t c : {KId("CrCe"), KId("CrOH"), KId("CrOV")}) messages->AddLast(new KMessage(KMT_Visible, c, free));
  } else if (id == KId("Rest")) {
    // Acts only when the button is pressed. It restores the defaults with the box as large as the
    // whole input.
    if (value.number != 0) {
      m = Mirror();
      m.width = w0;
      m.height = h0;
      messages->AddLast(new KMessage(KMT_Value, KId("CrCe"), m.centre));
      Set(messages, KId("CrOH"), 0.0f);
      Set(messages, KId("CrOV"), 0.0f);
      Set(messages, KId("CrWi"), m.width);
      Set(messages, KId("CrHe"), m.height);
      Set(messages, KId("CrNW"), 1.0f);
      Set(messages, KId("CrNH"), 1.0f);
    }
  }
  return messages;
}

bool KEffectCropMonsieur::Init(KImage* source) {
  KEffectImage::Init(source);
  if (!source) return false;
  // The full-resolution size, as the consistency rules measure in it.
  W0 = source->OriginalWidth();
  H0 = source->OriginalHeight();
  int w = source->width, h = source->height;
  float xScale = source->xScale, yScale = source->yScale;
  // Called for its offsets only; the resized w, h and scales stay local.
  GetResize(source->Scale(), w, h, xScale, yScale);
  PixelFromColor(fillPixel, fill);
  return true;
}

template <class P>
P KEffectCropMonsieur::Cut(int x, int y, const KImage& in, const P& filler) const {
  // The source position is the output pixel shifted by the box's offset.
  const float fx = float(x) + cropOffsetX, fy = float(y) + cropOffsetY;
  P p;
  if (subPixel == 0) {
    int ix = TruncatedInt(fx), iy = TruncatedInt(fy);
    if (edges == kWrap) {
      ix = WrapInto(ix, in.width);
      iy = WrapInto(iy, in.height);
    } else if (edges == kDuplicate) {
      ix = ClampInto(ix, in.width);
      iy = ClampInto(iy, in.height);
    } else if (ix < 0 || iy < 0 || ix >= in.width || iy >= in.height) {
      // Solid edges take the fill for any position outside the input.
      return filler;
    }
    in.GetPixel(ix, iy, p);
    return p;
  }
  // The edges value is passed through as the sampler's edge mode.
  if (edges == kWrap || edges == kDuplicate) {
    in.GetSamplePixel(fx, fy, p, edges);
    return p;
  }
  // Written as a negation so that NaN coordinates also get the fill.
  if (!(fx >= 0.0f && fy >= 0.0f && fx < float(in.width) && fy < float(in.height))) return filler;
  in.SamplePixelB(fx, fy, p);
  return p;
}

Dovado::Pixel KEffectCropMonsieur::F(int x, int y, KImage* in) { return Cut(x, y, *in, fillPixel); }

// The float path builds its filler from the colour, while the integer path uses fillPixel from
// Init.
Dovado::FltPixel KEffectCropMonsieur::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel filler;
  filler.R = fill.r;
  filler.G = fill.g;
  filler.B = fill.b;
  filler.A = fill.a;
  return Cut(x, y, *in, filler);
}
