#pragma once
// Helpers of the colour-tool tests: checking an effect's declared parameters and menu texts
// against a table, and rendering an image through the colour runner on one and on eight worker
// threads.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KEffect.h"
#include "KEffectColor.h"
#include "KImageTestSupport.h"
#include "KProcessImageColor.h"
#include "KProcessNameType.h"
#include "KRunnerTestSupport.h"

namespace KColorToolTests {

// Flag words as the tables write them: the numbers the host sees, not the names that make them.
constexpr uint32_t kNotify = 0x1, kHidden = 0x2, kSoftMax = 0x800, kSoftMinMax = 0xC00;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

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

// The texts of the tool's menu entry.
template <class Effect>
void ExpectMenuTexts(const char* category, const char* shortName, const char* displayName, const char* help) {
  EXPECT_STREQ(Effect::Category(), category);
  EXPECT_STREQ(Effect::Name(KPN_ShortName), shortName);
  EXPECT_STREQ(Effect::Name(KPN_DisplayName), displayName);
  EXPECT_STREQ(Effect::Name(KPN_Help), help);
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

// These inputs, sent number, answered with an empty list: only the others show, hide or set
// anything.
inline void ExpectNoMessages(KEffect& effect, std::initializer_list<const char*> ids, int number) {
  for (const char* id : ids) {
    KParameterValue value;
    value.number = number;
    const std::unique_ptr<KMessageList> messages(effect.AffectInputs(IdOf(id), value));
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->Empty()) << id;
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

// The same with its first pixels along row 0 set to chosen colours, the cases a test works out.
inline std::unique_ptr<KImage> PatternImage(KImageTests::Depth depth, std::initializer_list<Dovado::Pixel> first) {
  std::unique_ptr<KImage> image = PatternImage(depth);
  int x = 0;
  for (const Dovado::Pixel& p : first) image->SetPixel(x++, 0, p);
  return image;
}

}  // namespace KColorToolTests
