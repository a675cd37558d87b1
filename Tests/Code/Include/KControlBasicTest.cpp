// The basic and compound on-screen controls: hit tests, Constrain, lines hit only at both ends,
// copies that own what they copy (no leak under the sanitizers), the curve's even placement and
// segment flags, and what they draw in the headless viewer.
#include <gtest/gtest.h>

#include <memory>

#include "DovadoTesting/Harness.h"
#include "DovadoTesting/Viewer.h"
#include "DrawHost_OpenGL.h"
#include "KControlBasic.h"
#include "KControlCompound.h"
#include "KFrustum.h"
#include "KSpline.h"

namespace {

KVector2 V(float x, float y) { return KVector2(x, y); }

// Everything with x below `limit`: one plane x - limit >= 0 outside; the others never outside.
KFrustum LeftOf(float limit) {
  KFrustum f;
  for (KClipPlane& p : f.planes) p.offset = -1.0f;
  f.planes[0].normal = KVector3(1, 0, 0);
  f.planes[0].offset = -limit;
  return f;
}

}  // namespace

TEST(KControlBasicTest, PointHitBoxFrustumAndConstrain) {
  KVector2 at = V(0.5f, 0.5f);
  KControlPoint p(at, 1);
  KVector2 probe = V(0.52f, 0.48f);
  bool hitSelected = false;
  EXPECT_TRUE(p.HitTest(nullptr, probe, 0.03f, hitSelected));
  EXPECT_FALSE(hitSelected);
  EXPECT_FALSE(p.HitTest(nullptr, probe, 0.01f, hitSelected));
  KVector2 low = V(0.4f, 0.4f), high = V(0.6f, 0.6f);
  EXPECT_TRUE(p.InBox(nullptr, low, high));
  KFrustum left = LeftOf(0.7f), right = LeftOf(0.3f);
  EXPECT_TRUE(p.InFrustum(nullptr, left));
  EXPECT_FALSE(p.InFrustum(nullptr, right));

  KVector2 corner = V(0.9f, 0.1f);
  KControlPoint q(corner, 1);
  KVector2 delta = V(0.3f, -0.5f);
  EXPECT_FALSE(q.Constrain(nullptr, delta));
  EXPECT_EQ(delta.x, 0.3f);
  q.flags = 1;
  EXPECT_TRUE(q.Constrain(nullptr, delta));
  EXPECT_NEAR(delta.x, 0.1f, 1e-6f);
  EXPECT_NEAR(delta.y, -0.1f, 1e-6f);
  q.Move(nullptr, delta);
  EXPECT_NEAR(q.position.x, 1.0f, 1e-6f);
  EXPECT_TRUE(q.HitTest(nullptr, q.position, 0.01f, hitSelected));
  EXPECT_TRUE(hitSelected);
}

TEST(KControlBasicTest, LinesAreHitOnlyAtBothEnds) {
  KVector2 a = V(0.5f, 0.5f), b = V(0.51f, 0.5f), far = V(0.9f, 0.9f);
  KControlPoint p(a, 1), q(b, 1), r(far, 1);
  KControlLine near(&p, &q), away(&p, &r);
  bool hitSelected = true;
  KVector2 probe = V(0.505f, 0.5f);
  EXPECT_TRUE(near.HitTest(nullptr, probe, 0.01f, hitSelected));
  EXPECT_FALSE(hitSelected);
  q.flags = 1;
  near.HitTest(nullptr, probe, 0.01f, hitSelected);
  EXPECT_TRUE(hitSelected);
  EXPECT_FALSE(away.HitTest(nullptr, probe, 0.01f, hitSelected));
  // InterpolateWith keeps the same points whatever it is given.
  std::unique_ptr<KControlLine> same(static_cast<KControlLine*>(near.InterpolateWith(&away, 0.5f)));
  EXPECT_EQ(same->first, &p);
  EXPECT_EQ(same->second, &q);
  EXPECT_FALSE(same->OwnsPoints());
  // A copied line owns the two points it copied.
  std::unique_ptr<KControlLine> copy(static_cast<KControlLine*>(near.Copy()));
  EXPECT_TRUE(copy->OwnsPoints());
  EXPECT_NE(copy->first, &p);
  EXPECT_EQ(copy->second->position.x, 0.51f);
}

// Copying a quad, on its own or inside a list, gives a quad whose lines join its own points.
TEST(KControlBasicTest, CopiedQuadsOwnTheirPointsAndLines) {
  KControlList list;
  auto* quad = new KControlQuad();
  KVector2 corners[4] = {V(0.1f, 0.1f), V(0.9f, 0.1f), V(0.9f, 0.9f), V(0.1f, 0.9f)};
  quad->SetPos(corners);
  quad->points[2].flags = 1;
  list.AddLast(quad);
  EXPECT_EQ(quad->Count(), 8);
  std::unique_ptr<KControl> copied(list.Copy());
  auto* copyList = static_cast<KControlList*>(copied.get());
  auto* copy = dynamic_cast<KControlQuad*>(copyList->FirstControl());
  ASSERT_NE(copy, nullptr);
  KVector2 got;
  copy->GetPos(2, got);
  EXPECT_EQ(got.x, 0.9f);
  EXPECT_EQ(copy->points[2].flags, 1u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(copy->lines[i].first, &copy->points[i]);
    EXPECT_EQ(copy->lines[i].second, &copy->points[(i + 1) % 4]);
  }
  // Moving the copy's points leaves the original.
  KVector2 delta = V(-0.5f, 0.0f);
  copy->Move(nullptr, delta);
  quad->GetPos(2, got);
  EXPECT_EQ(got.x, 0.9f);
}

TEST(KControlBasicTest, ArrowsOwnWhatTheyMake) {
  KVector2 a = V(0.2f, 0.3f), b = V(0.6f, 0.7f);
  KControlArrow made(a, b);
  EXPECT_EQ(made.Count(), 3);
  std::unique_ptr<KControlArrow> copy(static_cast<KControlArrow*>(made.Copy()));
  KVector2 s, e;
  copy->GetPosition(s, e);
  EXPECT_EQ(e.y, 0.7f);
  EXPECT_NE(copy->start, made.start);
  KControlPoint p(a, 1), q(b, 1);
  { KControlArrow borrowed(&p, &q); }
  EXPECT_EQ(p.position.x, 0.2f);  // still alive
}

// Arrows given no points (or only one) make the missing ones and free them again: the leak
// checker of the sanitizer build fails this test when they stay behind; a given point outlives it.
TEST(KControlBasicTest, ArrowsFreeThePointsTheyMakeForMissingOnes) {
  KVector2 a = V(0.2f, 0.3f);
  KControlPoint given(a, 1);
  {
    KControlArrow none(nullptr, nullptr);
    EXPECT_EQ(none.Count(), 3);
    EXPECT_NE(none.start, nullptr);
    EXPECT_NE(none.end, nullptr);
    EXPECT_TRUE(none.ownsPoints);
  }
  {
    KControlArrow endOnly(&given, nullptr);
    EXPECT_EQ(endOnly.start, &given);
    EXPECT_NE(endOnly.end, nullptr);
    EXPECT_FALSE(endOnly.ownsPoints);
  }
  {
    KControlArrow startOnly(nullptr, &given);
    EXPECT_EQ(startOnly.end, &given);
    EXPECT_NE(startOnly.start, nullptr);
  }
  EXPECT_EQ(given.position.x, 0.2f);  // still alive
}

TEST(KControlBasicTest, CurvePlacementAndSegmentFlags) {
  CurveManipulator curve;
  EXPECT_EQ(curve.Count(), 6);
  for (int i = -2; i <= 6; ++i) EXPECT_FALSE(curve.Touched(i)) << i;
  curve.Linear(0.0f, 0.0f, 1.0f, 0.5f);
  int i = 0;
  for (KControl* c = curve.FirstControl(); c; c = KControlList::NextControl(c), ++i) {
    EXPECT_NEAR(static_cast<KControlPoint*>(c)->position.x, 0.2f * float(i), 1e-6f);
    EXPECT_NEAR(static_cast<KControlPoint*>(c)->position.y, 0.1f * float(i), 1e-6f);
  }
  curve.touchcontrol(0);
  EXPECT_TRUE(curve.Touched(-2));
  EXPECT_TRUE(curve.Touched(0));
  EXPECT_TRUE(curve.Touched(1));
  EXPECT_FALSE(curve.Touched(2));
  curve.touchcontrol(99);  // no such handle
  curve.clearsegments();
  EXPECT_FALSE(curve.Touched(0));
  // A dragged handle moves its spline point.
  KControl* third = curve.FirstControl()->next ? static_cast<KControl*>(curve.FirstControl()->next->next) : nullptr;
  ASSERT_NE(third, nullptr);
  third->flags = 1;
  KVector2 delta = V(0.0f, 0.2f);
  curve.Move(nullptr, delta);
  float xs[6], ys[6];
  curve.Spline()->GetCtrlPoints(xs, ys);
  EXPECT_NEAR(ys[2], 0.4f, 1e-6f);
}

// The curve draws its spline and its handles in the viewer.
TEST(KControlBasicTest, CurveAndQuadDrawInTheViewer) {
  using namespace DovadoTesting;
  CurveManipulator curve;
  curve.Linear(0.1f, 0.5f, 0.9f, 0.5f);
  KControlQuad quad;
  KVector2 corners[4] = {V(0.1f, 0.1f), V(0.9f, 0.1f), V(0.9f, 0.3f), V(0.1f, 0.3f)};
  quad.SetPos(corners);
  Dovado::PreviewInfo preview;
  preview.ScaleX = 64.0;
  preview.ScaleY = 64.0;
  const Held drawn(DrawOffscreen(72, 72, [&] {
    DrawHost_OpenGL host(&preview);
    host.SetColor(0);
    curve.Draw(nullptr, &host);
    quad.Draw(nullptr, &host);
  }));
  const auto lit = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      if (ReadPixel(drawn.AsImage(), x, y + dy).A > 0) return true;
    return false;
  };
  EXPECT_TRUE(lit(20, 32));  // the curve between handles
  EXPECT_TRUE(lit(30, 6));   // the quad's top edge
  EXPECT_TRUE(lit(30, 19));  // its bottom edge
  EXPECT_FALSE(lit(30, 44));
}
