// OpenEXR files while memory runs out: every allocation of a write and of a read failing in turn,
// and the library's compression failing at every block in turn (zlib's compress2, which fails
// when zlib finds no memory, out of reach of the host's operator new). A write either makes the
// whole file or says why and leaves the file that was at its path as it was, with no temporary
// file beside it; a read gives the whole image or says that memory ran out. Several workers run,
// so that reads go in bands and writes convert rows in parallel.
// In this program because it replaces the global operator new (WatchedAllocator); compress2 is
// replaced here too, passing every call on to zlib unless a test arms it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <Dovado/Dovado.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ImageFile.h"
#include "WatchedAllocator.h"

namespace {

std::atomic<int> g_CompressCalls{0};
std::atomic<int> g_FailCompressAt{0};  // 0: none fails

}  // namespace

// The library's block compression, failing as zlib does when it cannot allocate its state.
extern "C" int compress2(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen, int level) {
  using Compress = int (*)(Bytef*, uLongf*, const Bytef*, uLong, int);
  static const auto zlib = reinterpret_cast<Compress>(dlsym(RTLD_NEXT, "compress2"));
  const int call = ++g_CompressCalls;
  if (call == g_FailCompressAt.load()) {
    *destLen = 0;
    return Z_MEM_ERROR;
  }
  return zlib(dest, destLen, source, sourceLen, level);
}

namespace {

namespace fs = std::filesystem;
using namespace Dovado;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct ImageDeleter {
  void operator()(Image* image) const {
    if (image) image->Recycle();
  }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// 64 x 300 float pixels, with normals when asked: 19 blocks of 16 lines in the file.
ImagePtr Picture(bool normals) {
  TagList tags{TagItem(IMG_Width, 64), TagItem(IMG_Height, 300), TagItem(IMG_Depth, DEPTH_Float32)};
  if (normals)
    for (const int channel : {CHAN_NORMX, CHAN_NORMY, CHAN_NORMZ}) tags.Add(IMG_Channel, channel);
  ImagePtr image(NewImageTagList(tags));
  for (int y = 0; y < image->Height; ++y)
    for (int x = 0; x < image->Width; ++x) {
      FltPixel p;
      p.R = float(x) / 64.0f;
      p.G = float(y % 37) * 0.125f;
      p.B = float((x * y) % 11);
      p.A = 1.0f - float(y) / 600.0f;
      p.NormX = float(x - y);
      image->SetPixel(x, y, p);
    }
  return image;
}

bool SamePixels(const Image& a, const Image& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.GetExtraChannels() != b.GetExtraChannels()) return false;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x) {
      FltPixel p, q;
      a.GetPixel(x, y, p);
      b.GetPixel(x, y, q);
      if (p.R != q.R || p.G != q.G || p.B != q.B || p.A != q.A || p.NormX != q.NormX || p.NormY != q.NormY ||
          p.NormZ != q.NormZ)
        return false;
    }
  return true;
}

class ExrAllocation : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SetWorkerCount(4);
    m_Folder = fs::temp_directory_path() / ("talvix-exr-alloc-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder / "out");
  }
  void TearDown() override {
    fs::remove_all(m_Folder);
    SetWorkerCount(0);
  }

  // The file of an earlier run at the target: a small image of another size.
  std::string PutOlderFile() {
    std::string error;
    ImagePtr older(NewImageTagList(TagList{TagItem(IMG_Width, 5), TagItem(IMG_Height, 3), TagItem(IMG_Depth, DEPTH_Float32)}));
    EXPECT_TRUE(WriteImageFile(*older, Target(), error)) << error;
    return ReadWhole(Target());
  }
  std::string Target() const { return (m_Folder / "out" / "picture.exr").string(); }
  int FilesInOut() const {
    return int(std::distance(fs::directory_iterator(m_Folder / "out"), fs::directory_iterator()));
  }

  fs::path m_Folder;
};

bool SaysMemory(const std::string& error) {
  return error.find("out of memory") != std::string::npos || error.find("not enough memory") != std::string::npos;
}

// The readers and writers may also let std::bad_alloc out, as when a message of their own finds
// no memory; their callers report it. Here it counts as a message about memory.
bool Write(const Image& image, const std::string& path, std::string& error) {
  try {
    return WriteImageFile(image, path, error);
  } catch (const std::bad_alloc&) {
    error = "out of memory (thrown)";
    return false;
  }
}

Image* Read(const std::string& path, std::string& error) {
  try {
    return ReadImageFile(path, error);
  } catch (const std::bad_alloc&) {
    error = "out of memory (thrown)";
    return nullptr;
  }
}

TEST_P(ExrAllocation, AWriteRunningOutOfMemoryLeavesTheOlderFileAndNoOther) {
  const ImagePtr image = Picture(GetParam());
  std::string error;
  const std::string wholePath = (m_Folder / "whole.exr").string();
  ASSERT_TRUE(WriteImageFile(*image, wholePath, error)) << error;
  const std::string whole = ReadWhole(wholePath);
  std::string older = PutOlderFile();
  const std::string target = Target();
  int failed = 0, faults = 0;
  for (long k = 1; faults < 5; ++k) {
    WatchedAllocator::Arm(k);
    const bool written = Write(*image, target, error);
    WatchedAllocator::Disarm();
    const std::string at = "allocation " + std::to_string(k) + ": ";
    if (written) {
      const bool same = ReadWhole(Target()) == whole;
      EXPECT_TRUE(same) << at << "wrote another file";
      faults += !same;
      older = PutOlderFile();
    } else {
      ++failed;
      const bool clean = SaysMemory(error) && ReadWhole(Target()) == older && FilesInOut() == 1;
      EXPECT_TRUE(clean) << at << "said \"" << error << "\", " << FilesInOut() << " files left, the older one "
                         << (ReadWhole(Target()) == older ? "kept" : "changed");
      faults += !clean;
    }
    if (WatchedAllocator::Counted() < k) break;  // the write never reached the failing allocation
  }
  EXPECT_GT(failed, 10);
}

TEST_P(ExrAllocation, AReadRunningOutOfMemoryGivesTheWholeImageOrSaysSo) {
  const ImagePtr image = Picture(GetParam());
  std::string error;
  const std::string target = Target();
  ASSERT_TRUE(WriteImageFile(*image, target, error)) << error;
  int failed = 0, faults = 0;
  for (long k = 1; faults < 5; ++k) {
    WatchedAllocator::Arm(k);
    const ImagePtr back(Read(target, error));
    WatchedAllocator::Disarm();
    const std::string at = "allocation " + std::to_string(k) + ": ";
    if (back) {
      const bool same = SamePixels(*back, *image);
      EXPECT_TRUE(same) << at << "read other pixels";
      faults += !same;
    } else {
      ++failed;
      EXPECT_TRUE(SaysMemory(error)) << at << error;
      faults += !SaysMemory(error);
    }
    if (WatchedAllocator::Counted() < k) break;
  }
  EXPECT_GT(failed, 10);
}

// The library takes a block whose compression failed for one still waiting for lines, stops and
// reports nothing; the file it leaves lacks that block and every later one. The last block is
// the case its own count of lines written cannot show. With one worker the file is written in one
// go; with four, in bands whose blocks are compressed in parallel (any of them may be the k-th).
TEST_P(ExrAllocation, ACompressionThatFailsAtAnyBlockLeavesTheOlderFile) {
  const ImagePtr image = Picture(GetParam());
  std::string error;
  g_CompressCalls = 0;
  ASSERT_TRUE(WriteImageFile(*image, Target(), error)) << error;
  const int blocks = g_CompressCalls.load();
  ASSERT_EQ(blocks, 19);
  const std::string says = Target() + ": cannot write OpenEXR file (the library wrote ";
  const std::string why = " of 19 blocks of lines: compressing the next failed, as when memory runs short)";
  for (const int workers : {1, 4}) {
    SetWorkerCount(workers);
    for (int k = 1; k <= blocks; ++k) {
      const std::string older = PutOlderFile(), at = std::to_string(workers) + " workers, block " + std::to_string(k);
      g_CompressCalls = 0;
      g_FailCompressAt = k;
      EXPECT_FALSE(WriteImageFile(*image, Target(), error)) << at;
      g_FailCompressAt = 0;
      if (workers == 1) {
        EXPECT_EQ(error, says + std::to_string(k - 1) + why) << at;
      }
      EXPECT_EQ(error.rfind(says, 0), 0u) << at << ": " << error;
      EXPECT_TRUE(error.size() > why.size() && error.compare(error.size() - why.size(), why.size(), why) == 0)
          << at << ": " << error;
      EXPECT_EQ(ReadWhole(Target()), older) << at;
      EXPECT_EQ(FilesInOut(), 1) << at;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, ExrAllocation, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithNormals" : "Colour");
                         });

}  // namespace
