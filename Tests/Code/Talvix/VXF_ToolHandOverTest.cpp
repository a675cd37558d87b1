// What tools hand on, followed through real requests of the stand-in host: every kind of output
// reaches the host and the tools downstream as a value of its own, the object inputs a request
// copies go with the request, a long run of requests leaves neither host blocks nor heap behind,
// and the rename and set-value messages of an effect reach the host's inputs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <Dovado/Document.h>
#include <Dovado/Journal.h>
#include <Dovado/Memory.h>
#include <Dovado/Parameter.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "DovadoTesting/Harness.h"
#include "Effects3D/KRegion3DParameter.h"
#include "KDataParameter.h"
#include "KShapeParameter.h"
#include "ToyEffects.h"
#include "VXF_ThreadedOperator.h"

using namespace Dovado;
using namespace ToyEffects;
using DovadoTesting::Harness;
using DovadoTesting::Held;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVIX_MALLOC_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVIX_MALLOC_REPLACED 1
#endif
#endif

#ifdef TALVIX_MALLOC_REPLACED
// The sanitizer runtime's count of the bytes the program holds (its allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 3;
// The red of the picture every scene is fed; the region maker answers it inside its region.
constexpr float kRed = 0.2f;

// A host-facing class made the way the catalogue makes its tools.
template <class Effect>
class ToyTool : public VX_ThreadedOperator {
 public:
  ToyTool(const Registry* reg, const ScriptVal& table, const TagList& tags) : VX_ThreadedOperator(reg, table, tags) {
    Initialise(&effect, reg, table, tags);
  }
  ~ToyTool() override { FreeObjectTargets(); }
  uint32_t SizeOf() override { return sizeof(ToyTool); }
  Effect effect;
};

// A harness document fed with one small float picture.
struct Scene {
  Harness harness{kWidth, kHeight};
  DovadoTesting::Tool source;

  Scene() : source(MakeSource(harness)) {}

  template <class Effect>
  ToyTool<Effect>* Add(const char* name) {
    auto* tool = new ToyTool<Effect>(nullptr, ScriptVal(), TagList{{OBJ_Document, static_cast<void*>(&harness.Doc())}});
    harness.Doc().AddTool(tool, name);
    return tool;
  }
  DovadoTesting::Tool Of(Operator* op) { return DovadoTesting::Tool(harness.Doc(), op); }
  void Connect(Operator* from, const char* output, Operator* to, const char* input) {
    harness.Connect(Of(from), output, Of(to), input);
  }

 private:
  static DovadoTesting::Tool MakeSource(Harness& harness) {
    Image* image = DovadoTesting::MakeFloatImage(kWidth, kHeight, [](int, int) {
      FltPixel p;
      p.R = kRed;
      p.G = 0.4f;
      p.B = 0.6f;
      p.A = 1.0f;
      return p;
    });
    DovadoTesting::Tool source = harness.Source(image);
    image->Recycle();
    return source;
  }
};

// ---------------------------------------------------------------- every kind of output

struct OutputCase {
  const char* kind;
  const char* output;
  Operator* (*make)(Scene&);
  // Checks that the value is what the maker makes at time t.
  void (*check)(Parameter* value, double t);
};

Operator* MakeData(Scene& s) { return s.Add<ToyDataMaker>("Data"); }
Operator* MakeShape(Scene& s) { return s.Add<ToyShapeMaker>("Shape"); }
Operator* MakeNumber(Scene& s) { return s.Add<ToyNumberMaker>("Number"); }
Operator* MakeText(Scene& s) { return s.Add<ToyTextMaker>("Text"); }
Operator* MakeRegion(Scene& s) {
  Operator* op = s.Add<ToyRegionMaker>("Region");
  s.Connect(s.source.Get(), "Output", op, "Picture");
  return op;
}

void CheckData(Parameter* value, double t) {
  auto* p = dynamic_cast<KDataParameter*>(value);
  ASSERT_TRUE(p && p->data);
  ASSERT_EQ(p->data->channels.size(), 1u);
  EXPECT_STREQ(p->data->channels[0]->name.c_str(), "Time");
  EXPECT_EQ(p->data->channels[0]->floatValues, std::vector<float>(2, float(t)));
}

void CheckShape(Parameter* value, double t) {
  auto* p = dynamic_cast<KShapeParameter*>(value);
  ASSERT_TRUE(p && p->group);
  ASSERT_EQ(p->group->GetCount(), 1);
  EXPECT_FLOAT_EQ(p->group->LengthTotal(), float(3.0 * t));
}

// Inside the region at (t, 0, 0) the picture's red; the region of another time is elsewhere.
void CheckRegion(Parameter* value, double t) {
  auto* p = dynamic_cast<KRegion3DParameter*>(value);
  ASSERT_TRUE(p && p->region);
  EXPECT_NEAR(p->region->IsIn(KVector3(float(t), 0.0f, 0.0f)), kRed, 1e-6f);
  EXPECT_EQ(p->region->IsIn(KVector3(float(t) + 2.0f, 0.0f, 0.0f)), 0.0f);
}

void CheckNumber(Parameter* value, double t) {
  auto* p = dynamic_cast<Number*>(value);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->Value, 2.0 * t);
}

void CheckText(Parameter* value, double t) {
  auto* p = dynamic_cast<Text*>(value);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetText(), ("t=" + std::to_string(int(t))).c_str());
}

const OutputCase kOutputs[] = {
    {"data", "Output", &MakeData, &CheckData},       {"shape", "Output", &MakeShape, &CheckShape},
    {"region", "Output", &MakeRegion, &CheckRegion}, {"number", "Number", &MakeNumber, &CheckNumber},
    {"text", "Output", &MakeText, &CheckText},
};

// Two requests at two times hand on two values of the output's type. Each stays as it was
// handed on after the next request and after its tool (and, for the region, the picture it keeps)
// is gone, and releasing them returns every host block.
TEST(ToolHandOver, EveryKindOfOutputReachesTheHostAsItsOwnValue) {
  for (const OutputCase& c : kOutputs) {
    SCOPED_TRACE(c.kind);
    const int64_t blocks = Reuser::LiveBlocks();
    const int64_t bytes = Reuser::LiveBytes();
    {
      Scene scene;
      Operator* tool = c.make(scene);
      const Held first = scene.harness.Render(scene.Of(tool), c.output, 2.0);
      const Held second = scene.harness.Render(scene.Of(tool), c.output, 5.0);
      ASSERT_TRUE(first && second);
      EXPECT_EQ(first.Get()->GetDataType(), scene.Of(tool).Output(c.output)->GetDataType());
      c.check(first.Get(), 2.0);
      c.check(second.Get(), 5.0);

      ASSERT_TRUE(scene.harness.Doc().DeleteTool(tool));
      ASSERT_TRUE(scene.harness.Doc().DeleteTool(scene.source.Get()));
      c.check(first.Get(), 2.0);
      c.check(second.Get(), 5.0);
    }
    EXPECT_EQ(Reuser::LiveBlocks(), blocks);
    EXPECT_EQ(Reuser::LiveBytes(), bytes);
  }
}

// ---------------------------------------------------------------- object inputs, many requests

// A reader fed by a data, a shape and a region maker; renders it at times 1, 2, ... and checks
// each time that the reader saw exactly what the makers handed on, and that the copies it got for
// the request went with the request.
void RunReaderScene(int renders) {
  Scene scene;
  Journal::Enable(false);
  auto* reader = scene.Add<ToyReader>("Reader");
  scene.Connect(scene.source.Get(), "Output", reader, "Image");
  scene.Connect(MakeData(scene), "Output", reader, "Table");
  scene.Connect(MakeShape(scene), "Output", reader, "Outline");
  scene.Connect(MakeRegion(scene), "Output", reader, "Zone");
  const ToyReader& seen = reader->effect;
  for (int i = 0; i < renders; ++i) {
    const double t = 1.0 + i;
    const Held out = scene.harness.Render(scene.Of(reader), "Output", t);
    ASSERT_TRUE(out.AsImage()) << t;
    EXPECT_FLOAT_EQ(seen.dataSum, float(2.0 * t));
    EXPECT_FLOAT_EQ(seen.shapeLength, float(3.0 * t));
    EXPECT_NEAR(seen.regionValue, kRed, 1e-6f);
    EXPECT_EQ(seen.data, nullptr);
    EXPECT_EQ(seen.shape, nullptr);
    EXPECT_EQ(seen.region, nullptr);
    EXPECT_EQ(seen.curve, nullptr);
  }
}

// A hundred requests, each copying a data set, a shape group and a region and checking the
// tool's time protocol (which reads the inputs once more), give back every host block.
TEST(ToolHandOver, ObjectInputsOfAHundredRequestsLeaveNoHostBlocks) {
  const int64_t blocks = Reuser::LiveBlocks();
  const int64_t bytes = Reuser::LiveBytes();
  RunReaderScene(100);
  EXPECT_EQ(Reuser::LiveBlocks(), blocks);
  EXPECT_EQ(Reuser::LiveBytes(), bytes);
}

void RunHueSaturation(int renders) {
  Scene scene;
  Journal::Enable(false);
  const DovadoTesting::Tool tool = scene.harness.CreateTool("VessikLantry.VX_HueSaturation");
  scene.harness.Connect(scene.source, "Output", tool, "Image");
  for (int i = 0; i < renders; ++i) {
    tool.Input("Hue").Set(i / double(renders));
    ASSERT_TRUE(scene.harness.Render(tool, "Output", 1.0 + i).AsImage());
  }
}

// The bytes of the heap in use. glibc's allocator keeps a few freed blocks of every small size per
// thread and counts them as in use; freeing more blocks of each size than it keeps fills those
// caches, so that this thread's cache weighs the same at every measurement.
int64_t HeapInUse() {
  // The journal is the tests' own record, not the tool's.
  Journal::Clear();
#ifdef TALVIX_MALLOC_REPLACED
  // The sanitizer's allocator keeps no caches in its count.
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

// The plug-in's own objects (data sets, shapes, regions, look-up tables, image wrappers) come
// from the C++ heap, which the host's counters do not see. A warm-up run first builds whatever
// the host keeps for good; a hundred requests afterwards may not leave the heap any larger.
TEST(ToolHandOver, AHundredRequestsLeaveTheHeapAtItsBaseline) {
  // Far below what one lost data set, shape group or region a request would add up to.
  constexpr int64_t kSlack = 2048;
  const std::pair<const char*, void (*)(int)> scenes[] = {{"reader of data, shape and region", &RunReaderScene},
                                                          {"Hue/Saturation", &RunHueSaturation}};
  for (const auto& scene : scenes) {
    SCOPED_TRACE(scene.first);
    scene.second(1);
    const int64_t before = HeapInUse();
    scene.second(100);
    const int64_t after = HeapInUse();
    EXPECT_LE(after - before, kSlack) << "heap grew by " << after - before << " bytes";
  }
}

// ---------------------------------------------------------------- rename and set-value messages

double NumberOf(const DovadoTesting::InputRef& input) {
  const Held value(input->GetValueAt(TIME_UNDEFINED));
  return value.AsNumber() ? value.AsNumber()->Value : -1.0;
}

// Choosing a mode on the host renames "Amount" (its ID stays) and sets a number, a text and a
// point, at the document's current time; the next request reads the values that were set.
TEST(ToolHandOver, InputMessagesRenameAndSetInputsOnTheHost) {
  Scene scene;
  auto* tool = scene.Add<ToyRenamer>("Renamer");
  scene.Connect(scene.source.Get(), "Output", tool, "Image");
  const DovadoTesting::Tool t = scene.Of(tool);
  scene.harness.Doc().SetCurrentTime(4.0);

  struct Step {
    double mode;
    const char* name;
    double amount;
    const char* caption;
    double centreX;
  };
  for (const Step& step : {Step{1.0, "Hardness", 0.75, "hard", 0.25}, Step{0.0, "Softness", 0.25, "soft", 0.5}}) {
    SCOPED_TRACE(step.name);
    Journal::Clear();
    t.Input("Mode").Set(step.mode);
    EXPECT_STREQ(t.Input("Amount")->GetName(), step.name);
    EXPECT_STREQ(t.Input("Amount")->GetID().Text(), "Amount");
    EXPECT_NEAR(NumberOf(t.Input("Amount")), step.amount, 1e-6);
    const Held caption(t.Input("Caption")->GetValueAt(TIME_UNDEFINED));
    ASSERT_NE(dynamic_cast<Text*>(caption.Get()), nullptr);
    EXPECT_STREQ(static_cast<Text*>(caption.Get())->Value.c_str(), step.caption);
    const Held centre(t.Input("Centre")->GetValueAt(TIME_UNDEFINED));
    ASSERT_NE(dynamic_cast<Point*>(centre.Get()), nullptr);
    EXPECT_NEAR(static_cast<Point*>(centre.Get())->X, step.centreX, 1e-6);
    EXPECT_NEAR(static_cast<Point*>(centre.Get())->Y, 0.75, 1e-6);

    const std::vector<JournalEntry> sets = Journal::Entries(JournalEntry::SetValue);
    ASSERT_EQ(sets.size(), 4u) << "the mode itself, then the three messages";
    for (size_t i = 1; i < sets.size(); ++i) EXPECT_EQ(sets[i].Time, 4.0);

    ASSERT_TRUE(scene.harness.Render(t, "Output", 1.0 + step.mode).AsImage());
    EXPECT_NEAR(tool->effect.amount, step.amount, 1e-6);
    EXPECT_EQ(tool->effect.caption, step.caption);
  }
}

}  // namespace
