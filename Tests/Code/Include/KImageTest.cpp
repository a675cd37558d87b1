// The image wrapper: creation and ownership, geometry, the three edge modes, the 16.16 hand-over
// to the host samplers, copying, colour spaces and the bounding boxes.
#include "KImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "KImageTestSupport.h"

using namespace KImageTests;

namespace {

// Quiet NaN for the position tests. ToFixed sends it to the negative end of the 16.16 range, and
// the samplers must take it without fault.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fixture for the tests that run once per pixel depth. The parameter is the Depth that MakeImage
// receives, and the instantiation at the end runs each TEST_P for Int16 and for Float32.
class KImageDepthTest : public ::testing::TestWithParam<Depth> {};

// Builds each instantiated test's name from DepthName, so a failure shows the depth that broke it
// instead of a bare index.
std::string NameOf(const ::testing::TestParamInfo<Depth>& info) { return DepthName(info.param); }

}  // namespace

// ---------------------------------------------------------------- creation and ownership

TEST(KImageTest, SizeConstructorMakesAnOwnedImageWithOptionalVelocity) {
  // Size constructor: width, height, a scale and whether to add velocity channels. The 1.0 passed
  // here appears as xScale.
  KImage plain(64, 32, 1.0f, false);
  ASSERT_NE(plain.FImage(), nullptr);
  EXPECT_TRUE(plain.owns);
  EXPECT_EQ(plain.width, 64);
  EXPECT_EQ(plain.height, 32);
  // depth is read from the host image, so the wrapper and its host agree right after construction.
  EXPECT_EQ(plain.depth, plain.FImage()->Depth);
  EXPECT_EQ(plain.xScale, 1.0f);
  EXPECT_FALSE(plain.HasVelocity());

  // true adds the velocity channels only; the normal channels are a separate set and stay absent.
  KImage moving(8, 4, 1.0f, true);
  EXPECT_TRUE(moving.HasVelocity());
  EXPECT_FALSE(moving.HasNormals());
}

// Two channel sets, all three normals and just X and Y, show that only the full set counts. The
// same is checked on an empty copy from LikeOf, so the copy keeps the channel layout.
TEST(KImageTest, HasNormalsNeedsAllThreeNormalChannels) {
  for (const auto& channels : {std::vector<int>{Dovado::CHAN_NORMX, Dovado::CHAN_NORMY, Dovado::CHAN_NORMZ},
                               std::vector<int>{Dovado::CHAN_NORMX, Dovado::CHAN_NORMY}}) {
    Dovado::TagList tags{{Dovado::IMG_Width, 4}, {Dovado::IMG_Height, 2}};
    // Each normal channel is asked for with its own channel tag, added to width and height.
    for (const int c : channels) tags.Add(Dovado::IMG_Channel, c);
    // true gives the new host image's reference to the wrapper, which then owns it.
    KImage image(Dovado::NewImageTagList(tags), true);
    EXPECT_EQ(image.HasNormals(), channels.size() == 3);
    // All -1 means the same size and scales as the source, as the LikeOf cases further down
    // confirm.
    KImage* like = image.LikeOf(-1, -1, -1.0f, -1.0f);
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(like->HasNormals(), channels.size() == 3);
    // LikeOf returns a new wrapper that the caller deletes.
    delete like;
  }
}

// A missing or refused host image must give a wrapper on which every call does nothing harmful and
// every copy is null.
TEST(KImageTest, NullAndImpossibleImagesGiveEmptyWrappersOrNull) {
  // For a null host image, ImageFromHost returns no wrapper at all, while the constructor below
  // makes an empty one.
  EXPECT_EQ(ImageFromHost(nullptr, true), nullptr);
  KImage none(nullptr, true);
  EXPECT_EQ(none.FImage(), nullptr);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
  // Use and Recycle on an empty wrapper must not touch the absent host image.
  none.Use();
  none.Recycle();
  EXPECT_EQ(none.CopyOf(), nullptr);
  EXPECT_EQ(none.LikeOf(-1, -1, -1, -1), nullptr);

  // The host refuses a size no render needs: the wrapper is empty, not half made.
  KImage huge(1 << 30, 1 << 30, 1.0f, false);
  // The fields stay zero instead of holding the requested size, so a refused image looks the same
  // as a null one.
  EXPECT_EQ(huge.FImage(), nullptr);
  EXPECT_EQ(huge.width, 0);
  EXPECT_EQ(huge.depth, 0);
  // A negative width is refused in the same way as the oversized one.
  KImage negative(-5, 10, 1.0f, false);
  EXPECT_EQ(negative.FImage(), nullptr);
}

TEST(KImageTest, LikeOfTakesSizeAndScalesOnlyWhenGiven) {
  // The source is float with velocity channels and scales 2 by 1. Each case can then show whether
  // size and scales are kept, while depth and channels must always carry over.
  auto source = MakeImage(40, 20, Depth::Float32, {Dovado::CHAN_VELX, Dovado::CHAN_VELY});
  // Written on the host image, and the wrapper's xScale of 2 below shows the wrapper reads it from
  // there.
  source->FImage()->XScale = 2.0;
  struct Case {
    int w, h;
    float xs, ys;
    int expectW, expectH;
    float expectXs, expectYs;
  };
  // Trace of the second case: width 0 is below 1, so 40 x 20 and scales 2.0 and 1.0 are kept even
  // though 1.0 and 1.0 were asked for.
  const Case cases[] = {
      {-1, -1, -1, -1, 40, 20, 2.0f, 1.0f},  // empty image like this one
      {0, 100, 1.0f, 1.0f, 40, 20, 2.0f, 1.0f},  // a size below 1 keeps size and scale
      {64, 32, 0.0f, 2.0f, 64, 32, 2.0f, 1.0f},  // one scale not above 0 keeps both
      {64, 32, 0.5f, 3.0f, 64, 32, 0.5f, 3.0f},
  };
  for (const Case& c : cases) {
    // unique_ptr takes over the new wrapper that LikeOf returns, so a failed assertion does not
    // leak it.
    std::unique_ptr<KImage> like(source->LikeOf(c.w, c.h, c.xs, c.ys));
    ASSERT_NE(like, nullptr);
    EXPECT_TRUE(like->owns);
    EXPECT_EQ(like->width, c.expectW);
    EXPECT_EQ(like->height, c.expectH);
    EXPECT_EQ(like->xScale, c.expectXs);
    EXPECT_EQ(like->yScale, c.expectYs);
    EXPECT_TRUE(like->IsFloat());
    EXPECT_TRUE(like->HasVelocity());
  }

  // An Int16 image without velocity; LikeOfPlusVelocity must keep its size and depth and add the
  // velocity channels.
  auto plain = MakeImage(6, 5, Depth::Int16);
  std::unique_ptr<KImage> moving(plain->LikeOfPlusVelocity());
  ASSERT_NE(moving, nullptr);
  EXPECT_TRUE(moving->HasVelocity());
  EXPECT_EQ(moving->width, 6);
  EXPECT_FALSE(moving->IsFloat());
}

// Reads the host's reference count to see whether destroying a wrapper drops a reference.
TEST(KImageTest, OwnershipFollowsTheFlag) {
  auto image = MakeImage(4, 4, Depth::Int16);
  Dovado::Image* host = image->FImage();
  // MakeImage hands over the new image's only reference, so the count starts at 1.
  EXPECT_EQ(host->GetRefCount(), 1);

  // A borrowing wrapper leaves the reference alone.
  delete new KImage(host, false);
  // Destroying a borrowing wrapper leaves the count at 1.
  EXPECT_EQ(host->GetRefCount(), 1);

  // An owning wrapper drops one reference; after FImageRelease it drops none.
  image->Use();
  // The extra reference from Use is the one the owning wrapper on the next line drops, bringing
  // the count back to 1.
  EXPECT_EQ(host->GetRefCount(), 2);
  delete new KImage(host, true);
  EXPECT_EQ(host->GetRefCount(), 1);
  // After FImageRelease the wrapper's destructor drops nothing. The test keeps the last reference
  // and returns it itself with Recycle.
  image->FImageRelease();
  image.reset();
  EXPECT_EQ(host->GetRefCount(), 1);
  // Drops the last reference, which the released wrapper no longer holds.
  host->Recycle();
}

TEST(KImageTest, ImageReplaceStoresFirstThenDeletesThePrevious) {
  auto first = MakeImage(4, 4, Depth::Int16);
  Dovado::Image* firstHost = first->FImage();
  // An extra reference keeps the first host alive after ImageReplace deletes its wrapper, so its
  // count can still be read.
  firstHost->Use();
  // slot now holds a raw wrapper, and from here on ImageReplace is what deletes it.
  KImage* slot = first.release();
  // A separate host copy, so the second wrapper shares nothing with the first.
  KImage* second = ImageFromHost(firstHost->CopyOfImage(false), true);

  // ImageReplace stores the new wrapper in the slot and deletes the old one. That takes the first
  // host's count from 2 to 1.
  ImageReplace(&slot, second);
  EXPECT_EQ(slot, second);
  EXPECT_EQ(firstHost->GetRefCount(), 1);  // the previous wrapper released its reference

  ImageReplace(&slot, slot);  // the same wrapper again changes nothing
  EXPECT_EQ(slot, second);
  // The wrapper is still readable, so replacing it with itself did not delete it.
  EXPECT_EQ(second->width, 4);

  // A null slot has nothing to delete, and the wrapper is simply stored in it.
  KImage* empty = nullptr;
  ImageReplace(&empty, slot);
  EXPECT_EQ(empty, second);
  // empty and slot point to the same wrapper, so it is deleted once, here.
  delete empty;
  // Gives back the extra reference taken at the start.
  firstHost->Recycle();
}

// CopyOf must make a new host image with the same pixels, including the velocity channel that
// SamePixels compares, and own it.
TEST(KImageTest, CopyOfCopiesPixelsAndGeometry) {
  auto image = MakeImage(9, 7, Depth::Int16, {Dovado::CHAN_VELX});
  FillPattern(*image);
  std::unique_ptr<KImage> copy(image->CopyOf());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->FImage(), image->FImage());
  EXPECT_TRUE(SamePixels(*copy, *image));
  EXPECT_TRUE(copy->owns);
}

// ---------------------------------------------------------------- geometry

TEST(KImageTest, AspectsAndDepth) {
  auto image = MakeImage(64, 32, Depth::Int16);
  image->FImage()->XScale = 2.0;
  // xScale 2 over yScale 1 gives pixel aspect 2. The frame aspect is 64 / 32 x 2 = 4.
  EXPECT_FLOAT_EQ(image->PixelAspect(), 2.0f);
  EXPECT_FLOAT_EQ(image->FrameAspect(), 4.0f);
  EXPECT_FALSE(image->IsFloat());
  EXPECT_TRUE(MakeImage(2, 2, Depth::Float32)->IsFloat());
  // SameSize compares width and height only: the Float32 image matches despite its other depth,
  // and one row less does not.
  EXPECT_TRUE(image->SameSize(MakeImage(64, 32, Depth::Float32).get()));
  EXPECT_FALSE(image->SameSize(MakeImage(64, 31, Depth::Int16).get()));
}

TEST(KImageTest, ScaleIsTheProxyFactorFromTheFullResolutionWidth) {
  struct Case {
    int fullWidth, width, scale;
  };
  // Traces: 1920 / 960 = 2 and 1920 / 480 = 4. 1920 / 1000 gives 1 because the factor is whole,
  // and a full width below the width, 100 / 960, still gives 1 rather than 0.
  for (const Case c :
       {Case{0, 960, 1}, Case{1920, 960, 2}, Case{1920, 1000, 1}, Case{1920, 480, 4}, Case{100, 960, 1}}) {
    auto image = MakeImage(c.width, 10, Depth::Int16);
    // A full width of 0 stands for "attribute never set". Scale then gives 1 and the original size
    // falls back to the image's own 960 or 100 by 10.
    if (c.fullWidth > 0) {
      image->FImage()->SetAttrsTagList(Dovado::TagList{Dovado::TagItem(Dovado::IMG_FullWidth, c.fullWidth),
                                                       Dovado::TagItem(Dovado::IMG_FullHeight, 77)});
    }
    EXPECT_EQ(image->Scale(), c.scale) << c.fullWidth << " / " << c.width;
    EXPECT_EQ(image->OriginalWidth(), c.fullWidth > 0 ? c.fullWidth : c.width);
    // The full height 77 only has to differ from the real height 10, so the check shows which
    // value was read.
    EXPECT_EQ(image->OriginalHeight(), c.fullWidth > 0 ? 77 : 10);
  }
}

// ---------------------------------------------------------------- pixel access and edge modes

namespace {

// 10 x 8 with R and G naming the pixel: R = 1000 (x + 1), G = 1000 (y + 1).
std::unique_ptr<KImage> Numbered(Depth depth) {
  auto image = MakeImage(10, 8, depth);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) image->SetPixel(x, y, Px(1000 * (x + 1), 1000 * (y + 1), 7, 65535));
  return image;
}

}  // namespace

// Edge mode 1 wraps, 2 repeats the border, and every other value (0, 3 and 5 here) reads
// transparent black.
TEST_P(KImageDepthTest, EdgeModesReadTheWrappedClampedOrBlackPixel) {
  const auto image = Numbered(GetParam());
  struct Case {
    int x, y, edge;
    int readX, readY;  // -1: transparent black
  };
  // Traces: x -11 wraps by the width 10 to 9. (-21, -9) wraps to x -21 + 30 = 9 and y -9 + 16 = 7,
  // and (-1, 9) in mode 2 clamps to (0, 7).
  const Case cases[] = {
      {3, 4, 0, 3, 4},   {3, 4, 1, 3, 4},   {3, 4, 2, 3, 4},    // inside, every mode
      {-1, 0, 1, 9, 0},  {-11, 0, 1, 9, 0}, {10, 3, 1, 0, 3},   // wrap
      {-21, -9, 1, 9, 7},                                        // wrap, twice around
      {-1, 9, 2, 0, 7},  {10, -5, 2, 9, 0},                      // border repeats
      {-1, 0, 0, -1, -1}, {0, 8, 5, -1, -1}, {10, 0, 3, -1, -1}, // black
  };
  for (const Case& c : cases) {
    // Starts as all ones, so a read that left a channel untouched would show 1 instead of the
    // expected 0.
    Dovado::Pixel p = Px(1, 1, 1, 1);
    Dovado::FltPixel f = Fx(1, 1, 1, 1);
    image->GetSample(c.x, c.y, p, c.edge);
    image->GetSample(c.x, c.y, f, c.edge);
    // Expected values rebuilt from the read position with Numbered's formula; readX -1 stands for
    // all four channels zero.
    const uint32_t r = c.readX < 0 ? 0 : 1000 * (c.readX + 1), g = c.readY < 0 ? 0 : 1000 * (c.readY + 1);
    const uint32_t b = c.readX < 0 ? 0 : 7, a = c.readX < 0 ? 0 : 65535;
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") edge " << c.edge);
    EXPECT_EQ(p.R, r);
    EXPECT_EQ(p.G, g);
    EXPECT_EQ(p.B, b);
    EXPECT_EQ(p.A, a);
    // Float reads are the 16-bit codes divided by 65535, for example 4000 / 65535.
    EXPECT_NEAR(f.R, r / 65535.0f, 1e-6f);
    EXPECT_NEAR(f.G, g / 65535.0f, 1e-6f);
    EXPECT_NEAR(f.A, a / 65535.0f, 1e-6f);
  }
}

// SetSampleSafe must write nothing for any position outside 0..3 by 0..2, including one about 2^30
// away.
TEST_P(KImageDepthTest, SetSampleSafeIgnoresPositionsOutside) {
  auto image = MakeImage(4, 3, GetParam());
  for (const auto& xy : {std::pair<int, int>{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {1 << 30, 1 << 30}})
    image->SetSampleSafe(xy.first, xy.second, Px(65535, 65535, 65535, 65535));
  // MakeImage fills with zeros, so alpha 0 everywhere shows that none of the writes landed.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ReadInt(*image, x, y).A, 0u);
  // A position inside is written normally; B 300 is read back at the last pixel.
  image->SetSampleSafe(3, 2, Px(100, 200, 300, 400));
  EXPECT_EQ(ReadInt(*image, 3, 2).B, 300u);
}

// ---------------------------------------------------------------- sampling in 16.16

TEST(KImageTest, PositionsBecome1616FixedPointTruncatedTowardZero) {
  struct Case {
    float position;
    int32_t fixed;
  };
  // ToFixed multiplies by 65536 and truncates toward zero. So 2.5 gives 163840, -0.25 gives
  // -16384, and plus or minus 0.75 / 65536 both give 0, not -1.
  const Case cases[] = {
      {2.5f, 163840},   {3.0f, 196608},   {-0.25f, -16384},  {0.5f, 32768},
      {-0.5f, -32768},  {10.25f, 671744}, {1.0f / 65536.0f * 0.75f, 0},  {-1.0f / 65536.0f * 0.75f, 0},
      // Beyond what 16.16 holds, positions stop at the edge of the range; NaN lands far outside.
      {40000.0f, 32767 * 65536},   {-1e30f, -32767 * 65536},
      {std::numeric_limits<float>::infinity(), 32767 * 65536}, {kNaN, -32767 * 65536},
  };
  // The stream suffix names the position of any failing case.
  for (const Case& c : cases) EXPECT_EQ(KImage::ToFixed(c.position), c.fixed) << c.position;
}

// GetSamplePixel converts x and y with ToFixed and calls the host sampler of its edge mode: W for
// 1, D for 2, and B for all else, including 9.
TEST_P(KImageDepthTest, SamplersHandTheirPositionsToTheHostSamplerOfTheEdgeMode) {
  auto image = MakeImage(10, 8, GetParam());
  FillPattern(*image);
  const Dovado::Image& host = *image->FImage();
  struct Position {
    float x, y;
  };
  // One position inside, one half a pixel left of the image and one just above it, so the border
  // handling of each mode is reached.
  for (const Position pos : {Position{2.5f, 3.0f}, Position{-0.5f, 3.25f}, Position{9.75f, -0.125f}}) {
    const int32_t fx = KImage::ToFixed(pos.x), fy = KImage::ToFixed(pos.y);
    // 9 is no edge mode and must behave like 0, going to the black sampler.
    for (const int edge : {0, 1, 2, 9}) {
      Dovado::Pixel got, want;
      Dovado::FltPixel gotF, wantF;
      image->GetSamplePixel(pos.x, pos.y, got, edge);
      image->GetSamplePixel(pos.x, pos.y, gotF, edge);
      if (edge == 1) {
        host.SamplePixelW(fx, fy, want);
        host.SamplePixelW(fx, fy, wantF);
      } else if (edge == 2) {
        host.SamplePixelD(fx, fy, want);
        host.SamplePixelD(fx, fy, wantF);
      } else {
        host.SamplePixelB(fx, fy, want);
        host.SamplePixelB(fx, fy, wantF);
      }
      SCOPED_TRACE(testing::Message() << pos.x << ", " << pos.y << " edge " << edge);
      EXPECT_EQ(got.R, want.R);
      EXPECT_EQ(got.A, want.A);
      EXPECT_EQ(gotF.G, wantF.G);
      EXPECT_EQ(gotF.A, wantF.A);
    }
  }
  // The three modes differ at the left border, so each really went to its own sampler.
  Dovado::Pixel b, w, d;
  image->GetSamplePixel(-0.5f, 3.0f, b, 0);
  image->GetSamplePixel(-0.5f, 3.0f, w, 1);
  image->GetSamplePixel(-0.5f, 3.0f, d, 2);
  EXPECT_NE(b.A, w.A);
  EXPECT_NE(w.A, d.A);
}

// NaN, plus or minus 1e30 and infinity pass through ToFixed's clamping, so the samplers get
// positions far outside instead of undefined values.
TEST_P(KImageDepthTest, NonsensePositionsSampleOutsideWithoutFault) {
  auto image = MakeImage(6, 6, GetParam());
  SetAll(*image, Px(65535, 65535, 65535, 65535));
  Dovado::Pixel p;
  Dovado::FltPixel f;
  for (const float v : {kNaN, 1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
    // In black mode a position far outside reads alpha 0 from an all-white image.
    image->GetSamplePixel(v, v, p, 0);
    EXPECT_EQ(p.A, 0u) << v;
    image->GetSamplePixel(v, 2.0f, f, 2);  // the border repeats: still a pixel of the image
    EXPECT_FLOAT_EQ(f.A, 1.0f);
    // Wrap mode only has to return without fault; its result is not checked.
    image->GetSamplePixel(v, v, f, 1);
  }
}

// The area samplers take four corners as eight coordinates. ToFixed converts all eight before the
// host's area sampler of the edge mode is called.
TEST_P(KImageDepthTest, AreaSamplersTakeAllEightCornersInFixedPoint) {
  auto image = MakeImage(12, 9, GetParam());
  FillPattern(*image);
  // Area sampling needs this preparation of the image before any GetSampleArea call.
  image->PrepareAreaSampling();
  const Dovado::Image& host = *image->FImage();
  // Corners (-1.5, 2.25), (4.5, 2.25), (4.5, 6.75) and (-1.5, 6.75) form a rectangle that reaches
  // left of the image, so the edge mode matters.
  const float c[8] = {-1.5f, 2.25f, 4.5f, 2.25f, 4.5f, 6.75f, -1.5f, 6.75f};
  int32_t fc[8];
  for (int i = 0; i < 8; ++i) fc[i] = KImage::ToFixed(c[i]);
  for (const int edge : {0, 1, 2}) {
    Dovado::FltPixel got, want;
    image->GetSampleArea(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], got, edge);
    if (edge == 1) host.SampleAreaW(fc[0], fc[1], fc[2], fc[3], fc[4], fc[5], fc[6], fc[7], want);
    else if (edge == 2) host.SampleAreaD(fc[0], fc[1], fc[2], fc[3], fc[4], fc[5], fc[6], fc[7], want);
    else host.SampleAreaB(fc[0], fc[1], fc[2], fc[3], fc[4], fc[5], fc[6], fc[7], want);
    EXPECT_EQ(got.R, want.R) << edge;
    EXPECT_EQ(got.A, want.A) << edge;
    Dovado::Pixel gotI, wantI;
    image->GetSampleArea(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], gotI, edge);
    // The integer result is compared with the wrapper's own fixed-point area samplers rather than
    // with the host's.
    if (edge == 1) image->SampleAreaW(fc[0], fc[1], fc[2], fc[3], fc[4], fc[5], fc[6], fc[7], wantI);
    else if (edge == 2) image->SampleAreaD(fc[0], fc[1], fc[2], fc[3], fc[4], fc[5], fc[6], fc[7], wantI);
    else image->SampleAreaB(fc[0], fc[1], fc[2], fc[3], fc[4], fc[5], fc[6], fc[7], wantI);
    EXPECT_EQ(gotI.G, wantI.G) << edge;
  }
}

// ---------------------------------------------------------------- copying and conversion

TEST_P(KImageDepthTest, CopyFromAndCopyLineFromCarryWholePixelsAcrossDepths) {
  // The source always has the other depth, so each run copies across depths, Int16 to float or
  // float to Int16.
  const Depth other = GetParam() == Depth::Int16 ? Depth::Float32 : Depth::Int16;
  auto source = MakeImage(7, 5, other, {Dovado::CHAN_VELX});
  FillPattern(*source);
  Dovado::Pixel v = ReadInt(*source, 2, 3);
  // A velocity value on one pixel shows whether CopyFrom carries the extra channels and not only
  // the colour.
  v.VelX = 4.5f;
  source->SetPixel(2, 3, v);

  auto target = MakeImage(7, 5, GetParam(), {Dovado::CHAN_VELX});
  // Same size on both sides, so every pixel is covered; the depth is converted on the way.
  target->CopyFrom(source.get());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const Dovado::Pixel a = ReadInt(*target, x, y), b = ReadInt(*source, x, y);
      EXPECT_EQ(a.R, b.R);
      EXPECT_EQ(a.A, b.A);
    }
  // 4.5 survives only because both images carry the velocity channel.
  EXPECT_EQ(ReadFloat(*target, 2, 3).VelX, 4.5f);

  auto line = MakeImage(7, 5, GetParam());
  // CopyLineFrom copies one row. Row 4 is the last, and the row above must stay at its zero fill.
  line->CopyLineFrom(source.get(), 4);
  EXPECT_EQ(ReadInt(*line, 6, 4).G, ReadInt(*source, 6, 4).G);
  EXPECT_EQ(ReadInt(*line, 6, 3).A, 0u);
  line->CopyLineFrom(source.get(), 5);   // past the last row: nothing
  // A negative row copies nothing either.
  line->CopyLineFrom(source.get(), -1);
}

TEST(KImageTest, CopyFromASmallerSourceCopiesOnlyWhatItCovers) {
  auto source = MakeImage(3, 2, Depth::Int16);
  SetAll(*source, Px(5, 6, 7, 8));
  auto target = MakeImage(6, 4, Depth::Int16);
  target->CopyFrom(source.get());
  // The source is 3 x 2. Its last pixel (2, 1) arrives with alpha 8, while (3, 1) and (0, 2) lie
  // beyond it and keep the target's zeros.
  EXPECT_EQ(ReadInt(*target, 2, 1).A, 8u);
  EXPECT_EQ(ReadInt(*target, 3, 1).A, 0u);
  EXPECT_EQ(ReadInt(*target, 0, 2).A, 0u);
  // A null source must change nothing and raise no fault.
  target->CopyFrom(nullptr);
}

TEST_P(KImageDepthTest, ConvertSpaceHandsValidSpacesOnAndTreatsOthersAsRGB) {
  auto image = MakeImage(8, 6, GetParam());
  FillPattern(*image);
  std::unique_ptr<KImage> original(image->CopyOf());

  // Equal spaces leave every pixel as it was.
  image->ConvertSpace(3, 3);
  EXPECT_TRUE(SamePixels(*image, *original));

  struct Case {
    int from, to, hostFrom, hostTo;
  };
  // Spaces 0 to 7 reach the host unchanged, and any other value is replaced by 0. So 9 to 2
  // becomes 0 to 2, 5 to -1 becomes 5 to 0, and 8 to 1 becomes 0 to 1.
  for (const Case c : {Case{9, 2, 0, 2}, Case{0, 7, 0, 7}, Case{5, -1, 5, 0}, Case{8, 1, 0, 1}}) {
    std::unique_ptr<KImage> converted(original->CopyOf()), expected(original->CopyOf());
    converted->ConvertSpace(c.from, c.to);
    expected->FImage()->CSConvertTagList(c.hostFrom, c.hostTo, Dovado::TagList());
    EXPECT_TRUE(SamePixels(*converted, *expected)) << c.from << " -> " << c.to;
    // Each conversion must change the pattern, so the match with the host's result is not the
    // trivial match of untouched pixels.
    EXPECT_FALSE(SamePixels(*converted, *original)) << c.from << " -> " << c.to;
  }
}

// ---------------------------------------------------------------- bounds

TEST_P(KImageDepthTest, BoundingBoxHoldsEveryPixelWithAlpha) {
  auto image = MakeImage(10, 8, GetParam());
  // A new image is zero-filled, so it has no pixel with alpha and the box is empty.
  EXPECT_TRUE(image->BoundingBox().IsEmpty());
  // An empty box keeps -100000 as its right edge.
  EXPECT_EQ(image->BoundingBox().right, -100000.0);

  // Even alpha 1 counts. One pixel gives a box whose left equals its right and whose top equals
  // its bottom.
  image->SetPixel(4, 5, Px(0, 0, 0, 1));
  KImageRegion one = image->BoundingBox();
  EXPECT_FALSE(one.IsEmpty());
  EXPECT_EQ(one.left, 4.0);
  EXPECT_EQ(one.top, 5.0);
  EXPECT_EQ(one.right, 4.0);
  EXPECT_EQ(one.bottom, 5.0);

  image->SetPixel(1, 7, Px(0, 0, 0, 65535));
  image->SetPixel(8, 2, Px(0, 0, 0, 300));
  // The box spans the extremes of the three pixels: left 1 from (1, 7), top 2 from (8, 2), right 8
  // and bottom 7.
  const KImageRegion three = image->BoundingBox();
  EXPECT_EQ(three.left, 1.0);
  EXPECT_EQ(three.top, 2.0);
  EXPECT_EQ(three.right, 8.0);
  EXPECT_EQ(three.bottom, 7.0);
}

// The vector form takes a channel number and a value range and returns false when nothing is
// found.
TEST_P(KImageDepthTest, SubPixelBoundingBoxGrowsWithTheValueInTheRange) {
  auto image = MakeImage(10, 8, GetParam());
  KVector2 min, max, unused;
  EXPECT_FALSE(image->BoundingBox(min, max, unused, 3, KRange(0, 1)));
  // With nothing found, min stays at the largest float and max at the smallest normalized float.
  EXPECT_EQ(min.x, 3.4028235e38f);
  EXPECT_EQ(max.x, 1.1754944e-38f);

  // At full alpha the box covers the whole pixel: x from 4 to 5 and y from 5 to 6.
  image->SetPixel(4, 5, Px(0, 0, 0, 65535));
  ASSERT_TRUE(image->BoundingBox(min, max, unused, 3, KRange(0, 1)));
  EXPECT_FLOAT_EQ(min.x, 4.0f);
  EXPECT_FLOAT_EQ(min.y, 5.0f);
  EXPECT_FLOAT_EQ(max.x, 5.0f);
  EXPECT_FLOAT_EQ(max.y, 6.0f);

  // A quarter value: the candidates cross and meet in the middle.
  image->SetPixel(4, 5, Px(0, 0, 0, 16384));
  ASSERT_TRUE(image->BoundingBox(min, max, unused, 3, KRange(0, 1)));
  EXPECT_FLOAT_EQ(min.x, 4.5f);
  EXPECT_FLOAT_EQ(min.y, 5.5f);
  EXPECT_FLOAT_EQ(max.x, 4.5f);
  EXPECT_FLOAT_EQ(max.y, 5.5f);

  // Channel 4 is the luminance; a value outside the range is not counted.
  image->SetPixel(4, 5, Px(65535, 65535, 65535, 65535));
  EXPECT_TRUE(image->BoundingBox(min, max, unused, 4, KRange(0.5f, 1)));
  EXPECT_FALSE(image->BoundingBox(min, max, unused, 0, KRange(0, 0.5f)));
}

// Runs every TEST_P above for both depths, each suite named by NameOf.
INSTANTIATE_TEST_SUITE_P(Depths, KImageDepthTest, ::testing::Values(Depth::Int16, Depth::Float32), NameOf);
