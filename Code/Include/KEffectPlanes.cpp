/*
 * Composites up to kPlanes images as planes placed in a 3D scene over the source. The constructor
 * registers each plane's image and settings; AffectInputs keeps inputs shown up to one past the
 * highest connected plane. Init builds a placement for each drawable plane and sorts those planes
 * by distance from the camera, farthest first. Composite starts from the background pixel and
 * blends each plane over it in that order, so nearer planes cover farther ones.
 */
#include "KEffectPlanes.h"

#include <algorithm>
#include <cmath>

#include "KImage.h"
#include "KMessage.h"

namespace {

constexpr uint32_t kSoftLimits = KPFL_SoftMinimum | KPFL_SoftMaximum;

// The ids of plane i's inputs, in the order the visibility messages name them.
constexpr uint32_t kShownIds[] = {KId("Pla0"), KId("PlG0"), KId("PlP0"), KId("PRO0"), KId("PAX0"), KId("PAY0"),
                                  KId("PlZ0"), KId("PlB0"), KId("PlX0"), KId("PlY0"), KId("PlA0")};

// A strict ordering; with stable_sort, planes at equal distance keep their index order.
bool FartherFirst(const KEffectPlanes::OrderEntry& a, const KEffectPlanes::OrderEntry& b) {
  return a.distance > b.distance;
}

}  // namespace

KEffectPlanes::KEffectPlanes() {
  parameters.AddChapter("Planes");
  for (int i = 0; i < kPlanes; ++i) {
    const int n = i + 1;
    // Planes from the third on start hidden; AffectInputs reveals them as earlier planes are
    // connected.
    const uint32_t hidden = i >= 2 ? KPFL_Hidden : 0u;
    const uint32_t k = uint32_t(i);
    Plane& p = planes[i];
    KString* l = labels[i];
    parameters.AddImage(reinterpret_cast<void**>(&p.image), l[0].Numbered("Plane", n, true), KId("Pla0") + k,
                        KPFL_Notify | KPFL_Viewer | hidden);
    parameters.GroupStart(l[1].Numbered("Settings", n, true), KId("PlG0") + k, hidden);
    parameters.AddPoint(&p.place.position, KVector2(0.5f, 0.5f), l[2].Numbered("Plane Position", n, true),
                        KId("PlP0") + k, KPFL_Viewer | hidden, KPOT_Aspect);
    parameters.AddScrew(&p.place.positionZ, 0.0f, l[3].Numbered("Plane Position Z", n, true), KId("PlZ0") + k,
                        kSoftLimits | hidden, -1.0, 1.0);
    parameters.AddButtons(&p.place.rotationOrder, 0, l[4].Numbered("Plane Rotation Order", n, true),
                          KId("PRO0") + k, hidden, "XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "[end]");
    parameters.AddAngle(&p.place.angleX, 0.0f, l[5].Numbered("Plane Angle X", n, true), KId("PAX0") + k, hidden,
                        KAT_Radians);
    parameters.AddAngle(&p.place.angleY, 0.0f, l[6].Numbered("Plane Angle Y", n, true), KId("PAY0") + k, hidden,
                        KAT_Radians);
    parameters.AddAngle(&p.place.angleZ, 0.0f, l[7].Numbered("Plane Angle Z", n, true), KId("PlA0") + k, hidden,
                        KAT_Radians);
    parameters.AddSlider(&p.place.sizeX, 1.0f, l[8].Numbered("Plane Size X", n, true), KId("PlX0") + k, hidden, 0.0,
                         5.0);
    parameters.AddSlider(&p.place.sizeY, 1.0f, l[9].Numbered("Plane Size Y", n, true), KId("PlY0") + k, hidden, 0.0,
                         5.0);
    parameters.AddSlider(&p.blend, 1.0f, l[10].Numbered("Plane Blend", n, true), KId("PlB0") + k, hidden, 0.0, 1.0);
    parameters.GroupEnd();
  }
  parameters.AddChapter("Scene position");
  AddSceneInputs(parameters, scene, 1, filtering, edges);
}

const char* KEffectPlanes::Category() { return "Talvix\\Image Pixel"; }

const char* KEffectPlanes::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Pln";
    default: return "Planes";
  }
}

KMessageList* KEffectPlanes::AffectInputs(unsigned id, KParameterValue& value) {
  // Unsigned wrap: ids below Pla0 become huge, so one test finds a plane's image id; all other ids
  // go to the base class.
  const uint32_t k = uint32_t(id) - KId("Pla0");
  if (k >= uint32_t(kPlanes)) return KEffect::AffectInputs(id, value);
  const int plane = int(k);
  // Connecting raises lastConnected; disconnecting lowers it by one only when it was the top
  // plane. With planes 0 to 2 connected, dropping 2 gives 1, while dropping 1 leaves 2.
  if (value.image) lastConnected = std::max(lastConnected, plane);
  else if (lastConnected == plane) lastConnected = plane - 1;
  auto* messages = new KMessageList;
  // An empty list when the shown range has not moved.
  if (shownUpTo == lastConnected) return messages;
  for (int j = 0; j < kPlanes; ++j) {
    // With lastConnected 1, planes 0, 1 and 2 are shown and the rest hidden.
    const float shown = j <= lastConnected + 1 ? 1.0f : 0.0f;
    for (uint32_t base : kShownIds) messages->AddLast(new KMessage(KMT_Visible, base + uint32_t(j), shown));
  }
  shownUpTo = lastConnected;
  return messages;
}

bool KEffectPlanes::Init(KImage* source) {
  KEffectImage::Init(source);
  const float W = float(width), H = float(height), A = frameAspect;
  filtering = settings.filtering;
  edges = settings.edges;
  activeCount = 0;
  // The camera below sits at depth -1/perspective, so a perspective of 0 turns clipping off.
  if (scene.perspective == 0.0f) scene.clip = false;
  clipDepth = ClipDepthOf(scene.perspective);
  for (int i = 0; i < kPlanes; ++i) {
    Plane& p = planes[i];
    KPlanePlacement& placed = placements[i];
    placed.drawable = false;
    placed.map.Identity();
    // Skips planes without an image, with an empty image, or with a blend not above 0, which
    // includes NaN.
    if (!p.image || p.image->width < 1 || p.image->height < 1 || !(p.blend > 0.0f)) continue;
    const float Ai = p.image->FrameAspect();
    const KMatrix4 M = KPlanePlacement::SceneMatrix(p.place, scene, float(p.image->width), Ai, W, A);
    // A plane flattened to nothing (a size or zoom of 0) covers no pixel.
    if (!placed.Build(M, W, H, A, float(p.image->width), float(p.image->height), Ai)) continue;
    // Area sampling is prepared only when filtering mode 2 will use it.
    if (filtering == 2) p.image->PrepareAreaSampling();
    // The distance runs from the camera, at the frame's centre, to the plane's centre: point (0.5,
    // 0.5/Ai) of its own image mapped through its scene matrix.
    const KVector3 camera(0.5f, 0.5f / A, -1.0f / scene.perspective);
    const KVector3 centre = M * KVector3(0.5f, 0.5f / Ai, 0.0f);
    float distance = std::sqrt(camera.DistanceSquared(centre));
    // A distance that is no number would upset the sort; such a plane counts as nearest.
    if (distance != distance) distance = 0.0f;
    order[activeCount++] = {i, distance};
  }
  std::stable_sort(order, order + activeCount, FartherFirst);
  // Without a plane to draw every pixel is the background's own, which the runner copies.
  return activeCount > 0;
}

template <class P>
P KEffectPlanes::Composite(int x, int y, KImage* in) const {
  P o;
  // With no background image, o is not filled from any image before the planes go over it.
  if (in) in->GetPixelB(x, y, o);
  for (int k = 0; k < activeCount; ++k) {
    const int i = order[k].index;
    P s;
    SamplePlane(*planes[i].image, placements[i], float(x), float(y), filtering, edges, scene.clip, clipDepth, s);
    // Each plane blends over the result so far, at its own blend weight.
    BlendOver(o, s, planes[i].blend);
  }
  return o;
}

// Both forms share Composite, so integer and float output stack the planes the same way.
Dovado::Pixel KEffectPlanes::F(int x, int y, KImage* in) { return Composite<Dovado::Pixel>(x, y, in); }

Dovado::FltPixel KEffectPlanes::FFlt(int x, int y, KImage* in) { return Composite<Dovado::FltPixel>(x, y, in); }
