/*
 * Draws the input's motion vectors over a copy of it. Init refuses an image without velocity
 * channels and fixes the drawn length. F copies the source, then draws either a grid of vectors
 * or, for the edge kind, hands DrawVectorField a tracker built on the source for that call.
 */
#include "KEffectVectorVisualization.h"

#include "KImage.h"
#include "KTracking.h"

KEffectVectorVisualization::KEffectVectorVisualization() {
  parameters.AddChapter("Visualization");
  parameters.AddButtons(&kind, kGrid, "Visualize vector field", KId("ViTy"), 0x80000001, "Grid", "Edges", "[end]");
  parameters.AddSlider(&density, 0.05f, "Density", KId("ViDe"), 0x800, 0.0, 0.25);
  parameters.AddSlider(&edgeThreshold, 0.1f, "Edge threshold", KId("VVET"), 0x800, 0.0, 1.0);
  parameters.AddSlider(&edgeSeparation, 0.02f, "Edge separation", KId("VVES"), 0x800, 0.0, 0.05);
  parameters.AddSlider(&lengthMultiplier, 1.0f, "Length multiplier", KId("ViMu"), 0x800, 0.0, 5.0);
  parameters.AddButtons(&lineColor, 0, "Line Color", KId("LiCo"), 0x0, "Solid", "Image", "[end]");
  parameters.AddColor(&colour, KColor(0.2f, 1.0f, 0.6f, 1.0f), "Color", KId("ViCR"), 0x0);
}

const char* KEffectVectorVisualization::Category() { return "Talvix\\Image Vector"; }

const char* KEffectVectorVisualization::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "VViz";
    default: return "Vector Visualization";
  }
}

KMessageList* KEffectVectorVisualization::AffectInputs(unsigned id, KParameterValue& value) {
  if (id != KId("ViTy")) return KEffectThreads::AffectInputs(id, value);
  // Density is shown only for the grid, and the two edge sliders only for edges.
  const int v = int(value.number);
  auto* m = new KMessageList;
  m->AddLast(new KMessage(KMT_Visible, KId("ViDe"), v == kGrid ? 1.0f : 0.0f));
  m->AddLast(new KMessage(KMT_Visible, KId("VVET"), v == kEdges ? 1.0f : 0.0f));
  m->AddLast(new KMessage(KMT_Visible, KId("VVES"), v == kEdges ? 1.0f : 0.0f));
  return m;
}

bool KEffectVectorVisualization::Init(KImage* image) {
  KEffectThreads::Init(image);
  if (!image || !image->HasVelocity()) return false;
  // Velocities are in full-resolution pixels, so the multiplier is divided by the image scale; a
  // multiplier of 1 at Scale 2 draws with 0.5.
  drawLength = lengthMultiplier / float(image->Scale());
  return true;
}

void KEffectVectorVisualization::F(int, int, KImage* source, KImage* destination) {
  if (!source || !destination) return;
  destination->CopyFrom(source);
  if (kind != kEdges) {
    destination->DrawVectorField(colour, nullptr, density, drawLength);
    return;
  }
  // The tracker lives only for this call. Margin and separation both take the edge separation, and
  // patterns are found before they are pre-filtered and passed on.
  KTracking tracker(source);
  tracker.edgeThreshold = edgeThreshold;
  tracker.margin = edgeSeparation;
  tracker.separation = edgeSeparation;
  tracker.pixelAspect = pixelAspect;
  tracker.FindPatterns();
  tracker.PreFilterPatterns();
  destination->DrawVectorField(colour, &tracker, density, drawLength);
}
