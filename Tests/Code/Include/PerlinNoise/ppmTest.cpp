// The P6 file: the written bytes, reading back, the header's line rules, and seeded mutations of a
// valid file that must each end in a consistent image or a failure that leaves the object as it was.
#include "PerlinNoise/ppm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

namespace {

// Serializes through the stream overload and fails the test if the write reports an error.
std::string Written(ppm& image) {
  std::ostringstream out;
  EXPECT_TRUE(image.write(out));
  return out.str();
}

ppm Quiet() {
  ppm p;
  // Setting the message stream to null keeps failed reads in these tests silent.
  p.messages = nullptr;
  return p;
}

bool ReadText(ppm& image, const std::string& text) {
  std::istringstream in(text);
  return image.read(in);
}

// A 3 x 2 image with distinct samples.
std::string Sample() {
  // A 3 x 2 image holds 6 pixels. Channels get 10..15, 100..105 and 200..205, so every sample is
  // distinct and a mix-up between channels would show.
  ppm image(3, 2);
  for (uint32_t i = 0; i < image.size; i++) {
    image.red[i] = uint8_t(10 + i);
    image.green[i] = uint8_t(100 + i);
    image.blue[i] = uint8_t(200 + i);
  }
  return Written(image);
}

TEST(ppm, SizeConstructorWritesHeaderAndZeros) {
  ppm image(4, 2);
  const std::string bytes = Written(image);
  // The size is the 11-byte header plus 4 * 2 * 3 = 24 zero sample bytes.
  ASSERT_EQ(bytes.size(), 35u);
  EXPECT_EQ(bytes.substr(0, 11), "P6\n4 2\n255\n");
  EXPECT_EQ(bytes.substr(11), std::string(24, '\0'));
  ppm empty;
  EXPECT_EQ(empty.size, 0u);
  EXPECT_EQ(Written(empty), "P6\n0 0\n255\n");
  // A pixel count past 32 bits gives an empty image, not a wrapped one.
  ppm huge(65536, 65536);
  EXPECT_EQ(huge.size, 0u);
  EXPECT_TRUE(huge.red.empty());
}

TEST(ppm, FileRoundTrip) {
  const std::string name = ::testing::TempDir() + "talvix_ppm_roundtrip.ppm";
  ppm image = Quiet();
  ASSERT_TRUE(ReadText(image, Sample()));
  ASSERT_TRUE(image.write(name));
  // The path constructor reads the file. Rows and columns must mirror height and width.
  ppm back(name);
  EXPECT_EQ(back.width, 3u);
  EXPECT_EQ(back.height, 2u);
  EXPECT_EQ(back.rows, 2u);
  EXPECT_EQ(back.columns, 3u);
  EXPECT_EQ(back.maxValue, 255u);
  EXPECT_EQ(back.red, image.red);
  EXPECT_EQ(back.green, image.green);
  EXPECT_EQ(back.blue, image.blue);
  std::remove(name.c_str());
  ppm missing = Quiet();
  EXPECT_FALSE(missing.read(name + ".absent"));
  EXPECT_FALSE(missing.write("/nonexistent-dir/x.ppm"));
}

TEST(ppm, HeaderLineRules) {
  // Six bytes are the 2 x 1 pixels at 3 bytes each, appended to every header below.
  const std::string pixels = std::string(6, 'a');
  struct Case {
    const char* text;
    bool ok;
    uint32_t maxValue;
  };
  // Header lines must end in a bare newline with no trailing space. Comment lines may only sit
  // between the magic line and the size line. The maximum value must lie in 1..255, the width must
  // be positive, and both size fields must be present. In the last case the pixel bytes are read
  // as the maximum-value line.
  const Case cases[] = {
      {"P6\n2 1\n255\n", true, 255},
      {"P6\n# made by hand\n#\n2 1\n100\n", true, 100},
      {"P6\r\n2 1\n255\n", false, 0},
      {"P3\n2 1\n255\n", false, 0},
      {"P6 \n2 1\n255\n", false, 0},
      // A comment after the size line is taken as the maximum-value line.
      {"P6\n2 1\n# note\n255\n", false, 0},
      {"P6\n2 1\n0\n", false, 0},
      {"P6\n2 1\n256\n", false, 0},
      {"P6\n2 1\n65535\n", false, 0},
      {"P6\n0 1\n255\n", false, 0},
      {"P6\n-2 1\n255\n", false, 0},
      {"P6\n2\n255\n", false, 0},
      {"P6\n2 1\n", false, 0},
  };
  for (const Case& c : cases) {
    ppm image = Quiet();
    EXPECT_EQ(ReadText(image, c.text + pixels), c.ok) << c.text;
    // A failed read on a fresh object must leave its width at zero.
    if (c.ok) EXPECT_EQ(image.maxValue, c.maxValue);
    else EXPECT_EQ(image.width, 0u) << c.text;
  }
}

TEST(ppm, WriteKeepsStoredSizeAndFailureMessages) {
  ppm image(2, 2);
  // Write emits the stored width field as it is, 7, but its pixel bytes still come from the 2 x 2
  // buffers, which gives 12 zero bytes.
  image.width = 7;
  const std::string bytes = Written(image);
  EXPECT_EQ(bytes, "P6\n7 2\n255\n" + std::string(12, '\0'));
  std::ostringstream messages;
  ppm quiet;
  quiet.messages = &messages;
  EXPECT_FALSE(ReadText(quiet, "P5\n"));
  EXPECT_EQ(messages.str(), "Error. Unrecognized file format.\n");
}

// Copies every size field and all three channel vectors, so a failed read that touches any of them
// shows up as inequality.
struct Snapshot {
  uint32_t rows, columns, height, width, maxValue, size;
  std::vector<uint8_t> r, g, b;
  explicit Snapshot(const ppm& p)
      : rows(p.rows), columns(p.columns), height(p.height), width(p.width), maxValue(p.maxValue), size(p.size),
        r(p.red), g(p.green), b(p.blue) {}
  bool operator==(const Snapshot& o) const {
    return rows == o.rows && columns == o.columns && height == o.height && width == o.width &&
           maxValue == o.maxValue && size == o.size && r == o.r && g == o.g && b == o.b;
  }
};

void ExpectConsistentOrUnchanged(const std::string& text, const std::string& what) {
  ppm image = Quiet();
  // Starts from a valid 1 x 1 image with maximum value 7 and pixels "abc". A read that fails but
  // still alters the object then differs from these non-default values.
  ASSERT_TRUE(ReadText(image, "P6\n1 1\n7\nabc"));
  const Snapshot before(image);
  if (ReadText(image, text)) {
    ASSERT_EQ(uint64_t(image.width) * image.height, image.size) << what;
    ASSERT_EQ(image.rows, image.height) << what;
    ASSERT_EQ(image.columns, image.width) << what;
    ASSERT_EQ(image.red.size(), image.size) << what;
    ASSERT_EQ(image.blue.size(), image.size) << what;
    ASSERT_GE(image.maxValue, 1u);
    ASSERT_LE(image.maxValue, 255u);
    // On success the sizes must agree with one another, and the pixel data must fit inside the
    // input, three bytes per pixel.
    ASSERT_LE(uint64_t(image.size) * 3, text.size()) << what;
  } else {
    ASSERT_TRUE(Snapshot(image) == before) << what;
  }
}

TEST(ppm, FuzzedFilesEndConsistentOrLeaveTheObjectUnchanged) {
  const std::string valid = Sample();
  for (size_t n = 0; n <= valid.size(); n++) ExpectConsistentOrUnchanged(valid.substr(0, n), "truncated");
  // Takes the 18 pixel bytes that follow the sample's "255\n" header, so each crafted header below
  // is joined to real pixel data.
  const std::string body = valid.substr(valid.find("255\n") + 4);
  for (const char* header : {"P6\n65536 65536\n255\n", "P6\n4294967295 4294967295\n255\n", "P6\n99999999999 2\n255\n",
                             "P6\n100000 100000\n255\n", "P6\n3 2\n0\n", "P6\n3 2\n256\n", "P6\n3 2\n65535\n",
                             "P6\n3 2\n", "P6\n255\n", "P6\r\n3 2\r\n255\r\n", "P6\n3 2\r\n255\r\n", "\n",
                             "P6\n#\n#\n"})
    ExpectConsistentOrUnchanged(header + body, header);
  // The fixed seed makes the 3000 mutations the same on every run. Each round changes 1 to 4
  // bytes, about a third of them drawn from 18 header characters and the rest random. About a
  // quarter of the rounds also truncate the text.
  std::mt19937 rng(29);
  for (int round = 0; round < 3000; round++) {
    std::string text = valid;
    const int flips = 1 + int(rng() % 4);
    for (int f = 0; f < flips; f++) {
      const size_t at = rng() % text.size();
      text[at] = char(rng() % 3 == 0 ? "0123456789 \n\r#-P6"[rng() % 18] : char(rng()));
    }
    if (rng() % 4 == 0) text.resize(rng() % text.size());
    ExpectConsistentOrUnchanged(text, "mutation " + std::to_string(round));
  }
}

}  // namespace
