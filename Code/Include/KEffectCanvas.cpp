/*
 * Flips, turns, crops or extends the input canvas pixel by pixel. GetResize works out the output
 * size, the pixel scale and the crop offsets. Init records the input size, runs GetResize, makes
 * the fill pixel and declines the run when nothing would move. F and FFlt then ask SourceOf, using
 * the offsets and input size that Init stored, which input pixel each output pixel comes from;
 * where there is none, they give the fill colour. AffectInputs shows the inputs that each aspect,
 * crop and edges choice uses.
 */
#include "KEffectCanvas.h"

#include <algorithm>
#include <utility>

#include "KImage.h"
#include "KMessage.h"
#include "KPlacementSizes.h"

namespace {

constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;

}  // namespace

KEffectCanvas::KEffectCanvas() {
  parameters.AddChapter("Canvas");
  parameters.AddCheckbox(&flipHorizontal, false, "Flip Horizontal", KId("CaFH"), 0, 2);
  parameters.AddCheckbox(&flipVertical, false, "Flip Vertical", KId("CaFV"), 0, 2);
  parameters.AddButtons(&rotation, kNoTurn, "Rotation", KId("CaRo"), KPFL_Notify, "Do Nothing", "180\xB0",
                        "90\xB0 CCW", "90\xB0 CW", "[end]");
  parameters.AddButtons(&aspect, kAspectRotate, "Aspect", KId("CaAs"), KPFL_Notify, "Do Nothing", "Rotate too",
                        "Invert", "Set", "[end]");
  parameters.AddPoint(&pixelAspect, KVector2(1.0f, 1.0f), "Pixel Aspect", KId("CaAS"), KPFL_Passive, KPOT_Frame);
  parameters.AddButtons(&crop, kCropNone, "Crop", KId("Crop"), KPFL_Notify, "Do Nothing", "Centered", "Free", "[end]");
  parameters.AddCheckbox(&maintainAspect, false, "Maintain Aspect", KId("CrAs"), KPFL_Notify | KPFL_Hidden, 1);
  parameters.AddScrewInt(&offsetX, 0, "Offset Horizontal", KId("CrOH"), kSoftLimits, -500, 500);
  parameters.AddScrewInt(&offsetY, 0, "Offset Vertical", KId("CrOV"), kSoftLimits, -500, 500);
  parameters.AddScrewInt(&cropWidth, 640, "Width", KId("CrWi"), KPFL_Notify | KPFL_SoftMaximum, 1, 1000);
  parameters.AddScrewInt(&cropHeight, 480, "Height", KId("CrHe"), KPFL_Notify | KPFL_SoftMaximum, 2, 1000);
  parameters.AddButtons(&edges, kSolid, "Edges", KId("CrEd"), KPFL_Notify | KPFL_Hidden, "Solid", "Wrap", "Duplicate",
                        "[end]");
  parameters.AddColor(&fill, KColor(0.0f, 0.0f, 0.0f, 0.0f), "Color To Extend Canvas With", KId("CExR"),
                      KPFL_Hidden | KPFL_MainInput);
}

const char* KEffectCanvas::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectCanvas::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Can";
    default: return "Canvas";
  }
}

// A quarter turn swaps the sides first, so 640 x 480 becomes 480 x 640, and a centred crop is then
// taken in the turned frame.
bool KEffectCanvas::GetResize(int scale, int& w, int& h, float& xScale, float& yScale) {
  // Kept at 1 or more, so the divisions by scale below never divide by zero.
  scale = std::max(scale, 1);
  const bool quarterTurn = rotation == kQuarterCCW || rotation == kQuarterCW;
  if (quarterTurn) std::swap(w, h);
  // Set takes the typed pixel aspect, kept above zero; Invert swaps the input's scales, and Rotate
  // swaps them only with a quarter turn.
  if (aspect == kAspectSet) {
    xScale = std::max(pixelAspect.x, 1e-6f);
    yScale = std::max(pixelAspect.y, 1e-6f);
  } else if (aspect == kAspectInvert || (aspect == kAspectRotate && quarterTurn)) {
    std::swap(xScale, yScale);
  }
  // The size is given at full resolution; a proxy render never shrinks it below 1 x 2.
  const int cropW = ProxySize(cropWidth, scale, 1);
  const int cropH = ProxySize(cropHeight, scale, 2);
  if (crop == kCropFree) {
    // Free offsets are also given at full resolution: 100 at scale 2 becomes 50.
    cropOffsetX = HeldPosition(offsetX / scale);
    cropOffsetY = HeldPosition(offsetY / scale);
    w = cropW;
    h = cropH;
  } else if (crop == kCropCentred) {
    // A centred crop starts half the difference in, so 1920 wide cropped to 640 starts at 640. A
    // crop wider than the input gives a negative start: 480 cropped to 640 gives -80, and those
    // columns fall outside the input.
    cropOffsetX = HeldPosition((int64_t(w) - cropW) / 2);
    cropOffsetY = HeldPosition((int64_t(h) - cropH) / 2);
    w = cropW;
    h = cropH;
  } else {
    cropOffsetX = cropOffsetY = 0;
  }
  // Always succeeds; the clamps above stand in for rejecting a size.
  return true;
}

KMessageList* KEffectCanvas::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  const int v = value.number;
  if (id == KId("CaAs")) {
    // Pixel Aspect shows only for Set, the last item.
    messages->AddLast(new KMessage(KMT_Visible, KId("CaAS"), v >= kAspectSet ? 1.0f : 0.0f));
  } else if (id == KId("CrEd")) {
    // The fill colour shows only for Solid edges while shownCrop is 1 or more.
    messages->AddLast(new KMessage(KMT_Visible, KId("CExR"), v == kSolid && shownCrop >= 1 ? 1.0f : 0.0f));
  } else if (id == KId("Crop")) {
    // Remembered so that a later Edges change knows whether a crop is chosen.
    shownCrop = v;
    const float free = v == kCropFree ? 1.0f : 0.0f;
    // Width, height, aspect lock, edges and colour show for both Centred and Free crops; the
    // offsets show only for Free.
    const float cropping = v >= kCropCentred ? 1.0f : 0.0f;
    messages->AddLast(new KMessage(KMT_Visible, KId("CrOH"), free));
    messages->AddLast(new KMessage(KMT_Visible, KId("CrOV"), free));
    for (uint32_t shown : {KId("CrWi"), KId("CrHe"), KId("CrAs"), KId("CrEd"), KId("CExR")})
      messages->AddLast(new KMessage(KMT_Visible, shown, cropping));
  }
  return messages;
}

bool KEffectCanvas::Init(KImage* source) {
  KEffectImage::Init(source);
  inWidth = source ? source->width : 0;
  inHeight = source ? source->height : 0;
  int w = inWidth, h = inHeight;
  float xScale = source ? source->xScale : 1.0f, yScale = source ? source->yScale : 1.0f;
  // A null source runs here with scale 1 and a 0 x 0 input, and is declined below.
  GetResize(source ? source->Scale() : 1, w, h, xScale, yScale);
  PixelFromColor(fillPixel, fill);
  // Neither turned, flipped nor cropped: every pixel is the input's own, which the runner copies
  // row by row without asking for each.
  const bool unchanged = rotation == kNoTurn && !flipHorizontal && !flipVertical && cropOffsetX == 0 &&
                         cropOffsetY == 0 && w == inWidth && h == inHeight;
  // A centred crop at the input's own size, for example, leaves offsets 0 and the size unchanged,
  // so that run is declined too.
  return source != nullptr && !unchanged;
}

bool KEffectCanvas::SourceOf(int x, int y, int& sx, int& sy) const {
  const int W = inWidth, H = inHeight;
  // The crop offset comes first and the turn after, so output pixels are positions in the turned,
  // cropped frame; a half turn with W = 4 maps px 0 to sx 3.
  const int px = x + cropOffsetX, py = y + cropOffsetY;
  switch (rotation) {
    case kHalfTurn: sx = W - 1 - px; sy = H - 1 - py; break;
    // In a quarter turn, output x runs along input y: sy = px, while sx counts back from W - 1 by
    // py.
    case kQuarterCCW: sx = W - 1 - py; sy = px; break;
    case kQuarterCW: sx = py; sy = H - 1 - px; break;
    default: sx = px; sy = py; break;
  }
  // Flips act in the input's own axes, after the turn.
  if (flipHorizontal) sx = W - 1 - sx;
  if (flipVertical) sy = H - 1 - sy;
  if (edges == kWrap) {
    sx = WrapInto(sx, W);
    sy = WrapInto(sy, H);
    return true;
  }
  if (edges == kDuplicate) {
    // Duplicate clamps to the nearest edge pixel, so sx -80 becomes 0.
    sx = std::min(std::max(sx, 0), W - 1);
    sy = std::min(std::max(sy, 0), H - 1);
    return true;
  }
  // With Solid edges, a source outside the input gets the fill colour instead.
  return sx >= 0 && sy >= 0 && sx < W && sy < H;
}

Dovado::Pixel KEffectCanvas::F(int x, int y, KImage* in) {
  int sx, sy;
  // fillPixel was made once by Init from the fill colour.
  if (!SourceOf(x, y, sx, sy)) return fillPixel;
  Dovado::Pixel p;
  in->GetPixel(sx, sy, p);
  return p;
}

Dovado::FltPixel KEffectCanvas::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  int sx, sy;
  // The float path reads the fill colour directly, without the integer pixel.
  if (!SourceOf(x, y, sx, sy)) {
    p.R = fill.r;
    p.G = fill.g;
    p.B = fill.b;
    p.A = fill.a;
    return p;
  }
  in->GetPixel(sx, sy, p);
  return p;
}
