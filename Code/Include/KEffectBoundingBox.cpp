#include "KEffectBoundingBox.h"

#include <Dovado/Image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KImage.h"
#include "KMessage.h"

namespace {

constexpr uint32_t kLock = KId("Lock"), kLeft = KId("PixL"), kRight = KId("PixR"), kTop = KId("PixT"),
                   kBottom = KId("PixB");

// Edges further out than this lie beyond every image, and still fit an int.
constexpr double kFar = 1073741824.0;

// A value beyond full intensity (or below nothing) still covers its pixel once, and no less
// than not at all.
float Coverage(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

void Show(KMessageList* messages, uint32_t id, bool show) {
  messages->AddLast(new KMessage(KMT_Visible, id, show ? 1.0f : 0.0f));
}

void Rename(KMessageList* messages, uint32_t id, const char* label) {
  messages->AddLast(new KMessage(KMT_Name, id, label));
}

// Row job of the search: each row finds the box of its own pixels into its own slot.
struct ScanJob {
  const KEffectBoundingBox* effect;
  const KImage* in;
  std::vector<KEffectBoundingBox::Box>* rows;
};

void ScanRowJob(Dovado::Image*, ScanJob* job, int y) {
  job->effect->ScanRow(*job->in, y, (*job->rows)[size_t(y)]);
}

Dovado::Pixel ToPixel(const KColor32& c) {
  Dovado::Pixel p;
  p.R = uint32_t(c.r);
  p.G = uint32_t(c.g);
  p.B = uint32_t(c.b);
  p.A = uint32_t(c.a);
  return p;
}

Dovado::FltPixel ToPixel(const KColor& c) {
  Dovado::FltPixel p;
  p.R = c.r;
  p.G = c.g;
  p.B = c.b;
  p.A = c.a;
  return p;
}

}  // namespace

KEffectBoundingBox::KEffectBoundingBox() {
  constexpr uint32_t softMinMax = KPFL_SoftMinimum | KPFL_SoftMaximum;
  parameters.AddChapter("Bounding Box");
  parameters.AddButtonsChannel(&channel, 4, "Channel", KId("Chan"), 0);
  parameters.AddSlider(&threshold, 0.01f, "Threshold", KId("Thre"), 0, 0.0, 1.0);
  parameters.AddButtons(&lock, kAllSides, "Lock", kLock, KPFL_Notify, "All Sides", "Vert./Horiz.", "None", "[end]");
  parameters.AddSlider(&extendLeft, 0.0f, "Extend Left", kLeft, softMinMax, -0.05, 0.1);
  parameters.AddSlider(&extendRight, 0.0f, "Extend Right", kRight, softMinMax, -0.05, 0.1);
  parameters.AddSlider(&extendTop, 0.0f, "Extend Top", kTop, softMinMax, -0.05, 0.1);
  parameters.AddSlider(&extendBottom, 0.0f, "Extend Bottom", kBottom, softMinMax, -0.05, 0.1);
  parameters.AddColor(&color, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Color", KId("ColR"), 0);
}

const char* KEffectBoundingBox::Category() { return "Talvix\\Image"; }

const char* KEffectBoundingBox::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "BBox";
    default: return "Bounding Box";
  }
}

KMessageList* KEffectBoundingBox::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectThreads::AffectInputs(id, value);
  if (id != kLock) return messages;
  const int locked = value.number;
  Show(messages, kTop, locked > 0);
  Show(messages, kRight, locked >= 2);
  Show(messages, kBottom, locked >= 2);
  if (locked == kAllSides) {
    Rename(messages, kLeft, "Extend");
  } else if (locked == kVerticalHorizontal) {
    Rename(messages, kLeft, "Extend Left/Right");
    Rename(messages, kTop, "Extend Top/Bottom");
  } else if (locked == kNone) {
    Rename(messages, kLeft, "Extend Left");
    Rename(messages, kTop, "Extend Top");
    Rename(messages, kRight, "Extend Right");
    Rename(messages, kBottom, "Extend Bottom");
  }
  return messages;
}

bool KEffectBoundingBox::Init(KImage* source) {
  KEffectThreads::Init(source);
  box = Box::Empty(width, height);
  color32 = color;
  black = KColor(0.0f, 0.0f, 0.0f, 0.0f);
  black32 = black;
  return true;
}

void KEffectBoundingBox::F(int step, int thread, KImage* in, KImage* out) {
  switch (step) {
    case 0:
      if (in && in->image) FindBox(*in);
      return;
    case 1: MoveEdges(); return;
    case 2:
      if (out && out->image) FillRow(thread, *out);
      return;
    default: return;
  }
}

// ---------------------------------------------------------------- finding the box

void KEffectBoundingBox::AddValue(int x, int y, float v) {
  if (v >= threshold) box.Add(x, y, Coverage(v));
}

void KEffectBoundingBox::ScanRow(const KImage& in, int y, Box& into) const {
  if (y < 0 || y >= in.height) return;
  const Dovado::Image& image = *in.image;
  const uint8_t* at = image.GetRowPtr(y);
  const int stride = image.PixelStride();
  if (image.IsFloat()) {
    Dovado::FltPixel p;
    for (int x = 0; x < in.width; ++x, at += stride) {
      image.ReadPixel(at, p);
      const float v = channel >= 0 && channel <= 3 ? p.GetChannel(channel)
                                                   : 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
      if (v >= threshold) into.Add(x, y, Coverage(v));
    }
    return;
  }
  Dovado::Pixel p;
  for (int x = 0; x < in.width; ++x, at += stride) {
    image.ReadPixel(at, p);
    const float v = float(PixelChannelValue(p, channel)) / 65535.0f;
    if (v >= threshold) into.Add(x, y, Coverage(v));
  }
}

// Every row is searched on its own, so the rows may be spread over the workers; the boxes of
// the rows merge into the same box as one search in row order, since each edge keeps the
// outermost pixel and the largest coverage there whatever the order.
void KEffectBoundingBox::FindBox(const KImage& in) {
  box = Box::Empty(in.width, in.height);
  if (!settings.multiThreading) {
    for (int y = 0; y < in.height; ++y) ScanRow(in, y, box);
    return;
  }
  std::vector<Box> rows(size_t(in.height), Box::Empty(in.width, in.height));
  ScanJob job{this, &in, &rows};
  in.image->DoMultiProcess(&ScanRowJob, &job, in.height);
  for (const Box& row : rows) box.Merge(row);
}

// ---------------------------------------------------------------- moving the edges

KEffectBoundingBox::Extends KEffectBoundingBox::LockedExtends() const {
  if (lock == kAllSides) return {extendLeft, extendLeft, extendLeft, extendLeft};
  if (lock == kVerticalHorizontal) return {extendLeft, extendLeft, extendTop, extendTop};
  return {extendLeft, extendRight, extendTop, extendBottom};
}

void KEffectBoundingBox::Offset(int& edge, float& coverage, float amount, bool flip) {
  // No amount, or one that is not a number, leaves the side as it is.
  if (amount == 0.0f || std::isnan(amount)) return;
  double p = flip ? double(edge) + coverage + amount : double(edge) + (1.0 - coverage) - amount;
  p = std::min(std::max(p, -kFar), kFar);
  const double whole = std::floor(p);
  edge = int(whole);
  coverage = flip ? float(p - whole) : float(1.0 - (p - whole));
}

// The width is the unit of all four sides.
void KEffectBoundingBox::MoveEdges() {
  const Extends e = LockedExtends();
  const double unit = double(width);
  Offset(box.left, box.leftCoverage, float(double(e.left) * unit), false);
  Offset(box.right, box.rightCoverage, float(double(e.right) * unit), true);
  Offset(box.bottom, box.bottomCoverage, float(double(e.bottom) * unit), false);
  Offset(box.top, box.topCoverage, float(double(e.top) * unit), true);
}

// ---------------------------------------------------------------- filling

namespace {

// The colour of pixel x of a row inside the box: each edge the pixel lies on weighs it, in the
// order left, right, top, bottom (the integer path truncates after each).
template <class C>
C Weighed(C c, bool onLeft, bool onRight, int y, const KEffectBoundingBox::Box& b) {
  if (onLeft) c *= b.leftCoverage;
  if (onRight) c *= b.rightCoverage;
  if (y == b.top) c *= b.topCoverage;
  if (y == b.bottom) c *= b.bottomCoverage;
  return c;
}

template <class C>
void Fill(Dovado::Image& image, int y, int columns, const C& colour, const C& transparent,
          const KEffectBoundingBox::Box& b) {
  uint8_t* to = image.GetRowPtr(y);
  const int stride = image.PixelStride();
  const auto outside = ToPixel(transparent);
  const bool rowInside = y >= b.bottom && y <= b.top;
  const int first = rowInside ? std::max(b.left, 0) : columns;
  const int last = rowInside ? std::min(b.right, columns - 1) : -1;
  const auto inside = ToPixel(Weighed(colour, false, false, y, b));
  for (int x = 0; x < columns; ++x, to += stride) {
    const bool onLeft = x == b.left, onRight = x == b.right;
    if (x < first || x > last) image.WritePixel(to, outside);
    else if (onLeft || onRight) image.WritePixel(to, ToPixel(Weighed(colour, onLeft, onRight, y, b)));
    else image.WritePixel(to, inside);
  }
}

}  // namespace

void KEffectBoundingBox::FillRow(int y, KImage& out) const {
  if (y < 0 || y >= out.height) return;
  if (out.IsFloat()) Fill(*out.image, y, out.width, color, black, box);
  else Fill(*out.image, y, out.width, color32, black32, box);
}
