/*
 * Draws up to kMaxBlobs round blobs in one colour as a generated image. The constructor registers
 * the general inputs and one group of inputs per blob, and AffectInputs shows only as many groups
 * as Count asks for. Init turns each blob's size type into a radius in blobRadius. F then asks
 * Field about every pixel: Field multiplies the blobs' distances to their surfaces and turns the
 * product into a 0..1 coverage through blobiness, gamma and levels, and F scales the colour by
 * that coverage. Init must run before F, because F reads blobRadius and color32, which Init makes.
 */
#include "KEffectBlobs.h"

#include <algorithm>
#include <cmath>

#include "KEffectMessages.h"
#include "KRandom.h"
#include "KString.h"

namespace {

constexpr uint32_t kCount = KId("BlCo");
constexpr uint32_t kGroup = KId("BlG0"), kPosition = KId("BlP0"), kSizeType = KId("Bls0"), kSize = KId("BlS0"),
                   kPower = KId("BlB0");
constexpr double kPi = 3.14159265358979323846;
constexpr int kDefaultCount = 5;

}  // namespace

KEffectBlobs::KEffectBlobs() {
  parameters.AddChapter("General");
  parameters.AddSliderSeed(&seed, "Random Seed", KId("SEED"), 0);
  parameters.AddRange(&levels, KRange(0.0f, 1.0f), "Levels Low", "Levels High", KId("LevL"), KId("LevH"), 0, 0.0,
                      1.0);
  parameters.AddSlider(&gamma, 1.0f, "Gamma", KId("Gamm"), KPFL_SoftMaximum, 0.0, 5.0);
  parameters.AddSlider(&blobiness, 0.002f, "General Blobiness", KId("Blob"), KPFL_SoftMaximum, 0.0, 0.01);
  parameters.AddButtons(&type, 0, "Type", KId("BLST"), KPFL_Notify, "Type 1", "Type 2", "[end]");
  parameters.AddSlider(&radius, 0.2f, "General Radius", KId("Radi"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&minRadius, 0.1f, "Minimum Random Radius", KId("RaMi"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddSlider(&maxRadius, 0.3f, "Maximum Random Radius", KId("RaMa"), KPFL_SoftMaximum, 0.0, 1.0);
  parameters.AddColor(&color, KColor(1, 1, 1, 1), "Color", KId("ColR"), 0);
  parameters.AddChapter("Blobs");
  parameters.AddSliderInt(&count, kDefaultCount, "Count", kCount, KPFL_Notify, 1, kMaxBlobs);
  KString label;
  for (int i = 0; i < kMaxBlobs; ++i) {
    // Only the first kDefaultCount groups start visible, matching Count's default of 5; the rest
    // wait for AffectInputs to show them.
    const uint32_t hidden = i >= kDefaultCount ? uint32_t(KPFL_Hidden) : 0u;
    const int n = i + 1;
    // Default positions spread the blobs evenly on a circle of radius 0.4 around the centre: blob
    // 0 (a = 0) sits at (0.5, 0.9) and blob 16 (a = pi/2) at (0.9, 0.5).
    const double a = 2.0 * kPi * i / kMaxBlobs;
    // Each input's id is its base id plus the blob index, the same scheme AffectInputs uses to
    // find these inputs again.
    parameters.GroupStart(label.Numbered("Settings", n, true), kGroup + uint32_t(i), hidden);
    parameters.AddPoint(&position[i], KVector2(float(0.5 + 0.4 * std::sin(a)), float(0.5 + 0.4 * std::cos(a))),
                        label.Numbered("Blob Position", n, true), kPosition + uint32_t(i), KPFL_Viewer | hidden,
                        KPOT_Aspect);
    parameters.AddButtons(&sizeType[i], kGeneral, label.Numbered("Blob Size Type", n, true), kSizeType + uint32_t(i),
                          KPFL_Notify | hidden, "General", "Individual", "Random", "[end]");
    parameters.AddSlider(&size[i], 0.1f, label.Numbered("Blob Size", n, true), kSize + uint32_t(i),
                         KPFL_SoftMaximum | hidden, 0.0, 1.0);
    parameters.AddSlider(&blobPower[i], 1.0f, label.Numbered("Blob Blobiness", n, true), kPower + uint32_t(i),
                         KPFL_SoftMaximum | hidden, 0.0, 2.0);
    parameters.GroupEnd();
  }
}

const char* KEffectBlobs::Category() { return "Talvix\\Image Create"; }

const char* KEffectBlobs::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "Blb";
    default: return "Blobs";
  }
}

KMessageList* KEffectBlobs::AffectInputs(unsigned id, KParameterValue& value) {
  KMessageList* messages = KEffectPosition::AffectInputs(id, value);
  if (id != kCount) return messages;
  for (int i = 0; i < kMaxBlobs; ++i) {
    const bool show = i < value.number;
    // A Count of 3, for example, shows the five inputs of blobs 0 to 2 and hides those of blobs 3
    // to 63.
    for (uint32_t first : {kGroup, kPosition, kSizeType, kSize, kPower}) KShowInput(messages, first + uint32_t(i), show);
  }
  return messages;
}

bool KEffectBlobs::Init(KImage* source) {
  if (!KEffectPosition::Init(source)) return false;
  color32 = color;
  // Reseeding on every Init makes Random radii repeat for the same seed; one draw is taken per
  // Random blob, in blob order.
  KRandomSeed(unsigned(seed));
  for (int i = 0; i < Blobs(); ++i) {
    // A Random blob with minimum 0.1, maximum 0.3 and a draw of 0.5 gets 0.1 + 0.5 * 0.2 = 0.2.
    if (sizeType[i] == kIndividual) blobRadius[i] = size[i];
    else if (sizeType[i] == kRandom) blobRadius[i] = minRadius + KRandom(1.0f) * (maxRadius - minRadius);
    else blobRadius[i] = radius;
  }
  return true;
}

// "Type 2" reads the same field as "Type 1".
float KEffectBlobs::Field(const KVector2& p) const {
  float prod = 1.0f;
  for (int i = 0; i < Blobs(); ++i) {
    const float d = (position[i] - p).Length() - blobRadius[i];
    // Inside a blob the product is 0 whatever follows.
    if (d < 0.0f) {
      prod = 0.0f;
      break;
    }
    // A power of exactly 1 skips the pow call.
    prod *= blobPower[i] == 1.0f ? d : std::pow(d, blobPower[i]);
  }
  // Without blobiness there is no falloff: inside a blob is full, outside empty.
  float v = blobiness > 0.0f ? 1.0f - prod / blobiness : (prod == 0.0f ? 1.0f : 0.0f);
  // Example: two blobs 0.02 and 0.05 outside their surfaces at power 1 give prod 0.001, and with
  // blobiness 0.002 v is 0.5, which gamma 1 and levels 0..1 leave unchanged. A product above
  // blobiness makes v negative, and that ends at 0 because the test f > 0 fails for it, as it also
  // does for the NaN that pow gives a negative base with a fractional gamma.
  v = std::pow(v, gamma);
  // Levels stretch [low, high] onto [0, 1]: with low 0.2 and high 0.6, a v of 0.4 gives 0.5.
  float f = (v - levels.low) / (levels.high - levels.low);
  f = f > 0.0f ? f : 0.0f;
  return std::min(f, 1.0f);
}

// Every channel of the input is replaced, so the picture underneath does not show through; each
// channel is the colour copy from Init scaled by the coverage.
Dovado::Pixel KEffectBlobs::F(Dovado::Pixel& in, KVector2& pos) {
  const double f = Field(pos);
  Dovado::Pixel out = in;
  out.R = KChannel16(color32.r * f);
  out.G = KChannel16(color32.g * f);
  out.B = KChannel16(color32.b * f);
  out.A = KChannel16(color32.a * f);
  return out;
}
