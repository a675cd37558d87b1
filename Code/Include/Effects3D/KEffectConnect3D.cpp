/*
 * Builds the Connect 3D output mesh, and the K3ObjectConnect constructor does the whole run. One
 * of three walkers (All, Continuous or Edges) picks vertex pairs and hands each to DrawConnection,
 * which filters the pair and adds a tube copy, three axis pieces or a pair of curve points, plus
 * optional spheres. The tube and sphere templates live only while Run executes, and the random
 * sequence is seeded from connectionSeed once per run. CurveAdd gathers the curve points into
 * chains, and CurveFinish fits and sweeps each chain. Failures are written to the shared data
 * block, and KEffectConnect3D registers the inputs and shows or hides them as other inputs change.
 */
#include "Effects3D/KEffectConnect3D.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>

#include "Effects3D/K3ObjectCreate.h"
#include "Effects3D/KBSplineFit.h"
#include "Effects3D/KEffectPolyPlay3D.h"
#include "KCore.h"
#include "KMessage.h"
#include "KRandom.h"
#include "KShapeArray3.h"
#include "KShapeShapingData.h"
#include "KWorkBound.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The axis orders of "Axial Order": XYZ, XZY, YXZ, YZX, ZXY, ZYX.
constexpr int kAxisOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Picks x, y or z by index 0, 1 or 2; any other index gives z.
float Component(const KVector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Keeps only the chosen component, e.g. Along((2, −1, 3), 1) = (0, −1, 0); the Axial shape steps
// from vertex to vertex by these parts.
KVector3 Along(const KVector3& v, int axis) {
  return KVector3(axis == 0 ? v.x : 0.0f, axis == 1 ? v.y : 0.0f, axis == 2 ? v.z : 0.0f);
}

}  // namespace

// Fills all 64 palette slots with the same defaults the Color inputs register, even though
// ColorCount lets at most 63 of them be used.
K3ObjectConnectData::K3ObjectConnectData() {
  displace.direction = KVector3(0, -1, 0);
  displace.altitude = 0.1f;
  displace.frequency = 1.0f;
  for (int n = 1; n <= kColors; ++n) colors[n - 1] = KPolyPlayColorDefault(n);
}

// Clamps Number of Colors to 1..63, e.g. 0 gives 1 and 100 gives 63. DrawConnection draws a
// palette index below this value, and the colour inputs are shown up to it.
int K3ObjectConnectData::ColorCount() const {
  return colorCount < 1 ? 1 : colorCount > kMaxColorCount ? kMaxColorCount : colorCount;
}

// With no input, or fewer than 2 vertices, the mesh stays empty and failure stays cleared.
K3ObjectConnect::K3ObjectConnect(K3ObjectConnectData& block) : data(block) {
  data.PreProces();
  data.failure.clear();
  if (!data.input || data.input->GetVertexCount() < 2) return;
  Run();
}

void K3ObjectConnect::Run() {
  K3ObjectCreateData tube;
  tube.type = 3;
  tube.subdivisionX = data.subdivisionRound;
  tube.subdivisionY = data.subdivisionHeight;
  tube.subdivisionZ = data.subsubdivisionRound;
  tube.spherize = 1.0f;
  K3ObjectCreateData ball;
  ball.type = 1;
  ball.subdivisionX = ball.subdivisionY = data.vertexSubdivision;
  // The templates are bounded as Object Create 3D bounds its primitives: past the bound the
  // step fails rather than connecting with nothing.
  const int64_t bound = int64_t(kMaxCreatePrimitiveSize);
  const char* tool = "Connect 3D";
  // The message names the largest of the three tube subdivisions, and earlier inputs win ties:
  // Round 3, Height 10 and SubSub 5 name Subdivision Height.
  if (!(K3ObjectCreateSize(tube) <= kMaxCreatePrimitiveSize)) {
    const int x = data.subdivisionRound, y = data.subdivisionHeight, z = data.subsubdivisionRound;
    const char* input = x >= y && x >= z ? "Subdivision Round" : y >= z ? "Subdivision Height" : "SubSubdivision Round";
    data.failure = KWorkBound::Message(tool, input, bound, "polygons");
    return;
  }
  if (!(K3ObjectCreateSize(ball) <= kMaxCreatePrimitiveSize)) {
    data.failure = KWorkBound::Message(tool, "Vertex Subdivision", bound, "polygons");
    return;
  }
  // Both templates are owned here and are destroyed when Run returns. piece and sphere point into
  // them and are reset to null at the end, so neither pointer outlives its template.
  std::unique_ptr<K3Object> tubeMesh(new K3ObjectCreate(tube));
  KMatrix4 m;
  // The tube radius is Radius × 0.01, and Rotation turns the tube about z.
  m.Move(0, 0, 0.5f).Scale(data.radius * 0.01f, data.radius * 0.01f, 0.5f).RotZ(data.rotation);
  tubeMesh->VerticesTransform(m);
  tubeMesh->VerticesTwist(KRange(0.0f, 1.0f), data.twist);
  tubeMesh->VerticesCurve(KRange(0.0f, 1.0f), data.curve);
  // Material 0 is Connection and material 1 is Vertex, matching GetMaterialName.
  tubeMesh->PoliesSetMaterial(0);
  std::unique_ptr<K3Object> ballMesh(new K3ObjectCreate(ball));
  KMatrix4 s;
  s.Scale(data.vertexRadius * 0.01f, data.vertexRadius * 0.01f, data.vertexRadius * 0.01f);
  ballMesh->VerticesTransform(s);
  ballMesh->PoliesSetMaterial(1);
  piece = tubeMesh.get();
  sphere = ballMesh.get();

  // Bit 0 marks, during this run, a vertex that already has its sphere.
  for (K3Vertex* v : data.input->vertices) v->flags &= ~1;
  // Seeded once per run, so every random draw below, taken in walker order, repeats for the same
  // inputs.
  KRandomSeed(unsigned(data.connectionSeed));
  const int n = data.input->GetVertexCount();
  switch (data.type) {
    case K3ObjectConnectData::kContinuous: RunContinuous(n); break;
    case K3ObjectConnectData::kEdges: RunEdges(); break;
    default: RunAll(n); break;
  }
  // Only the Curves shape defers its output: the last open chain is fitted here, after the walker
  // has returned, including after an early return at the limit.
  if (data.shape == K3ObjectConnectData::kCurves) {
    CurveFinish();
    NormalsFlat();
  }
  piece = sphere = nullptr;
}

// True once the output holds more polygons than Limit thousands. The product is taken in 64 bits,
// so a Limit of 1000 means 1,000,000. With a Limit of 0, the first polygon added stops the walk.
bool K3ObjectConnect::OverLimit() const {
  return static_cast<long long>(GetPolyCount()) > static_cast<long long>(data.limit) * 1000;
}

// Visits every pair i < j once, in row order. Each pair takes a probability draw before any other
// test. Only pairs that pass both the probability and the selective test take the next range slot,
// which kept counts.
void K3ObjectConnect::RunAll(int n) {
  // For n = 10001 there are 50,005,000 pairs, which is above kMaxAllPairs, so the step fails
  // before anything is drawn.
  const long long pairs = static_cast<long long>(n) * (n - 1) / 2;
  if (pairs > K3ObjectConnectData::kMaxAllPairs) {
    data.failure = "Connect 3D: \"All\" over this many vertices asks for more pairs than it can connect";
    return;
  }
  const KGrow grow(int(pairs), data.range);
  const K3Object& in = *data.input;
  int kept = 0;
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (KRandom(1.0f) > data.probability) continue;
      // Selective mode 1 compares colours on the chosen channel, and mode 2 compares weights. The
      // pair is kept only where the fade over Selective Minimum..Maximum gives a value above zero.
      if (data.selectiveMode != 0) {
        const K3Vertex& a = *in.GetVertex(i);
        const K3Vertex& b = *in.GetVertex(j);
        const float d = data.selectiveMode == 2 ? std::fabs(a.weight - b.weight)
                                                : a.color.Difference(b.color, data.selectiveChannel);
        if (!(data.selective.IsIn(d, data.selectiveFade) > 0.0f)) continue;
      }
      float low = 0.0f, high = 0.0f;
      grow.Get(kept++, low, high);
      const KVector3 d = in.GetVertexPosition(j) - in.GetVertexPosition(i);
      // The seed index wraps like the 32-bit arithmetic it always was, without overflowing.
      const uint32_t seedIndex = 30632u * uint32_t(i) + 15313u * uint32_t(j - i);
      DrawConnection(i, j, low, high, d.LengthSelective(data.lengthMeasure), int32_t(seedIndex));
      // Checked per pair: one outer step of a large mesh could otherwise go far past the limit.
      if (OverLimit()) return;
    }
}

// Walks the vertices as one chain, connecting order[u] to order[u + 1]. The Closest and Random
// orders rearrange the rest of the chain in place as they go, so each vertex starts at most one
// connection.
void K3ObjectConnect::RunContinuous(int n) {
  const K3Object& in = *data.input;
  std::vector<int> order;
  order.reserve(size_t(n));
  const int step = data.objectStep;
  // Object Step interleaves runs: for n = 7 and a step of 3, the order is 0, 3, 6, 1, 4, 2, 5.
  if (data.order == K3ObjectConnectData::kObject && step >= 2) {
    for (int run = 0; run < step; ++run)
      for (int v = run; v < n; v += step) order.push_back(v);
  } else {
    order.resize(size_t(n));
    std::iota(order.begin(), order.end(), 0);
  }
  const KGrow grow(n, data.range);
  for (int u = 0; u + 1 < n; ++u) {
    const int a = order[size_t(u)];
    const KVector3 pa = in.GetVertexPosition(a);
    float length = 0.0f;
    // Closest looks at the later vertices whose Length Measure lies in (Length Minimum, Length
    // Maximum] and swaps the nearest by Closest Measure into the next slot. If none qualifies,
    // this vertex starts no connection, and the chain continues from whatever vertex stands next.
    if (data.order == K3ObjectConnectData::kClosest) {
      int best = -1;
      float bestDistance = 0.0f;
      for (int w = u + 1; w < n; ++w) {
        const KVector3 d = in.GetVertexPosition(order[size_t(w)]) - pa;
        const float l = d.LengthSelective(data.lengthMeasure);
        if (!(l > data.length.low && l <= data.length.high)) continue;
        const float distance = d.LengthSelective(data.closestMeasure);
        if (best < 0 || distance < bestDistance) best = w, bestDistance = distance;
      }
      if (best < 0) continue;
      std::swap(order[size_t(best)], order[size_t(u + 1)]);
      length = (in.GetVertexPosition(order[size_t(u + 1)]) - pa).LengthSelective(data.lengthMeasure);
    } else if (data.order == K3ObjectConnectData::kRandom) {
      const int w = u + 1 + KRandomInt(n - 1 - u);
      std::swap(order[size_t(w)], order[size_t(u + 1)]);
      length = (in.GetVertexPosition(order[size_t(u + 1)]) - pa).Length();
    } else {
      length = (in.GetVertexPosition(order[size_t(u + 1)]) - pa).LengthSelective(data.lengthMeasure);
    }
    const int b = order[size_t(u + 1)];
    // Range slots follow the chain position u, so steps skipped by probability still use up their
    // slot.
    if (KRandom(1.0f) <= data.probability) {
      float low = 0.0f, high = 0.0f;
      grow.Get(u, low, high);
      // The seed index is 13·u, e.g. 39 for u = 3.
      DrawConnection(a, b, low, high, length, int32_t(13u * uint32_t(u)));
    }
    if (OverLimit()) return;
  }
}

// Walks each polygon's edges, each running from the previous corner to the current one; corner 0
// is joined from the last corner, so every polygon is closed. An edge shared by two polygons is
// drawn once for each polygon.
void K3ObjectConnect::RunEdges() {
  const K3Object& in = *data.input;
  const int polygons = in.GetPolyCount();
  if (polygons == 0) return;
  // The range holds c0 slots per polygon, where c0 is the corner count of the first polygon.
  const int c0 = in.GetPoly(0)->VertexCount();
  if (c0 == 0) return;
  const long long entries = static_cast<long long>(c0) * polygons;
  if (entries > K3ObjectConnectData::kMaxAllPairs) {
    data.failure = "Connect 3D: \"Edges\" over this many polygon corners asks for more edges than it can connect";
    return;
  }
  const KGrow grow(int(entries), data.range);
  for (int q = 0; q < polygons; ++q) {
    const K3Poly* poly = in.GetPoly(q);
    const int m = poly->VertexCount();
    for (int e = 0; e < m; ++e) {
      const int a = poly->GetVertex(e == 0 ? m - 1 : e - 1);
      const int b = poly->GetVertex(e);
      // The probability draw comes before the index check, so an edge with out-of-range indices
      // still consumes one draw.
      if (KRandom(1.0f) > data.probability) continue;
      if (a < 0 || b < 0 || a >= in.GetVertexCount() || b >= in.GetVertexCount()) continue;
      float low = 0.0f, high = 0.0f;
      // Polygons with more corners than c0 wrap around: with c0 = 3 and a quad at q = 2, corner 3
      // takes slot 2·3 + 0 = 6, the same slot as corner 0.
      grow.Get(q * c0 + e % c0, low, high);
      const KVector3 d = in.GetVertexPosition(b) - in.GetVertexPosition(a);
      // The seed index is 13·q·e, e.g. 78 for q = 2 and e = 3.
      DrawConnection(a, b, low, high, d.LengthSelective(data.lengthMeasure),
                     int32_t(13u * uint32_t(q) * uint32_t(e)));
    }
    // The limit is checked once per polygon, after all of its edges.
    if (OverLimit()) return;
  }
}

// s and e are the range slot's start and end, given as fractions of the way from a to b. Colour,
// palette index and axis order are drawn before any return, so each call takes six draws, and
// dropping one connection leaves the draws of later ones unchanged.
void K3ObjectConnect::DrawConnection(int a, int b, float s, float e, float lengthValue, int seedIndex) {
  const K3Object& in = *data.input;
  if (a < 0 || b < 0) return;
  const float qr = KRandom(1.0f);
  const float qg = KRandom(1.0f);
  const float qb = KRandom(1.0f);
  const float qa = KRandom(1.0f);
  const int chosen = KRandomInt(data.ColorCount());
  const int axes = KRandomInt(6);
  // An empty slot (s ≥ 1 or e ≤ 0), or a length outside (Length Minimum, Length Maximum], adds
  // nothing, not even spheres.
  if (s >= 1.0f || e <= 0.0f || lengthValue <= data.length.low || lengthValue > data.length.high) return;
  // c fades with the length's position inside Full Color Min..Max; at zero, the connection is
  // dropped entirely.
  const float c = data.length.IsIn(lengthValue, data.fullColor, true);
  if (!(c > 0.0f)) return;
  // Keep and Jitter both take vertex a's colour here.
  KColor colour = data.colorMode == K3ObjectConnectData::kRandomColor ? KColor(qr, qg, qb, qa)
                  : data.colorMode == K3ObjectConnectData::kSelected  ? data.colors[chosen]
                                                                       : in.GetVertex(a)->color;
  colour *= c;
  // f scales the thickness by where the length falls in Full Radius. At zero the tube is skipped,
  // but spheres can still be added.
  const float f = data.length.IsIn(lengthValue, data.fullRadius, true);
  KVector3 pa = in.GetVertexPosition(a), pb = in.GetVertexPosition(b);
  const KVector3 d = pb - pa;
  if (f > 0.0f) {
    if (data.shape == K3ObjectConnectData::kDirect) {
      // The template copy is optionally tapered from a's weight to b's, then moved to the slot
      // start pa + d·s, turned from z onto d, and stretched by |d|·(e − s). For example, s = 0.25,
      // e = 0.75 and |d| = 4 start the piece a quarter of the way along and stretch it by 2.
      std::unique_ptr<K3Object> copy(piece->CopyOf());
      if (data.radiusRelative)
        copy->VerticesTaper(KRange(0.0f, 1.0f), KRange(in.GetVertex(a)->weight, in.GetVertex(b)->weight));
      KMatrix4 m;
      m.Move(pa + d * s);
      KMatrix4 toZ;
      toZ.RotateToZ(d);
      m *= toZ.Inverse();
      m.Scale(f, f, d.Length() * (e - s));
      copy->VerticesTransform(m);
      copy->VerticesColor(colour);
      copy->VerticesDisplace(pa, pb, data.displace, seedIndex);
      Add(copy.get());
    } else if (data.shape == K3ObjectConnectData::kAxial) {
      // Axial Order values 0..5 pick a fixed order; 6 (Random) uses the order drawn for this call.
      const int* axisOrder = kAxisOrders[data.axialOrder >= 0 && data.axialOrder < 6 ? data.axialOrder : axes];
      KVector3 start = pa;
      // Three pieces run end to end, each scaled by its signed component, so a negative component
      // points back. With d = (2, −1, 3) in XYZ, they end at pa + (2, 0, 0), (2, −1, 0) and (2,
      // −1, 3). These pieces ignore s and e and are not displaced.
      for (int k = 0; k < 3; ++k) {
        const int axis = axisOrder[k];
        KMatrix4 m;
        m.Move(start);
        if (axis == 0) m.RotY(kPi / 2.0f);
        if (axis == 1) m.RotX(-kPi / 2.0f);
        m.Scale(f, f, Component(d, axis));
        std::unique_ptr<K3Object> copy(piece->CopyOf());
        copy->VerticesTransform(m);
        copy->VerticesColor(colour);
        Add(copy.get());
        start = start + Along(d, axis);
      }
    } else {
      // Curves only collect the endpoints here; CurveFinish builds the geometry.
      CurveAdd(pa, pb);
    }
  }
  // Vertex Type Points (1) adds spheres for every connection that passed the filters above,
  // whatever f is.
  if (data.vertexType == 1) AddSpheres(a, b, s, e, f, colour);
}

// An end the connection reaches (s ≤ 0 or e ≥ 1) gets a sphere at the vertex, at most once per run
// because of flag bit 0. A shortened end gets its own sphere at the cut point every time. The size
// is f and/or the vertex weight, as set by the two Relative checkboxes, and the cut point near b
// uses b's weight.
void K3ObjectConnect::AddSpheres(int a, int b, float s, float e, float f, const KColor& colour) {
  K3Object& in = *data.input;
  const KVector3 pa = in.GetVertexPosition(a);
  const KVector3 d = in.GetVertexPosition(b) - pa;
  const auto factor = [&](const K3Vertex& v) {
    return (data.vertexRelativeConnection ? f : 1.0f) * (data.vertexRelativeParticle ? v.weight : 1.0f);
  };
  KColor c = colour;
  K3Vertex& va = *in.GetVertex(a);
  if (s <= 0.0f) {
    if (!(va.flags & 1)) {
      va.flags |= 1;
      Add(sphere, va.position, factor(va), c, 0);
    }
  } else {
    Add(sphere, pa + d * s, factor(va), c, 0);
  }
  K3Vertex& vb = *in.GetVertex(b);
  if (e >= 1.0f) {
    if (!(vb.flags & 1)) {
      vb.flags |= 1;
      Add(sphere, vb.position, factor(vb), c, 0);
    }
  } else {
    Add(sphere, pa + d * e, factor(vb), c, 0);
  }
}

// Chains segments together. When a lies within 0.01 of the chain's last point (squared distance ≤
// 0.0001), only b is appended, so Continuous steps 0→3 and 3→6 form the single chain 0, 3, 6.
// Otherwise the chain is finished and a new one starts as {a, b}.
void K3ObjectConnect::CurveAdd(const KVector3& a, const KVector3& b) {
  if (!curvePoints.empty()) {
    const KVector3 gap = curvePoints.back() - a;
    if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z <= 0.0001f) {
      curvePoints.push_back(b);
      return;
    }
    CurveFinish();
  }
  curvePoints = {a, b};
}

// Fits and sweeps the current chain, then empties it. Chains of fewer than 4 points add nothing,
// and so does any chain once a failure has been set.
void K3ObjectConnect::CurveFinish() {
  const int m = int(curvePoints.size());
  if (m >= 4 && data.failure.empty()) {
    // Counted in 64 bits: the fit takes m x "Subdivision Height" samples, the path one fewer
    // point's worth, and the tube around it "Subdivision Round" vertices a sample.
    const int64_t fit = KWorkBound::Product(m, data.subdivisionHeight);
    // For m = 5 points, Subdivision Height 2 and Round 3: fit is 10, samples is 8, and vertices is
    // 9·3 = 27.
    const int64_t samples = KWorkBound::Product(m - 1, data.subdivisionHeight);
    const int64_t vertices = KWorkBound::Product(samples + 1, std::max(data.subdivisionRound, 1));
    const int64_t bound = K3ObjectConnectData::kMaxCurveSize;
    // Check writes the failure text when a bound is passed, and that non-empty failure then stops
    // every later chain in this run.
    if (!KWorkBound::Check(fit, bound, "Connect 3D", "Subdivision Height", "path samples", data.failure) ||
        !KWorkBound::Check(vertices, bound, "Connect 3D", "Subdivision Round", "vertices", data.failure)) {
      curvePoints.clear();
      return;
    }
    // The degree is 2 for 4 points and 3 from 5 points up.
    const int degree = std::max(1, std::min(m - 2, 3));
    // The fit count is passed as the requested control count, which the fit clamps. An empty
    // spline reports −1 control points, and the test below skips it.
    std::unique_ptr<KBSpline<KVector3>> spline(fitBSpline<KVector3>(curvePoints, degree, int(fit)));
    if (spline && spline->getNumControlPoints() > 0) {
      KShapeArray3 path;
      // The swept tube uses samples points along 0..1 and Subdivision Round vertices around.
      path.SampleCurve(spline.get(), int(samples), KRange(0.0f, 1.0f), false);
      path.BuildFrames(true);
      const KShapeShapingData shaping;
      path.AdaptFrames(shaping, data.radius, data.rotation);
      AddPathProfile(path, 0, data.radius, 1.0f, data.subdivisionRound, false, nullptr);
    }
  }
  curvePoints.clear();
}

// Registers each input bound to a field of data, with defaults equal to the field initialisers.
// All 64 colour inputs are registered, but ColorCount caps both use and visibility at 63.
KEffectConnect3D::KEffectConnect3D() {
  const uint32_t soft = KPFL_SoftMinimum | KPFL_SoftMaximum;
  K3ObjectConnectData& d = data;
  parameters.AddChapter("Connect");
  parameters.AddButtons(&d.type, 0, "Type", KId("Type"), KPFL_Notify, "All", "Continuous", "Edges", "[end]");
  parameters.AddButtons(&d.shape, 0, "Shape", KId("Shap"), KPFL_Notify, "Direct", "Axial", "Curves", "[end]");
  parameters.AddButtons(&d.axialOrder, 5, "Axial Order", KId("AxOr"), KPFL_Notify, "XYZ", "XZY", "YXZ", "YZX", "ZXY",
                        "ZYX", "Random", "[end]");
  parameters.AddButtons(&d.order, 0, "Order", KId("Orde"), KPFL_Notify, "Object", "Clossest", "Random", "[end]");
  parameters.AddSliderInt(&d.objectStep, 1, "Object Step", KId("ObSt"), KPFL_SoftMaximum, 1, 10);
  parameters.AddButtons(&d.closestMeasure, 0, "Clossest Measure", KId("Meas"), KPFL_Notify, "XYZ", "XY", "YZ", "ZX",
                        "X", "Y", "Z", "[end]");
  parameters.AddSlider(&d.radius, 1.0f, "Radius", KId("CoRa"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&d.radiusJitter, 0.0f, "Radius Jitter", KId("CoRJ"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddCheckbox(&d.radiusRelative, true, "Radius Relative To Particle Size", KId("CReP"), 0, 1);
  parameters.AddRange(&d.fullRadius, KRange(0.0f, 1.0f), "Full Radius Min", "Full Radius Max", KId("FRMi"),
                      KId("FRMa"), 0, 0.0, 1.0);
  parameters.AddSliderInt(&d.subdivisionRound, 3, "Subdivision Round", KId("SuRo"), KPFL_SoftMaximum, 2, 10);
  parameters.AddSliderInt(&d.subsubdivisionRound, 1, "SubSubdivision Round", KId("SuSR"), KPFL_SoftMaximum, 1, 5);
  parameters.AddSliderInt(&d.subdivisionHeight, 1, "Subdivision Height", KId("SuHe"), KPFL_SoftMaximum, 1, 10);
  parameters.AddButtons(&d.lengthMeasure, 0, "Length Measure", KId("LMea"), KPFL_Notify, "XYZ", "XY", "YZ", "ZX", "X",
                        "Y", "Z", "[end]");
  parameters.AddSlider(&d.length.low, 0.0f, "Length Minimum", KId("LMin"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&d.length.high, 0.5f, "Length Maximum", KId("LMax"), KPFL_SoftMaximum, 0.0, 50.0);
  parameters.AddAngle(&d.rotation, 0.0f, "Rotation", KId("CRot"), 0, KAT_Radians);
  parameters.AddAngle(&d.twist, 0.0f, "Twist", KId("CTwi"), 0, KAT_Radians);
  parameters.AddSlider(&d.curve, 0.0f, "Curve", KId("CCur"), 0, 0.0, 1.0);
  parameters.AddSlider(&d.probability, 1.0f, "Probability", KId("CPro"), 0, 0.0, 1.0);
  parameters.AddList(&d.selectiveMode, 0, "Selective", KId("Sele"), KPFL_Notify, "None", "By Color Difference",
                     "By Size Difference", "[end]");
  parameters.AddButtonsChannel(&d.selectiveChannel, 0, "Selective Color Channel", KId("SeCh"), 0);
  parameters.AddSlider(&d.selective.low, 0.9f, "Selective Minimum", KId("SeMi"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&d.selective.high, 1.0f, "Selective Maximum", KId("SeMa"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&d.selectiveFade, 0.1f, "Selective Fade", KId("SeFa"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSliderInt(&d.limit, 100, "Limit (in thousands of primitives)", KId("LimC"), KPFL_SoftMaximum, 0, 1000);
  parameters.AddChapter("Vertices");
  parameters.AddButtons(&d.vertexType, 0, "Vertex Type", KId("VerT"), KPFL_Notify, "None", "Points", "[end]");
  parameters.AddSlider(&d.vertexRadius, 1.0f, "Vertex Radius", KId("VeRa"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddCheckbox(&d.vertexRelativeConnection, true, "Vertex Radius Relative To Connection", KId("VeRC"), 0, 1);
  parameters.AddCheckbox(&d.vertexRelativeParticle, true, "Vertex Radius Relative To Particle", KId("VeRP"), 0, 1);
  parameters.AddSliderInt(&d.vertexSubdivision, 3, "Vertex Subdivision", KId("VeSu"), KPFL_SoftMaximum, 3, 10);
  parameters.AddChapter("Color");
  parameters.AddRange(&d.fullColor, KRange(0.0f, 1.0f), "Full Color Min", "Full Full Max", KId("FCMi"), KId("FCMa"), 0,
                      0.0, 1.0);
  parameters.AddSliderSeed(&d.colorSeed, "Color Random Seed", KId("CRaS"), 0);
  parameters.AddButtons(&d.colorMode, 0, "Colors", KId("CTyp"), KPFL_Notify, "Keep", "Random", "Selected", "Jitter",
                        "[end]");
  parameters.AddSliderInt(&d.colorCount, 3, "Number of Colors", KId("CCou"), KPFL_Notify, 1,
                          K3ObjectConnectData::kMaxColorCount);
  for (int n = 1; n <= K3ObjectConnectData::kColors; ++n) {
    const std::string label = "Color " + std::to_string(n);
    parameters.AddColor(&d.colors[n - 1], KPolyPlayColorDefault(n), label.c_str(), KPolyPlayColorId(n), 0);
  }
  parameters.AddChapter("Displace");
  parameters.AddSlider(&d.displace.amount, 0.0f, "Displace Amount", KId("DiAm"), soft, 0.0, 1.0);
  parameters.AddPoint3D(&d.displace.direction, KVector3(0, -1, 0), "Displace Direction", KId("DiDi"), 0);
  parameters.AddScrew(&d.displace.phase, 0.0f, "Displace Wave Phase", KId("DWPh"), soft, 0.0, 1.0);
  parameters.AddSlider(&d.displace.phaseVariance, 0.0f, "Displace Wave Phase Variance", KId("DWPV"), soft, 0.0, 1.0);
  parameters.AddSlider(&d.displace.altitude, 0.1f, "Displace Wave Altitude", KId("DWAl"), soft, 0.0, 0.1);
  parameters.AddSlider(&d.displace.altitudeVariance, 0.0f, "Displace Wave Altitude Variance", KId("DWAV"), soft, 0.0,
                       1.0);
  parameters.AddSlider(&d.displace.frequency, 1.0f, "Displace Wave Frequency", KId("DWLe"), soft, 0.0, 1.0);
  parameters.AddSlider(&d.displace.frequencyVariance, 0.0f, "Displace Wave Frequency Variance", KId("DWLV"), soft, 0.0,
                       1.0);
  // The range inputs without "Range Random One By One".
  KGrowData& r = d.range;
  parameters.AddChapter("Range");
  parameters.AddSliderSeed(&r.seed, "Range Random Seed", KId("RTRS"), 0);
  parameters.AddButtons(&r.type, KGrowData::kForward, "Range Type", KId("RTTy"), KPFL_Notify, "Forward", "Outside In",
                        "Random", "[end]");
  parameters.AddSliderInt(&r.seeds, 1, "Range Seeds", KId("RTSe"), KPFL_SoftMaximum, 1, 10);
  parameters.AddSlider(&r.seedsJitter, 0.0f, "Range Seeds Jitter", KId("RTSJ"), 0, 0.0, 1.0);
  parameters.AddRange(&r.range, KRange(0.0f, 1.0f), "Range Min", "Range Max", KId("RTRL"), KId("RTRH"), 0, 0.0, 1.0);
  parameters.AddSlider(&r.overlap, 0.0f, "Range Overlap", KId("RTOv"), 0, 0.0, 1.0);
  parameters.AddSlider(&r.length, 1.0f, "Range Length", KId("RTLe"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddButtons(&r.curve, KGrowData::kLinear, "Range Curve", KId("RTCu"), 0, "Linear", "Ease In", "Ease Out",
                        "Ease In/Out", "[end]");
  parameters.AddChapter("Data");
}

const char* KEffectConnect3D::Category() { return "Talvix\\3D"; }

const char* KEffectConnect3D::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "3Con";
    case KPN_Help: return "Connect vertices...";
    default: return "Connect 3D";
  }
}

// The constructor does the whole run, so input is set only for that call. The result is returned
// even when a failure is set, and the caller owns it; the failure text is copied to the effect's
// failure.
K3Object* KEffectConnect3D::ProcessGeometry(K3Object* mesh) {
  data.input = mesh;
  K3Object* result = new K3ObjectConnect(data);
  data.input = nullptr;
  if (!data.failure.empty()) failure = data.failure;
  return result;
}

// shown keeps the inputs that decide other inputs' visibility, because each call sees only the
// value that changed. Order is shown only for Continuous; Object Step only for Continuous with
// Object; Closest Measure only for Continuous with Closest.
KMessageList* KEffectConnect3D::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffect3D::AffectInputs(id, value);
  const auto show = [messages](uint32_t target, bool shown) {
    messages->AddLast(new KMessage(KMT_Visible, target, shown ? 1.0f : 0.0f));
  };
  const auto orderInputs = [&] {
    const bool continuous = shown.type == K3ObjectConnectData::kContinuous;
    show(KId("ObSt"), continuous && shown.order == K3ObjectConnectData::kObject);
    show(KId("Meas"), continuous && shown.order == K3ObjectConnectData::kClosest);
  };
  // Number of Colors and the colour inputs are shown only for Selected, colours 1..ColorCount;
  // e.g. a count of 5 shows Color 1–5 and hides 6–64.
  const auto colourInputs = [&] {
    const bool selected = shown.colorMode == K3ObjectConnectData::kSelected;
    show(KId("CCou"), selected);
    for (int n = 1; n <= K3ObjectConnectData::kColors; ++n)
      show(KPolyPlayColorId(n), selected && n <= shown.ColorCount());
  };
  if (id == KId("Type")) {
    shown.type = value.number;
    show(KId("Orde"), shown.type == K3ObjectConnectData::kContinuous);
    orderInputs();
  } else if (id == KId("Orde")) {
    shown.order = value.number;
    orderInputs();
  } else if (id == KId("Sele")) {
    // Selective Color Channel is shown only for By Color Difference; minimum, maximum and fade are
    // shown for either selective mode.
    show(KId("SeCh"), value.number == 1);
    for (const uint32_t target : {KId("SeMi"), KId("SeMa"), KId("SeFa")}) show(target, value.number != 0);
  } else if (id == KId("CTyp")) {
    shown.colorMode = value.number;
    colourInputs();
  } else if (id == KId("CCou")) {
    shown.colorCount = value.number;
    colourInputs();
  }
  return messages;
}
