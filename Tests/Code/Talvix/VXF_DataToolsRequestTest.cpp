// Data tools through the host: a chain from zeroed channels to the channel list, an unconnected
// input, and dInfo's "Update".
#include <gtest/gtest.h>

#include <string>

#include "DovadoTesting/Harness.h"
#include "KDataParameter.h"

namespace {

using DovadoTesting::Harness;
using DovadoTesting::Held;
using DovadoTesting::Tool;

// Gives the KData held by a KDataParameter. Any other held type, or an empty Held, gives nullptr,
// which the tests check before they read channels.
const KData* DataOf(const Held& held) {
  const auto* p = dynamic_cast<KDataParameter*>(held.Get());
  return p ? p->data : nullptr;
}

// Flattens a data set into one string: its info text, then for each channel in order its float
// values followed by its int values, each followed by a space. Comparing two dumps therefore
// compares the info and every value in channel order. A null set gives "(none)".
std::string Dump(const KData* d) {
  if (!d) return "(none)";
  std::string text = d->GetInfo().str();
  for (const KDataChannel* c : d->channels) {
    for (const float f : c->floatValues) text += std::to_string(f) + " ";
    for (const int n : c->intValues) text += std::to_string(n) + " ";
  }
  return text;
}

// Members are initialised in declaration order, so harness is built before the CreateTool calls
// that use it. Moving it below the tools would make them call into an unconstructed Harness.
struct Chain {
  Harness harness;
  Tool make = harness.CreateTool("VessikLantry.VX_DataPatternCreate");
  Tool random = harness.CreateTool("VessikLantry.VX_DataSetRandom");
  Tool math = harness.CreateTool("VessikLantry.VX_DataMath");
  Tool sort = harness.CreateTool("VessikLantry.VX_DataSort");
  Tool info = harness.CreateTool("VessikLantry.VX_DataInfo");

  Chain() {
    // A 4 x 3 grid; random integers 0 to 9 in "index"; result = index + indexx; sorted result.
    make.Input("GridNumberX").Set(4.0);
    make.Input("GridNumberY").Set(3.0);
    random.Input("ChannelName").Set("index");
    random.Input("Seed").Set(11.0);
    math.Input("ChannelNameValue1").Set("index");
    math.Input("ChannelNameValue2").Set("indexx");
    sort.Input("ChannelName").Set("result");
    // The tools form one straight line ending at info. Rendering info's Output pulls every
    // upstream tool in turn.
    harness.Connect(make, "Output", random, "Data");
    harness.Connect(random, "Output", math, "Data");
    harness.Connect(math, "Output", sort, "Data");
    harness.Connect(sort, "Output", info, "Data");
  }
};

// Renders once at time 1, checks the channel layout and value ranges, then renders at times 2, 3
// and 4. Each later render must give the same dump, so with Seed fixed at 11 the output must not
// depend on render time.
TEST(VXF_DataToolsRequest, ChainGivesTheSameChannelsEveryRun) {
  Chain chain;
  const Held first = chain.harness.Render(chain.info, "Output", 1.0);
  const KData* d = DataOf(first);
  ASSERT_NE(d, nullptr);
  // The test relies on channel positions: "index" is read at slot 3 and "result" at slot 7 of the
  // 8 channels.
  ASSERT_EQ(d->channels.size(), 8u);
  const KDataChannel* index = d->channels[3];
  const KDataChannel* result = d->channels[7];
  EXPECT_EQ(result->name.str(), "result");
  // 12 is the 4 x 3 grid's point count.
  ASSERT_EQ(result->count, 12);
  // The random integers stay in 0 to 9; the result is sorted ascending.
  for (const int n : index->intValues) EXPECT_TRUE(n >= 0 && n < 10) << n;
  // Only adjacent pairs are compared from index 1 on, so a list with fewer than two values passes
  // without any check.
  for (size_t i = 1; i < result->floatValues.size(); ++i) EXPECT_LE(result->floatValues[i - 1], result->floatValues[i]);
  const std::string text = Dump(d);
  for (int run = 0; run < 3; ++run) {
    const Held again = chain.harness.Render(chain.info, "Output", 2.0 + run);
    EXPECT_EQ(Dump(DataOf(again)), text);
  }
}

// Each tool is rendered with nothing connected. It must still return a data set rather than
// nullptr, and that set must hold no channels.
TEST(VXF_DataToolsRequest, UnconnectedDataGivesAnEmptySet) {
  Harness harness;
  for (const char* id : {"VessikLantry.VX_DataSetConstant", "VessikLantry.VX_DataSort", "VessikLantry.VX_DataMerge",
                         "VessikLantry.VX_DataChannelsCreate"}) {
    const Tool t = harness.CreateTool(id);
    const Held out = harness.Render(t, "Output", 1.0);
    const KData* d = DataOf(out);
    ASSERT_NE(d, nullptr) << id;
    EXPECT_TRUE(d->channels.empty()) << id;
  }
  // dMath still makes its result channel, over the empty set's count of 0.
  const Tool math = harness.CreateTool("VessikLantry.VX_DataMath");
  // Unlike the four tools above, this output is expected to hold exactly one channel, with a count
  // of 0.
  const Held out = harness.Render(math, "Output", 1.0);
  ASSERT_NE(DataOf(out), nullptr);
  ASSERT_EQ(DataOf(out)->channels.size(), 1u);
  EXPECT_EQ(DataOf(out)->channels[0]->count, 0);
}

TEST(VXF_DataToolsRequest, InfoUpdateShowsTheLatestChannels) {
  Chain chain;
  // Reads the Information input's current value, not its value at a render time. A value that is
  // not Text gives "(none)".
  const auto information = [&chain] {
    const Held v(chain.info.Input("Information")->GetValueAt(Dovado::TIME_UNDEFINED));
    const auto* t = dynamic_cast<Dovado::Text*>(v.Get());
    return t ? t->GetText().str() : std::string("(none)");
  };
  // "---" is expected before any render has happened.
  EXPECT_EQ(information(), "---");
  const Held out = chain.harness.Render(chain.info, "Output", 1.0);
  // Setting "Update" after the render is what copies the latest data's info text into Information.
  // The value 0.0 only triggers the change.
  chain.info.Input("Update").Set(0.0);
  EXPECT_EQ(information(), DataOf(out)->GetInfo().str());
}

}  // namespace

namespace {

// Input changes reach AffectInputs through the host's notifications and show or hide inputs.
TEST(VXF_DataToolsRequest, AffectInputsThroughNotifications) {
  // With Count at 2, the inputs suffixed 1 are expected visible and those suffixed 2 and 63
  // hidden.
  Harness harness;
  const Tool manual = harness.CreateTool("VessikLantry.VX_DataSetManual");
  manual.Input("Count").Set(2.0);
  EXPECT_TRUE(manual.Input("Integer1")->IsVisible());
  EXPECT_TRUE(manual.Input("Boolean1")->IsVisible());
  EXPECT_FALSE(manual.Input("Integer2")->IsVisible());
  EXPECT_FALSE(manual.Input("Float63")->IsVisible());

  // Each row sets one input on a fresh tool, then checks one input that must be shown and one that
  // must be hidden. A nullptr entry skips that check.
  const struct {
    const char* id;
    const char* input;
    double value;
    const char* shown;
    const char* hidden;
  } cases[] = {
      {"VessikLantry.VX_DataCopy", "Do", 1, "ChannelNameCopy", nullptr},
      {"VessikLantry.VX_DataCopy", "Do", 0, nullptr, "ChannelNameCopy"},
      {"VessikLantry.VX_DataRemap", "SourceMinumum", 1, nullptr, "SourceMinimumValue"},
      {"VessikLantry.VX_DataSort", "Type", 0, "Direction1", "ChannelNameKey2"},
      {"VessikLantry.VX_DataSort", "Type", 1, "ChannelNameKey2", nullptr},
      {"VessikLantry.VX_NumberBeat", "Ratetype", 1, "BeatsperMinute", "Frequency"},
      {"VessikLantry.VX_NumberRandom", "Newvalueforeveryfieldframe", 0, "Interpolation", nullptr},
      {"VessikLantry.VX_NumberRandom", "Newvalueforeveryfieldframe", 1, nullptr, "Interpolation"},
      {"VessikLantry.VX_TextFromFile", "Source", 1, "Text", "Filename"},
      {"VessikLantry.VX_TextFromFile", "Format", 2, "Line", "Holdframes"},
      {"VessikLantry.VX_DataPatternCreate", "RingCountType", 1, "RingDistanceMinimum", "RingNumberMinimum"},
  };
  // A new tool per row keeps earlier rows' settings from leaking in. SCOPED_TRACE tags any failure
  // with the tool ID and the input that was set.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.input);
    const Tool t = harness.CreateTool(c.id);
    t.Input(c.input).Set(c.value);
    if (c.shown) {
      EXPECT_TRUE(t.Input(c.shown)->IsVisible());
    }
    if (c.hidden) {
      EXPECT_FALSE(t.Input(c.hidden)->IsVisible());
    }
  }
}

}  // namespace
