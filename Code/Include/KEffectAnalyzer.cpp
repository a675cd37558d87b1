/*
 * Draws a histogram of the R, G, B and A values of an image into its own output. Init sizes four
 * class arrays to the output width and scales the bar heights. F counts one sampled row per thread
 * and adds its counts to the totals under a lock. Done draws one bar per class from those totals,
 * then clears them. GetResize sets the output size from Width and Height, and AffectInputs moves
 * the two guides together while they are locked.
 */
#include "KEffectAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"

KEffectAnalyzer::KEffectAnalyzer() {
  parameters.AddChapter("Image");
  parameters.AddSliderInt(&outWidth, 256, "Width", KId("AnWi"), KPFL_SoftMaximum, 2, 1000);
  parameters.AddSliderInt(&outHeight, 256, "Height", KId("AnHe"), KPFL_SoftMaximum, 2, 1000);
  parameters.AddChapter("Type");
  parameters.AddButtons(&type, 0, "Type", KId("Type"), 0, "Histogram", "[end]");
  parameters.AddSlider(&verticalScale, 1.0f, "Vertical Scale", KId("AnSc"), KPFL_SoftMaximum, 0.0, 2.0);
  parameters.AddSliderInt(&sampleFraction, 10, "Sample Fraction (one out of ...)", KId("AnFr"), KPFL_SoftMaximum, 1,
                          50);
  parameters.AddChapter("Guides");
  parameters.AddButtons(&guideScale, 0, "Scale", KId("GuSc"), 0, "0.0 ... 1.0", "0 ... 255", "0 ... 1023",
                        "0 ... 65535", "[end]");
  parameters.AddSlider(&guide1, 0.0f, "Guide 1", KId("GuP1"), 0x4000C15, 0.0, 1.0);
  parameters.AddSlider(&guide2, 1.0f, "Guide 2", KId("GuP2"), 0x4000C15, 0.0, 1.0);
  parameters.AddCheckbox(&lock, false, "Lock Both Guides Together", KId("GuLo"), 0x11, 1);
  parameters.AddColor(&guidesColour, KColor(0.5f, 0.6f, 0.7f, 0.0f), "Guides Color", KId("GuCR"), KPFL_Notify);
}

const char* KEffectAnalyzer::Category() { return "Talvix\\Image"; }

const char* KEffectAnalyzer::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Anl";
    case KPN_Help: return "Image analysis";
    default: return "Analyzer";
  }
}

// Divides the clamped Width and Height by the scale, which counts as at least 1: a Width of 256 at
// scale 2 gives 128. The sizes are kept for Init, which prefers them to the raw inputs.
bool KEffectAnalyzer::GetResize(int scale, int& w, int& h, float& xScale, float& yScale) {
  const int d = std::max(scale, 1);
  w = std::max(std::min(std::max(outWidth, 1), kMaxSize) / d, 1);
  h = std::max(std::min(std::max(outHeight, 1), kMaxSize) / d, 1);
  xScale = yScale = 1.0f;
  resizedWidth = w;
  resizedHeight = h;
  return true;
}

KMessageList* KEffectAnalyzer::AffectInputs(unsigned id, KParameterValue& value) {
  if (id == KId("GuLo")) {
    lock = value.number != 0;
    // The gap is fixed at the moment of locking. Guides at 0.2 and 0.8 give an offset of 0.6, so
    // moving Guide 1 to 0.3 then sends Guide 2 to 0.9.
    if (lock) lockOffset = guide2 - guide1;
    return nullptr;
  }
  if (id != KId("GuP1") && id != KId("GuP2")) return KEffectThreads::AffectInputs(id, value);
  const bool first = id == KId("GuP1");
  (first ? guide1 : guide2) = value.value;
  if (!lock) return nullptr;
  auto* messages = new KMessageList;
  messages->AddLast(new KMessage(KMT_Value, first ? KId("GuP2") : KId("GuP1"),
                                 first ? value.value + lockOffset : value.value - lockOffset));
  return messages;
}

bool KEffectAnalyzer::Init(KImage* image) {
  KEffectThreads::Init(image);
  input = image;
  const int columns = resizedWidth > 0 ? resizedWidth : std::min(std::max(outWidth, 1), kMaxSize);
  for (auto& h : histograms) h.assign(size_t(columns), 0);
  // Maps 0 to 65535 onto the classes: with 256 columns, 32768 falls in class 128.
  classScale = float(columns) / 65535.0f;
  if (image && image->image && image->width > 0 && image->height > 0) {
    // In floating point: in integers the fraction over the pixel count is 0 and every bar empty.
    const double rows = resizedHeight > 0 ? resizedHeight : outHeight;
    const double k = rows * (double(Fraction()) / image->width / image->height) * 100.0 / std::max(image->Scale(), 1);
    verticalScale = float(double(verticalScale) * k);
  }
  return true;
}

int KEffectAnalyzer::ThreadCount(int) {
  // One thread per sampled row: a height of 100 with a fraction of 10 gives 10 threads, which read
  // rows 0, 10, ..., 90.
  return input && input->image ? input->height / Fraction() : 0;
}

void KEffectAnalyzer::F(int, int thread, KImage*, KImage*) {
  if (!input || !input->image) return;
  const int y = thread * Fraction(), columns = Columns();
  if (y < 0 || y >= input->height || columns < 1) return;
  // Counts go into a local array of four blocks of columns, in R, G, B, A order, so the lock is
  // taken once per row and not once per pixel.
  std::vector<int64_t> counts(size_t(columns) * 4, 0);
  const auto classOf = [this, columns](uint32_t v) {
    // 65535 would be one past the last class: it counts in the last.
    const int c = int(double(v) * double(classScale));
    return std::min(std::max(c, 0), columns - 1);
  };
  Dovado::Pixel p;
  for (int x = 0; x < input->width; ++x) {
    input->GetPixel(x, y, p);
    ++counts[size_t(classOf(p.R))];
    ++counts[size_t(columns + classOf(p.G))];
    ++counts[size_t(2 * columns + classOf(p.B))];
    ++counts[size_t(3 * columns + classOf(p.A))];
  }
  const std::lock_guard<std::mutex> guard(m_Merge);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < columns; ++i) histograms[c][size_t(i)] += counts[size_t(c * columns + i)];
}

void KEffectAnalyzer::Done(KImage** out) {
  KImage* image = out ? *out : nullptr;
  if (image && image->image) {
    const int top = std::min(std::max(outHeight, 1), kMaxSize) / std::max(image->Scale(), 1);
    const int w = image->width, h = image->height, columns = Columns();
    std::vector<double> levels(size_t(columns) * 4);
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < columns; ++i)
        levels[size_t(c * columns + i)] = std::trunc(double(top) - double(histograms[c][size_t(i)]) * verticalScale);
    Dovado::Pixel p;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto on = [&](int c) {
          return x < columns && levels[size_t(c * columns + x)] < double(h - 1 - y) ? 65535u : 0u;
        };
        p.R = on(0);
        p.G = on(1);
        p.B = on(2);
        p.A = on(3);
        image->SetPixel(x, y, p);
      }
  }
  // Counts and the image pointer are dropped; Init sets them again for the next request.
  for (auto& hist : histograms) hist.clear();
  input = nullptr;
  KEffectThreads::Done(out);
}
