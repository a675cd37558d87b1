// Shape tools chained through the host: Primitive Create -> Offset -> Shape Render renders the
// expected coverage on any number of workers, shapes travel as parameters each tool holds its own
// copy of, Trace Create gives back the contour of a rendered disc, and a hundred renders leave
// nothing behind.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Journal.h>
#include <Dovado/Memory.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SHAPE_TESTS_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SHAPE_TESTS_SANITIZER_HEAP 1
#endif
#endif
#ifdef SHAPE_TESTS_SANITIZER_HEAP
// The sanitizer runtime's count of the bytes its allocator has handed out and not got back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "DovadoTesting/Harness.h"
#include "ShapeSceneSupport.h"
#include "ToolSceneSupport.h"

using namespace DovadoTesting;
using namespace ShapeScenes;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

// A rectangle 0.5 by 0.25 image widths around the centre, filled and without a pen.
Tool Rectangle(Harness& h) {
  const Tool prim = h.CreateTool("VessikLantry.VX_ShapePrimitiveCreate");
  prim.Input("Type").Set(2.0);
  prim.Input("PenEnabled").Set(0.0);
  return prim;
}

Tool RenderOf(Harness& h, const Tool& shape) {
  const Tool render = h.CreateTool("VessikLantry.VX_ShapeRender");
  h.Connect(shape, "Output", render, "Shape");
  return render;
}

// The bytes of the C++ heap in use, where the plug-in's shapes live. Without a sanitizer the
// allocator counts the freed blocks it caches per thread as in use: freeing more blocks of every
// small size than it keeps fills those caches, so that they weigh the same at every measurement.
int64_t HeapInUse() {
  Dovado::Journal::Clear();
#ifdef SHAPE_TESTS_SANITIZER_HEAP
  return int64_t(__sanitizer_get_current_allocated_bytes());
#else
  void* (*const volatile allocate)(size_t) = &std::malloc;
  constexpr int kSizes = 65, kEach = 16;
  void* blocks[kSizes * kEach];
  for (int s = 0; s < kSizes; ++s)
    for (int i = 0; i < kEach; ++i) blocks[s * kEach + i] = allocate(size_t(8 + 16 * s));
  for (void* block : blocks) std::free(block);
  return int64_t(mallinfo2().uordblks);
#endif
}

}  // namespace

// The offset grows the rectangle by 0.01 widths (0.64 pixels) on every side, miter corners kept.
TEST(ShapeFlowRequest, PrimitiveOffsetRenderCoversTheGrownRectangle) {
  Harness h(kWidth, kHeight);
  const Tool prim = Rectangle(h);
  const Tool offset = h.CreateTool("VessikLantry.VX_ShapeOffset");
  h.Connect(prim, "Output", offset, "Shape");
  const Tool render = RenderOf(h, offset);
  const Held out = h.Render(render);
  ASSERT_TRUE(out.AsImage());
  const double grown = (0.52 * kWidth) * (0.27 * kWidth);
  // Coverage comes in eighths of a pixel per axis: the edges lose a little.
  EXPECT_NEAR(ChannelSum(out.AsImage(), 3), grown, 0.005 * grown);
  // Inside the brush colour, outside nothing, the edge pixel partly covered.
  const Dovado::FltPixel inside = ReadFltPixel(out.AsImage(), 32, 16);
  EXPECT_NEAR(inside.R, 0.8f, 1e-3f);
  EXPECT_NEAR(inside.A, 1.0f, 1e-3f);
  EXPECT_EQ(ReadFltPixel(out.AsImage(), 5, 16).A, 0.0f);
  EXPECT_NEAR(ReadFltPixel(out.AsImage(), 15, 16).A, 0.64f, 0.02f);
  // The same pixels on one worker and with multi-threading off.
  Held one;
  {
    const ToolScenes::Workers w(1);
    one = h.Render(render, "Output", 2.0);
  }
  render.Input("Do multi-threading").Set(0.0);
  const Held off = h.Render(render, "Output", 3.0);
  EXPECT_EQ(CompareImages(out.AsImage(), one.AsImage()), "");
  EXPECT_EQ(CompareImages(out.AsImage(), off.AsImage()), "");
}

TEST(ShapeFlowRequest, EveryToolHoldsItsOwnCopy) {
  Harness h(kWidth, kHeight);
  const Tool prim = Rectangle(h);
  const Tool render = RenderOf(h, prim);
  const Held upstream = h.Render(prim);
  ASSERT_NE(GroupOf(upstream), nullptr);
  const KShape* shape = FirstShape(*GroupOf(upstream));
  ASSERT_NE(shape, nullptr);
  EXPECT_NEAR(shape->first->x, -0.25f, 1e-6f);
  // Shape Render moves its copy to the image centre in place, twice over two renders; the value
  // upstream stays where it was made.
  ASSERT_TRUE(h.Render(render, "Output", 1.0).AsImage());
  const Held second = h.Render(render, "Output", 2.0);
  ASSERT_TRUE(second.AsImage());
  EXPECT_NEAR(shape->first->x, -0.25f, 1e-6f);
  EXPECT_NEAR(ReadFltPixel(second.AsImage(), 32, 16).A, 1.0f, 1e-3f);
  EXPECT_EQ(ReadFltPixel(second.AsImage(), 60, 16).A, 0.0f);
}

TEST(ShapeFlowRequest, UnconnectedShapeRendersTransparentBlack) {
  Harness h(kWidth, kHeight);
  const Tool render = h.CreateTool("VessikLantry.VX_ShapeRender");
  const Held out = h.Render(render);
  ASSERT_TRUE(out.AsImage());
  EXPECT_EQ(ChannelSum(out.AsImage(), 3), 0.0);
  EXPECT_EQ(ChannelSum(out.AsImage(), 0), 0.0);
}

// A disc of radius 10 pixels, anti-aliased in alpha, traced back: one closed contour around the
// image centre whose area is the disc's, in image widths.
TEST(ShapeFlowRequest, TraceOfARenderedDiscGivesItsContour) {
  Harness h(kWidth, kHeight);
  Dovado::Image* disc = MakeFloatImage(kWidth, kHeight, [](int x, int y) {
    // Coverage of the pixel by 8 x 8 sub-samples.
    int inside = 0;
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) {
        const double dx = x + (i + 0.5) / 8.0 - 32.0, dy = y + (j + 0.5) / 8.0 - 16.0;
        inside += dx * dx + dy * dy <= 100.0 ? 1 : 0;
      }
    const float a = float(inside) / 64.0f;
    return KImageTests::Fx(a, a, a, a);
  });
  const Tool source = h.Source(disc);
  disc->Recycle();
  const Tool trace = h.CreateTool("VessikLantry.VX_ShapeTraceCreate");
  h.Connect(source, "Output", trace, "Image");
  trace.Input("MapChannel").Set(3.0);
  const Held out = h.Render(trace);
  ASSERT_NE(GroupOf(out), nullptr);
  ASSERT_EQ(GroupOf(out)->GetCount(), 1);
  const KShape* contour = FirstShape(*GroupOf(out));
  ASSERT_NE(contour, nullptr);
  EXPECT_TRUE(contour->IsClosed(false));
  const double r = 10.0 / kWidth;
  // The flattened curves cut a little off the circle.
  EXPECT_NEAR(PolygonArea(*contour), M_PI * r * r, 0.05 * M_PI * r * r);
  KVector2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
  contour->Boundary(low, high);
  EXPECT_NEAR((low.x + high.x) / 2.0f, 0.0f, 0.01f);
  EXPECT_NEAR((low.y + high.y) / 2.0f, 0.0f, 0.01f);
  EXPECT_NEAR(high.x - low.x, 2.0 * r, 0.02);
}

// Primitive Create -> Shape Render -> Trace Create: the rectangle comes back where it was made.
TEST(ShapeFlowRequest, RenderedRectangleTracesBackToItself) {
  Harness h(kWidth, kHeight);
  const Tool render = RenderOf(h, Rectangle(h));
  const Tool trace = h.CreateTool("VessikLantry.VX_ShapeTraceCreate");
  h.Connect(render, "Output", trace, "Image");
  trace.Input("MapChannel").Set(3.0);
  const Held out = h.Render(trace);
  ASSERT_NE(GroupOf(out), nullptr);
  const KShape* contour = FirstShape(*GroupOf(out));
  ASSERT_NE(contour, nullptr);
  EXPECT_NEAR(PolygonArea(*contour), 0.5 * 0.25, 0.005);
  KVector2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
  contour->Boundary(low, high);
  EXPECT_NEAR(low.x, -0.25f, 0.01f);
  EXPECT_NEAR(high.y, 0.125f, 0.01f);
}

// Per-request objects (input groups, data sets, the previous output group) are freed: a hundred
// renders of a shape tool leave the heap where one render left it.
TEST(ShapeFlowRequest, HundredRendersDoNotGrowTheHeap) {
  Harness h(kWidth, kHeight);
  // The call journal the harness switches on keeps an entry for every change: growth, not a leak.
  Dovado::Journal::Enable(false);
  const Tool prim = Rectangle(h);
  const Tool offset = h.CreateTool("VessikLantry.VX_ShapeOffset");
  h.Connect(prim, "Output", offset, "Shape");
  const Tool chart = h.CreateTool("VessikLantry.VX_ShapeChartCreate");
  const auto renders = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // A new value each time: both tools run again at the same time, replacing what was cached.
      offset.Input("Offset").Set(0.001 * (i % 7));
      chart.Input("Scale").Set(0.1 * (i % 7));
      ASSERT_NE(GroupOf(h.Render(offset)), nullptr);
      ASSERT_NE(GroupOf(h.Render(chart)), nullptr);
    }
  };
  renders(7);
  const int64_t before = HeapInUse();
  renders(100);
  const int64_t after = HeapInUse();
  // One lost rectangle a request would add several kilobytes over a hundred requests.
  EXPECT_LE(after - before, 2048) << "heap grew by " << after - before << " bytes";
}

// Every host value the chain made is given back once the document goes.
TEST(ShapeFlowRequest, HundredRendersLeaveNothingBehind) {
  const int64_t blocks = Dovado::Reuser::LiveBlocks();
  const int64_t bytes = Dovado::Reuser::LiveBytes();
  {
    Harness h(kWidth, kHeight);
    const Tool prim = Rectangle(h);
    const Tool offset = h.CreateTool("VessikLantry.VX_ShapeOffset");
    h.Connect(prim, "Output", offset, "Shape");
    const Tool merge = h.CreateTool("VessikLantry.VX_ShapeMerge");
    h.Connect(offset, "Output", merge, "Shape1");
    h.Connect(prim, "Output", merge, "Shape2");
    for (int i = 0; i < 100; ++i) {
      offset.Input("Offset").Set(0.001 * i);
      const Held out = h.Render(merge, "Output", 1.0 + i);
      ASSERT_NE(GroupOf(out), nullptr);
      ASSERT_EQ(GroupOf(out)->GetCount(), 2);
    }
  }
  EXPECT_EQ(Dovado::Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Dovado::Reuser::LiveBytes(), bytes);
}

// Every shape tool fed by a star through the host: a group comes out, and Shape Render draws it.
// Unconnected shape inputs hold empty groups: Boolean intersects with nothing.
TEST(ShapeFlowRequest, EveryShapeToolRunsThroughTheHost) {
  struct Case {
    const char* id;
    const char* input;  // where the star goes in; null for the creation tools
    int lists;          // lists of the result
  };
  const Case cases[] = {
      {"VessikLantry.VX_ShapeBoolean", "Shape1", 1},     {"VessikLantry.VX_ShapeKill", "Shape", 1},
      {"VessikLantry.VX_ShapeMerge", "Shape1", 1},       {"VessikLantry.VX_ShapeOffset", "Shape", 1},
      {"VessikLantry.VX_ShapeResample", "Shape", 1},     {"VessikLantry.VX_ShapeShading", "Shape", 1},
      {"VessikLantry.VX_ShapeSmooth", "Shape", 1},       {"VessikLantry.VX_ShapeTools", "Shape", 1},
      {"VessikLantry.VX_ShapeTransform", "Shape", 1},    {"VessikLantry.VX_ShapeTriangulate", "Shape", 1},
      {"VessikLantry.VX_ShapeWriteOn", "Shape", 1},      {"VessikLantry.VX_ShapeZigZag", "Shape", 1},
      {"VessikLantry.VX_ShapeSpiralCreate", nullptr, 1}, {"VessikLantry.VX_ShapeChartCreate", nullptr, 0},
      {"VessikLantry.VX_ShapeTraceCreate", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Harness h(kWidth, kHeight);
    const Tool star = h.CreateTool("VessikLantry.VX_ShapePrimitiveCreate");
    star.Input("Type").Set(3.0);
    const Tool tool = h.CreateTool(c.id);
    if (c.input) h.Connect(star, "Output", tool, c.input);
    const Held out = h.Render(tool);
    ASSERT_NE(GroupOf(out), nullptr);
    EXPECT_EQ(GroupOf(out)->GetCount(), c.lists);
    const Held image = h.Render(RenderOf(h, tool));
    ASSERT_TRUE(image.AsImage());
    const KShape* first = FirstShape(*GroupOf(out));
    EXPECT_EQ(ChannelSum(image.AsImage(), 3) > 0.0, first && !first->IsEmpty());
  }
}
