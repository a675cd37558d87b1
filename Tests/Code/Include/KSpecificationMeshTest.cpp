// The mesh-warp specification: the regular grid, copies and blends, Apply, saving, the refused
// edits, the morph parameter's mesh kind, and the curves it draws in the viewer.
#include <gtest/gtest.h>

#include <memory>

#include "DovadoTesting/Harness.h"
#include "DovadoTesting/Viewer.h"
#include "DrawHost_OpenGL.h"
#include "KEffectWarp.h"
#include "KSpecificationMesh.h"
#include "MW_ControlInfo.h"
#include "MW_Parameter.h"

namespace {

// Warp whose F copies its second argument into its first and returns true, so Apply should leave
// every destination where it was.
class Identity : public KEffectWarp {
 public:
  bool F(KVector2& s, const KVector2& d) override {
    s = d;
    return true;
  }
};

// Warp whose F halves its input and returns false; the test expects Apply to store the halved
// value anyway.
class Halve : public KEffectWarp {
 public:
  bool F(KVector2& s, const KVector2& d) override {
    s = d * 0.5f;
    return false;
  }
};

// Adds by to point[side] of every grid point; the blends below show that side 0 moves the sources
// and side 1 the destinations.
void Shift(KSpecificationMesh& m, int side, KVector2 by) {
  for (int r = 0; r < m.GetRowCount(); ++r)
    for (int c = 0; c < m.GetColCount(); ++c) m.GetGridItem(c, r)->point[side] = m.GetGridItem(c, r)->point[side] + by;
}

}  // namespace

TEST(KSpecificationMeshTest, RegularGridOverTheUnitSquare) {
  KSpecificationMesh m(3, 3);
  EXPECT_EQ(m.specificationType, 1);
  EXPECT_EQ(m.subdivisions, 0);
  EXPECT_TRUE(m.frame);
  EXPECT_EQ(m.Count(), 9);
  // Three columns split the unit square in steps of 1 / (3 − 1) = 0.5, and the same holds for the
  // three rows.
  const float at[] = {0.0f, 0.5f, 1.0f};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      MW_ControlPoint* p = m.GetGridItem(c, r);
      EXPECT_EQ(p->type, 1);
      EXPECT_EQ(p->Source().x, at[c]);
      EXPECT_EQ(p->Source().y, at[r]);
      EXPECT_EQ(p->Destination().x, p->Source().x);
      EXPECT_EQ(p->Destination().y, p->Source().y);
      // GridIndex counts row by row: column c of row r is r × columns + c, so (2, 1) is 5.
      EXPECT_EQ(m.GridIndex(p), r * 3 + c);
      // The list links the points in index order.
      EXPECT_EQ(m.Nth(r * 3 + c), p);
    }
  // A, rows by b columns; a single row or column sits at 0; counts below 1 count as 1.
  KSpecificationMesh wide(2, 5);
  EXPECT_EQ(wide.GetRowCount(), 2);
  EXPECT_EQ(wide.GetColCount(), 5);
  // Five columns step by 1 / 4, so column 1 is at x 0.25; with two rows, row 1 is at y 1.
  EXPECT_FLOAT_EQ(wide.GetGridItem(1, 1)->Source().x, 0.25f);
  EXPECT_EQ(wide.GetGridItem(1, 1)->Source().y, 1.0f);
  KSpecificationMesh line(1, 4);
  EXPECT_EQ(line.GetGridItem(3, 0)->Source().y, 0.0f);
  KSpecificationMesh odd(0, -7);
  EXPECT_EQ(odd.Count(), 1);
  EXPECT_EQ(odd.GetGridItem(0, 0)->Source().x, 0.0f);
  // Each side of 2^30 is held to KSpecificationGrid::kMaxSide.
  KSpecificationMesh huge(1 << 30, 1 << 30);
  EXPECT_EQ(huge.GetRowCount(), KSpecificationGrid::kMaxSide);
}

TEST(KSpecificationMeshTest, CopiesAndBlends) {
  KSpecificationMesh m(2, 3);
  m.subdivisions = 4;
  m.flags = 1;
  m.frame = false;
  m.history.Add(0, KVector2(), 0, 0);
  Shift(m, 1, KVector2(0.2f, 0.0f));
  m.GetGridItem(1, 0)->flags = 1;
  // Copy keeps subdivisions, positions and each point's flags, but the copy's own flags go to 0,
  // frame to true and history to empty.
  std::unique_ptr<KSpecificationMesh> copy(static_cast<KSpecificationMesh*>(m.Copy()));
  EXPECT_EQ(copy->subdivisions, 4);
  EXPECT_EQ(copy->flags, 0u);
  EXPECT_TRUE(copy->frame);
  EXPECT_TRUE(copy->history.Empty());
  EXPECT_EQ(copy->GetGridItem(1, 0)->flags, 1u);
  EXPECT_EQ(copy->GetGridItem(2, 1)->Destination().x, m.GetGridItem(2, 1)->Destination().x);

  // Each argument places a point along the way from source to destination. (0, 1) keeps both ends,
  // and (0.5, 0.5) puts both halfway. With destinations 0.2 to the right, both land 0.1 right of
  // the source.
  std::unique_ptr<KSpecification> same(m.SpacialInterpolate(0.0f, 1.0f));
  std::unique_ptr<KSpecification> mid(m.SpacialInterpolate(0.5f, 0.5f));
  auto* sameMesh = static_cast<KSpecificationMesh*>(same.get());
  auto* midMesh = static_cast<KSpecificationMesh*>(mid.get());
  for (int i = 0; i < 6; ++i) {
    const int c = i % 3, r = i / 3;
    EXPECT_EQ(sameMesh->GetGridItem(c, r)->Source().x, m.GetGridItem(c, r)->Source().x);
    EXPECT_EQ(sameMesh->GetGridItem(c, r)->Destination().x, m.GetGridItem(c, r)->Destination().x);
    EXPECT_FLOAT_EQ(midMesh->GetGridItem(c, r)->Source().x, m.GetGridItem(c, r)->Source().x + 0.1f);
    EXPECT_FLOAT_EQ(midMesh->GetGridItem(c, r)->Destination().x, midMesh->GetGridItem(c, r)->Source().x);
  }
  EXPECT_EQ(midMesh->subdivisions, 4);

  KSpecificationMesh other(2, 3);
  Shift(other, 0, KVector2(0.0f, 0.4f));
  // InterpolateWith weights this mesh by 1 − t and the other by t. Source y 0 and 0.4 give 0.25 ×
  // 0.4 = 0.1, and destination x 1.2 and 1.0 give 0.75 × 1.2 + 0.25 × 1.0 = 1.15. Point flags
  // follow this mesh.
  std::unique_ptr<KSpecificationMesh> blend(static_cast<KSpecificationMesh*>(m.InterpolateWith(&other, 0.25f)));
  EXPECT_FLOAT_EQ(blend->GetGridItem(0, 0)->Source().y, 0.1f);
  EXPECT_FLOAT_EQ(blend->GetGridItem(2, 0)->Destination().x, 1.2f - 0.05f);
  EXPECT_EQ(blend->GetGridItem(1, 0)->flags, 1u);
  // A mesh of another size gives a copy of this one's positions rather than reading past its end.
  KSpecificationMesh small(1, 1);
  std::unique_ptr<KSpecificationMesh> kept(static_cast<KSpecificationMesh*>(m.InterpolateWith(&small, 0.5f)));
  EXPECT_EQ(kept->GetGridItem(2, 1)->Destination().x, m.GetGridItem(2, 1)->Destination().x);
}

TEST(KSpecificationMeshTest, ApplyRunsTheWarpOnEveryDestination) {
  // Three rows by two columns, so column 1 of row 2 is the corner (1, 1).
  KSpecificationMesh m(3, 2);
  Identity identity;
  m.Apply(&identity);
  EXPECT_EQ(m.GetGridItem(1, 2)->Destination().x, 1.0f);
  EXPECT_EQ(m.GetGridItem(1, 2)->Destination().y, 1.0f);
  Halve halve;  // its false result is not used
  // Destinations halve to 0.5 while sources stay at 1.
  m.Apply(&halve);
  EXPECT_EQ(m.GetGridItem(1, 2)->Destination().x, 0.5f);
  EXPECT_EQ(m.GetGridItem(1, 2)->Source().x, 1.0f);
}

TEST(KSpecificationMeshTest, NeverGainsOrLosesPoints) {
  KSpecificationMesh m(2, 2);
  KVector2 p(0.3f, 0.3f);
  EXPECT_FALSE(m.AddItem(&p, 1));
  EXPECT_FALSE(m.AddItem(nullptr, &p, 1));
  EXPECT_FALSE(m.RemoveItem());
  EXPECT_FALSE(m.RemoveItem(nullptr));
  KHistory h;
  h.Add(3, KVector2(), 0, 0);
  // Type 3 is what the morph test logs for removing a whole curve; replayed on a mesh it must
  // remove nothing, and SetCurved must not change the point count either.
  m.ApplyHistory(nullptr, &h);
  m.SetCurved(true);
  EXPECT_EQ(m.Count(), 4);
}

TEST(KSpecificationMeshTest, SavesCountAndEveryPointInIndexOrder) {
  KSpecificationMesh m(2, 3);
  m.GetGridItem(2, 1)->Destination() = KVector2(0.7f, 0.6f);
  Dovado::ScriptVal saved = Dovado::ScriptVal::NewTable();
  m.Save(saved);
  // Count is rows × columns = 6.
  EXPECT_EQ(saved.FindKey("Count").GetNumber(), 6.0);
  const Dovado::ScriptVal& list = saved.FindKey("Controls_List");
  ASSERT_TRUE(list.IsTable());
  EXPECT_EQ(list.Size(), 6);
  // Controls_List keys start at 1, so index 5 (column 2 of row 1) is key 6; X1 is its destination
  // x set above.
  EXPECT_FLOAT_EQ(float(list.FindKey(int64_t(6)).FindKey("X1").GetNumber()), 0.7f);
  // Key 2 is index 1, column 1 of three, whose source x is 0.5.
  EXPECT_FLOAT_EQ(float(list.FindKey(int64_t(2)).FindKey("X0").GetNumber()), 0.5f);
}

TEST(KSpecificationMeshTest, MorphParameterKindOneIsAMeshOfRowsByColumns) {
  // Arguments are kind, rows, columns. Kind 1 gives a mesh, kind 0 a specification of type 0 that
  // is not a mesh, and copying a parameter keeps the mesh.
  MW_Parameter mesh(1, 2, 4);
  auto* m = dynamic_cast<KSpecificationMesh*>(mesh.specification);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetRowCount(), 2);
  EXPECT_EQ(m->GetColCount(), 4);
  MW_Parameter morph(0, 2, 4);
  EXPECT_EQ(dynamic_cast<KSpecificationMesh*>(morph.specification), nullptr);
  EXPECT_EQ(morph.specification->specificationType, 0);
  MW_Parameter copied(mesh);
  EXPECT_NE(dynamic_cast<KSpecificationMesh*>(copied.specification), nullptr);
}

// Source curves sit on the grid, destination curves a quarter lower; x = 16 of 64 is away from
// every point and every vertical curve, so only the horizontal curves light it.
TEST(KSpecificationMeshTest, DrawsTheCurvesOfTheModeInTheViewer) {
  using namespace DovadoTesting;
  KSpecificationMesh m(3, 3);
  m.frame = false;
  Shift(m, 1, KVector2(0.0f, 0.25f));
  // Looks one pixel above and below as well, so a line landing a pixel off still counts.
  const auto litNear = [](const Held& drawn, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      if (ReadPixel(drawn.AsImage(), x, y + dy).A > 0) return true;
    return false;
  };
  struct Case {
    int mode;
    bool source, destination;
  };
  // Mode 0 shows only the source curves, 2 both sides, and 4 only the destination curves.
  for (const Case c : {Case{0, true, false}, Case{2, true, true}, Case{4, false, true}}) {
    MW_ControlInfo info;
    info.mode = c.mode;
    Dovado::PreviewInfo preview;
    // Scale 64 maps unit coordinates to pixels: grid rows at 0, 32 and 64, destination rows at 16,
    // 48 and 80.
    preview.ScaleX = 64.0;
    preview.ScaleY = 64.0;
    const Held drawn(DrawOffscreen(72, 72, [&] {
      DrawHost_OpenGL host(&preview);
      m.Draw(&info, &host);
    }));
    // y 32 is the middle source row, 0.5 × 64.
    EXPECT_EQ(litNear(drawn, 16, 32), c.source) << c.mode;
    // y 48 is the middle destination row, (0.5 + 0.25) × 64.
    EXPECT_EQ(litNear(drawn, 16, 48), c.destination) << c.mode;
    // y 40 lies between the two, so neither side's curve may reach it.
    EXPECT_FALSE(litNear(drawn, 16, 40)) << c.mode;
  }
}
