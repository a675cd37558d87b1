// The pool of freed image blocks: a reused block starts as a new one, the pool keeps to its cap
// across many renders of mixed sizes, and emptying it leaves the heap where it was.
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <cstring>

#include "Dovado/Dovado.h"
#include "DovadoTesting/Harness.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVIX_MALLOC_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVIX_MALLOC_REPLACED 1
#endif
#endif

using namespace Dovado;

namespace {

// Sets the pool's cap for one test and empties the pool before and after.
class ImagePool_ : public testing::Test {
 protected:
  void SetUp() override {
    previous = GetPrefLong(PREF_ImagePoolMB);
    EmptyImagePool();
  }
  void TearDown() override {
    SetPrefLong(PREF_ImagePoolMB, previous);
    EmptyImagePool();
  }
  long previous = 0;
};

// Large enough (over 4 MiB) that its pixels come from a mapped block.
Image* LargeImage(int width, int height, int depth = DEPTH_Int16) {
  return NewImageTagList(TagList{{IMG_Width, width}, {IMG_Height, height}, {IMG_Depth, depth}});
}

bool AllZero(const Image& image) {
  const size_t rowBytes = size_t(image.Width) * size_t(image.PixelStride());
  for (int y = 0; y < image.Height; ++y) {
    const uint8_t* row = image.GetRowPtr(y);
    for (size_t i = 0; i < rowBytes; ++i)
      if (row[i]) return false;
  }
  return true;
}

TEST_F(ImagePool_, AReusedBlockStartsClearedAsANewOne) {
  SetPrefLong(PREF_ImagePoolMB, 64);
  for (const int depth : {int(DEPTH_Int16), int(DEPTH_Float32)}) {
    Image* first = LargeImage(1100, 640, depth);
    ASSERT_NE(first, nullptr);
    FltPixel p;
    p.R = p.G = p.B = p.A = 0.75f;
    first->Fill(p);
    first->Recycle();
    const size_t pooled = ImagePoolBytes();
    EXPECT_GE(pooled, size_t(1100) * 640 * (depth == DEPTH_Int16 ? 8 : 16));
    // Narrower rows in a block of the same length: the old pixels lie under other columns.
    Image* second = LargeImage(1000, 700, depth);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ImagePoolBytes(), 0u) << "the freed block was not taken again";
    EXPECT_TRUE(AllZero(*second));
    second->Recycle();
    EmptyImagePool();
  }
}

TEST_F(ImagePool_, SmallImagesAndASwitchedOffPoolKeepNothing) {
  SetPrefLong(PREF_ImagePoolMB, 64);
  Image* small = LargeImage(64, 64);
  ASSERT_NE(small, nullptr);
  small->Recycle();
  EXPECT_EQ(ImagePoolBytes(), 0u);
  SetPrefLong(PREF_ImagePoolMB, 0);
  Image* large = LargeImage(1100, 640);
  ASSERT_NE(large, nullptr);
  large->Recycle();
  EXPECT_EQ(ImagePoolBytes(), 0u);
}

// A thousand renders of a background whose size changes among four, each result kept while the
// next is made (as a chain of tools does), some twice as long: the pool holds at most its cap
// after every render, and a lowered cap is honoured at the next release.
TEST_F(ImagePool_, StaysWithinItsCapAcrossAThousandRendersOfMixedSizes) {
  constexpr long kCapMB = 16;
  SetPrefLong(PREF_ImagePoolMB, kCapMB);
  DovadoTesting::Harness h(64, 64);
  const DovadoTesting::Tool background = h.CreateTool("Background");
  const int sizes[][2] = {{1024, 520}, {1100, 600}, {1300, 700}, {1500, 900}};
  DovadoTesting::Held previous, older;
  uint32_t state = 12345;
  size_t largest = 0;
  for (int render = 0; render < 1000; ++render) {
    state = state * 1664525u + 1013904223u;
    const int* size = sizes[(state >> 16) % 4];
    background.Input("Width").Set(double(size[0]));
    background.Input("Height").Set(double(size[1]));
    DovadoTesting::Held result = h.Render(background, "Output", 1.0);
    ASSERT_TRUE(result.AsImage()) << "render " << render;
    if ((state >> 24) % 3 == 0) older = std::move(previous);
    previous = std::move(result);
    largest = std::max(largest, ImagePoolBytes());
    ASSERT_LE(ImagePoolBytes(), size_t(kCapMB) << 20) << "render " << render;
  }
  EXPECT_GT(largest, 0u) << "the renders never used the pool";
  SetPrefLong(PREF_ImagePoolMB, 6);
  previous.Reset();
  older.Reset();
  h.Doc().ClearCache();
  EXPECT_LE(ImagePoolBytes(), size_t(6) << 20);
}

#if !defined(TALVIX_MALLOC_REPLACED) && defined(__GLIBC__)
int64_t HeapInUse() {
  // Fill this thread's caches of small freed blocks so that they weigh the same every time.
  void* (*const volatile allocate)(size_t) = &std::malloc;
  constexpr int kSizes = 65, kEach = 16;
  void* blocks[kSizes * kEach];
  for (int s = 0; s < kSizes; ++s)
    for (int i = 0; i < kEach; ++i) blocks[s * kEach + i] = allocate(size_t(8 + 16 * s));
  for (void* block : blocks) std::free(block);
  return int64_t(mallinfo2().uordblks);
}
#endif

// The pool keeps its books in a fixed table: filling and emptying it leaves the heap as it was.
TEST_F(ImagePool_, EmptyingThePoolLeavesTheHeapAtItsBaseline) {
#if defined(TALVIX_MALLOC_REPLACED) || !defined(__GLIBC__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#else
  Journal::Enable(false);  // the journal records image creations on the heap
  SetPrefLong(PREF_ImagePoolMB, 64);
  // A warm-up builds whatever the process keeps for good (worker threads, the preference table,
  // what each worker sets up the first time it clears a block from the pool).
  LargeImage(1100, 640)->Recycle();
  LargeImage(1100, 640)->Recycle();
  EmptyImagePool();
  const int64_t before = HeapInUse();
  for (int i = 0; i < 20; ++i) {
    Image* a = LargeImage(1100, 640 + 40 * (i % 4));
    Image* b = LargeImage(1300, 700);
    a->Recycle();
    b->Recycle();
  }
  EXPECT_GT(ImagePoolBytes(), 0u);
  EmptyImagePool();
  EXPECT_EQ(ImagePoolBytes(), 0u);
  EXPECT_LE(HeapInUse() - before, 1024) << "heap grew";
#endif
}

}  // namespace
