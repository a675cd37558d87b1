/*
 * Finds edges in the whole image in one pass of F. Init releases any earlier buffers, converts the
 * source to one grey byte per pixel, and presets the edge buffer to 255. F runs the chosen
 * detector once over both buffers. Done turns the edge bytes into destination pixels and releases
 * the buffers. Release is also called by the destructor, so buffers from an unfinished run are
 * freed.
 */
#include "KEffectEdge.h"

#include <cstring>

#include "KImage.h"
#include "KMessage.h"

KEffectEdge::KEffectEdge() {
  parameters.AddChapter("Edge");
  parameters.AddButtons(&method, kCanny, "Method", KId("Meth"), 1, "Canny", "Rothwell", "[end]");
  parameters.AddSlider(&cannyLow, 0.35f, "Low", KId("TLow"), 2048, 0.0, 1.0);
  parameters.AddSlider(&cannyHigh, 0.75f, "High", KId("THig"), 2048, 0.0, 1.0);
  // Labelled "Low" like the Canny slider above; it is Rothwell's absolute gradient threshold.
  parameters.AddSlider(&rothwellLow, 13.0f, "Low", KId("Lowv"), 2048, 0.0, 20.0);
  parameters.AddSlider(&alpha, 0.85f, "Alpha", KId("Alph"), 3072, 0.0, 1.0);
}

KEffectEdge::~KEffectEdge() { Release(); }

const char* KEffectEdge::Category() { return "Talvix\\Image"; }

const char* KEffectEdge::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Edg";
    case KPN_Help: return "Edges found by the Canny or the Rothwell detector, white over transparent black";
    default: return "Edge";
  }
}

KMessageList* KEffectEdge::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectThreads::AffectInputs(id, value);
  if (id != KId("Meth")) return messages;
  // Each flag is 1 only when the chosen method matches, so exactly the controls of that method are
  // shown.
  const float canny = value.number == kCanny ? 1.0f : 0.0f;
  const float rothwell = value.number == kRothwell ? 1.0f : 0.0f;
  messages->AddLast(new KMessage(KMT_Visible, KId("TLow"), canny));
  messages->AddLast(new KMessage(KMT_Visible, KId("THig"), canny));
  messages->AddLast(new KMessage(KMT_Visible, KId("Lowv"), rothwell));
  messages->AddLast(new KMessage(KMT_Visible, KId("Alph"), rothwell));
  return messages;
}

void KEffectEdge::Release() {
  delete[] grey;
  delete[] edges;
  grey = edges = nullptr;
}

bool KEffectEdge::Init(KImage* source) {
  KEffectImage::Init(source);
  Release();
  // For a missing or empty source, width and height become 0 and the buffers stay null, so F does
  // nothing and Done writes nothing, yet Init still reports success.
  if (!source || width <= 0 || height <= 0) {
    width = height = 0;
    return true;
  }
  const size_t n = size_t(width) * size_t(height);
  grey = new unsigned char[n];
  edges = new unsigned char[n];
  // The detectors may leave pixels unwritten; the preset makes those pixels read as no edge.
  std::memset(edges, 255, n);
  Dovado::Pixel p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      source->GetPixel(x, y, p);
      // Three 16-bit channels sum to at most 196605, and 196605 / 768 is 255.99, which truncates
      // to 255, so the result always fits a byte.
      grey[size_t(y) * size_t(width) + size_t(x)] = (unsigned char)((p.R + p.G + p.B) / 768);
    }
  return true;
}

void KEffectEdge::F(int, int, KImage*, KImage*) {
  if (!grey || !edges) return;
  // Canny takes rows (height) before cols (width), while Rothwell takes width first. Canny is
  // passed 0 for its unused smoothing.
  if (method == kRothwell)
    DoRothwell(grey, width, height, rothwellLow, alpha, edges);
  else
    DoCanny(grey, height, width, 0.0f, cannyLow, cannyHigh, edges);
}

void KEffectEdge::Done(KImage** destination) {
  KImage* out = destination ? *destination : nullptr;
  if (out && out->image && edges) {
    // Only the overlap of the destination and the edge buffer is read; destination pixels outside
    // it take 255 and so come out as 0.
    const int w = out->width < width ? out->width : width;
    const int h = out->height < height ? out->height : height;
    Dovado::Pixel p;
    for (int y = 0; y < out->height; ++y)
      for (int x = 0; x < out->width; ++x) {
        const unsigned e = x < w && y < h ? edges[size_t(y) * size_t(width) + size_t(x)] : 255u;
        p.R = p.G = p.B = p.A = (255u - e) * 256u;
        out->SetPixel(x, y, p);
      }
  }
  Release();
  KEffectImage::Done(destination);
}
