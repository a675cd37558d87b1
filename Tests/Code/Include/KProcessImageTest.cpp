// What every runner shares: the same image whether its chunks run on the calling thread or on one
// or eight host workers; the pass-through rules; the effect's Init and Done bracketing the run;
// buffer frames freed on every path; images of different sizes; the blur of the last pass.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "KEffectColor.h"
#include "KEffectPixel.h"
#include "KEffectPosition.h"
#include "KEffectThreads.h"
#include "KProcessImageColor.h"
#include "KProcessImagePixel.h"
#include "KProcessImagePosition.h"
#include "KProcessImageThreads.h"
#include "KRunnerTestSupport.h"

using namespace KRunnerTests;

namespace {

// Counts Init and Done, can refuse Init, and keeps two frame slots the way a time effect does.
template <class Base>
class Tracked : public Base {
 public:
  // Two slots are reserved because SlotsEmpty reads exactly slots 0 and 1, and the tests fill both
  // to check that the runner lets go of them.
  Tracked() { this->ImagesInitialise(2); }
  // The base Init always runs first, so the fields it sets are there even when the test then
  // refuses with accept set to false; RowThreads relies on width and height being set by it.
  bool Init(KImage* in) override {
    ++inits;
    Base::Init(in);
    return accept;
  }
  // Counting before forwarding lets a test tell whether Done ran exactly once, or not at all, per
  // runner.
  void Done(KImage** out) override {
    ++dones;
    Base::Done(out);
  }
  // Each slot gets its own copy, so the runner has real frames to free on whichever path it takes.
  void FillSlots(const KImage& like) {
    for (int i = 0; i < this->imageCount; ++i) this->images[i] = like.CopyOf();
  }
  bool SlotsEmpty() const { return this->images[0] == nullptr && this->images[1] == nullptr; }
  bool accept = true;
  int inits = 0;
  int dones = 0;
};

class ShiftColor : public Tracked<KEffectColor> {
 public:
  // Every channel moves for typical inputs, so the output differs from the source, as
  // WorkerCountNeverChangesTheImage requires. Squaring green leaves only 0 and 1 fixed.
  KColor F(const KColor& c) override { return KColor(1.0f - c.r, c.g * c.g, 0.5f * c.b + 0.25f, c.a * 0.75f); }
};

class NeighbourPixel : public Tracked<KEffectPixel> {
 public:
  // Reads the up-right neighbour (x+1, y-1), which lies in another row and so possibly in another
  // chunk, so any dependence on chunk order would show as differing bits between modes.
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override {
    Dovado::FltPixel here, there;
    in->GetPixelD(x, y, here);
    in->GetPixelD(x + 1, y - 1, there);
    return Fx(0.5f * (here.R + there.G), here.B * there.B, 1.0f - here.G, 0.5f * (here.A + there.A));
  }
};

class PlacePosition : public Tracked<KEffectPosition> {
 public:
  // Red, green and blue all depend on the pixel's place, so a wrong normalised position shows up
  // in the output.
  Dovado::FltPixel F(Dovado::FltPixel& p, KVector2& at) override {
    return Fx(p.R * at.x, at.y, p.B + 0.1f * at.x * at.y, p.A);
  }
};

// Three steps over rows: the second reads rows the first wrote in other chunks and keeps what
// it makes in its own slots; the third writes them back.
class RowThreads : public Tracked<KEffectThreads> {
 public:
  // The buffer is sized only after the base Init has set width and height, one entry per source
  // pixel.
  bool Init(KImage* in) override {
    const bool accepted = Tracked<KEffectThreads>::Init(in);
    mixed.assign(size_t(width) * size_t(height), 0u);
    return accepted;
  }
  int StepCount() override { return 3; }
  // One thread per row, so the thread index F receives is the row y.
  int ThreadCount(int) override { return height; }
  void F(int step, int y, KImage* in, KImage* out) override {
    Dovado::Pixel p, q;
    uint32_t* row = mixed.data() + size_t(y) * size_t(width);
    for (int x = 0; x < out->width; ++x) {
      // The current destination pixel is read first; step 0 replaces it from the source, while
      // steps 1 and 2 work on what step 0 wrote.
      out->GetPixel(x, y, p);
      if (step == 0) {
        in->GetPixel(x, y, p);
        out->SetPixel(x, y, Px(65535 - p.R, p.G / 2, p.B, p.A));
      } else if (step == 1) {
        // The row below was written in step 0, possibly by another chunk, so this only holds if
        // every chunk of one step ends before the next step starts.
        out->GetPixelD(x, y + 1, q);
        // The mix is kept aside rather than written to the destination, because writing blue now
        // would change what row y-1 reads in this same step.
        row[x] = (p.B + q.G) / 2;
      } else {
        // Step 2 writes the kept value into blue, once every row's step 1 is done.
        out->SetPixel(x, y, Px(p.R, p.G, row[x], p.A));
      }
    }
  }
  std::vector<uint32_t> mixed;
};

using RenderFn = std::function<std::unique_ptr<KImage>(KImage*, KProcessImageData, Mode)>;

struct RunnerCase {
  const char* name;
  RenderFn render;
};

template <class Runner, class Effect>
RenderFn RenderWith() {
  // A fresh effect per render, so counters and the row buffer never carry over between modes or
  // settings.
  return [](KImage* source, KProcessImageData d, Mode m) {
    Effect effect;
    return Render<Runner>(effect, source, d, m);
  };
}

std::vector<RunnerCase> AllRunners() {
  return {{"Color", RenderWith<KProcessImageColor, ShiftColor>()},
          {"Pixel", RenderWith<KProcessImagePixel, NeighbourPixel>()},
          {"Position", RenderWith<KProcessImagePosition, PlacePosition>()},
          {"Threads", RenderWith<KProcessImageThreads, RowThreads>()}};
}

struct SettingsCase {
  const char* name;
  std::function<void(KProcessImageData&)> apply;
};

// Four settings: no change, pre-divide, threefold super-sampling with filter size 1.5, and green
// and alpha switched off.
std::vector<SettingsCase> SettingsVariants() {
  return {{"Plain", [](KProcessImageData&) {}},
          {"PreDivide", [](KProcessImageData& d) { d.preDivide = true; }},
          {"SuperSampled", [](KProcessImageData& d) {
             d.superSampling = 3;
             d.superSamplingFilterSize = 1.5f;
           }},
          {"GreenAndAlphaOff", [](KProcessImageData& d) { SetChannels(d, true, false, true, false); }}};
}

}  // namespace

// The calling-thread result is the reference, and one and eight workers must match it bit for bit
// for each depth, runner and setting.
TEST(KProcessImageTest, WorkerCountNeverChangesTheImage) {
  for (const Depth depth : {Depth::Int16, Depth::Float32}) {
    auto source = Pattern(61, 23, depth);
    for (const RunnerCase& runner : AllRunners())
      for (const SettingsCase& settings : SettingsVariants()) {
        SCOPED_TRACE(std::string(runner.name) + " " + settings.name + " " + KImageTests::DepthName(depth));
        KProcessImageData d = SettingsFor(*source);
        settings.apply(d);
        const auto calling = runner.render(source.get(), d, Mode::Calling);
        // Without this, an effect that did nothing would make every mode agree trivially.
        EXPECT_FALSE(SameBits(*calling, *source)) << "the effect ran";
        for (const Mode mode : {Mode::OneWorker, Mode::EightWorkers})
          EXPECT_TRUE(SameBits(*runner.render(source.get(), d, mode), *calling)) << ModeName(mode);
      }
  }
}

TEST(KProcessImageTest, PassesThroughWithoutTouchingTheEffectWhenEveryChannelIsOff) {
  auto source = Pattern(17, 9, Depth::Int16);
  KProcessImageData d = SettingsFor(*source);
  SetChannels(d, false, false, false, false);
  ShiftColor color;
  NeighbourPixel pixel;
  PlacePosition position;
  RowThreads threads;
  // Every effect gets both slots filled, so the end of the test can check that the runner freed
  // them even though Init and Done never ran.
  for (auto* frames : {static_cast<KEffectImage*>(&color), static_cast<KEffectImage*>(&pixel),
                       static_cast<KEffectImage*>(&position), static_cast<KEffectImage*>(&threads)})
    for (int i = 0; i < 2; ++i) frames->images[i] = source->CopyOf();

  for (const Mode mode : {Mode::Calling, Mode::EightWorkers}) {
    EXPECT_TRUE(SameBits(*Render<KProcessImageColor>(color, source.get(), d, mode), *source));
    EXPECT_TRUE(SameBits(*Render<KProcessImagePixel>(pixel, source.get(), d, mode), *source));
    EXPECT_TRUE(SameBits(*Render<KProcessImagePosition>(position, source.get(), d, mode), *source));
    EXPECT_TRUE(SameBits(*Render<KProcessImageThreads>(threads, source.get(), d, mode), *source));
  }
  EXPECT_EQ(color.inits + color.dones + pixel.inits + pixel.dones, 0);
  EXPECT_EQ(position.inits + position.dones + threads.inits + threads.dones, 0);
  // Done never ran, yet the frames the request filled are gone.
  EXPECT_TRUE(color.SlotsEmpty() && pixel.SlotsEmpty() && position.SlotsEmpty() && threads.SlotsEmpty());
}

TEST(KProcessImageTest, RefusedInitPassesThroughAndStillRunsDoneOnce) {
  auto source = Pattern(19, 7, Depth::Float32);
  const KProcessImageData d = SettingsFor(*source);
  ShiftColor color;
  NeighbourPixel pixel;
  PlacePosition position;
  RowThreads threads;
  // All four refuse, but only color has its slots filled, so only its frames are checked.
  color.accept = pixel.accept = position.accept = threads.accept = false;
  color.FillSlots(*source);
  EXPECT_TRUE(SameBits(*Render<KProcessImageColor>(color, source.get(), d, Mode::EightWorkers), *source));
  EXPECT_TRUE(SameBits(*Render<KProcessImagePixel>(pixel, source.get(), d), *source));
  EXPECT_TRUE(SameBits(*Render<KProcessImagePosition>(position, source.get(), d), *source));
  EXPECT_TRUE(SameBits(*Render<KProcessImageThreads>(threads, source.get(), d, Mode::OneWorker), *source));
  EXPECT_TRUE(color.SlotsEmpty());
  EXPECT_EQ(color.inits, 1);
  EXPECT_EQ(color.dones, 1);
  // Each of the other three runners still runs Done exactly once after the refusal.
  EXPECT_EQ(pixel.dones + position.dones + threads.dones, 3);
}

TEST(KProcessImageTest, InitSeesTheSourceAndDoneCanReplaceTheDestination) {
  class Replacing : public KEffectColor {
   public:
    KColor F(const KColor& c) override { return c; }
    void Done(KImage** out) override {
      // Render hands back whatever the slot holds once the runner is gone, so the 3 by 2 image
      // swapped in here is what the test sees.
      ImageReplace(out, new KImage(3, 2, 0.0f, false));
      KEffectColor::Done(out);
    }
  } effect;
  auto source = Pattern(40, 10, Depth::Int16);
  const auto out = Render<KProcessImageColor>(effect, source.get(), SettingsFor(*source));
  // The base Init copies the source's size and frame aspect into the effect.
  EXPECT_EQ(effect.width, 40);
  EXPECT_EQ(effect.height, 10);
  EXPECT_FLOAT_EQ(effect.frameAspect, source->FrameAspect());
  EXPECT_EQ(out->width, 3);
  EXPECT_EQ(out->height, 2);
}

// Marks red with 4242 and keeps the rest, exactly on both paths, so that a processed pixel is
// told apart from a copied one.
class MarkColor : public Tracked<KEffectColor> {
 public:
  // Integer and float forms are both given, so the Int16 and Float32 paths each mark red with the
  // same 4242.
  KColor32 F(const KColor32& c) override { return KColor32(4242, c.g, c.b, c.a); }
  KColor F(const KColor& c) override { return KColor(4242 / 65535.0f, c.g, c.b, c.a); }
};

class MarkPosition : public Tracked<KEffectPosition> {
 public:
  Dovado::Pixel F(Dovado::Pixel& p, KVector2&) override {
    Dovado::Pixel q = p;
    q.R = 4242;
    return q;
  }
  Dovado::FltPixel F(Dovado::FltPixel& p, KVector2&) override {
    Dovado::FltPixel q = p;
    q.R = 4242 / 65535.0f;
    return q;
  }
};

// A resizing effect's destination differs from its source. Rows and columns beyond either image
// are neither read nor written; what both cover is processed (or copied, in pass-through).
TEST(KProcessImageTest, SourceAndDestinationOfDifferentSizesStayInBounds) {
  struct Size {
    int w, h;
  };
  for (const Depth depth : {Depth::Int16, Depth::Float32})
    for (const Size size : {Size{30, 9}, Size{9, 30}, Size{4, 3}, Size{60, 40}})
      for (const bool accept : {true, false}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + (accept ? " run " : " pass-through ") +
                     KImageTests::DepthName(depth));
        auto source = Pattern(20, 12, depth);
        const KProcessImageData d = SettingsFor(*source);
        MarkColor color;
        MarkPosition position;
        RowThreads threads;
        color.accept = position.accept = threads.accept = accept;
        // Each render gets its own destination of the case's size, built like the source and
        // blank.
        auto sized = [&] { return source->LikeOf(size.w, size.h, -1.0f, -1.0f); };
        std::vector<std::unique_ptr<KImage>> outputs;
        outputs.push_back(Render<KProcessImageColor>(color, source.get(), d, Mode::EightWorkers, sized()));
        outputs.push_back(Render<KProcessImagePosition>(position, source.get(), d, Mode::Calling, sized()));
        // RowThreads sizes its buffer and row count from the source yet loops over the
        // destination's width, so it joins only the pass-through runs, where its F is not called.
        if (!accept) outputs.push_back(Render<KProcessImageThreads>(threads, source.get(), d, Mode::Calling, sized()));
        // The overlap of source and destination; for example 30 by 9 against the 20 by 12 source
        // gives 20 by 9.
        const int w = std::min(size.w, 20), h = std::min(size.h, 12);
        for (const auto& out : outputs)
          for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
              const bool inside = x < w && y < h;
              // Outside the overlap the blank destination must stay all zero.
              const Dovado::Pixel o = ReadInt(*out, x, y), s = inside ? ReadInt(*source, x, y) : Px(0, 0, 0, 0);
              // Red is 4242 only inside the overlap when the effect ran; elsewhere it is the
              // source's red or zero.
              ASSERT_EQ(o.R, inside && accept ? 4242u : s.R) << x << "," << y;
              ASSERT_EQ(o.G, s.G) << x << "," << y;
              ASSERT_EQ(o.A, s.A) << x << "," << y;
            }
      }
}

TEST(KProcessImageTest, LastPassBlursTheDestinationWhenAsked) {
  class Flat : public KEffectColor {
   public:
    KColor F(const KColor& c) override { return c; }
  } effect;
  auto source = KImageTests::MakeImage(32, 32, Depth::Int16);
  // A single opaque white pixel in a transparent image, so any blur spreads it into its
  // neighbours.
  source->SetPixel(16, 16, Px(65535, 65535, 65535, 65535));
  KProcessImageData d = SettingsFor(*source);
  d.blurSize = 60.0f;
  KImage* slot = source->LikeOf(-1, -1, -1.0f, -1.0f);
  {
    // The runner is built by hand so that Done can be called with a chosen pass number.
    KProcessImageColor runner(source.get(), &slot, &effect, d);
    runner.Process();
    KImage* before = slot;
    // Pass number GetStepCount() is one past the last pass, so nothing happens and the slot keeps
    // its pointer.
    runner.Done(runner.GetStepCount());  // not the last pass
    EXPECT_EQ(slot, before);
    // The last pass index makes Done put a blurred image in the slot, so the pointer changes.
    runner.Done(runner.GetStepCount() - 1);
    EXPECT_NE(slot, before);
  }
  // Taken only after the runner's scope has ended, since Done may have replaced the slot.
  std::unique_ptr<KImage> out(slot);
  // The blur lowers the centre below full white and raises its right-hand neighbour above zero.
  EXPECT_LT(ReadInt(*out, 16, 16).R, 65535u);
  EXPECT_GT(ReadInt(*out, 17, 16).R, 0u);
}

TEST(KProcessImageTest, ProcessRunsEveryPassWithoutInitOrDoneOfPasses) {
  class Steps : public KEffectThreads {
   public:
    int StepCount() override { return 4; }
    // Even steps run one thread and odd steps one per row, so each step's recorded list shows
    // which thread indices Process ran and in what order.
    int ThreadCount(int step) override { return step % 2 == 0 ? 1 : height; }
    void F(int step, int thread, KImage*, KImage*) override { ran[step].push_back(thread); }
    std::vector<int> ran[4];
  } effect;
  auto source = Pattern(5, 6, Depth::Int16);
  KProcessImageData d = SettingsFor(*source);
  d.blurSize = 5.0f;  // Process() leaves the blur to Done(pass), which it does not call
  const auto out = Render<KProcessImageThreads>(effect, source.get(), d);
  const std::vector<int> rows{0, 1, 2, 3, 4, 5};
  EXPECT_EQ(effect.ran[0], std::vector<int>{0});
  EXPECT_EQ(effect.ran[1], rows);
  EXPECT_EQ(effect.ran[2], std::vector<int>{0});
  EXPECT_EQ(effect.ran[3], rows);
  // F writes nothing and no blur ran, so the blank destination still has alpha 0.
  EXPECT_EQ(ReadInt(*out, 2, 2).A, 0u) << "nothing blurred, nothing written";
}

TEST(KProcessImageTest, ThreadsPassThroughIsOnePassOfDestinationRows) {
  class Steps : public KEffectThreads {
   public:
    bool Init(KImage*) override { return false; }
    int StepCount() override { return 3; }
    int ThreadCount(int) override { return 1; }
    void F(int, int, KImage*, KImage*) override { ++calls; }
    int calls = 0;
  } effect;
  auto source = Pattern(8, 5, Depth::Int16);
  KImage* slot = source->LikeOf(-1, -1, -1.0f, -1.0f);
  std::unique_ptr<KImage> owner;
  {
    KProcessImageData d = SettingsFor(*source);
    KProcessImageThreads runner(source.get(), &slot, &effect, d);
    // With Init refused the runner collapses to one pass, whose thread count is the destination's
    // 5 rows, not the effect's 3 steps of 1.
    EXPECT_EQ(runner.GetStepCount(), 1);
    EXPECT_EQ(runner.GetThreadCount(0), 5);
    Drive(runner, Mode::EightWorkers);
  }
  owner.reset(slot);
  EXPECT_EQ(effect.calls, 0);
  EXPECT_TRUE(SameBits(*owner, *source));
}

// Done that runs out of memory: after the passes (Finish) the shortage reaches the caller, which
// fails the request, and Done does not run again when the runner goes. A runner that goes without
// Finish (a pass failed) still runs Done, and keeps what it throws in: a throw out of a destructor
// would end the program. The frames the request filled are gone either way.
TEST(KProcessImageTest, DoneRunningShortThrowsFromFinishNeverFromTheDestructor) {
  class ShortDone : public NeighbourPixel {
   public:
    void Done(KImage**) override {
      ++dones;
      throw std::bad_alloc();  // before the base lets go of the frames
    }
  };
  auto source = Pattern(9, 5, Depth::Int16);
  KProcessImageData d = SettingsFor(*source);
  ShortDone effect;
  // The destination is owned outside both runners, so it outlives them and the same slot serves
  // both.
  const std::unique_ptr<KImage> owner(source->LikeOf(-1, -1, -1.0f, -1.0f));
  KImage* slot = owner.get();
  effect.FillSlots(*source);
  {
    KProcessImagePixel runner(source.get(), &slot, &effect, d);
    runner.Process();
    // Finish runs the effect's Done, and the bad_alloc thrown there reaches the caller.
    EXPECT_THROW(runner.Finish(), std::bad_alloc);
  }
  // Leaving the scope after Finish does not run Done a second time.
  EXPECT_EQ(effect.dones, 1);
  EXPECT_TRUE(effect.SlotsEmpty());
  // The slots are refilled, so the second runner also has frames to free.
  effect.FillSlots(*source);
  { KProcessImagePixel runner(source.get(), &slot, &effect, d); }
  EXPECT_EQ(effect.dones, 2);
  EXPECT_TRUE(effect.SlotsEmpty());
}
