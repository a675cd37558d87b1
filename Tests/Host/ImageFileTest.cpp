// Image files: PNG and OpenEXR round trips, orientation and alpha on disk, bad files, and the
// guarantee that a failed write leaves no partial file.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <IlmThreadPool.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfTiledOutputFile.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>
#include <vector>

#include "HostileFiles.h"
#include "ImageFile.h"
#include "ImageFileInternal.h"
#include "ImageTestSupport.h"
#include "ThreadsRefused.h"

using namespace Dovado;
using namespace ImageTests;
namespace fs = std::filesystem;

namespace {

class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
    // rather than a string literal. If it fails, the fatal assertion in SetUp keeps the test body
    // from running.
    char pattern[] = "/tmp/dovado-image-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
  }
  // remove_all deletes the directory and everything the test left in it, including subdirectories
  // such as dir.png.
  void TearDown() override { fs::remove_all(m_Dir); }
  // The name is joined onto the test's directory without checking it, so a name like "none/a.png"
  // gives a path whose parent does not exist.
  std::string Path(const std::string& name) const { return (m_Dir / name).string(); }

  // The file is read in binary mode, so comparisons against it are byte for byte.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before
  // the next read.
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Every entry counts, directories included; the tests use this count to show that failed writes
  // leave no temporary files behind.
  int FileCount() const { return int(std::distance(fs::directory_iterator(m_Dir), fs::directory_iterator())); }

  fs::path m_Dir;
};

// 3 x 2: the top row (row 1) differs from the bottom row, with several alphas.
ImagePtr Sample(int depth) {
  // Rows count upward, so y = 1 is the top row. Colour values never exceed alpha, which suggests
  // premultiplied storage.
  ImagePtr image = MakeImage(3, 2, depth);
  image->SetPixel(0, 1, MakePixel(65535, 0, 0, 65535));      // top left: opaque red
  image->SetPixel(1, 1, MakePixel(20000, 10000, 0, 40000));  // semi-transparent
  image->SetPixel(2, 1, MakePixel(0, 0, 0, 0));              // transparent
  image->SetPixel(0, 0, MakePixel(0, 0, 30000, 30000));      // bottom left: half blue
  image->SetPixel(1, 0, MakePixel(1, 2, 3, 65535));
  image->SetPixel(2, 0, MakePixel(65535, 65535, 65535, 65535));
  return image;
}

// Both images are read as FltPixel, so an integer image and its reread can be compared with one
// tolerance in float units. A size mismatch aborts before the loop.
void ExpectNear(const Image& a, const Image& b, double tolerance) {
  ASSERT_EQ(a.Width, b.Width);
  ASSERT_EQ(a.Height, b.Height);
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x) {
      FltPixel p, q;
      a.GetPixel(x, y, p);
      b.GetPixel(x, y, q);
      EXPECT_NEAR(p.R, q.R, tolerance) << x << "," << y;
      EXPECT_NEAR(p.G, q.G, tolerance) << x << "," << y;
      EXPECT_NEAR(p.B, q.B, tolerance) << x << "," << y;
      EXPECT_NEAR(p.A, q.A, tolerance) << x << "," << y;
    }
}

}  // namespace

TEST_F(ImageFiles, Png16RoundTripPremultipliesAndClampsFloat) {
  const ImagePtr image = Sample(DEPTH_Int16);
  std::string error;
  ASSERT_TRUE(WriteImageFile(*image, Path("a.png"), error)) << error;
  const ImagePtr back(ReadImageFile(Path("a.png"), error));
  ASSERT_TRUE(back) << error;
  EXPECT_FALSE(back->IsFloat());
  // Each pixel is un-premultiplied on write and premultiplied again on read, and each step rounds
  // once, so one 16-bit code is the allowed error.
  ExpectNear(*image, *back, 1.0 / 65535 + 1e-7);  // straight alpha on disk costs at most a code

  const ImagePtr flt = MakeImage(2, 1, DEPTH_Float32);
  flt->SetPixel(0, 0, MakeFltPixel(2.0f, -1.0f, 0.5f, 1.0f));
  flt->SetPixel(1, 0, MakeFltPixel(0.25f, 0.5f, 0.0f, 0.5f));
  ASSERT_TRUE(WriteImageFile(*flt, Path("f.png"), error)) << error;
  // The option asks for a float image even though PNG holds integers, so the clamping can be
  // checked on the 0..1 scale.
  const ImagePtr clamped(ReadImageFile(Path("f.png"), error, ImageReadOptions{DEPTH_Float32}));
  ASSERT_TRUE(clamped) << error;
  EXPECT_TRUE(clamped->IsFloat());
  FltPixel p;
  clamped->GetPixel(0, 0, p);
  // Writing clamped 2.0 to 1 and -1.0 to 0. Both ends map exactly, which is why these checks use
  // equality.
  EXPECT_EQ(p.R, 1.0f);
  EXPECT_EQ(p.G, 0.0f);
  EXPECT_NEAR(p.B, 0.5f, 1e-5f);
  clamped->GetPixel(1, 0, p);
  EXPECT_NEAR(p.R, 0.25f, 1e-5f);
  EXPECT_NEAR(p.A, 0.5f, 1e-5f);
}

TEST_F(ImageFiles, PngTopRowFirstAndStraightAlphaOnDisk) {
  // An 8-bit file made independently: top row opaque red, bottom row blue at alpha 128.
  const png_byte rgba[2][2][4] = {{{255, 0, 0, 255}, {255, 0, 0, 255}}, {{0, 0, 255, 128}, {0, 0, 255, 128}}};
  // The simplified libpng API needs a zeroed png_image with its version set before use.
  png_image made;
  std::memset(&made, 0, sizeof made);
  made.version = PNG_IMAGE_VERSION;
  made.width = 2;
  made.height = 2;
  made.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means packed rows. The first array row, red, becomes the file's first row.
  ASSERT_TRUE(png_image_write_to_file(&made, Path("made.png").c_str(), 0, rgba, 0, nullptr));
  std::string error;
  const ImagePtr image(ReadImageFile(Path("made.png"), error));
  ASSERT_TRUE(image) << error;
  Pixel top, bottom;
  // Row 1 in memory is the file's first row, so a bottom-up image puts the file's top row at y =
  // 1.
  image->GetPixel(1, 1, top);
  image->GetPixel(1, 0, bottom);
  EXPECT_EQ(top.R, 65535u);
  EXPECT_EQ(top.A, 65535u);
  EXPECT_EQ(bottom.R, 0u);
  // 8-bit values widen to 16 bits by multiplying by 257, so 128 becomes 32896.
  EXPECT_EQ(bottom.A, 128u * 257u);
  // Premultiplying blue 65535 by alpha 32896/65535 gives 32896 in memory.
  EXPECT_EQ(bottom.B, 128u * 257u) << "premultiplied in memory";

  // Our 8-bit writer, read back independently: first row is the top row, alpha straight.
  const ImagePtr sample = Sample(DEPTH_Int16);
  ASSERT_TRUE(WriteImageFile(*sample, Path("b.png"), error, ImageWriteOptions{8, false, false})) << error;
  png_image read;
  std::memset(&read, 0, sizeof read);
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&read, Path("b.png").c_str()));
  read.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE for a 3 x 2 RGBA 8-bit image is 3 * 2 * 4 = 24 bytes.
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, bytes.data(), 0, nullptr));
  // The middle top pixel holds R 20000, G 10000, A 40000. Un-premultiplied, R is 0.5 and becomes
  // 128, G is 0.25 and becomes 64, and alpha 40000/65535 * 255 ≈ 155.6 becomes 156. The
  // transparent pixel stays all zero.
  const png_byte expectedTop[12] = {255, 0, 0, 255, 128, 64, 0, 156, 0, 0, 0, 0};  // 20000/40000 etc.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(bytes[size_t(i)], expectedTop[i], 1) << i;
  // Bytes 12 and on are the bottom row. Blue 30000 at alpha 30000 is straight 1.0, giving 255, and
  // alpha 30000 * 255 / 65535 ≈ 116.7 becomes 117.
  EXPECT_EQ(bytes[12 + 2], 255) << "bottom-left blue, un-premultiplied";
  EXPECT_EQ(bytes[12 + 3], 117);
}

TEST_F(ImageFiles, ExrRoundTripsFloatExactlyAndHalfClosely) {
  const ImagePtr image = Sample(DEPTH_Float32);
  // The values lie outside 0..1, to show that a float file stores them without clamping.
  image->SetPixel(2, 0, MakeFltPixel(4.5f, -0.125f, 0.333333f, 1.0f));
  std::string error;
  ASSERT_TRUE(WriteImageFile(*image, Path("a.exr"), error)) << error;
  const ImagePtr back(ReadImageFile(Path("a.exr"), error));
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->IsFloat());
  EXPECT_TRUE(SamePixels(*image, *back)) << "float channels and premultiplied values stored as they are";

  // With half floats, 4.5 lies where the spacing is 2^-8 ≈ 0.0039, so rounding can cost up to
  // about 0.00195, just within 2e-3.
  ASSERT_TRUE(WriteImageFile(*image, Path("h.exr"), error, ImageWriteOptions{16, true, false})) << error;
  const ImagePtr half(ReadImageFile(Path("h.exr"), error));
  ASSERT_TRUE(half) << error;
  ExpectNear(*image, *half, 2e-3);
  // Reading the float file as 16-bit clamps 4.5 to 65535 and -0.125 to 0.
  const ImagePtr integer(ReadImageFile(Path("a.exr"), error, ImageReadOptions{DEPTH_Int16}));
  ASSERT_TRUE(integer);
  Pixel p;
  integer->GetPixel(2, 0, p);
  EXPECT_EQ(p.R, 65535u);
  EXPECT_EQ(p.G, 0u);

  // The file's first scan line is the image's top row.
  Imf::InputFile file(Path("a.exr").c_str());
  const Imath::Box2i window = file.header().dataWindow();
  std::vector<float> red(6);
  Imf::FrameBuffer frame;
  // Slice::Make offsets the base by the data window, so red[0] is the window's first pixel. With
  // three floats per row, red[0] is the top left pixel and red[5] is the last scan line's
  // rightmost pixel.
  frame.insert("R", Imf::Slice::Make(Imf::FLOAT, red.data(), window, sizeof(float), 3 * sizeof(float)));
  file.setFrameBuffer(frame);
  file.readPixels(window.min.y, window.max.y);
  EXPECT_EQ(red[0], 1.0f);
  // The last scan line is the bottom row of memory, so red[5] is pixel (2, 0), the one set to 4.5.
  EXPECT_EQ(red[5], 4.5f);
}

// Normals travel through OpenEXR as "N.X", "N.Y", "N.Z" and appear in the text dump.
TEST_F(ImageFiles, NormalChannelsRoundTripThroughExrAndTheTextDump) {
  // The image is asked for the three normal channels on top of R, G, B and A. Pixel 0 keeps its
  // zero values.
  const ImagePtr image = MakeImage(2, 1, DEPTH_Float32, {CHAN_NORMX, CHAN_NORMY, CHAN_NORMZ});
  FltPixel p = MakeFltPixel(0.25f, 0.5f, 0.75f, 1.0f);
  p.NormX = 1.0f; p.NormY = -0.5f; p.NormZ = 0.125f;
  image->SetPixel(1, 0, p);
  std::string error;
  ASSERT_TRUE(WriteImageFile(*image, Path("n.exr"), error)) << error;
  {
    Imf::InputFile file(Path("n.exr").c_str());
    for (const char* name : {"N.X", "N.Y", "N.Z"}) EXPECT_TRUE(file.header().channels().findChannel(name)) << name;
  }
  const ImagePtr back(ReadImageFile(Path("n.exr"), error));
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(SamePixels(*image, *back));
  // Even when the colour is read as 16-bit, normals keep their float values, -0.5 included.
  const ImagePtr integer(ReadImageFile(Path("n.exr"), error, ImageReadOptions{DEPTH_Int16}));
  ASSERT_TRUE(integer) << error;
  Pixel q;
  integer->GetPixel(1, 0, q);
  EXPECT_EQ(q.NormY, -0.5f);
  // Without normals in the file the image has none.
  const ImagePtr plain = Sample(DEPTH_Float32);
  ASSERT_TRUE(WriteImageFile(*plain, Path("p.exr"), error)) << error;
  const ImagePtr plainBack(ReadImageFile(Path("p.exr"), error));
  ASSERT_TRUE(plainBack) << error;
  // A file without normal channels reads back with no extra channels at all.
  EXPECT_TRUE(plainBack->GetExtraChannels().empty());
  // The .txt extension selects the text dump, which lists the extra channels after R G B A.
  ASSERT_TRUE(WriteImageFile(*image, Path("n.txt"), error)) << error;
  EXPECT_EQ(ReadAll(Path("n.txt")),
            "width 2 height 1 depth 7\n"
            "channels R G B A NormX NormY NormZ\n"
            "0 0: 0 0 0 0 0 0 0\n"
            "1 0: 0.25 0.5 0.75 1 1 -0.5 0.125\n");
}

// What a file of the library's own making holds at (x, y) of its data window, channel c
// (R, G, B, A, Y, N.X, N.Y, N.Z).
float FileValue(int x, int y, int c) { return float(x) * 0.25f - float(y) * 3.0f + float(c) * 1000.0f + float((x ^ y) & 7); }

// Each case picks a compression, scan lines or tiles, and which of the eight channel names the
// file holds.
struct LibraryFileCase {
  const char* Name;
  Imf::Compression Compression;
  bool Tiled;
  std::vector<const char*> Channels;
};

// A file with the data window (3, -5) - (39, 295) written by the library itself.
void WriteLibraryFile(const std::string& path, const LibraryFileCase& c) {
  // The data window starts at (3, -5), so reading must subtract the origin, including a negative
  // y. This gives 37 x 301 pixels.
  const Imath::Box2i window(Imath::V2i(3, -5), Imath::V2i(39, 295));
  const int width = window.max.x - window.min.x + 1, height = window.max.y - window.min.y + 1;
  Imf::Header header(window, window);
  header.compression() = c.Compression;
  const std::vector<const char*> all = {"R", "G", "B", "A", "Y", "N.X", "N.Y", "N.Z"};
  std::vector<std::vector<float>> planes;
  Imf::FrameBuffer frame;
  for (const char* name : c.Channels) {
    // The channel's position in the list of all names becomes FileValue's c, so every channel
    // holds distinct values.
    const int index = int(std::find_if(all.begin(), all.end(), [&](const char* n) { return std::strcmp(n, name) == 0; }) -
                          all.begin());
    // The outer vector may reallocate, but moving an inner vector keeps its buffer, so slices
    // inserted earlier still point at live data.
    planes.emplace_back(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        planes.back()[size_t(y) * size_t(width) + size_t(x)] = FileValue(x + window.min.x, y + window.min.y, index);
    header.channels().insert(name, Imf::Channel(Imf::FLOAT));
    // The y stride is one row of the plane, and the window's origin maps to element 0.
    frame.insert(name, Imf::Slice::Make(Imf::FLOAT, planes.back().data(), window, sizeof(float), size_t(width) * sizeof(float)));
  }
  if (c.Tiled) {
    // Tiles of 16 x 24 do not divide 37 x 301 evenly: the edges get partial tiles, three across
    // and thirteen down.
    header.setTileDescription(Imf::TileDescription(16, 24));
    Imf::TiledOutputFile file(path.c_str(), header);
    file.setFrameBuffer(frame);
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
  } else {
    Imf::OutputFile file(path.c_str(), header);
    file.setFrameBuffer(frame);
    // One call writes all 301 scan lines from the frame buffer.
    file.writePixels(height);
  }
}

// Several workers read bands of blocks in parallel, each with a reader of its own: every
// compression's block height, tiles, luminance and normals land in the right rows.
TEST_F(ImageFiles, ExrReadInBandsGivesEveryRowWhereItBelongs) {
  // The compressions differ in scan lines per block: 1 for none, 16 for ZIP, 32 for PIZ. Bands
  // therefore split blocks differently in each case.
  const std::vector<LibraryFileCase> cases = {
      {"zip", Imf::ZIP_COMPRESSION, false, {"R", "G", "B", "A"}},
      {"none", Imf::NO_COMPRESSION, false, {"R", "G", "B", "A"}},
      {"piz", Imf::PIZ_COMPRESSION, false, {"R", "G", "B", "A", "N.X", "N.Y", "N.Z"}},
      {"luminance", Imf::ZIP_COMPRESSION, false, {"Y"}},
      {"tiled", Imf::ZIP_COMPRESSION, true, {"R", "G", "B", "A"}},
  };
  // The worker count is global, so it is reset at the end of the test.
  for (const int workers : {1, 4, 7}) {
    SetWorkerCount(workers);
    for (const LibraryFileCase& c : cases) {
      const std::string path = Path(std::string(c.Name) + ".exr");
      // Each file is written only in the first pass; the passes with 4 and 7 workers reread the
      // same bytes.
      if (workers == 1) WriteLibraryFile(path, c);
      std::string error;
      const ImagePtr image(ReadImageFile(path, error));
      ASSERT_TRUE(image) << c.Name << ": " << error;
      ASSERT_EQ(image->Width, 37);
      ASSERT_EQ(image->Height, 301);
      // The channel count tells the cases apart: one channel is luminance only, seven is RGBA plus
      // normals.
      const bool luminance = c.Channels.size() == 1, normals = c.Channels.size() == 7;
      int wrong = 0;
      for (int y = 0; y < image->Height && wrong < 5; ++y)
        for (int x = 0; x < image->Width && wrong < 5; ++x) {
          // The image is bottom-up. For example, y = 0 reads fileY = 301 - 1 - 0 - 5 = 295, the
          // window's last row.
          const int fileX = x + 3, fileY = image->Height - 1 - y - 5;  // the file stores the top row first
          FltPixel p;
          image->GetPixel(x, y, p);
          // Luminance fills R, G and B with Y (index 4) and gives alpha 1. Missing normals read as
          // 0.
          const float expected[7] = {FileValue(fileX, fileY, luminance ? 4 : 0), FileValue(fileX, fileY, luminance ? 4 : 1),
                                     FileValue(fileX, fileY, luminance ? 4 : 2), luminance ? 1.0f : FileValue(fileX, fileY, 3),
                                     normals ? FileValue(fileX, fileY, 5) : 0.0f, normals ? FileValue(fileX, fileY, 6) : 0.0f,
                                     normals ? FileValue(fileX, fileY, 7) : 0.0f};
          const float got[7] = {p.R, p.G, p.B, p.A, p.NormX, p.NormY, p.NormZ};
          for (int i = 0; i < 7; ++i)
            if (got[i] != expected[i]) {
              ADD_FAILURE() << c.Name << ", " << workers << " workers: pixel " << x << "," << y << " value " << i << " is "
                            << got[i] << " instead of " << expected[i];
              // Only the first wrong value of a pixel counts, and the loops stop after five wrong
              // pixels to keep the output short.
              ++wrong;
              break;
            }
        }
    }
  }
  // The worker count is reset so that later tests start from 0.
  SetWorkerCount(0);
}

// Tall images are written in bands: the workers have the library compress the blocks of each band
// into a file of its own in memory, and the blocks are put together under the whole file's header.
// The file is the one the library writes in one go (one worker), byte for byte.
TEST_F(ImageFiles, ExrWrittenInBandsIsTheFileWrittenInOneGo) {
  for (const bool normals : {false, true}) {
    const ImagePtr image = MakeImage(45, 333, DEPTH_Float32, normals ? std::vector<int>{CHAN_NORMX, CHAN_NORMY, CHAN_NORMZ}
                                                                     : std::vector<int>{});
    for (int y = 0; y < image->Height; ++y)
      for (int x = 0; x < image->Width; ++x) {
        // Every channel varies with both x and y, so a block placed in the wrong row or band
        // changes the bytes.
        FltPixel p = MakeFltPixel(float(x) / 45.0f, float(y % 17) * 0.3f, float((x * y) % 13), 1.0f - float(y) / 400.0f);
        p.NormY = float(x - y) * 0.01f;
        image->SetPixel(x, y, p);
      }
    for (const bool half : {false, true}) {
      const ImageWriteOptions options{16, half, false};
      std::string error, once;
      for (const int workers : {1, 3, 8}) {
        SetWorkerCount(workers);
        const std::string path = Path("w" + std::to_string(workers) + ".exr");
        ASSERT_TRUE(WriteImageFile(*image, path, error, options)) << error;
        const std::string bytes = ReadAll(path);
        // Workers 1 comes first in the list, so the single-worker bytes are stored before any
        // comparison.
        if (workers == 1) once = bytes;
        else EXPECT_EQ(bytes, once) << workers << " workers, normals " << normals << ", half " << half;
        const ImagePtr back(ReadImageFile(path, error));
        ASSERT_TRUE(back) << error;
        // Half floats lose precision, so exact pixels are expected only for full floats.
        if (!half) {
          EXPECT_TRUE(SamePixels(*image, *back));
        }
      }
    }
  }
  SetWorkerCount(0);
}

// The library's tasks run on the thread that hands them over; one that lets an exception out (as
// the library's do when even storing the message of a failure runs out of memory) neither ends
// the program nor leaves its group waiting for ever.
TEST_F(ImageFiles, ALibraryTaskThatFailsEndsNeitherTheProgramNorItsGroup) {
  std::string error;
  ASSERT_TRUE(WriteImageFile(*Sample(DEPTH_Float32), Path("a.exr"), error)) << error;  // the host's runner is in place
  struct Throwing : IlmThread::Task {
    explicit Throwing(IlmThread::TaskGroup* group) : Task(group) {}
    // The exception escapes execute(); the test needs the pool to survive it.
    void execute() override { throw std::bad_alloc(); }
  };
  int ran = 0;
  struct Counting : IlmThread::Task {
    Counting(IlmThread::TaskGroup* group, int& ran) : Task(group), m_Ran(ran) {}
    void execute() override { ++m_Ran; }
    // The counter lives outside the task, so it can be checked after the pool has deleted the
    // task.
    int& m_Ran;
  };
  {
    IlmThread::TaskGroup group;
    // The global pool takes ownership of each task and deletes it after execution.
    IlmThread::ThreadPool::addGlobalTask(new Throwing(&group));
    IlmThread::ThreadPool::addGlobalTask(new Counting(&group, ran));
  }  // waits for the group
  // The task after the throwing one still ran.
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(IlmThread::ThreadPool::globalThreadPool().numThreads(), 0) << "the library runs no threads of its own";
  const ImagePtr back(ReadImageFile(Path("a.exr"), error));
  EXPECT_TRUE(back) << error;
}

// Workers that cannot start are no fault of the file: the message names them, not the file.
TEST_F(ImageFiles, ExrReadWithoutWorkersNamesThemAndNotTheFile) {
  std::string error;
  ASSERT_TRUE(WriteImageFile(*Sample(DEPTH_Float32), Path("a.exr"), error)) << error;
  {
    // While this object exists, starting threads fails, so asking for 3 workers throws
    // system_error.
    const HostTests::ThreadsRefused refused;
    EXPECT_THROW(SetWorkerCount(3), std::system_error);
    EXPECT_EQ(ReadImageFile(Path("a.exr"), error), nullptr);
    // Calling rfind with position 0 checks that the error begins with the path and the worker
    // message.
    EXPECT_EQ(error.rfind(Path("a.exr") + ": cannot read the OpenEXR file (cannot start 3 worker threads: ", 0), 0u)
        << error;
    EXPECT_FALSE(WriteImageFile(*Sample(DEPTH_Float32), Path("b.exr"), error));
    EXPECT_EQ(error.rfind(Path("b.exr") + ": cannot write OpenEXR file (cannot start 3 worker threads: ", 0), 0u)
        << error;
  }
  // Once threads are allowed again, the same file reads normally, so it was never at fault.
  const ImagePtr back(ReadImageFile(Path("a.exr"), error));
  EXPECT_TRUE(back) << error;
  SetWorkerCount(0);
}

TEST_F(ImageFiles, BadFilesGiveACleanErrorNamingTheFile) {
  const ImagePtr image = Sample(DEPTH_Int16);
  std::string error;
  ASSERT_TRUE(WriteImageFile(*image, Path("good.png"), error));
  ASSERT_TRUE(WriteImageFile(*MakeImage(64, 64, DEPTH_Float32), Path("good.exr"), error));
  // The good files supply real headers to cut short or follow with noise.
  const std::string png = ReadAll(Path("good.png")), exr = ReadAll(Path("good.exr"));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.png", ""},
      {"text.png", "not an image at all"},
      {"cut.png", png.substr(0, png.size() / 2)},
      {"header.png", png.substr(0, 20)},
      {"noise.png", png.substr(0, 8) + std::string(200, '\x5a')},
      {"cut.exr", exr.substr(0, exr.size() / 2)},
      {"header.exr", exr.substr(0, 12)},
      {"noise.exr", exr.substr(0, 4) + std::string(300, '\x07')},
  };
  for (const auto& c : cases) {
    WriteAll(Path(c.name), c.bytes);
    error.clear();
    // The raw pointer is given back with Recycle if a read wrongly succeeds.
    Image* read = ReadImageFile(Path(c.name), error);
    EXPECT_EQ(read, nullptr) << c.name;
    if (read) read->Recycle();
    // The error must contain the full path, not just the file name.
    EXPECT_NE(error.find(Path(c.name)), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_EQ(ReadImageFile(Path("missing.png"), error), nullptr);
  EXPECT_NE(error.find("missing.png"), std::string::npos);
}

// A header may claim any size: beyond the host's limits the read fails naming the size before
// anything of that size is allocated (a few hundred bytes claiming gigabytes); within them a file
// without the data fails as corrupt.
TEST_F(ImageFiles, ClaimedSizesBeyondTheLimitsFailNamingTheSize) {
  // The limits object sets 32768 pixels a side and 100000000 pixels in all for this scope.
  const HostTests::ImageLimits limits(32768, 100000000);
  std::string error;
  ASSERT_TRUE(WriteImageFile(*Sample(DEPTH_Int16), Path("small.png"), error)) << error;
  ASSERT_TRUE(WriteImageFile(*Sample(DEPTH_Float32), Path("small.exr"), error)) << error;
  const std::string png = ReadAll(Path("small.png")), exr = ReadAll(Path("small.exr"));
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {"area.png", HostTests::PngClaiming(png, 20000, 20000), "20000 x 20000 pixels has more than 100000000 pixels"},
      {"wide.png", HostTests::PngClaiming(png, 40000, 1), "40000 x 1 pixels is larger than 32768 pixels a side"},
      {"high.png", HostTests::PngClaiming(png, 1, 900000), "1 x 900000 pixels is larger than 32768 pixels a side"},
      {"area.exr", HostTests::ExrClaiming(exr, 14000, 14000), "14000 x 14000 pixels has more than 100000000 pixels"},
      {"wide.exr", HostTests::ExrClaiming(exr, 40000, 1), "40000 x 1 pixels is larger than 32768 pixels a side"},
      {"attribute.exr", HostTests::ExrAttributeClaiming(exr, "lineOrder", 0x7FFFFFF0), "claims 2147483632 bytes"},
      {"chunks.exr", HostTests::ExrWithAttribute(exr, "chunkCount", "int", std::string("\xff\xff\xff\x0f", 4)),
       "\"chunkCount\" claims 2147483640 bytes"},
      {"preview.exr", HostTests::ExrWithAttribute(exr, "preview", "preview", std::string("\0\x10\0\0\0\x10\0\0", 8)),
       "\"preview\" claims 67108864 bytes"},
      {"within.png", HostTests::PngClaiming(png, 300, 300), "corrupt or truncated PNG"},
      {"within.exr", HostTests::ExrClaiming(exr, 300, 300), "OpenEXR file"},
  };
  // The EXR cases rely on locating the data window in the written file; this checks that it can be
  // found.
  ASSERT_NE(HostTests::ExrDataWindowAt(exr), std::string::npos);
  for (const auto& c : cases) {
    // Each failure message is tagged with the case name.
    SCOPED_TRACE(c.Name);
    WriteAll(Path(c.Name), c.Bytes);
    error.clear();
    const ImagePtr read(ReadImageFile(Path(c.Name), error));
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(Path(c.Name) + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
  }
}

// Only regular files are read: a FIFO would block the reader for ever, a folder has no image.
TEST_F(ImageFiles, OnlyRegularFilesAreRead) {
  // The FIFO records whether anyone opened it for reading and blocked.
  const HostTests::WatchedFifo fifo(Path("pipe.png"));
  ASSERT_TRUE(fifo.Made());
  fs::create_directory(Path("folder.exr"));
  for (const char* name : {"pipe.png", "folder.exr"}) {
    std::string error;
    EXPECT_EQ(ReadImageFile(Path(name), error), nullptr);
    // Both kinds of path give exactly the same message.
    EXPECT_EQ(error, Path(name) + ": not a file");
  }
  EXPECT_FALSE(fifo.Blocked());
}

// OpenEXR files hold pixel aspects from 1e-6 to 1e6; others fail cleanly, releasing everything.
TEST_F(ImageFiles, ExrRefusesPixelAspectsItCannotStore) {
  std::string error;
  // These scales lie below 1e-6 or above 1e6.
  for (const double xScale : {1e-300, 1e-7, 2e6}) {
    const ImagePtr image = Sample(DEPTH_Float32);
    image->XScale = xScale;
    EXPECT_FALSE(WriteImageFile(*image, Path("a.exr"), error)) << xScale;
    EXPECT_NE(error.find("pixel aspect"), std::string::npos) << error;
    // PNG ignores the aspect, so the same image writes successfully there.
    EXPECT_TRUE(WriteImageFile(*image, Path("a.png"), error)) << error;  // PNG stores no aspect
  }
  // Only a.png exists: none of the refused EXR writes left a file.
  EXPECT_EQ(FileCount(), 1);
  const ImagePtr image = Sample(DEPTH_Float32);
  // Both ends of the range are inclusive and are accepted.
  for (const double xScale : {1e-6, 1e6}) {
    image->XScale = xScale;
    EXPECT_TRUE(WriteImageFile(*image, Path("b.exr"), error)) << error;
  }
}

TEST_F(ImageFiles, FailedWritesLeaveNoPartialFile) {
  const ImagePtr image = Sample(DEPTH_Int16);
  std::string error;
  ASSERT_TRUE(WriteImageFile(*image, Path("keep.png"), error));
  const std::string before = ReadAll(Path("keep.png"));
  fs::create_directory(Path("dir.png"));
  fs::create_directory(Path("dir.exr"));
  // The count covers keep.png and the two directories.
  const int files = FileCount();

  EXPECT_FALSE(WriteImageFile(*image, Path("dir.png"), error));  // a directory cannot be replaced
  EXPECT_NE(error.find("dir.png"), std::string::npos);
  EXPECT_FALSE(WriteImageFile(*image, Path("dir.exr"), error));
  // Here the parent directory does not exist.
  EXPECT_FALSE(WriteImageFile(*image, Path("none/a.png"), error));
  // An unknown extension is refused.
  EXPECT_FALSE(WriteImageFile(*image, Path("a.tiff"), error));
  // A 12-bit PNG is refused, and keep.png must survive untouched.
  EXPECT_FALSE(WriteImageFile(*image, Path("keep.png"), error, ImageWriteOptions{12, false, false}));
  EXPECT_EQ(FileCount(), files) << "no temporary files left behind";
  EXPECT_EQ(ReadAll(Path("keep.png")), before);

  // A successful write replaces the file.
  ASSERT_TRUE(WriteImageFile(*MakeImage(5, 5), Path("keep.png"), error));
  const ImagePtr replaced(ReadImageFile(Path("keep.png"), error));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->Width, 5);
  // The new file must be readable by others.
  EXPECT_EQ(fs::status(Path("keep.png")).permissions() & fs::perms::others_read, fs::perms::others_read);
}

// A full disk (/dev/full) is named as such, whether libpng meets it while writing rows (a picture
// larger than the stream's buffer) or only when the stream is flushed at the end.
TEST_F(ImageFiles, PngOnAFullDiskSaysNoSpaceIsLeft) {
  // Writes to /dev/full fail with ENOSPC.
  FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  ImagePtr noisy = MakeImage(256, 256, DEPTH_Int16);
  uint32_t seed = 12345;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // A linear congruential sequence gives noise that compresses poorly, so the PNG outgrows the
      // stream's buffer and fails while rows are written.
      seed = seed * 1664525u + 1013904223u;
      noisy->SetPixel(x, y, MakePixel(seed >> 16, seed & 0xFFFF, (seed >> 8) & 0xFFFF, 65535));
    }
  const ImagePtr small = Sample(DEPTH_Int16);
  for (const Image* image : {noisy.get(), small.get()}) {
    std::string error;
    // Only the name passed in appears in the message; the stream is the one opened above.
    EXPECT_FALSE(Dovado::ImageFiles::WritePngStream(*image, full, "full.png", ImageWriteOptions(), error));
    EXPECT_NE(error.find("full.png: "), std::string::npos) << error;
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // clearerr resets the stream's error flag, so the small image meets the full disk anew rather
    // than an error left over from the first write.
    std::clearerr(full);
  }
  std::fclose(full);
}

TEST_F(ImageFiles, TextDumpListsEveryPixelTopRowFirst) {
  const ImagePtr image = MakeImage(2, 2, DEPTH_Int16, {CHAN_VELX});
  Pixel p = MakePixel(1, 2, 3, 4);
  p.VelX = 0.5f;
  // Pixel (0, 1) is the top left, so it is listed first.
  image->SetPixel(0, 1, p);
  std::string error;
  ASSERT_TRUE(WriteImageFile(*image, Path("d.txt"), error)) << error;
  EXPECT_EQ(ReadAll(Path("d.txt")),
            "width 2 height 2 depth 6\n"
            "channels R G B A VelX\n"
            "0 1: 1 2 3 4 0.5\n"
            "1 1: 0 0 0 0 0\n"
            "0 0: 0 0 0 0 0\n"
            "1 0: 0 0 0 0 0\n");
  const ImagePtr flt = MakeImage(1, 1, DEPTH_Float32);
  flt->SetPixel(0, 0, MakeFltPixel(0.1f, 1.0f, 2.0f, 0.0f));
  ASSERT_TRUE(WriteImageFile(*flt, Path("f.txt"), error));
  // Floats are printed with nine significant digits, so 0.1f appears as 0.100000001.
  EXPECT_EQ(ReadAll(Path("f.txt")), "width 1 height 1 depth 7\nchannels R G B A\n0 0: 0.100000001 1 2 0\n");
}
