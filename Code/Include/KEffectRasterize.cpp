/*
 * Builds a halftone screen in four steps run by the threaded effect base. Init turns the inputs
 * into a rotated grid of cells, with derived sizes and angles, and refuses work past a cell bound.
 * Step 1 makes one dot per cell that lands near the frame, one thread per grid row, reading the
 * input's channel at the cell. Step 2 lists, for each band of kBandRows output rows, the dots that
 * reach it, and step 3 draws each band on its own thread. m_Rows and m_Bands carry the dots
 * between steps and are emptied by Done.
 */
#include "KEffectRasterize.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"
#include "KRandom.h"
#include "KWorkBound.h"

namespace {
// Converts a double to int by truncation toward zero, saturating: NaN gives 0, values at or below
// −2147483647 give −2147483647, values at or above 2147483647 give 2147483647, and −50.7 gives
// −50.
int TruncInt(double v) {
  // The negated test also catches NaN, which compares false with everything; v != v then tells NaN
  // apart from a large negative value.
  if (!(v > -2147483647.0)) return v != v ? 0 : -2147483647;
  return v >= 2147483647.0 ? 2147483647 : int(std::trunc(v));
}
int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

KEffectRasterize::KEffectRasterize() {
  parameters.AddChapter("Raster");
  parameters.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
  parameters.AddButtonsChannel(&channel, 4, "Channel", KId("cCha"), 0);
  parameters.AddPoint(&centre, KVector2(0.5f, 0.5f), "Center", KId("Cent"), KPFL_Viewer | KPFL_MainInput, KPOT_Frame);
  parameters.AddSlider(&size, 0.01f, "Size", KId("sSiz"), KPFL_SoftMaximum, 0.0001, 0.1);
  parameters.AddAngle(&angle, 0.0f, "Angle", KId("Angl"), 0x300000C, KAT_Radians);
  parameters.AddSlider(&aspect, 1.0f, "Aspect", KId("sAsp"), KPFL_SoftMaximum, 0.001, 5.0);
  parameters.AddSlider(&gridX, 2.0f, "Grid Size X", KId("sGrX"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&gridY, 2.0f, "Grid Size Y", KId("sGrY"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddChapter("Shape");
  parameters.AddButtons(&type, 0, "Type", KId("cSha"), 0, "Circle", "Square", "Diamond", "Shape", "[end]");
  parameters.GroupStart("Shape Position", KId("posi"), 0);
  parameters.AddSlider(&jitterX, 0.0f, "Jitter position X", KId("JPoX"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&jitterY, 0.0f, "Jitter position Y", KId("JPoY"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddCheckbox(&jitterAfterSampling, true, "Jitter position after sampling.", KId("JPoA"), KPFL_Notify, 1);
  parameters.GroupEnd();
  parameters.GroupStart("Shape Size", KId("size"), 0);
  parameters.AddSlider(&sizeBlack, 0.0f, "Size black", KId("sSSB"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&sizeWhite, 1.0f, "Size white", KId("sSSW"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.GroupEnd();
  parameters.GroupStart("Shape Angle", KId("angl"), 0);
  parameters.AddCheckbox(&keepHorizontal, true, "Keep shape horizontal", KId("cSHo"), KPFL_Notify, 1);
  parameters.AddCheckbox(&lockAngle, true, "Lock black/white angle.", KId("cAnS"), KPFL_Notify | KPFL_Hidden, 1);
  parameters.AddAngle(&angleBlack, 0.0f, "Angle black", KId("cAnB"), 0x1000004, KAT_Radians);
  parameters.AddAngle(&angleWhite, 0.0f, "Angle white", KId("cAnW"), 0x1000004, KAT_Radians);
  parameters.AddAngle(&jitterAngle, 0.0f, "jitter angle", KId("JAng"), 0, KAT_Radians);
  parameters.AddSliderInt(&jitterAngleStep, 0, "Jitter angle step", KId("JAnS"), KPFL_SoftMaximum, 0, 8);
  parameters.GroupEnd();
  parameters.GroupStart("Shape Aspect", KId("aspe"), 0);
  parameters.AddCheckbox(&lockAspect, true, "Lock black/white aspect.", KId("cAsS"), KPFL_Notify, 1);
  parameters.AddSlider(&aspectBlack, 1.0f, "Aspect black", KId("cAsB"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&aspectWhite, 1.0f, "Aspect white", KId("cAsW"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.GroupEnd();
  parameters.AddChapter("Color");
  parameters.AddButtons(&colourMode, 0, "Shape color", KId("cShC"), KPFL_Notify, "Solid", "Image", "External", "[end]");
  parameters.AddColor(&shapeColour, KColor(1.0f, 1.0f, 1.0f, 1.0f), "Shape Color", KId("ShCo"), 0);
  parameters.AddButtons(&overlapMode, 0, "Overlap", KId("cOve"), 0, "Maximum", "Add", "Multiply", "Screen", "[end]");
  parameters.AddStandard(&superSampling, 1, KPS_SuperSampling, 0);
  parameters.AddImage(reinterpret_cast<void**>(&shape), "External shape", 2, KPFL_MainInput);
}

const char* KEffectRasterize::Category() { return "Talvix\\Image"; }

const char* KEffectRasterize::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Ras";
    case KPN_Help: return "Half-tone style rasterize";
    default: return "Rasterize";
  }
}

// Returns a new message list that shows, hides or renames inputs for the checkbox or button just
// changed; other ids go to the base, after the unused list is deleted.
KMessageList* KEffectRasterize::AffectInputs(unsigned id, KParameterValue& value) {
  const bool on = value.number != 0;
  auto* messages = new KMessageList;
  if (id == KId("cAnS")) {
    messages->AddLast(new KMessage(KMT_Visible, KId("cAnW"), on ? 0.0f : 1.0f));
    messages->AddLast(new KMessage(KMT_Name, KId("cAnB"), on ? "Angle" : "Angle black"));
  } else if (id == KId("cAsS")) {
    messages->AddLast(new KMessage(KMT_Visible, KId("cAsW"), on ? 0.0f : 1.0f));
    messages->AddLast(new KMessage(KMT_Name, KId("cAsB"), on ? "Aspect" : "Aspect black"));
  } else if (id == KId("cSHo")) {
    // Keeping the shape horizontal hides the lock, the black angle and the white angle; turning it
    // off shows the lock and the black angle again but leaves the white angle as it was.
    messages->AddLast(new KMessage(KMT_Visible, KId("cAnS"), on ? 0.0f : 1.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("cAnB"), on ? 0.0f : 1.0f));
    if (on) messages->AddLast(new KMessage(KMT_Visible, KId("cAnW"), 0.0f));
  } else if (id == KId("cShC")) {
    // The colour swatch is shown only for "Solid" (0).
    messages->AddLast(new KMessage(KMT_Visible, KId("ShCo"), value.number == 0 ? 1.0f : 0.0f));
  } else {
    delete messages;
    return KEffectThreads::AffectInputs(id, value);
  }
  return messages;
}

bool KEffectRasterize::Init(KImage* image) {
  KEffectThreads::Init(image);
  m_Rows.clear();
  m_Bands.clear();
  // Cleared first, so every early return leaves no rows to make and no bands, and ThreadCount(1)
  // gives 0.
  rows = columns = 0;
  // A zero or non-finite Size would give zero or undefined cells, so the request is refused.
  if (size == 0.0f || !std::isfinite(size)) return false;
  const double S = size, F = frameAspect, A = aspect;
  sinA = std::sin(angle);
  cosA = std::cos(angle);
  // Derived apart from the inputs, so that a request changes none of them.
  blackAngle = angleBlack + angle;
  whiteAngle = lockAngle ? blackAngle : angleWhite + angle;
  const double whiteAspect = lockAspect ? aspectBlack : aspectWhite;
  // Dot sizes at channel value 0 (black) and 1 (white). The height carries the frame aspect and
  // Aspect, and with the aspect locked the white dot reuses the black aspect.
  black = KVector2(float(sizeBlack * S), float(aspectBlack * sizeBlack * S * F * A));
  white = KVector2(float(sizeWhite * S), float(whiteAspect * sizeWhite * S * F * A));
  // Cells are twice Size across: Size 0.01 with frame aspect 1 and Aspect 1 gives 0.02 by 0.02.
  const double cx = 2.0 * S, cy = F * 2.0 * S * A;
  cellWidth = float(cx);
  cellHeight = float(cy);
  // With those cells and grid size 2, firstRow and firstColumn are trunc(−50) = −50, lastColumn is
  // 50 (101 columns) and rowCount is trunc(100) = 100.
  firstRow = TruncInt(-0.5 * gridY / cy);
  firstColumn = TruncInt(-0.5 * gridX / cx);
  const double lastColumn = std::trunc(0.5 * gridX / cx);
  double rowCount = std::trunc(gridY / cy), columnCount = lastColumn - firstColumn + 1;
  // A negative or NaN count becomes 0, so the cell product and the int casts below never see one.
  if (!(rowCount >= 0.0)) rowCount = 0.0;
  if (!(columnCount >= 0.0)) columnCount = 0.0;
  // Every cell is visited and its dot kept: grid sizes typed far past the sliders (or a size so
  // small that a frame holds far more dots than pixels) fail the step with a message naming the
  // grid size that asks for most cells.
  const int64_t cells = KWorkBound::Product(KWorkBound::Count(rowCount), KWorkBound::Count(columnCount));
  // While both grid sizes are within the sliders, too many cells can only come from a small Size,
  // so Size is named. Otherwise the grid size with more cells is named: Grid Size X 50 with Grid
  // Size Y 2 names Grid Size X.
  const char* input = gridX <= kGridSliderMaximum && gridY <= kGridSliderMaximum ? "Size"
                      : rowCount >= columnCount                                  ? "Grid Size Y"
                                                                                 : "Grid Size X";
  if (!KWorkBound::Check(cells, kMaxCells, "Rasterize", input, "cells", stepFailure)) {
    // A refused request also resets the grid origin; rows and columns are still 0 from above, so
    // no step makes or draws anything.
    firstRow = firstColumn = 0;
    return false;
  }
  rows = int(rowCount);
  columns = int(columnCount);
  // One empty dot list per grid row is made before step 1, so each row thread writes only its own
  // vector.
  m_Rows.assign(size_t(rows), {});
  return true;
}

// Steps 0 and 2 run on one thread, step 1 on one thread per grid row, and step 3 on one thread per
// band, rounded up: a height of 1080 gives 68 bands.
int KEffectRasterize::ThreadCount(int step) {
  if (step == 0 || step == 2) return 1;
  if (step == 1) return rows;
  return (height + kBandRows - 1) / kBandRows;
}

void KEffectRasterize::MakeRow(int t, KImage* in) {
  std::vector<Dot>& dots = m_Rows[size_t(t)];
  const int j = firstRow + t;
  // Seeded from Random Seed plus the grid row index, so the draws of a row start from a state set
  // by those two values.
  KRandomSeed(unsigned(seed + j));
  const double F = frameAspect;
  const int w = in->width, h = in->height;
  Dovado::FltPixel p;
  for (int n = 0; n < columns; ++n) {
    const int i = firstColumn + n;
    const double u = double(i) * cellWidth, v = double(j) * cellHeight;
    // The grid offset (u, v) is rotated by Angle about the centre, with the frame aspect scaling
    // the cross terms. With Angle 0, column −50 of 0.02 cells sits at x = −1 + 0.5 = −0.5.
    const KVector2 P(float(u * cosA + centre.x + v * sinA / F), float(v * cosA + centre.y - u * sinA * F));
    // Every random draw of a cell happens before the bounds test below, so a skipped cell still
    // uses up its draws and the later cells keep the same jitter.
    const float r1 = KRandom(1.0f), r2 = KRandom(1.0f);
    // Jitter X and Y are fractions of a cell: a value of 1 moves a dot up to half a cell either
    // way.
    const KVector2 J(cellWidth * jitterX * (r1 - 0.5f), cellHeight * jitterY * (r2 - 0.5f));
    float aj;
    if (jitterAngleStep > 0) {
      // Drawn as r mod (step + 1) in 64 bits: a typed step of 2^31 - 1 cannot overflow.
      const int k = KRandomInt(-1, jitterAngleStep) + 1;
      // k = 0 gives −jitterAngle and k = step gives +jitterAngle; with step 2, k = 1 gives 0.
      aj = jitterAngle * 2.0f * float(k) / float(jitterAngleStep) - jitterAngle;
    } else {
      // Without steps, the angle jitter is spread evenly over ±jitterAngle.
      aj = jitterAngle * 2.0f * (KRandom(1.0f) - 0.5f);
    }
    const KVector2 position(P.x + J.x, P.y + J.y);
    const KVector2 sample = jitterAfterSampling ? P : position;
    // Dots whose centre lies beyond the frame by more than the white dot size are dropped.
    if (!(position.x >= -white.x && position.x <= 1.0f + white.x && position.y >= -white.y &&
          position.y <= 1.0f + white.y))
      continue;
    // The normalized sample becomes a pixel index, truncated and clamped to the image: x 0.5 on a
    // 1920-wide input gives 959.
    const int sx = ClampInt(TruncInt(double(sample.x) * (w - 1)), 0, w - 1);
    const int sy = ClampInt(TruncInt(double(sample.y) * (h - 1)), 0, h - 1);
    in->GetPixel(sx, sy, p);
    float value;
    switch (channel) {
      case 0: value = p.R; break;
      case 1: value = p.G; break;
      case 2: value = p.B; break;
      case 3: value = p.A; break;
      // Channel 4, the default, is luma with the Rec. 601 weights.
      default: value = 0.299f * p.R + 0.587f * p.G + 0.114f * p.B; break;
    }
    Dot dot;
    dot.position = position;
    // Size and angle go linearly from the black setting at value 0 to the white one at 1: value
    // 0.5 with black 0 and white 0.01 gives a width of 0.005.
    dot.size = KVector2(black.x + (white.x - black.x) * value, black.y + (white.y - black.y) * value);
    dot.angle = aj - (blackAngle + (whiteAngle - blackAngle) * value);
    // Only colour mode 1 ("Image") takes the sampled pixel's colour; the other modes store Shape
    // Color.
    dot.colour = colourMode == 1 ? KColor(p.R, p.G, p.B, p.A) : shapeColour;
    dots.push_back(dot);
  }
}

// Runs on one thread between making and drawing, and records for each band every dot whose rows
// reach it.
void KEffectRasterize::SortIntoBands() {
  const int bands = (height + kBandRows - 1) / kBandRows;
  m_Bands.assign(size_t(std::max(bands, 0)), {});
  // Walking rows and then indices keeps each band's list in grid order, and step 3 draws in that
  // order.
  for (int t = 0; t < int(m_Rows.size()); ++t)
    for (int n = 0; n < int(m_Rows[size_t(t)].size()); ++n) {
      const Dot& d = m_Rows[size_t(t)][size_t(n)];
      int y0, y1;
      if (!KImageDotRows(d.position, d.size, keepHorizontal, height, y0, y1)) continue;
      // Rows y0 = 30 to y1 = 40 fall in bands 1 and 2; the last band index is clamped to the band
      // count.
      const int b0 = y0 / kBandRows, b1 = std::min(bands - 1, y1 / kBandRows);
      for (int b = b0; b <= b1; ++b) m_Bands[size_t(b)].emplace_back(t, n);
    }
}

void KEffectRasterize::F(int step, int thread, KImage* in, KImage* out) {
  if (!in || !in->image || !out || !out->image) return;
  if (step == 0) {
    out->Clear();
    return;
  }
  if (step == 1) {
    // In step 1 the thread index is the grid row.
    if (thread >= 0 && thread < rows) MakeRow(thread, in);
    return;
  }
  if (step == 2) {
    SortIntoBands();
    return;
  }
  if (thread < 0 || thread >= int(m_Bands.size())) return;
  // A band covers rows first to last, with the final band cut at the image height: band 67 of a
  // 1080-high image covers 1072 to 1079.
  const int first = thread * kBandRows, last = std::min(first + kBandRows, out->height) - 1;
  for (const auto& ref : m_Bands[size_t(thread)]) {
    const Dot& d = m_Rows[size_t(ref.first)][size_t(ref.second)];
    out->DrawDot(d.position, d.size, d.angle, keepHorizontal, superSampling, type, colourMode, overlapMode, d.colour,
                 shape, first, last);
  }
}

void KEffectRasterize::Done(KImage** out) {
  // The dot lists are released before the base finishes the output.
  m_Rows.clear();
  m_Bands.clear();
  KEffectThreads::Done(out);
}
