/*
 * Moves each column up or down so that its content rests on a floor line through two points. Init
 * walks each column from the chosen side and stores one shift per column. Columns without content
 * get shifts interpolated from their neighbours. F and FFlt then sample at y plus the column's
 * shift, and Done frees the table.
 */
#include "KEffectRest.h"

#include "KImage.h"

KEffectRest::KEffectRest() {
  parameters.AddChapter("Rest");
  parameters.AddButtonsChannel(&channel, 4, "Channel", KId("Chan"), 0);
  parameters.AddSlider(&amount, 1.0f, "Amount", KId("Leng"), 0, 0.0, 1.0);
  parameters.AddPoint(&floorLeft, KVector2(0.25f, 0.5f), "Floor Left", KId("FlrL"), KPFL_Viewer, KPOT_Pixels);
  parameters.AddPoint(&floorRight, KVector2(0.75f, 0.5f), "Floor Right", KId("FlrR"),
                      KPFL_Viewer | KPFL_RelativePoint, KPOT_Pixels);
  parameters.AddButtons(&position, kUp, "Position", KId("Posi"), 0, "Up", "Under", "[end]");
}

const char* KEffectRest::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectRest::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Rst";
    default: return "Rest";
  }
}

float KEffectRest::ChannelValue(const KImage& in, int x, int y) const {
  Dovado::FltPixel p;
  in.GetPixelB(x, y, p);
  switch (channel) {
    case 0: return p.R;
    case 1: return p.G;
    case 2: return p.B;
    case 3: return p.A;
    // Any other channel value, including the default 4, uses the weights 0.299, 0.587 and 0.114.
    default: return 0.299f * p.R + 0.587f * p.G + 0.114f * p.B;
  }
}

bool KEffectRest::ColumnShift(const KImage& in, int x, float& shift) const {
  // Requests run with the host's row order, in which "Up" starts at row 0.
  const bool upward = (position == kUp) == settings.orientation;
  float s = 0.0f;
  for (int i = 0; i < height; ++i) {
    const int y = upward ? i : height - 1 - i;
    s += ChannelValue(in, x, y);
    // A NaN sum never passes this test, so such a column counts as empty.
    if (!(s > 0.5f)) continue;
    // The running sum carries the fraction of the contact row.
    float v = s + float(y);
    const float run = floorRight.x - floorLeft.x;
    if (run != 0.0f) {
      // A sum of 0.7 at row 10, with the floor from (0, 5) to (100, 15) and x 50, gives t 0.5, a
      // floor at 10 and a shift of 0.7 x amount. Two points at the same x leave the floor out.
      const float t = (float(x) - floorLeft.x) / run;
      v -= (floorRight.y - floorLeft.y) * t + floorLeft.y;
    }
    shift = v * amount;
    return true;
  }
  shift = kNoContent;
  return false;
}

void KEffectRest::FillEmptyColumns(const std::vector<bool>& found) {
  const int W = int(shifts.size());
  int last = -1;
  int next = -1;
  for (int x = 0; x < W; ++x) {
    if (found[size_t(x)]) {
      last = x;
      continue;
    }
    // next is searched for again only once x has passed it, so each run of empty columns is
    // scanned once.
    if (next <= x) {
      next = x + 1;
      while (next < W && !found[size_t(next)]) ++next;
    }
    const bool hasRight = next < W;
    float v = 0.0f;
    if (last >= 0 && hasRight) {
      const float l = shifts[size_t(last)], r = shifts[size_t(next)];
      // Shifts of 4 at column 2 and 8 at column 6 give 6 at column 4. A gap at an edge copies its
      // one neighbour, and no content at all gives 0.
      v = l + (r - l) * float(x - last) / float(next - last);
    } else if (hasRight) {
      v = shifts[size_t(next)];
    } else if (last >= 0) {
      v = shifts[size_t(last)];
    }
    shifts[size_t(x)] = v;
  }
}

bool KEffectRest::Init(KImage* source) {
  KEffectImage::Init(source);
  shifts.clear();
  if (!source) return false;
  if (width < 1) return true;
  shifts.resize(size_t(width));
  std::vector<bool> found(static_cast<size_t>(width), false);
  for (int x = 0; x < width; ++x) found[size_t(x)] = ColumnShift(*source, x, shifts[size_t(x)]);
  FillEmptyColumns(found);
  return true;
}

Dovado::Pixel KEffectRest::F(int x, int y, KImage* in) {
  Dovado::Pixel p;
  // Columns outside the shift table are not sampled.
  if (size_t(x) < shifts.size()) in->GetSamplePixel(float(x), float(y) + shifts[size_t(x)], p, 0);
  return p;
}

Dovado::FltPixel KEffectRest::FFlt(int x, int y, KImage* in) {
  Dovado::FltPixel p;
  if (size_t(x) < shifts.size()) in->GetSamplePixel(float(x), float(y) + shifts[size_t(x)], p, 0);
  return p;
}

void KEffectRest::Done(KImage** destination) {
  // Swapping with an empty vector releases the storage, which clear alone would keep.
  std::vector<float>().swap(shifts);
  KEffectImage::Done(destination);
}
