#pragma once
// Helpers of the tests of threads tools: the effect rendered by the threads runner as the tool
// drives it with multi-threading on (one worker and eight) and off (every chunk on the calling
// thread); all three must agree to the bit.
#include <gtest/gtest.h>

#include <memory>

#include "KEffectThreads.h"
#include "KProcessImageThreads.h"
#include "KRunnerTestSupport.h"

namespace KThreadsToolTests {

// The settings record the tool hands over, multi-threading on or off.
inline KProcessImageData Settings(const KImage& source, bool multiThreading) {
  KProcessImageData data = KRunnerTests::SettingsFor(source);
  data.multiThreading = multiThreading;
  return data;
}

inline std::unique_ptr<KImage> Render(KEffectThreads& effect, KImage& source, const KProcessImageData& data,
                                      KRunnerTests::Mode mode) {
  effect.SetData(data);
  return KRunnerTests::Render<KProcessImageThreads>(effect, &source, data, mode);
}

// Hands back the render on eight workers after checking it against one worker and against
// multi-threading switched off.
inline std::unique_ptr<KImage> RenderEveryWay(KEffectThreads& effect, KImage& source) {
  using KRunnerTests::Mode;
  std::unique_ptr<KImage> eight = Render(effect, source, Settings(source, true), Mode::EightWorkers);
  const std::unique_ptr<KImage> one = Render(effect, source, Settings(source, true), Mode::OneWorker);
  const std::unique_ptr<KImage> off = Render(effect, source, Settings(source, false), Mode::Calling);
  EXPECT_TRUE(KRunnerTests::SameBits(*eight, *one)) << "one worker differs from eight";
  EXPECT_TRUE(KRunnerTests::SameBits(*eight, *off)) << "multi-threading off differs";
  return eight;
}

}  // namespace KThreadsToolTests
