/*
 * Replaces a border of the image by a solid colour or by the nearest inner pixel. Init turns the
 * full-resolution widths into widths at the request's scale, applies the lock and caps each side
 * at half the image. SourceOf then decides for F and FFlt whether an output pixel reads an input
 * pixel or the fill colour. AffectInputs only shows, hides and renames the inputs.
 */
#include "KEffectCleanEdges.h"

#include <algorithm>

#include "KImage.h"
#include "KMessage.h"

KEffectCleanEdges::KEffectCleanEdges() {
  parameters.AddChapter("Edge Cleaner");
  // The three buttons give values 0, 1 and 2, the order of the Lock enum.
  parameters.AddButtons(&lock, kAllSides, "Lock", KId("Lock"), KPFL_Notify, "All Sides", "Vert./Horiz.", "None",
                        "[end]");
  parameters.AddSliderInt(&pixelsLeft, 10, "Pixels Left", KId("PixL"), KPFL_SoftMaximum, 0, 40);
  parameters.AddSliderInt(&pixelsRight, 10, "Pixels Right", KId("PixR"), KPFL_SoftMaximum, 0, 40);
  parameters.AddSliderInt(&pixelsTop, 10, "Pixels Top", KId("PixT"), KPFL_SoftMaximum, 0, 40);
  parameters.AddSliderInt(&pixelsBottom, 10, "Pixels Bottom", KId("PixB"), KPFL_SoftMaximum, 0, 40);
  parameters.AddButtons(&type, kDuplicate, "Type", KId("Type"), KPFL_Notify, "Solid", "Duplicate", "[end]");
  // Hidden at first, since the default type is Duplicate; AffectInputs shows it for Solid.
  parameters.AddColor(&color, KColor(0.0f, 0.0f, 0.0f, 0.0f), "Color", KId("ColR"), KPFL_Hidden);
}

const char* KEffectCleanEdges::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectCleanEdges::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "ClE";
    default: return "Clean Edges";
  }
}

KMessageList* KEffectCleanEdges::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  const int v = value.number;
  if (id == KId("Type")) {
    // Each of the four colour channel ids is shown only for Solid.
    for (uint32_t c : {KId("ColR"), KId("ColG"), KId("ColB"), KId("ColA")})
      messages->AddLast(new KMessage(KMT_Visible, c, v == kSolid ? 1.0f : 0.0f));
  } else if (id == KId("Lock")) {
    // All sides (0) shows only the left slider, named "Pixels"; pairs (1) also shows top; none (2)
    // shows all four.
    messages->AddLast(new KMessage(KMT_Visible, KId("PixT"), v > 0 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("PixR"), v >= 2 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("PixB"), v >= 2 ? 1.0f : 0.0f));
    if (v == 0) {
      messages->AddLast(new KMessage(KMT_Name, KId("PixL"), "Pixels"));
    } else if (v == 1) {
      messages->AddLast(new KMessage(KMT_Name, KId("PixL"), "Pixels Left/Right"));
      messages->AddLast(new KMessage(KMT_Name, KId("PixT"), "Pixels Top/Bottom"));
    } else if (v == 2) {
      messages->AddLast(new KMessage(KMT_Name, KId("PixL"), "Pixels Left"));
      messages->AddLast(new KMessage(KMT_Name, KId("PixT"), "Pixels Top"));
      messages->AddLast(new KMessage(KMT_Name, KId("PixR"), "Pixels Right"));
      messages->AddLast(new KMessage(KMT_Name, KId("PixB"), "Pixels Bottom"));
    }
  }
  // Ids not handled here get an empty list, not the base class's answer.
  return messages;
}

bool KEffectCleanEdges::Init(KImage* source) {
  KEffectImage::Init(source);
  if (!source) return false;
  const int scale = source->Scale();
  // Integer division: 10 pixels at scale 2 gives 5, and at scale 4 gives 2.
  left = pixelsLeft / scale;
  right = pixelsRight / scale;
  top = pixelsTop / scale;
  bottom = pixelsBottom / scale;
  // The lock overrides the typed widths: left stands for every side, or for left/right with top
  // for top/bottom.
  if (lock == kAllSides) {
    right = top = bottom = left;
  } else if (lock == kPairs) {
    right = left;
    bottom = top;
  }
  // Width 11 allows at most 5 per side. Width 10 with 5 on both sides leaves no inner column, the
  // case SourceOf handles at the seam.
  left = std::min(left, width / 2);
  right = std::min(right, width / 2);
  top = std::min(top, height / 2);
  bottom = std::min(bottom, height / 2);
  // Converted once per request for F; FFlt uses the float colour.
  color32 = color;
  return true;
}

bool KEffectCleanEdges::SourceOf(int x, int y, int& sx, int& sy) const {
  sx = x;
  sy = y;
  if (x >= left && x < width - right && y >= top && y < height - bottom) return true;
  if (type == kSolid) return false;
  // The nearest pixel of the inner rectangle; borders that meet leave none, and the pixel next
  // to the seam stands for it. The last clamp keeps typed negative widths inside the image.
  sx = std::min(width - 1 - right, std::max(left, x));
  // Width 10 with left = right = 5 and x = 2 gives max(5, 2) = 5, then min(4, 5) = 4, the column
  // next to the seam.
  sy = std::min(std::max(top, y), height - 1 - bottom);
  sx = std::min(std::max(sx, 0), width - 1);
  sy = std::min(std::max(sy, 0), height - 1);
  return true;
}

Dovado::Pixel KEffectCleanEdges::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  int sx, sy;
  if (SourceOf(x, y, sx, sy)) {
    in->GetPixel(sx, sy, p);
  } else {
    p.R = uint32_t(color32.r);
    p.G = uint32_t(color32.g);
    p.B = uint32_t(color32.b);
    p.A = uint32_t(color32.a);
  }
  return p;
}

Dovado::FltPixel KEffectCleanEdges::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  int sx, sy;
  if (SourceOf(x, y, sx, sy)) {
    in->GetPixel(sx, sy, p);
  } else {
    p.R = color.r;
    p.G = color.g;
    p.B = color.b;
    p.A = color.a;
  }
  return p;
}
