#pragma once
// Helpers of the runner tests: patterned images of either depth, settings for them, and the
// three ways a runner is driven (on the calling thread, or pass by pass on one or eight host
// workers through a threaded operator, as the tool drives it).
#include <Dovado/Operator.h>
#include <Dovado/Threads.h>

#include <cstring>
#include <memory>

#include "KImage.h"
#include "KImageTestSupport.h"
#include "KProcessImage.h"
#include "KProcessImageData.h"

namespace KRunnerTests {

using KImageTests::Depth;
using KImageTests::Fx;
using KImageTests::Px;
using KImageTests::ReadFloat;
using KImageTests::ReadInt;

enum class Mode { Calling, OneWorker, EightWorkers };

inline const char* ModeName(Mode m) {
  return m == Mode::Calling ? "Calling" : (m == Mode::OneWorker ? "OneWorker" : "EightWorkers");
}

// Premultiplied pixels that differ everywhere, with a transparent pixel every so often.
inline std::unique_ptr<KImage> Pattern(int width, int height, Depth depth) {
  auto image = KImageTests::MakeImage(width, height, depth);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t a = (x * 7 + y * 3) % 11 == 0 ? 0u : uint32_t(2000 + (x * 4099 + y * 2311) % 63000);
      const uint32_t r = a ? uint32_t((x * 7919 + y * 104729) % 65536) % (a + 1) : 0u;
      const uint32_t g = a ? uint32_t((x * 31 + y * 977) % 65536) % (a + 1) : 0u;
      const uint32_t b = a ? uint32_t((x * x + 3 * y) % 65536) % (a + 1) : 0u;
      if (depth == Depth::Float32)
        image->SetPixel(x, y, Fx(r / 65535.0f, g / 65535.0f, b / 65535.0f, a / 65535.0f));
      else
        image->SetPixel(x, y, Px(r, g, b, a));
    }
  return image;
}

inline KProcessImageData SettingsFor(const KImage& source) {
  KProcessImageData d;
  d.depth = source.IsFloat() ? 2 : 1;
  return d;
}

inline void SetChannels(KProcessImageData& d, bool r, bool g, bool b, bool a) {
  d.red = r;
  d.green = g;
  d.blue = b;
  d.alpha = a;
}

// Runs the chunks of the current pass of a runner on the host's workers.
class ChunkOperator : public Dovado::ThreadedOperator {
 public:
  ChunkOperator() : Dovado::ThreadedOperator(nullptr, Dovado::ScriptVal(), Dovado::TagList()) {}
  void ProcessChunk(Dovado::Request*, int chunk) override { runner->DoThread(chunk, pass); }
  KProcessImage* runner = nullptr;
  int pass = 0;
};

inline void Drive(KProcessImage& runner, Mode mode) {
  if (mode == Mode::Calling) {
    runner.Process();
    return;
  }
  Dovado::SetWorkerCount(mode == Mode::OneWorker ? 1 : 8);
  ChunkOperator op;
  op.runner = &runner;
  for (int pass = 0; pass < runner.GetStepCount(); ++pass) {
    op.pass = pass;
    runner.Init(pass);
    op.DoMultiProcess(nullptr, runner.GetThreadCount(pass));
    runner.Done(pass);
  }
  Dovado::SetWorkerCount(0);
}

// Builds the runner over source and a destination (by default a blank image like the source),
// drives it, deletes it, and hands back the destination as it stands after the effect's Done.
template <class Runner, class Effect>
std::unique_ptr<KImage> Render(Effect& effect, KImage* source, KProcessImageData data, Mode mode = Mode::Calling,
                               KImage* destination = nullptr) {
  KImage* slot = destination ? destination : source->LikeOf(-1, -1, -1.0f, -1.0f);
  {
    Runner runner(source, &slot, &effect, data);
    Drive(runner, mode);
  }
  return std::unique_ptr<KImage>(slot);
}

// Every byte of every row the same, further channels included.
inline bool SameBits(const KImage& a, const KImage& b) {
  if (a.width != b.width || a.height != b.height || a.depth != b.depth) return false;
  const size_t bytes = size_t(a.width) * size_t(a.image->PixelStride());
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(a.image->GetRowPtr(y), b.image->GetRowPtr(y), bytes) != 0) return false;
  return true;
}

}  // namespace KRunnerTests
