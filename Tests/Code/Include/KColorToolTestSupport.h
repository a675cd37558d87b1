#pragma once
// Helpers of the colour-tool tests: checking an effect's declared parameters against a table,
// and rendering an image through the colour runner on one and on eight worker threads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KEffect.h"
#include "KEffectColor.h"
#include "KImageTestSupport.h"
#include "KProcessImageColor.h"
#include "KRunnerTestSupport.h"

namespace KColorToolTests {

// One declared parameter as the tool's table gives it; id "" stands for 0.
struct Declared {
  const char* label;
  const char* id;
  KParameterType type;
  KControlType control;
  uint32_t flags;
  const void* target;
  float defaultValue;
  float minimum;
  float maximum;
  std::vector<std::string> names;
};

inline uint32_t IdOf(const char* id) {
  uint32_t v = 0;
  for (const char* c = id; *c; ++c) v = v << 8 | uint8_t(*c);
  return v;
}

inline std::vector<std::string> NamesOf(const KParameter& p) {
  std::vector<std::string> names;
  for (const KName* n = p.names.First(); n; n = KNameList::Next(n)) names.emplace_back(n->name.Get());
  return names;
}

inline const char* LabelOf(const KParameter& p) { return p.label.Get() ? p.label.Get() : ""; }

inline void ExpectDeclarations(const KEffect& effect, const std::vector<Declared>& expected) {
  ASSERT_EQ(effect.ParameterCount(), int(expected.size()));
  const KParameter* p = effect.FirstParameter();
  for (const Declared& e : expected) {
    ASSERT_NE(p, nullptr);
    SCOPED_TRACE(e.label);
    EXPECT_STREQ(LabelOf(*p), e.label);
    EXPECT_EQ(p->Id(), IdOf(e.id));
    EXPECT_EQ(p->type, e.type);
    EXPECT_EQ(p->control, e.control);
    EXPECT_EQ(p->flags, e.flags);
    EXPECT_EQ(p->target, e.target);
    EXPECT_EQ(p->defaultValue, e.defaultValue);
    EXPECT_EQ(p->minimum, e.minimum);
    EXPECT_EQ(p->maximum, e.maximum);
    EXPECT_EQ(NamesOf(*p), e.names);
    p = p->Next();
  }
}

// Every declared input answered by AffectInputs with an empty list: none of these tools shows,
// hides or renames anything.
inline void ExpectNoMessages(KEffect& effect) {
  for (const KParameter* p = effect.FirstParameter(); p; p = p->Next()) {
    KParameterValue value;
    value.number = 1;
    value.value = 1.0f;
    std::unique_ptr<KMessageList> messages(effect.AffectInputs(p->Id(), value));
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->Empty()) << LabelOf(*p);
  }
}

// The effect rendered by the colour runner on one worker and on eight, as the tool drives it;
// both must agree to the bit. Hands back the first.
inline std::unique_ptr<KImage> RunOnOneAndEight(KEffectColor& effect, KImage& source) {
  const KProcessImageData data = KRunnerTests::SettingsFor(source);
  std::unique_ptr<KImage> one =
      KRunnerTests::Render<KProcessImageColor>(effect, &source, data, KRunnerTests::Mode::OneWorker);
  const std::unique_ptr<KImage> eight =
      KRunnerTests::Render<KProcessImageColor>(effect, &source, data, KRunnerTests::Mode::EightWorkers);
  EXPECT_TRUE(KRunnerTests::SameBits(*one, *eight));
  return one;
}

// A small image with a distinct colour in every pixel, some of them transparent.
inline std::unique_ptr<KImage> PatternImage(KImageTests::Depth depth) { return KRunnerTests::Pattern(13, 9, depth); }

}  // namespace KColorToolTests
