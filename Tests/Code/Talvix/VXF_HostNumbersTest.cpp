// Host numbers beyond every integer (1e30, -1e30, 1e10, NaN, infinities) on each path that
// turns one into an integer: the saturating conversion itself, an integer input read by a
// request, a notified input's message, the trails "Reset" button, the colour-space switch, a
// source tool's size, Color Map's "Overlay Edge" end to end and the host's Background size.
#include <gtest/gtest.h>

#include <Dovado/Document.h>
#include <Dovado/Numbers.h>
#include <Dovado/Parameter.h>
#include <Dovado/Request.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "DovadoTesting/Harness.h"
#include "KEffectPixel.h"
#include "KMessage.h"
#include "ToolSceneSupport.h"
#include "ToolBuildSupport.h"
#include "ToyEffects.h"
#include "VXF_ThreadedOperator.h"
#include "VXF_Tool.h"

using namespace Dovado;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// Each hostile value and what a saturating round to int makes of it.
struct Hostile {
  double Value;
  int Saturated;
};
const Hostile kHostile[] = {{1e30, INT_MAX}, {-1e30, INT_MIN}, {1e10, INT_MAX}, {kNaN, 0}, {kInf, INT_MAX}, {-kInf, INT_MIN}};

std::string Name(double v) { return std::to_string(v); }

// A notified integer input without hard limits; records what its messages carried.
class ToyCounter : public KEffectPixel {
 public:
  ToyCounter() { parameters.AddSliderInt(&count, 1, "Count", KId("Cont"), KPFL_Notify | KPFL_SoftMaximum, 0, 10); }
  KMessageList* AffectInputs(unsigned, KParameterValue& value) override {
    told = value.number;
    auto* messages = new KMessageList;
    messages->AddLast(new KMessage(KMT_Visible, KId("Cont"), value.value));
    return messages;
  }
  Dovado::Pixel F(int, int, KImage*) override { return Dovado::Pixel(); }
  int count = 0;
  int told = -7;
};

using ToolBuild::Built;
using ToolBuild::SourceTool;

}  // namespace

TEST(HostNumbers, SaturatedIntTruncatesInRangeAndSaturatesBeyond) {
  const struct {
    double Value;
    int AsInt;
    int64_t AsInt64;
    uint16_t AsU16;
  } cases[] = {
      {2.7, 2, 2, 2},
      {-2.7, -2, -2, 0},
      {65535.9, 65535, 65535, 65535},
      {65536.0, 65536, 65536, 65535},
      {2147483647.5, INT_MAX, 2147483647, 65535},
      {-2147483648.5, INT_MIN, -2147483648LL, 0},
      {1e10, INT_MAX, 10000000000LL, 65535},
      {1e30, INT_MAX, INT64_MAX, 65535},
      {-1e30, INT_MIN, INT64_MIN, 0},
      {kInf, INT_MAX, INT64_MAX, 65535},
      {-kInf, INT_MIN, INT64_MIN, 0},
      {kNaN, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.Value));
    EXPECT_EQ(SaturatedInt(c.Value), c.AsInt);
    EXPECT_EQ(SaturatedInt<int64_t>(c.Value), c.AsInt64);
    EXPECT_EQ(SaturatedInt<uint16_t>(c.Value), c.AsU16);
  }
}

// The request reads the integer input through the rounding of integer inputs; the notification
// carries the rounded number; both saturate.
TEST(HostNumbers, IntegerInputsAndNotifiedValuesSaturate) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(Name(h.Value));
    ToyCounter effect;
    Built b(&effect);
    Input* count = b.op->FindInput("Count");
    ASSERT_NE(count, nullptr);
    {
      Request request(&b.harness.Doc(), b.op, 1.0, 0, 1, 0);
      request.SetInputData(count, new Number(h.Value), 0);
      b.tool.ProcessInputs(&request, true);
    }
    EXPECT_EQ(effect.count, h.Saturated);
    Number* value = new Number(h.Value);
    b.tool.Notify(count, value, 0.0f);
    value->Recycle();
    EXPECT_EQ(effect.told, h.Saturated);
    b.tool.ProcessCleanUp();
  }
}

// The trails "Reset" button and the colour-space switch are told any number without harm.
TEST(HostNumbers, ResetButtonAndColorSpaceTakeAnyNumber) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(Name(h.Value));
    ToyEffects::ToyThreads threads;
    Built b(&threads);
    ToyCounter counter;
    Built c(&counter);
    ASSERT_NE(b.tool.colorSpaceInput, nullptr);
    ASSERT_NE(c.tool.resetInput, nullptr);
    Number* value = new Number(h.Value);
    b.tool.Notify(b.tool.colorSpaceInput, value, 0.0f);
    c.tool.Notify(c.tool.resetInput, value, 0.0f);
    value->Recycle();
    EXPECT_STREQ(b.tool.redInput->GetName(), "Red");  // no space outside 0..7 renames the channels
  }
}

// A source tool's size saturates: a huge one fails the request with the size, a negative or NaN
// one gives the smallest image.
TEST(HostNumbers, SourceSizeSaturates) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(Name(h.Value));
    DovadoDoc doc;
    SourceTool tool(nullptr, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&doc)}});
    Request request(&doc, &tool, 0.0, 0, 1, 0);
    request.SetInputData(tool.sourceWidthInput, new Number(h.Value), 0);
    request.SetInputData(tool.sourceHeightInput, new Number(3.0), 0);
    tool.ProcessSetData(&tool, &request, 1, false, 0, 1.0f, 1.0f);
    if (h.Saturated > 0) {
      EXPECT_EQ(tool.destinationImage, nullptr);
      EXPECT_TRUE(request.IsFailed());
      EXPECT_NE(request.GetFailure().find(std::to_string(INT_MAX) + " x 3"), std::string::npos) << request.GetFailure();
    } else {
      ASSERT_NE(tool.destinationImage, nullptr);
      EXPECT_EQ(tool.destinationImage->width, 1);
      EXPECT_FALSE(request.IsFailed());
    }
    tool.ProcessCleanUp();
  }
}

TEST(HostNumbers, ColorMapOverlayEdgeRendersWithAnyNumber) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(Name(h.Value));
    ToolScenes::Scene scene("VessikLantry.VX_ColorMap", 6, 4, [](int x, int) {
      return x < 3 ? KImageTests::Fx(1, 0, 0, 1) : KImageTests::Fx(0, 0, 0, 1);
    }, false);
    scene.In("Overlay Edge").Set(h.Value);
    const DovadoTesting::Held out = scene.Render(1);
    EXPECT_NE(out.AsImage(), nullptr);
  }
}

// The host's Background: a size beyond any image fails with the size; below 1 gives no image.
TEST(HostNumbers, BackgroundSizeSaturates) {
  for (const Hostile& h : kHostile) {
    for (const char* side : {"Width", "Height"}) {
      SCOPED_TRACE(Name(h.Value) + " " + side);
      DovadoTesting::Harness harness(8, 6);
      const DovadoTesting::Tool bg = harness.CreateTool("Background");
      bg.Input(side).Set(h.Value);
      if (h.Saturated > 0) {
        EXPECT_THROW(harness.Render(bg), DovadoTesting::HarnessError);
        EXPECT_NE(harness.Doc().GetLastError().find("cannot make a"), std::string::npos) << harness.Doc().GetLastError();
      } else {
        EXPECT_EQ(harness.Render(bg).AsImage(), nullptr);
      }
    }
  }
}
