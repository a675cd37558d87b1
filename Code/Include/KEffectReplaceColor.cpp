/*
 * Replaces a colour range by selecting pixels in a chosen colour space and blending corrected
 * colours over the input. AffectInputs mirrors incoming values into the live fields and answers
 * with value and visibility messages, so the buttons and the shown inputs follow the user between
 * requests. Init turns the float settings into integer tables on the 0..65535 scale (ranges,
 * softness, corrections, hue wrap limits) that the per-pixel functions read. F then runs the four
 * steps in order. Step 3 reads what steps 0 to 2 left in out, so it depends on them having run
 * first.
 */
#include "KEffectReplaceColor.h"

#include <Dovado/Image.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "KImage.h"
#include "KMessage.h"

namespace {

// AffectInputs matches an incoming id against these arrays by position, so index i stands for
// channel i (0 red, 1 green, 2 blue, 3 alpha); the colour inputs themselves are registered under
// index 0.
constexpr uint32_t kCorrectionIds[4] = {KId("CoRe"), KId("CoGr"), KId("CoBl"), KId("CoAl")};
constexpr uint32_t kSourceIds[4] = {KId("CoSR"), KId("CoSG"), KId("CoSB"), KId("CoSA")};
constexpr uint32_t kDestinationIds[4] = {KId("CoDR"), KId("CoDG"), KId("CoDB"), KId("CoDA")};
constexpr uint32_t kLowIds[3] = {KId("SeRL"), KId("SeGL"), KId("SeBL")};
constexpr uint32_t kHighIds[3] = {KId("SeRH"), KId("SeGH"), KId("SeBH")};
constexpr uint32_t kRangeIds[3] = {KId("SeRR"), KId("SeGR"), KId("SeBR")};
constexpr uint32_t kSoftnessIds[3] = {KId("SeRS"), KId("SeGS"), KId("SeBS")};
constexpr uint32_t kMatch = KId("CoMa"), kType = KId("SeTy"), kLockRange = KId("SeLR");
constexpr uint32_t kLockSoftness = KId("SeLS"), kSoftness = KId("SeSo"), kSetAround = KId("SeSb");
constexpr uint32_t kWidth = KId("SeWi"), kFullRange = KId("SeFb");

// Full intensity on the integer scale that the integer pixels and every prepared limit use.
constexpr int32_t kFull = 65535;
// Softness has no upper bound on its value; this many full ranges keep every sum of the
// selection within 32 bits and already select everything in reach.
constexpr float kSoftnessLimit = 256.0f;

// A fraction of full intensity on the 0..65535 scale, truncated toward zero.
int32_t ToScale(float v) { return int32_t(double(v) * kFull); }

// A NaN passes through unclamped, because both comparisons fail; Init therefore rejects NaN
// settings before any clamping.
float Within(float v, float lowest, float highest) { return std::min(std::max(v, lowest), highest); }

// The rounded product of two values from 0 to 65535.
uint32_t Term(uint32_t a, uint32_t b) {
  // Adding 32768 rounds, and adding t >> 16 before the final shift turns the division by 65536
  // into one by 65535: 65535 x 65535 gives 65535, and 65535 x 32768 gives 32768.
  const uint64_t t = uint64_t(a) * b + 32768u;
  return uint32_t((t + (t >> 16)) >> 16);
}

bool Pressed(const KParameterValue& value) { return value.value > 0.5f; }

void Show(KMessageList* messages, uint32_t id, bool show) {
  messages->AddLast(new KMessage(KMT_Visible, id, show ? 1.0f : 0.0f));
}

void SetValue(KMessageList* messages, uint32_t id, float value) {
  messages->AddLast(new KMessage(KMT_Value, id, value));
}

// Index 0, 1 and 2 pick red, green and blue; any other index picks alpha.
float& Channel(KColor& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a)); }
float Channel(const KColor& c, int i) { return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a)); }

// Row job of the copy into the working image: row y of the source into the destination.
struct CopyJob {
  const KImage* from;
  KImage* to;
};

// DoMultiProcess calls this once per row y, so the rows copy in parallel.
void CopyRowJob(Dovado::Image*, CopyJob* job, int y) { job->to->CopyLineFrom(job->from, y); }

}  // namespace

// Registers each input with its target field, default, label and id; the ids are the ones
// AffectInputs and the id arrays above compare against.
KEffectReplaceColor::KEffectReplaceColor() {
  const KColor white(1.0f, 1.0f, 1.0f, 1.0f);
  const char* const correctionLabels[4] = {"Red Correction", "Green Correction", "Blue Correction",
                                           "Alpha Correction"};
  parameters.AddChapter("Correction");
  for (int i = 0; i < 4; ++i)
    parameters.AddSlider(&correction[i], 0.0f, correctionLabels[i], kCorrectionIds[i], 0, -1.0, 1.0);
  parameters.AddButton("Match source to destination", kMatch, KPFL_Notify);
  parameters.AddColor(&sourceColor, white, "Source Color", kSourceIds[0], KPFL_Notify);
  parameters.AddColor(&destinationColor, white, "Destination Color", kDestinationIds[0], KPFL_Notify);

  parameters.AddChapter("Selection");
  parameters.AddList(&selectionType, kAroundSource, "Type", kType, KPFL_Notify, "Around source color", "Free range",
                     "[end]");
  parameters.AddCheckbox(&lockRange, true, "Lock range for all channels", kLockRange, KPFL_Notify, 1);
  parameters.AddCheckbox(&lockSoftness, true, "Lock Softness For All Channels", kLockSoftness, KPFL_Notify, 1);
  const char* const lowLabels[3] = {"Red Low", "Green Low", "Blue Low"};
  const char* const highLabels[3] = {"Red High", "Green High", "Blue High"};
  const char* const rangeLabels[3] = {"Red Range", "Green Range", "Blue Range"};
  const char* const softnessLabels[3] = {"Red Softness", "Green Softness", "Blue Softness"};
  for (int i = 0; i < 3; ++i) {
    parameters.AddRange(&freeRange[i], KRange(0.0f, 1.0f), lowLabels[i], highLabels[i], kLowIds[i], kHighIds[i], 0,
                        0.0, 1.0);
    parameters.AddSlider(&range[i], 0.1f, rangeLabels[i], kRangeIds[i], 0, 0.0, 1.0);
    parameters.AddSlider(&channelSoftness[i], 0.1f, softnessLabels[i], kSoftnessIds[i], KPFL_SoftMaximum, 0.0, 0.5);
  }
  parameters.AddSlider(&softness, 0.1f, "Softness", kSoftness, KPFL_SoftMaximum, 0.0, 0.5);
  parameters.AddCheckbox(&invertSelection, false, "Invert Selection", KId("SeIn"), 0, 1);
  parameters.AddList(&alphaOutput, kProcessedAlpha, "Alpha Output", KId("SeAl"), 0, "Processed alpha", "Selection",
                     "[end]");
  parameters.AddButton("Set Selection Around Source Color", kSetAround, KPFL_Notify);
  parameters.AddSlider(&selectionWidth, 0.1f, "Selection Width On Setting With Button Above", kWidth, KPFL_Notify,
                       0.0, 1.0);
  parameters.AddButton("Set Selection To Full Range", kFullRange, KPFL_Notify);
  parameters.AddStandard(&colorSpace, 0, KPS_ColorSpace, 0);
  parameters.AddStandard(&channels, 1, KPS_RGBA, 0);

  // The live copies start from the targets' defaults, so a button pressed before any colour
  // message works from the shown colours.
  liveSource = sourceColor;
  liveDestination = destinationColor;
}

const char* KEffectReplaceColor::Category() { return "Talvix\\Image Color"; }

const char* KEffectReplaceColor::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Rpl";
    case KPN_Help: return "This color correcting tool replaces a certain color range with another";
    default: return "Replace Color";
  }
}

// ---------------------------------------------------------------- inputs

KMessageList* KEffectReplaceColor::AffectInputs(unsigned id, KParameterValue& value) {
  // The base class's message list is extended, not replaced, so its own answers still reach the
  // host.
  KMessageList* messages = KEffectThreads::AffectInputs(id, value);
  // Colour inputs report one channel at a time under that channel's id; only the live copies are
  // written here.
  for (int i = 0; i < 4; ++i) {
    if (id == kSourceIds[i]) Channel(liveSource, i) = value.value;
    if (id == kDestinationIds[i]) Channel(liveDestination, i) = value.value;
  }
  // Matching sets each of the three colour corrections to destination minus source in the working
  // space, so 0.8 and 0.5 give 0.3; the alpha correction is left as it is.
  if (id == kMatch && Pressed(value)) {
    SetColors(liveSource, liveDestination);
    for (int i = 0; i < 3; ++i) SetValue(messages, kCorrectionIds[i], workDestination[i] - workSource[i]);
  } else if (id == kSetAround && Pressed(value)) {
    SetColors(liveSource, liveDestination);
    for (int i = 0; i < 3; ++i) {
      // The new limits are the source plus and minus the live width and are not clamped here, so a
      // source near 0 or 1 gives a limit outside 0..1.
      SetValue(messages, kLowIds[i], workSource[i] - liveSelectionWidth);
      SetValue(messages, kHighIds[i], workSource[i] + liveSelectionWidth);
    }
  } else if (id == kFullRange && Pressed(value)) {
    for (int i = 0; i < 3; ++i) {
      SetValue(messages, kLowIds[i], 0.0f);
      SetValue(messages, kHighIds[i], 1.0f);
      SetValue(messages, kRangeIds[i], 1.0f);
    }
  } else if (id == kLockRange) {
    // Range visibility depends on both the lock and the selection type, so it is recomputed from
    // the live copies whichever of them changes.
    liveLockRange = value.number > 0;
    AddRangeVisibility(messages);
  } else if (id == kLockSoftness) {
    const bool locked = value.number > 0;
    Show(messages, kSoftness, locked);
    for (const uint32_t channelId : kSoftnessIds) Show(messages, channelId, !locked);
  } else if (id == kType) {
    // Free range shows the low and high pairs and their buttons; around source shows the lock, the
    // shared range slider and, when unlocked, the green and blue ones.
    liveSelectionType = value.number;
    const bool free = liveSelectionType == kFreeRange;
    for (int i = 0; i < 3; ++i) {
      Show(messages, kLowIds[i], free);
      Show(messages, kHighIds[i], free);
    }
    Show(messages, kSetAround, free);
    Show(messages, kWidth, free);
    Show(messages, kLockRange, !free);
    Show(messages, kRangeIds[0], !free);
    AddRangeVisibility(messages);
  } else if (id == kWidth) {
    liveSelectionWidth = value.value;
  }
  return messages;
}

// Green and blue have range sliders of their own only around the source colour, unlocked.
void KEffectReplaceColor::AddRangeVisibility(KMessageList* messages) const {
  const bool own = liveSelectionType == kAroundSource && !liveLockRange;
  Show(messages, kRangeIds[1], own);
  Show(messages, kRangeIds[2], own);
}

// ---------------------------------------------------------------- preparation

void KEffectReplaceColor::SetSpace(int space) {
  // Only the first channel can be circular, and only for spaces 1 and 5; SelectionOf and Corrected
  // read these flags per channel.
  circular[0] = space == 1 || space == 5;
  circular[1] = circular[2] = false;
}

void KEffectReplaceColor::SetColors(const KColor& source, const KColor& destination) {
  const KColor colours[2] = {source, destination};
  float* const work[2] = {workSource, workDestination};
  const int space = WorkingSpace();
  // RGB needs no conversion, so no image is made for it; otherwise the two colours go into row 0
  // of a small image, and ConvertSpace changes them like any other pixels.
  std::unique_ptr<KImage> image(space != 0 ? new KImage(2, 2, 0.0f, false) : nullptr);
  // Without an image to convert in, the colours are used as they are.
  if (!image || !image->image) {
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 3; ++i) work[c][i] = Channel(colours[c], i);
    return;
  }
  for (int c = 0; c < 2; ++c) {
    KColor32 integer;
    // KColor32 gives the integer channels for the pixel; alpha is set to full, because only the
    // three colour channels are read back.
    integer = colours[c];
    Dovado::Pixel p;
    p.R = uint32_t(integer.r);
    p.G = uint32_t(integer.g);
    p.B = uint32_t(integer.b);
    p.A = uint32_t(kFull);
    image->SetPixel(c, 0, p);
  }
  image->ConvertSpace(0, space);
  for (int c = 0; c < 2; ++c) {
    Dovado::Pixel p;
    image->GetPixel(c, 0, p);
    // The channels are read back as fractions 0..1 so that they compare with the float settings
    // used in PrepareRanges and by the buttons.
    work[c][0] = float(p.R) / float(kFull);
    work[c][1] = float(p.G) / float(kFull);
    work[c][2] = float(p.B) / float(kFull);
  }
}

bool KEffectReplaceColor::SettingsAreNumbers() const {
  const float values[] = {correction[0],      correction[1],      correction[2],      correction[3],
                          sourceColor.r,      sourceColor.g,      sourceColor.b,      freeRange[0].low,
                          freeRange[0].high,  freeRange[1].low,   freeRange[1].high,  freeRange[2].low,
                          freeRange[2].high,  range[0],           range[1],           range[2],
                          channelSoftness[0], channelSoftness[1], channelSoftness[2], softness};
  // A NaN would pass Within unclamped, and converting it to an integer in ToScale is undefined in
  // C++.
  for (const float v : values)
    if (std::isnan(v)) return false;
  return true;
}

void KEffectReplaceColor::PrepareRanges() {
  for (int i = 0; i < 3; ++i) {
    if (selectionType == kFreeRange) {
      low[i] = ToScale(Within(freeRange[i].low, 0.0f, 1.0f));
      high[i] = ToScale(Within(freeRange[i].high, 0.0f, 1.0f));
    } else {
      // With the lock on, the red half width serves all three channels; a source of 0.5 with a
      // half width of 0.1 gives 26214 to 39321.
      const float halfWidth = Within(lockRange ? range[0] : range[i], 0.0f, 1.0f);
      // The limits are not clamped, so they may fall below 0 or rise above 65535; the hue wrap in
      // SelectionOf uses this for ranges that cross the ends.
      low[i] = ToScale(workSource[i] - halfWidth);
      high[i] = ToScale(workSource[i] + halfWidth);
    }
  }
}

void KEffectReplaceColor::PrepareSoftness() {
  for (int i = 0; i < 3; ++i)
    soft[i] = ToScale(Within(lockSoftness ? softness : channelSoftness[i], 0.0f, kSoftnessLimit));
}

bool KEffectReplaceColor::Init(KImage* source) {
  KEffectThreads::Init(source);
  SetSpace(WorkingSpace());
  // A setting that is not a number has no place in any range: the image passes unchanged.
  if (!SettingsAreNumbers()) return false;
  SetColors(sourceColor, destinationColor);
  PrepareRanges();
  PrepareSoftness();
  // Selection alpha output changes the image even when every correction is zero, so it counts as a
  // change.
  bool changes = alphaOutput != kProcessedAlpha;
  for (int i = 0; i < 4; ++i) {
    // Each correction becomes a signed offset on the integer scale; 0.25 gives 16383.
    correction32[i] = ToScale(Within(correction[i], -1.0f, 1.0f));
    changes = changes || correction32[i] != 0;
  }
  for (int i = 0; i < 3; ++i) {
    // The range's midpoint plus and minus half a turn bounds where a hue is compared. Low 60000
    // and high 70000 give 32232 and 97767, so a hue of 2000 is tested as 67535 and falls inside.
    wrapLow[i] = (low[i] + high[i] - kFull) / 2;
    wrapHigh[i] = (low[i] + high[i] + kFull) / 2;
  }
  return changes;
}

// Steps 1 and 3 get one thread per row, and F passes the thread number on as the row; steps 0 and
// 2 convert whole images in one call.
int KEffectReplaceColor::ThreadCount(int step) { return step == 1 || step == 3 ? height : 1; }

// ---------------------------------------------------------------- passes

void KEffectReplaceColor::F(int step, int thread, KImage* in, KImage* out) {
  // Every step needs both images and their pixel data; without them the step does nothing.
  if (!in || !out || !in->image || !out->image) return;
  const int space = WorkingSpace();
  switch (step) {
    case 0:
      // In RGB the selection pass reads the input itself and blends at once: nothing to copy.
      if (space == 0) return;
      if (settings.multiThreading) {
        CopyJob job{in, out};
        out->image->DoMultiProcess(&CopyRowJob, &job, std::min(in->height, out->height));
      } else {
        out->CopyFrom(in);
      }
      // out now holds the input in the working space, and step 1 rewrites it in place.
      out->ConvertSpace(0, space);
      return;
    case 1:
      // In RGB this pass writes the final pixel; otherwise it leaves the working pixel in out for
      // steps 2 and 3.
      if (space == 0) SelectAndBlendRow(thread, in, out);
      else SelectRow(thread, out);
      return;
    // The working image goes back to RGB before blending, because the input it is blended over is
    // RGB.
    case 2: out->ConvertSpace(space, 0); return;
    case 3:
      // In RGB, step 1 has already blended, and blending here would do it twice.
      if (space != 0) BlendRow(thread, in, out);
      return;
    default: return;
  }
}

namespace {

// The per-pixel work stays in this unit's own functions: member functions of a shared library
// may be replaced at load time, so the compiler would call them for every pixel instead of
// inlining them.
inline float ChannelSelection(const KEffectReplaceColor& e, int i, int32_t c) {
  // Inside the range the selection is 1; outside it falls linearly to 0 over soft steps, so low
  // 1000, soft 500 and c 800 give d 300 and a selection of 0.6.
  if (c >= e.low[i] && c <= e.high[i]) return 1.0f;
  const int32_t d = c < e.low[i] ? c - e.low[i] + e.soft[i] : e.high[i] - c + e.soft[i];
  // A soft of 0 makes the edge hard.
  if (d < 0 || e.soft[i] <= 0) return 0.0f;
  return float(d) / float(e.soft[i]);
}

inline float SelectionOf(const KEffectReplaceColor& e, int32_t c0, int32_t c1, int32_t c2) {
  const int32_t c[3] = {c0, c1, c2};
  float w = 1.0f;
  // The channel weights multiply, so a pixel has to lie in all three ranges, and the loop stops
  // once any channel gives 0.
  for (int i = 0; i < 3 && w > 0.0f; ++i) {
    int32_t v = c[i];
    // A hue is tested at its copy nearest the centre of the range.
    if (e.circular[i]) {
      if (v < e.wrapLow[i]) v += kFull;
      else if (v > e.wrapHigh[i]) v -= kFull;
    }
    w *= ChannelSelection(e, i, v);
  }
  return w;
}

inline uint32_t Corrected(const KEffectReplaceColor& e, int i, int32_t c) {
  const int32_t v = c + e.correction32[i];
  // A hue wraps by keeping its low 16 bits, so -100 becomes 65436; the other channels are clamped
  // to 0..65535.
  if (e.circular[i]) return uint32_t(v & 0xFFFF);
  return uint32_t(std::min(std::max(v, 0), kFull));
}

}  // namespace

float KEffectReplaceColor::Selection(int32_t c0, int32_t c1, int32_t c2) const {
  return SelectionOf(*this, c0, c1, c2);
}

namespace {

// The working pixel of p: the corrected colour, and the selection as alpha.
inline Dovado::Pixel Working(const KEffectReplaceColor& e, Dovado::Pixel p) {
  const int32_t c0 = int32_t(p.R), c1 = int32_t(p.G), c2 = int32_t(p.B);
  // The selection is taken from the uncorrected colour, before the correction moves it.
  float w = SelectionOf(e, c0, c1, c2);
  if (e.invertSelection) w = 1.0f - w;
  p.R = Corrected(e, 0, c0);
  p.G = Corrected(e, 1, c1);
  p.B = Corrected(e, 2, c2);
  // The selection becomes alpha on the integer scale, clamped to 0..65535.
  p.A = uint32_t(std::min(std::max(int32_t(w * float(kFull)), 0), kFull));
  return p;
}

// The working pixel o over the source pixel s by the selection o carries as alpha.
inline void Blend(Dovado::Pixel& s, const Dovado::Pixel& o, bool selectionAlpha) {
  // Each colour channel becomes o x w + s x (1 - w), with each product rounded by Term; the clamp
  // keeps the sum of the two rounded terms within 65535.
  const uint32_t w = std::min(o.A, uint32_t(kFull)), rest = uint32_t(kFull) - w;
  s.R = std::min(Term(o.R, w) + Term(s.R, rest), uint32_t(kFull));
  s.G = std::min(Term(o.G, w) + Term(s.G, rest), uint32_t(kFull));
  s.B = std::min(Term(o.B, w) + Term(s.B, rest), uint32_t(kFull));
  // With selection output, alpha is the selection itself; otherwise alpha is blended too, with the
  // working alpha in the place of the colour: w x w + (1 - w) x the input alpha.
  s.A = selectionAlpha ? w : std::min(Term(w, w) + Term(rest, s.A), uint32_t(kFull));
}

inline void Blend(Dovado::FltPixel& s, const Dovado::FltPixel& o, bool selectionAlpha) {
  // The float blend has neither rounding nor the clamp on w that the integer version applies.
  const float w = o.A, rest = 1.0f - w;
  s.R = o.R * w + s.R * rest;
  s.G = o.G * w + s.G * rest;
  s.B = o.B * w + s.B * rest;
  s.A = selectionAlpha ? w : w * w + rest * s.A;
}

// An integer working pixel as a float image stores it.
inline Dovado::FltPixel AsStored(const Dovado::Pixel& p) {
  constexpr float k = 1.0f / 65535.0f;
  Dovado::FltPixel f;
  f.R = float(p.R) * k;
  f.G = float(p.G) * k;
  f.B = float(p.B) * k;
  f.A = float(p.A) * k;
  return f;
}

// The rows of a pass: the pixels from column 0 on that both images have.
struct Rows {
  const Dovado::Image& from;
  Dovado::Image& to;
  const uint8_t* at;
  uint8_t* into;
  int columns;

  // from and to may be the same image, as in SelectRow, and columns is the narrower width, so the
  // loop covers only pixels that both rows hold.
  Rows(const KImage& in, KImage& out, int y)
      : from(*in.image),
        to(*out.image),
        at(from.GetRowPtr(y)),
        into(to.GetRowPtr(y)),
        columns(std::min(in.width, out.width)) {}
  // Each pointer advances by its own image's stride, since the two images may differ in pixel
  // layout.
  void Next() {
    at += from.PixelStride();
    into += to.PixelStride();
  }
};

bool HasRow(const KImage* a, const KImage* b, int y) { return y >= 0 && y < a->height && y < b->height; }

}  // namespace

// Row y of the working image in place.
void KEffectReplaceColor::SelectRow(int y, KImage* out) const {
  if (!HasRow(out, out, y)) return;
  Rows row(*out, *out, y);
  Dovado::Pixel p;
  for (int x = 0; x < row.columns; ++x, row.Next()) {
    row.from.ReadPixel(row.at, p);
    row.to.WritePixel(row.into, Working(*this, p));
  }
}

// Row y: the corrected colour over the input by the selection kept in the working alpha.
void KEffectReplaceColor::BlendRow(int y, const KImage* in, KImage* out) const {
  if (!HasRow(in, out, y)) return;
  Rows row(*in, *out, y);
  const bool selectionAlpha = alphaOutput == kSelection;
  // The same loop on the depth's own pixel type.
  const auto blendRow = [&](auto s) {
    // o takes the pixel type of s, so both pixels are read in the output's depth.
    decltype(s) o;
    for (int x = 0; x < row.columns; ++x, row.Next()) {
      row.from.ReadPixel(row.at, s);
      row.to.ReadPixel(row.into, o);
      // When every channel bit is off, the input pixel is written unchanged.
      if (channels != 0) Blend(s, o, selectionAlpha);
      row.to.WritePixel(row.into, s);
    }
  };
  if (row.to.IsFloat()) blendRow(Dovado::FltPixel());
  else blendRow(Dovado::Pixel());
}

// Row y in RGB, where nothing converts the working pixels between selecting and blending: both
// at once, straight from the input, with the working pixel exactly as the image would hold it.
void KEffectReplaceColor::SelectAndBlendRow(int y, const KImage* in, KImage* out) const {
  if (!HasRow(in, out, y)) return;
  Rows row(*in, *out, y);
  const bool selectionAlpha = alphaOutput == kSelection;
  Dovado::Pixel s;
  if (row.to.IsFloat()) {
    Dovado::FltPixel f;
    for (int x = 0; x < row.columns; ++x, row.Next()) {
      // The integer read feeds the selection, which works on the 0..65535 scale; the float read
      // keeps the input's precision for the blend.
      row.from.ReadPixel(row.at, s);
      row.from.ReadPixel(row.at, f);
      if (channels != 0) Blend(f, AsStored(Working(*this, s)), selectionAlpha);
      row.to.WritePixel(row.into, f);
    }
    return;
  }
  for (int x = 0; x < row.columns; ++x, row.Next()) {
    row.from.ReadPixel(row.at, s);
    if (channels != 0) Blend(s, Working(*this, s), selectionAlpha);
    row.to.WritePixel(row.into, s);
  }
}
