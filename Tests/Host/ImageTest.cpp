// Host images: creation tags, like-images, attributes, pixel conversion, further channels,
// copies and fills.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include "Dovado/Image.h"
#include "ImageTestSupport.h"

using namespace Dovado;
using namespace ImageTests;

TEST(ImageCreate, TagsGiveSizeDepthChannelsAndZeroPixels) {
  const ImagePtr image = MakeImage(7, 5, DEPTH_Int16, {CHAN_VELY, CHAN_VELX});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width, 7);
  EXPECT_EQ(image->Height, 5);
  EXPECT_FALSE(image->IsFloat());
  // The channels are asked for as VELY, VELX but reported as VELX, VELY, so the order given at
  // creation does not decide the reported order.
  EXPECT_EQ(image->GetExtraChannels(), (std::vector<int>{CHAN_VELX, CHAN_VELY}));
  // Channels 0 to 3 are the four colour channels; any other number is present only if it was asked
  // for.
  for (const int c : {0, 1, 2, 3, int(CHAN_VELX), int(CHAN_VELY)}) EXPECT_TRUE(image->HasChannel(c)) << c;
  for (const int c : {4, int(CHAN_POSX), int(CHAN_POSZ), 99}) EXPECT_FALSE(image->HasChannel(c)) << c;
  EXPECT_EQ(image->GetAttrs().GetInt(IMG_Width), 7);
  EXPECT_EQ(image->GetAttrs().GetInt(IMG_Height), 5);
  EXPECT_EQ(image->GetAttrs().GetInt(IMG_Depth), DEPTH_Int16);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      FltPixel p;
      // These are non-zero values set before the read, so the check proves that GetPixel wrote
      // zeros into every channel, further ones included.
      p.R = p.A = p.VelX = 9.0f;
      image->GetPixel(x, y, p);
      EXPECT_EQ(p.R + p.G + p.B + p.A + p.VelX + p.VelY, 0.0f);
    }
  // Rows start aligned and hold a whole row.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image->GetRowPtr(1)) % 64, 0u);
  EXPECT_GE(image->RowStride(), size_t(7 * image->PixelStride()));

  // With only a size given, the image gets depth Int16, XScale 1.0 and no further channels.
  const ImagePtr plain(NewImageTagList(TagList{TagItem(IMG_Width, 3), TagItem(IMG_Height, 2)}));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Depth, DEPTH_Int16);
  EXPECT_EQ(plain->XScale, 1.0);
  EXPECT_TRUE(plain->GetExtraChannels().empty());
}

TEST(ImageCreate, RefusesAbsurdSizesAndScales) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int64_t width, height;
    double xScale;
  } cases[] = {
      {0, 10, 1.0},          {10, 0, 1.0},      {-5, 5, 1.0},       {int64_t(1) << 21, 1, 1.0},
      {int64_t(1) << 20, int64_t(1) << 20, 1.0}, {int64_t(1) << 40, int64_t(1) << 40, 1.0},
      {4, 4, 0.0},           {4, 4, -1.0},      {4, 4, nan},
  };
  for (const auto& c : cases) {
    Image* image = NewImageTagList(TagList{TagItem(IMG_Width, (long long)c.width), TagItem(IMG_Height, (long long)c.height),
                                           TagItem(IMG_XScale, c.xScale)});
    EXPECT_EQ(image, nullptr) << c.width << " x " << c.height << " scale " << c.xScale;
    // This releases any image wrongly created, so that a failing case leaves nothing behind.
    if (image) image->Recycle();
  }
}

TEST(ImageCreate, LikeImageGivesFormatScalesAndAttributes) {
  const ImagePtr like = MakeImage(8, 6, DEPTH_Float32, {CHAN_VELX, CHAN_VELY});
  like->XScale = 2.0;
  like->YScale = 0.5;
  like->SetAttrsTagList(TagList{TagItem(IMG_FullWidth, 16), TagItem(IMG_FullHeight, 12), TagItem(IMG_Field, 1)});

  // IMG_Like alone copies size, depth, further channels, both scales and the attributes,
  // full-resolution size and field included.
  const ImagePtr same(NewImageTagList(TagList{TagItem(IMG_Like, static_cast<const void*>(like.get()))}));
  ASSERT_TRUE(same);
  EXPECT_EQ(same->Width, 8);
  EXPECT_EQ(same->Height, 6);
  EXPECT_TRUE(same->IsFloat());
  EXPECT_EQ(same->GetExtraChannels(), like->GetExtraChannels());
  EXPECT_EQ(same->XScale, 2.0);
  EXPECT_EQ(same->YScale, 0.5);
  EXPECT_EQ(same->GetAttrs().GetInt(IMG_FullWidth), 16);
  EXPECT_EQ(same->GetAttrs().GetInt(IMG_Field), 1);

  // An explicit size drops the full-resolution size (it no longer describes this image), keeps
  // the rest; channel and depth tags add to or override what the like-image gives.
  const ImagePtr sized(NewImageTagList(TagList{TagItem(IMG_Like, static_cast<const void*>(like.get())), TagItem(IMG_Width, 4),
                                               TagItem(IMG_Height, 3), TagItem(IMG_Channel, int(CHAN_POSZ)),
                                               TagItem(IMG_Depth, int(DEPTH_Int16)), TagItem(IMG_XScale, 1.5)}));
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->Width, 4);
  EXPECT_EQ(sized->Height, 3);
  EXPECT_FALSE(sized->IsFloat());
  EXPECT_EQ(sized->GetExtraChannels(), (std::vector<int>{CHAN_VELX, CHAN_VELY, CHAN_POSZ}));
  EXPECT_EQ(sized->XScale, 1.5);
  EXPECT_EQ(sized->YScale, 0.5);
  EXPECT_FALSE(sized->GetAttrs().Has(IMG_FullWidth));
  EXPECT_FALSE(sized->GetAttrs().Has(IMG_FullHeight));
  EXPECT_EQ(sized->GetAttrs().GetInt(IMG_Field), 1);
  EXPECT_EQ(sized->GetAttrs().GetInt(IMG_Width), 4);
  EXPECT_EQ(sized->GetAttrs().GetInt(IMG_Depth), DEPTH_Int16);
}

TEST(ImageAttrs, GeometryIsReportedNotChangedThroughAttributes) {
  const ImagePtr image = MakeImage(4, 4);
  // The call reports success even though IMG_Width is among the tags: the width tag is ignored and
  // the field tag is kept. The later call shows that a field can be overwritten.
  EXPECT_TRUE(image->SetAttrsTagList(TagList{TagItem(IMG_Width, 100), TagItem(IMG_Field, 2)}));
  EXPECT_EQ(image->Width, 4);
  EXPECT_EQ(image->GetAttrs().GetInt(IMG_Width), 4);
  EXPECT_EQ(image->GetAttrs().GetInt(IMG_Field), 2);
  image->SetAttrsTagList(TagList{TagItem(IMG_Field, 1)});
  EXPECT_EQ(image->GetAttrs().GetInt(IMG_Field), 1);
}

TEST(ImagePixels, IntegerAndFloatConversionRoundsAndClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float in;
    uint32_t code;
  } toInteger[] = {{0.0f, 0}, {1.0f, 65535}, {0.5f, 32768}, {0.25f, 16384}, {1.0f / 65535.0f, 1},
                   {0.4f / 65535.0f, 0}, {1.5f, 65535}, {-0.2f, 0}, {nan, 0}};
  const ImagePtr integer = MakeImage(2, 1);
  const ImagePtr flt = MakeImage(2, 1, DEPTH_Float32);
  for (const auto& c : toInteger) {
    // A float written to integer storage, and float storage read as integer, round the same way.
    integer->SetPixel(0, 0, MakeFltPixel(c.in, c.in, c.in, c.in));
    flt->SetPixel(0, 0, MakeFltPixel(c.in, c.in, c.in, c.in));
    Pixel a, b;
    integer->GetPixel(0, 0, a);
    flt->GetPixel(0, 0, b);
    EXPECT_EQ(a.R, c.code) << c.in;
    EXPECT_EQ(b.A, c.code) << c.in;
  }
  // Integer storage read as float divides by 65535; float storage keeps values beyond 0..1.
  integer->SetPixel(1, 0, MakePixel(65535, 32768, 1, 70000));
  FltPixel f;
  integer->GetPixel(1, 0, f);
  EXPECT_FLOAT_EQ(f.R, 1.0f);
  EXPECT_FLOAT_EQ(f.G, 32768.0f / 65535.0f);
  EXPECT_FLOAT_EQ(f.B, 1.0f / 65535.0f);
  EXPECT_FLOAT_EQ(f.A, 1.0f) << "integer storage clamps to 65535";
  flt->SetPixel(1, 0, MakeFltPixel(2.0f, -1.0f, 0.5f, 1.0f));
  flt->GetPixel(1, 0, f);
  EXPECT_EQ(f.R, 2.0f);
  EXPECT_EQ(f.G, -1.0f);
  // Integer codes written to float storage are divided by 65535, so 13107 gives 0.2.
  flt->SetPixel(1, 0, MakePixel(65535, 0, 13107, 65535));
  flt->GetPixel(1, 0, f);
  EXPECT_FLOAT_EQ(f.B, 0.2f);
}

TEST(ImagePixels, FurtherChannelsTravelWithThePixel) {
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    const ImagePtr image = MakeImage(3, 2, depth, {CHAN_VELX, CHAN_VELY, CHAN_POSX, CHAN_POSY, CHAN_POSZ});
    Pixel p = MakePixel(100, 200, 300, 400);
    // These fractional and negative values come back exactly at both depths, so further channels
    // are stored as floats even in Int16 images.
    p.VelX = 1.5f; p.VelY = -2.5f; p.PosX = 10.0f; p.PosY = 20.0f; p.PosZ = -30.0f;
    image->SetPixel(1, 1, p);
    FltPixel f;
    image->GetPixel(1, 1, f);
    EXPECT_EQ(f.VelX, 1.5f);
    EXPECT_EQ(f.VelY, -2.5f);
    EXPECT_EQ(f.PosX, 10.0f);
    EXPECT_EQ(f.PosY, 20.0f);
    EXPECT_EQ(f.PosZ, -30.0f);
    Pixel q;
    image->GetPixel(1, 1, q);
    EXPECT_EQ(q.B, 300u);
    EXPECT_EQ(q.PosZ, -30.0f);
    // The neighbours are untouched.
    image->GetPixel(0, 1, f);
    EXPECT_EQ(f.R + f.VelX + f.PosZ, 0.0f);
    image->GetPixel(2, 1, f);
    EXPECT_EQ(f.R + f.VelX + f.PosZ, 0.0f);
  }
  // Normals: a like-image and a copy keep them; the sampler reads them between pixels.
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    const ImagePtr image = MakeImage(2, 1, depth, {CHAN_NORMX, CHAN_NORMY, CHAN_NORMZ});
    EXPECT_EQ(image->GetExtraChannels(), (std::vector<int>{CHAN_NORMX, CHAN_NORMY, CHAN_NORMZ}));
    FltPixel n = MakeFltPixel(0.5f, 0.5f, 0.5f, 1.0f);
    n.NormX = 0.25f; n.NormY = -0.5f; n.NormZ = 0.75f;
    image->SetPixel(0, 0, n);
    n.NormX = 0.75f;
    image->SetPixel(1, 0, n);
    Pixel q;
    image->GetPixel(0, 0, q);
    EXPECT_EQ(q.NormX, 0.25f);
    EXPECT_EQ(q.NormY, -0.5f);
    EXPECT_EQ(q.NormZ, 0.75f);
    EXPECT_EQ(q.GetChannel(CHAN_NORMY), -0.5f);
    const ImagePtr copy(image->CopyOfImage(false));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SamePixels(*image, *copy));
    const ImagePtr like(NewImageTagList(TagList{TagItem(IMG_Like, static_cast<const void*>(image.get()))}));
    ASSERT_TRUE(like);
    EXPECT_TRUE(like->HasChannel(CHAN_NORMZ));
    FltPixel half;
    // 32768 is 0.5 in 16.16, halfway between NormX 0.25 and 0.75.
    image->SamplePixelD(32768, 0, half);
    EXPECT_FLOAT_EQ(half.NormX, 0.5f);
  }
  // An image without further channels reads them as 0 and ignores writes to them.
  const ImagePtr plain = MakeImage(2, 1);
  Pixel p = MakePixel(1, 2, 3, 4);
  p.VelX = 5.0f;
  plain->SetPixel(0, 0, p);
  Pixel q;
  q.VelX = 7.0f;
  plain->GetPixel(0, 0, q);
  EXPECT_EQ(q.VelX, 0.0f);
  EXPECT_EQ(q.A, 4u);
  plain->GetPixel(1, 0, q);
  EXPECT_EQ(q.R, 0u);
  // A channel the image lacks has offset -1.
  EXPECT_EQ(plain->ChannelOffset(CHAN_VELX), -1);
}

TEST(ImageCopy, FullCopyAndClearedCopy) {
  const ImagePtr image = MakeImage(5, 3, DEPTH_Float32, {CHAN_VELX});
  image->XScale = 1.25;
  image->YOffset = 1;
  image->SetAttrsTagList(TagList{TagItem(IMG_Field, 2)});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      FltPixel p = MakeFltPixel(x * 0.1f, y * 0.2f, 0.5f, 1.0f);
      p.VelX = float(x - y);
      image->SetPixel(x, y, p);
    }
  const ImagePtr copy(image->CopyOfImage(false));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(SamePixels(*image, *copy));
  EXPECT_EQ(copy->XScale, 1.25);
  EXPECT_EQ(copy->YOffset, 1);
  EXPECT_EQ(copy->GetAttrs().GetInt(IMG_Field), 2);
  // A fresh copy starts with a reference count of 1, regardless of the source image's count.
  EXPECT_EQ(copy->GetRefCount(), 1);

  // Passing true gives the same depth and channels with every pixel zero.
  const ImagePtr cleared(image->CopyOfImage(true));
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->GetExtraChannels(), image->GetExtraChannels());
  EXPECT_TRUE(cleared->IsFloat());
  FltPixel p;
  cleared->GetPixel(4, 2, p);
  EXPECT_EQ(p.R + p.G + p.B + p.A + p.VelX, 0.0f);

  // Copy returns a base pointer, which holds an Image here.
  const ImagePtr viaParameter(static_cast<Image*>(image->Copy()));
  EXPECT_TRUE(SamePixels(*image, *viaParameter));
}

TEST(ImageFill, EveryPixelAndChannelBothDepths) {
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    // The two images are filled in different ways: one with integer codes, one with floats.
    const ImagePtr image = MakeImage(37, 70, depth, {CHAN_VELY, CHAN_POSX});
    Pixel p = MakePixel(65535, 32768, 0, 65535);
    p.VelY = 3.0f;
    p.PosX = -1.0f;
    image->Fill(p);
    // f never sets PosX, and the check below expects PosX to read as 0 after the fill.
    FltPixel f = MakeFltPixel(0.25f, 0.5f, 0.75f, 1.0f);
    f.VelY = 4.0f;
    const ImagePtr second = MakeImage(37, 70, depth, {CHAN_VELY, CHAN_POSX});
    second->Fill(f);
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 37; ++x) {
        Pixel q;
        image->GetPixel(x, y, q);
        ASSERT_TRUE(q.R == 65535 && q.G == 32768 && q.B == 0 && q.A == 65535 && q.VelY == 3.0f && q.PosX == -1.0f)
            << x << "," << y;
        FltPixel g;
        second->GetPixel(x, y, g);
        ASSERT_TRUE(std::fabs(g.R - 0.25f) < 1e-5f && g.A == 1.0f && g.VelY == 4.0f && g.PosX == 0.0f) << x << "," << y;
      }
  }
}

namespace {

struct RowJob {
  // There is one atomic counter per row, so rows handled on different threads can count their
  // calls without a data race.
  std::vector<std::atomic<int>> Calls;
  explicit RowJob(int rows) : Calls(size_t(rows)) {}
};

void FillRow(Image* image, RowJob* job, int y) {
  // The count goes up before the row is written. A row handed out twice would leave a count of 2
  // even though the pixels look right.
  job->Calls[size_t(y)].fetch_add(1);
  for (int x = 0; x < image->Width; ++x) image->SetPixel(x, y, MakePixel(uint32_t(x), uint32_t(y), 0, 65535));
}

}  // namespace

TEST(ImageMultiProcess, RunsTheJobOnceForEveryRow) {
  const ImagePtr image = MakeImage(33, 300);
  RowJob job(300);
  // DoMultiProcess must call FillRow exactly once for each of the 300 rows. The checks read column
  // 32, the last of 33, to confirm that each row was written to its end.
  EXPECT_TRUE(image->DoMultiProcess(FillRow, &job, 300, nullptr, false));
  for (int y = 0; y < 300; ++y) {
    EXPECT_EQ(job.Calls[size_t(y)].load(), 1) << y;
    Pixel p;
    image->GetPixel(32, y, p);
    EXPECT_TRUE(p.R == 32 && p.G == uint32_t(y)) << y;
  }
}
