// The Loader source: files and sequences, alpha, depth, proxy, fields, and the frame a time shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "DovadoTesting/Harness.h"
#include "HostileFiles.h"
#include "ImageFile.h"
#include "Loader.h"
#include "TempFolder.h"

using namespace Dovado;
using namespace DovadoTesting;

namespace {

// Each row from the top has its own red, so that fields and flips show.
Pixel RowPattern(int x, int y, int height) {
  Pixel p;
  // Alpha rises with x: x = 0 gives 40000 and x = 7 gives 47000, both below 65535.
  p.A = 40000 + uint32_t(x) * 1000;
  // The row at y = height - 1 has red 0, and red grows by 4000 for each row below it. With height
  // 6, y = 5 has 0 and y = 0 has 20000.
  p.R = uint32_t(height - 1 - y) * 4000;
  // Green is a third of alpha, and blue is at most 3500, so neither exceeds alpha.
  p.G = p.A / 3;
  p.B = uint32_t(x) * 500;
  return p;
}

class LoaderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 8, kHeight = 6;

  void SetUp() override {
    // Loader::Enter must succeed before any Loader tool can be created. Each test writes the
    // source to disk itself, under the name it needs.
    ASSERT_TRUE(Loader::Enter());
    m_Source = MakeImage(kWidth, kHeight, [](int x, int y) { return RowPattern(x, y, kHeight); });
  }
  void TearDown() override {
    // m_Source is a raw pointer, not an ImagePtr, so it is recycled here by hand.
    if (m_Source) m_Source->Recycle();
  }

  std::string WriteSource(const std::string& name) {
    std::string error;
    // The file is placed inside the test's own temporary folder.
    const std::string path = m_Folder / name;
    EXPECT_TRUE(WriteImageFile(*m_Source, path, error)) << error;
    return path;
  }
  Operator* MakeLoader(const std::string& file) {
    std::string error;
    Operator* loader = m_Doc.CreateTool(Loader::ClassID, "ld", &error);
    EXPECT_NE(loader, nullptr) << error;
    if (loader) Set(loader, "File", file);
    return loader;
  }
  void Set(Operator* tool, const char* input, const std::string& text) {
    AutoText value(text.c_str());
    m_Doc.SetValue(tool->FindInput(input), value);
  }
  void Set(Operator* tool, const char* input, double number) {
    AutoNumber value(number);
    m_Doc.SetValue(tool->FindInput(input), value);
  }
  // Held owns the rendered result. It tests false when the render failed, and the
  // EXPECT_FALSE(Render(...)) checks rely on that.
  Held Render(Operator* tool, double time, const RenderOptions& options = RenderOptions()) {
    return Held(m_Doc.Render(tool, "Output", time, options));
  }

  HostTests::TempFolder m_Folder;
  DovadoDoc m_Doc;
  Image* m_Source = nullptr;
};

TEST_F(LoaderTest, PngKeepsPixelsPremultipliedAndTakesTheDepthAsked) {
  Operator* loader = MakeLoader(WriteSource("a.png"));
  Held image = Render(loader, 1.0);
  ASSERT_NE(image.AsImage(), nullptr) << m_Doc.GetLastError();
  EXPECT_FALSE(image.AsImage()->IsFloat());
  // Straight 16-bit values on disk come back within one code of the premultiplied original.
  EXPECT_EQ(CompareImages(image.AsImage(), m_Source, 1.0), "");

  // Depth 2 asks for a float image. The tolerance is 1.5 sixteen-bit codes, expressed in float
  // units.
  Set(loader, "Depth", 2.0);
  Held asFloat = Render(loader, 1.0);
  ASSERT_NE(asFloat.AsImage(), nullptr);
  EXPECT_TRUE(asFloat.AsImage()->IsFloat());
  EXPECT_EQ(CompareImages(asFloat.AsImage(), m_Source, 1.5 / 65535.0), "");
}

TEST_F(LoaderTest, ExrIsFloatUnlessIntIsAsked) {
  Operator* loader = MakeLoader(WriteSource("a.exr"));
  Held image = Render(loader, 1.0);
  ASSERT_NE(image.AsImage(), nullptr) << m_Doc.GetLastError();
  EXPECT_TRUE(image.AsImage()->IsFloat());
  // Depth 1 asks for integers, and these must match the source exactly (tolerance 0).
  Set(loader, "Depth", 1.0);
  Held asInt = Render(loader, 1.0);
  ASSERT_NE(asInt.AsImage(), nullptr);
  EXPECT_FALSE(asInt.AsImage()->IsFloat());
  EXPECT_EQ(CompareImages(asInt.AsImage(), m_Source, 0.0), "");
}

TEST_F(LoaderTest, ProxyScalesDownAndRecordsTheFullSize) {
  Operator* loader = MakeLoader(WriteSource("a.png"));
  RenderOptions options;
  // Proxy 2 halves each side, so 8 x 6 becomes 4 x 3, while IMG_FullWidth and IMG_FullHeight keep
  // 8 and 6.
  options.Proxy = 2;
  Held image = Render(loader, 1.0, options);
  ASSERT_NE(image.AsImage(), nullptr) << m_Doc.GetLastError();
  EXPECT_EQ(image.AsImage()->Width, kWidth / 2);
  EXPECT_EQ(image.AsImage()->Height, kHeight / 2);
  EXPECT_EQ(image.AsImage()->GetAttrs().GetInt(IMG_FullWidth), kWidth);
  EXPECT_EQ(image.AsImage()->GetAttrs().GetInt(IMG_FullHeight), kHeight);
  // A full-size render must not carry the full-size attributes that the earlier proxy render set.
  Held full = Render(loader, 1.0);
  ASSERT_NE(full.AsImage(), nullptr);
  EXPECT_FALSE(full.AsImage()->GetAttrs().Has(IMG_FullWidth));
}

TEST_F(LoaderTest, FieldsTakeEveryOtherRowFromTheTop) {
  Operator* loader = MakeLoader(WriteSource("a.png"));
  for (const int field : {1, 2}) {
    RenderOptions options;
    // Each field holds 3 of the 6 rows, and IMG_Field stores the field number minus one.
    options.Field = field;
    Held image = Render(loader, 1.0, options);
    ASSERT_NE(image.AsImage(), nullptr) << m_Doc.GetLastError();
    ASSERT_EQ(image.AsImage()->Height, kHeight / 2);
    EXPECT_EQ(image.AsImage()->GetAttrs().GetInt(IMG_Field, -1), field - 1);
    const int fieldHeight = kHeight / 2;
    for (int k = 0; k < fieldHeight; ++k) {  // k-th row of the field from the top
      // Row k from the top of the field sits at y = fieldHeight - 1 - k. For example, field 1, k =
      // 1 expects red 8000 (source row 2 from the top), and field 2, k = 1 expects 12000 (row 3).
      const Pixel p = ReadPixel(image.AsImage(), 0, fieldHeight - 1 - k);
      EXPECT_NEAR(double(p.R), double((field - 1 + 2 * k) * 4000), 1.0) << "field " << field << " row " << k;
    }
  }
}

// The second field of a one-row image has no rows: the request says so.
TEST_F(LoaderTest, AnEmptyFieldFailsSayingSo) {
  Image* row = MakeImage(4, 1, [](int x, int) { return RowPattern(x, 0, 1); });
  std::string error;
  ASSERT_TRUE(WriteImageFile(*row, m_Folder / "row.png", error)) << error;
  row->Recycle();
  Operator* loader = MakeLoader(m_Folder / "row.png");
  RenderOptions options;
  options.Field = 1;
  // Field 1 of a one-row image holds that single row.
  EXPECT_TRUE(Render(loader, 1.0, options)) << m_Doc.GetLastError();
  options.Field = 2;
  EXPECT_FALSE(Render(loader, 1.0, options));
  EXPECT_NE(m_Doc.GetLastError().find("row.png: field 2 is empty: the image has only 1 row"), std::string::npos)
      << m_Doc.GetLastError();
}

// A FIFO as the file fails at once instead of waiting for a writer.
TEST_F(LoaderTest, AFifoIsNoFile) {
  const HostTests::WatchedFifo fifo(m_Folder / "pipe.png");
  ASSERT_TRUE(fifo.Made());
  Operator* loader = MakeLoader(m_Folder / "pipe.png");
  EXPECT_FALSE(Render(loader, 1.0));
  EXPECT_NE(m_Doc.GetLastError().find("pipe.png: not a file"), std::string::npos) << m_Doc.GetLastError();
  EXPECT_FALSE(fifo.Blocked());
}

TEST_F(LoaderTest, SequenceShowsFrameOfTimeAndNothingOutsideItsRange) {
  for (const char* name : {"s.0001.png", "s.0002.png", "s.0003.png"}) WriteSource(name);
  // The %04d in the name stands for the frame number, padded to four digits, so frame 1 reads
  // s.0001.png.
  Operator* loader = MakeLoader(m_Folder / "s.%04d.png");
  struct Case {
    double Time;
    bool Image;
  };
  // Frames 1..3 are on disk. A time a little past or before a whole frame still means it.
  for (const Case& c : {Case{1.0, true}, Case{2.0001, true}, Case{2.9995, true}, Case{0.5, false}, Case{4.0, false},
                        Case{1e10, false}}) {
    Held image = Render(loader, c.Time);
    EXPECT_EQ(image.AsImage() != nullptr, c.Image) << "time " << c.Time;
    // A time outside the frames on disk yields no image but also sets no error: it is an empty
    // result, not a failure.
    EXPECT_EQ(m_Doc.GetLastError(), "") << "time " << c.Time;
  }
  // Once the range is narrowed to frame 2 alone, time 1 shows nothing even though s.0001.png
  // exists.
  Set(loader, "FirstFrame", 2.0);
  Set(loader, "LastFrame", 2.0);
  EXPECT_FALSE(Render(loader, 1.0));
  EXPECT_TRUE(Render(loader, 2.0));
  // A frame the range promises but the disk lacks is an error naming that file.
  Set(loader, "LastFrame", 5.0);
  EXPECT_FALSE(Render(loader, 4.0));
  EXPECT_NE(m_Doc.GetLastError().find("s.0004.png"), std::string::npos) << m_Doc.GetLastError();
}

TEST_F(LoaderTest, UnreadableFilesFailTheRequestNamingTheFile) {
  const std::string whole = WriteSource("whole.png");
  const auto size = std::filesystem::file_size(whole);
  std::filesystem::copy_file(whole, m_Folder / "cut.png");
  // cut.png is the first half of a valid file, text.png has an image name but holds text, and
  // missing.png is never written. Each one must fail with its own name in the error.
  std::filesystem::resize_file(m_Folder / "cut.png", size / 2);
  m_Folder.Write("text.png", "not an image at all");
  for (const char* name : {"cut.png", "text.png", "missing.png"}) {
    Operator* loader = MakeLoader(m_Folder / name);
    EXPECT_FALSE(Render(loader, 1.0)) << name;
    EXPECT_NE(m_Doc.GetLastError().find(name), std::string::npos) << m_Doc.GetLastError();
    // Each loader is deleted before the next one is made, so only one loader is in the document at
    // a time.
    m_Doc.DeleteTool(loader);
  }
  // An empty File input fails with "no file" rather than with an error about some path.
  Operator* empty = MakeLoader("");
  EXPECT_FALSE(Render(empty, 1.0));
  EXPECT_NE(m_Doc.GetLastError().find("no file"), std::string::npos) << m_Doc.GetLastError();
}

}  // namespace
