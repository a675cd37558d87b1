// Hostile input, in process: a few thousand seeded mutations of the example flows, PNG and
// OpenEXR files (and of files the host writes itself) go through the flow reader and the image
// readers; mutated OBJ files, comma-separated and text files and `param` tables go through the
// OBJ reader, the plug-in's file-reading tools and its parameter types. Mutations: bytes flipped, truncation at every chunk, attribute and line boundary,
// header fields set to extremes (PNG CRCs made right again so that libpng reads on), huge and
// odd numbers, long lines, NUL bytes. Each case must end in a result within the limits or in a
// message naming the file, with no single allocation beyond what the limits allow. The
// sanitizer build catches memory faults and undefined behaviour. The same seed gives the same
// cases on every run, so a failure names a case that can be run again. The same replaced
// allocator also lets a test run out of memory on purpose.
#include <ImfRgba.h>
#include <ImfTiledRgbaFile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Dovado/Dovado.h"
#include "FlowFile.h"
#include "FlowSession.h"
#include "FramePattern.h"
#include "HostileFiles.h"
#include "ImageFile.h"
#include "KData.h"
#include "KRegistration.h"
#include "KEffectDataLoaderCreate.h"
#include "KEffectTextFromFile.h"
#include "TempFolder.h"
#include "WatchedAllocator.h"

// ---- the largest allocation ----
// This program replaces the global allocation functions (WatchedAllocator) to see the largest
// single request made through them (the readers' buffers, the image libraries' own), and fails
// requests above WatchedAllocator::FailAbove as when memory runs out. The images themselves come
// from the host's allocator and are checked by their size.

namespace {

using namespace Dovado;
using Bytes = std::string;

// Limits for the run: small, so that files claiming an allowed size stay quick to read.
constexpr long kSide = 1024;
constexpr long kPixels = 1L << 18;
// No single allocation beyond two float images of the largest allowed size, plus a little.
constexpr size_t kLargestAllowed = size_t(kPixels) * 32 + (size_t(1) << 20);

// The seed of a test, changed by $DOVADO_FUZZ_SEED for exploring runs; the run in the suite
// always uses the same.
uint64_t Seed(uint64_t base) {
  const char* extra = std::getenv("DOVADO_FUZZ_SEED");
  return extra && *extra ? base ^ std::strtoull(extra, nullptr, 10) * 0x9E3779B97F4A7C15ull : base;
}

// SplitMix64: the same numbers on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : m_State(seed) {}
  uint64_t Next() {
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  uint64_t m_State;
};

struct Case {
  std::string What;
  Bytes Data;
};

std::string SourceFolder() {
  const char* env = std::getenv("TALVIX_SOURCE");
  return env && *env ? env : TALVIX_SOURCE_DIR;
}

std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == extension) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());  // directory order differs between runs
  return paths;
}

// ---- generic mutations ----

void FlipBytes(Bytes& b, Random& r) {
  if (b.empty()) return;
  const size_t count = 1 + r.Below(8);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = r.Below(b.size());
    b[at] = r.Below(2) ? char(b[at] ^ char(1 << r.Below(8))) : char(r.Below(256));
  }
}

void InsertNuls(Bytes& b, Random& r) {
  const size_t count = 1 + r.Below(4);
  for (size_t i = 0; i < count; ++i) b.insert(b.begin() + std::ptrdiff_t(r.Below(b.size() + 1)), char(0));
}

void Splice(Bytes& b, Random& r) {
  if (b.size() < 2) return;
  const size_t from = r.Below(b.size()), length = 1 + r.Below(std::min<size_t>(64, b.size() - from));
  const Bytes piece = b.substr(from, length);
  b.insert(r.Below(b.size() + 1), r.Below(2) ? piece : Bytes(r.Below(4096), char(r.Below(256))));
}

// ---- PNG ----

const std::vector<uint32_t> kPngSizes = {0, 1, 2, 7, 1023, 1024, 1025, 20000, 1000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
const std::vector<uint8_t> kPngBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 128, 255};

std::vector<size_t> PngBoundaries(const Bytes& png) {
  std::vector<size_t> at{0, 1, 7, 8};
  HostTests::ForEachPngChunk(png, [&](size_t start, uint32_t length) {
    for (const size_t p : {start, start + 4, start + 8, start + 8 + length, start + 12 + length})
      for (const size_t q : {p - 1, p, p + 1})
        if (q < png.size()) at.push_back(q);
  });
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

void AddPngCases(const std::string& name, const Bytes& png, Random& r, std::vector<Case>& cases) {
  for (const size_t at : PngBoundaries(png)) cases.push_back({name + " cut at " + std::to_string(at), png.substr(0, at)});
  // Each header field at each extreme, CRC fixed.
  for (const uint32_t v : kPngSizes) {
    cases.push_back({name + " width " + std::to_string(v), HostTests::PngClaiming(png, v, HostTests::GetBig32(png, 20))});
    cases.push_back({name + " height " + std::to_string(v), HostTests::PngClaiming(png, HostTests::GetBig32(png, 16), v)});
    cases.push_back({name + " size " + std::to_string(v), HostTests::PngClaiming(png, v, v)});
  }
  for (size_t field = 24; field <= 28; ++field)
    for (const uint8_t v : kPngBytes) {
      Bytes b = png;
      b[field] = char(v);
      HostTests::FixPngCrcs(b);
      cases.push_back({name + " IHDR byte " + std::to_string(field) + " = " + std::to_string(v), b});
    }
  // Chunk lengths at extremes.
  HostTests::ForEachPngChunk(png, [&](size_t start, uint32_t) {
    for (const uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      Bytes b = png;
      HostTests::PutBig32(b, start, v);
      cases.push_back({name + " chunk at " + std::to_string(start) + " length " + std::to_string(v), b});
    }
  });
  // Random damage, half of it with the CRCs made right again.
  for (int i = 0; i < 260; ++i) {
    Bytes b = png;
    const size_t kind = r.Below(4);
    if (kind == 0) FlipBytes(b, r);
    if (kind == 1) InsertNuls(b, r);
    if (kind == 2) Splice(b, r);
    if (kind == 3) {
      b = HostTests::PngClaiming(b, uint32_t(r.Pick(kPngSizes)), uint32_t(r.Pick(kPngSizes)));
      FlipBytes(b, r);
    }
    if (i % 2) HostTests::FixPngCrcs(b);
    cases.push_back({name + " random " + std::to_string(i), b});
  }
}

// ---- OpenEXR ----

struct ExrField {
  size_t At, Size;  // where the attribute's value starts, and its length
  std::string Name, Type;
  size_t SizeFieldAt;
};

// The attributes of the first header and where the header ends; stops at anything broken.
std::vector<ExrField> ExrFields(const Bytes& exr, size_t& end) {
  std::vector<ExrField> fields;
  size_t at = 8;
  end = 0;
  while (at < exr.size()) {
    const size_t nameEnd = exr.find('\0', at);
    if (nameEnd == std::string::npos) return fields;
    if (nameEnd == at) {
      end = at + 1;
      return fields;
    }
    const size_t typeEnd = exr.find('\0', nameEnd + 1);
    if (typeEnd == std::string::npos || typeEnd + 5 > exr.size()) return fields;
    const uint32_t size = uint32_t(uint8_t(exr[typeEnd + 1])) | uint32_t(uint8_t(exr[typeEnd + 2])) << 8 |
                          uint32_t(uint8_t(exr[typeEnd + 3])) << 16 | uint32_t(uint8_t(exr[typeEnd + 4])) << 24;
    fields.push_back({typeEnd + 5, size, exr.substr(at, nameEnd - at), exr.substr(nameEnd + 1, typeEnd - nameEnd - 1),
                      typeEnd + 1});
    at = typeEnd + 5 + size;
  }
  return fields;
}

const std::vector<int32_t> kExrInts = {INT32_MIN, -1000000, -1, 0, 1, 35, 63, 1023, 1024, 1025, 14000, 1000000, INT32_MAX};

void AddExrCases(const std::string& name, const Bytes& exr, Random& r, std::vector<Case>& cases) {
  size_t headerEnd = 0;
  const std::vector<ExrField> fields = ExrFields(exr, headerEnd);
  // Truncation at every attribute boundary, the end of the header, every offset-table entry and
  // every chunk the table points at.
  std::vector<size_t> cuts{0, 4, 8};
  for (const ExrField& f : fields)
    for (const size_t p : {f.SizeFieldAt - 1, f.SizeFieldAt, f.At, f.At + f.Size}) cuts.push_back(p);
  for (size_t at = headerEnd; headerEnd && at < exr.size() && at < headerEnd + 8 * 64; at += 8) {
    cuts.push_back(at);
    uint64_t offset = 0;
    for (int i = 7; i >= 0 && at + 8 <= exr.size(); --i) offset = offset << 8 | uint8_t(exr[at + size_t(i)]);
    if (offset > headerEnd && offset < exr.size())
      cuts.insert(cuts.end(), {size_t(offset), size_t(offset) + 4, size_t(offset) + 8});
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (const size_t at : cuts)
    if (at < exr.size()) cases.push_back({name + " cut at " + std::to_string(at), exr.substr(0, at)});
  // Every 32-bit value of the header's fixed-size attributes at each extreme, one at a time, and
  // every attribute's size field.
  for (const ExrField& f : fields) {
    if (f.Size <= 32)
      for (size_t word = 0; word + 4 <= f.Size; word += 4)
        for (const int32_t v : kExrInts) {
          Bytes b = exr;
          HostTests::PutLittle32(b, f.At + word, v);
          cases.push_back({name + " " + f.Name + "[" + std::to_string(word / 4) + "] = " + std::to_string(v), b});
        }
    if (f.Size >= 1 && f.Size <= 2)
      for (const uint8_t v : kPngBytes) {
        Bytes b = exr;
        b[f.At] = char(v);
        cases.push_back({name + " " + f.Name + " byte = " + std::to_string(v), b});
      }
    for (const int32_t v : {-1, 0, 1, 16, 0x7FFFFFFF}) {
      Bytes b = exr;
      HostTests::PutLittle32(b, f.SizeFieldAt, v);
      cases.push_back({name + " " + f.Name + " size = " + std::to_string(v), b});
    }
  }
  // Offsets in the table at extremes.
  for (size_t at = headerEnd; headerEnd && at + 8 <= exr.size() && at < headerEnd + 8 * 4; at += 8)
    for (const int32_t v : {0, 1, int32_t(exr.size()), INT32_MAX, -1}) {
      Bytes b = exr;
      HostTests::PutLittle32(b, at, v);
      HostTests::PutLittle32(b, at + 4, v < 0 ? -1 : 0);
      cases.push_back({name + " offset at " + std::to_string(at) + " = " + std::to_string(v), b});
    }
  for (int i = 0; i < 200; ++i) {
    Bytes b = exr;
    const size_t kind = r.Below(4);
    if (kind == 0) FlipBytes(b, r);
    if (kind == 1) InsertNuls(b, r);
    if (kind == 2) Splice(b, r);
    if (kind == 3 && !fields.empty()) {
      const ExrField& f = fields[r.Below(fields.size())];
      if (f.Size >= 4) HostTests::PutLittle32(b, f.At + 4 * r.Below(f.Size / 4), r.Pick(kExrInts));
      FlipBytes(b, r);
    }
    cases.push_back({name + " random " + std::to_string(i), b});
  }
}

// ---- running the image cases ----

// With $DOVADO_FUZZ_KEEP naming a folder, the cases that went wrong are written there.
void Keep(const Case& c) {
  const char* folder = std::getenv("DOVADO_FUZZ_KEEP");
  if (!folder || !*folder) return;
  std::string name = c.What;
  for (char& ch : name)
    if (!std::isalnum(uint8_t(ch)) && ch != '.' && ch != '-') ch = '_';
  HostTests::WriteBytes(std::string(folder) + "/" + name, c.Data);
}

// Runs each case through the image reader at each depth; records what went wrong.
void ReadEach(const std::vector<Case>& cases, const HostTests::TempFolder& folder, std::vector<std::string>& faults) {
  const std::string path = folder / "case";
  const int depths[3] = {0, DEPTH_Int16, DEPTH_Float32};
  size_t kept = faults.size();
  for (size_t i = 0; i < cases.size(); ++i) {
    HostTests::WriteBytes(path, cases[i].Data);
    ImageReadOptions options;
    options.Depth = depths[i % 3];
    std::string error;
    WatchedAllocator::Largest = 0;
    Image* image = ReadImageFile(path, error, options);
    const size_t largest = WatchedAllocator::Largest;
    std::string why;
    if (image && !ImageSizeAllowed(image->Width, image->Height, why)) faults.push_back(cases[i].What + ": read " + why);
    if (!image && (error.compare(0, path.size() + 2, path + ": ") != 0 || error.size() <= path.size() + 2))
      faults.push_back(cases[i].What + ": failed without a message naming the file: \"" + error + "\"");
    if (largest > kLargestAllowed)
      faults.push_back(cases[i].What + ": allocated " + std::to_string(largest) + " bytes at once");
    if (image) image->Recycle();
    if (faults.size() > kept) Keep(cases[i]);
    kept = faults.size();
  }
}

void ExpectNoFaults(const std::vector<std::string>& faults, size_t cases, size_t minimum = 1000) {
  EXPECT_GE(cases, minimum);
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << cases << " cases went wrong, the first: " << faults.front();
}

Bytes WrittenImage(const HostTests::TempFolder& folder, const std::string& name, int width, int height, int depth,
                   const ImageWriteOptions& options) {
  TagList tags{TagItem(IMG_Width, width), TagItem(IMG_Height, height), TagItem(IMG_Depth, depth)};
  Image* image = NewImageTagList(tags);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      FltPixel p;
      p.R = float(x) / float(width);
      p.G = float(y) / float(height);
      p.B = 0.25f;
      p.A = (x + y) % 3 ? 1.0f : 0.5f;
      image->SetPixel(x, y, p);
    }
  std::string error;
  EXPECT_TRUE(WriteImageFile(*image, folder / name, error, options)) << error;
  image->Recycle();
  return HostTests::ReadBytes(folder / name);
}

Bytes TiledExr(const HostTests::TempFolder& folder) {
  const int width = 20, height = 12;
  std::vector<Imf::Rgba> pixels(size_t(width * height), Imf::Rgba(0.5f, 0.25f, 1.0f, 1.0f));
  {
    Imf::TiledRgbaOutputFile out((folder / "tiled.exr").c_str(), width, height, 8, 8, Imf::ONE_LEVEL);
    out.setFrameBuffer(pixels.data(), 1, size_t(width));
    out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
  }
  return HostTests::ReadBytes(folder / "tiled.exr");
}

// ---- flows ----

const std::vector<std::string> kNumbers = {"1e30", "-1e30", "1e308", "-1e308", "1e309", "nan", "inf", "-inf",
                                           "99999999999999999999", "-0", "0x10", "1e-300", "2147483648",
                                           "-2147483649", "\"64\"", "1..2", "-5..-1", "0..999999999"};
const std::vector<std::string> kWords = {"plugin", "format", "tool", "connect", "set",
                                         "color",  "curve",  "key",  "render",  "print"};
const std::vector<std::string> kOdd = {"file=a.%099d.txt", "file=a.%0100000d.png", "file=%d%d.png", "file=%%%.exr",
                                       "frames=1..1000000", "aspect=1e-300", "aspect=0:0", "aspect=1:1e308", "\"", "\\\"",
                                       "->", "=", "a.b.c", "#", "raw=2", "depth=float"};

// A line of the text chosen at random, by the offsets of its first character and of its end.
std::pair<size_t, size_t> SomeLine(const std::string& text, Random& r) {
  const size_t at = r.Below(text.size() + 1);
  const size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t begin = start == std::string::npos || at == 0 ? 0 : start + 1;
  const size_t end = text.find('\n', begin);
  return {begin, end == std::string::npos ? text.size() : end};
}

// Replaces one number-like token with something extreme.
void HugeNumber(std::string& text, Random& r) {
  for (int tries = 0; tries < 20; ++tries) {
    const size_t at = r.Below(text.size());
    if (at >= text.size() || !(std::isdigit(uint8_t(text[at])) || text[at] == '.')) continue;
    size_t begin = at, end = at;
    while (begin > 0 && (std::isdigit(uint8_t(text[begin - 1])) || text[begin - 1] == '.' || text[begin - 1] == '-')) --begin;
    while (end < text.size() && (std::isdigit(uint8_t(text[end])) || text[end] == '.' || text[end] == 'e')) ++end;
    text.replace(begin, end - begin, r.Pick(kNumbers));
    return;
  }
  text += "\n" + r.Pick(kWords) + " " + r.Pick(kNumbers) + " " + r.Pick(kNumbers) + "\n";
}

void LongLine(std::string& text, Random& r) {
  const auto line = SomeLine(text, r);
  const size_t length = 1000 + r.Below(200000);
  std::string filler(length, "a0._\" =%"[r.Below(8)]);
  if (r.Below(2)) filler = r.Pick(kWords) + " " + filler;
  text.insert(r.Below(2) ? line.first : line.second, filler);
}

void OddToken(std::string& text, Random& r) {
  const auto line = SomeLine(text, r);
  text.insert(line.second, " " + r.Pick(kOdd));
}

void ShuffleLines(std::string& text, Random& r) {
  const auto a = SomeLine(text, r);
  const std::string line = text.substr(a.first, a.second - a.first);
  if (r.Below(2)) text.erase(a.first, a.second - a.first);
  const auto b = SomeLine(text, r);
  text.insert(b.first, line + "\n");
}

void AddFlowCases(const std::string& name, const std::string& flow, Random& r, std::vector<Case>& cases) {
  for (size_t at = 0; at < flow.size(); at = flow.find('\n', at) + 1) {
    cases.push_back({name + " cut at " + std::to_string(at), flow.substr(0, at)});
    if (flow.find('\n', at) == std::string::npos) break;
  }
  const std::vector<std::function<void(std::string&, Random&)>> mutators = {
      FlipBytes, InsertNuls, Splice, HugeNumber, LongLine, OddToken, ShuffleLines};
  for (int i = 0; i < 220; ++i) {
    std::string text = flow;
    const size_t rounds = 1 + r.Below(3);
    for (size_t k = 0; k < rounds; ++k) r.Pick(mutators)(text, r);
    cases.push_back({name + " random " + std::to_string(i), text});
  }
}

// What a flow that reads must hold, whatever the text was.
std::string FlowFault(const FlowFile& flow) {
  for (const FlowStatement& st : flow.Statements) {
    if (st.First > st.Last || long(st.Last) - st.First >= kMaxFrames)
      return "frames " + std::to_string(st.First) + ".." + std::to_string(st.Last);
    if (st.What == FlowStatement::Format &&
        (st.Picture.Width < 1 || st.Picture.Height < 1 || st.Picture.Width > 32768 || st.Picture.Height > 32768 ||
         !PixelAspectStorable(st.Picture.AspectX / st.Picture.AspectY)))
      return "format " + std::to_string(st.Picture.Width) + " x " + std::to_string(st.Picture.Height);
    if (st.What == FlowStatement::Render) {
      FramePattern pattern;
      std::string error;
      if (!ParseFramePattern(st.Path, pattern, error) || pattern.Width > 10) return "file " + st.Path;
    }
  }
  return "";
}

class HostFuzz : public ::testing::Test {
 protected:
  HostFuzz() : m_Limits(kSide, kPixels) {}
  HostTests::ImageLimits m_Limits;
  HostTests::TempFolder m_Folder;
};

}  // namespace

TEST_F(HostFuzz, PngFilesFailCleanlyOrReadWithinTheLimits) {
  Random r(Seed(0x5EED0001));
  std::vector<Case> cases;
  for (const std::string& path : FilesIn(SourceFolder() + "/Examples/images", ".png"))
    AddPngCases(std::filesystem::path(path).filename().string(), HostTests::ReadBytes(path), r, cases);
  ImageWriteOptions eight;
  eight.PngBits = 8;
  AddPngCases("written 16-bit", WrittenImage(m_Folder, "a.png", 9, 5, DEPTH_Int16, ImageWriteOptions()), r, cases);
  AddPngCases("written 8-bit", WrittenImage(m_Folder, "b.png", 5, 9, DEPTH_Int16, eight), r, cases);
  std::vector<std::string> faults;
  ReadEach(cases, m_Folder, faults);
  ExpectNoFaults(faults, cases.size());
}

TEST_F(HostFuzz, ExrFilesFailCleanlyOrReadWithinTheLimits) {
  Random r(Seed(0x5EED0002));
  std::vector<Case> cases;
  for (const std::string& path : FilesIn(SourceFolder() + "/Examples/images", ".exr"))
    AddExrCases(std::filesystem::path(path).filename().string(), HostTests::ReadBytes(path), r, cases);
  ImageWriteOptions half;
  half.ExrHalf = true;
  AddExrCases("written float", WrittenImage(m_Folder, "a.exr", 7, 5, DEPTH_Float32, ImageWriteOptions()), r, cases);
  AddExrCases("written half", WrittenImage(m_Folder, "b.exr", 40, 3, DEPTH_Float32, half), r, cases);
  AddExrCases("tiled", TiledExr(m_Folder), r, cases);
  // Attributes whose values the library sizes by what they claim.
  Bytes extra = WrittenImage(m_Folder, "c.exr", 6, 4, DEPTH_Float32, ImageWriteOptions());
  extra = HostTests::ExrWithAttribute(extra, "comments", "string", "a note");
  extra = HostTests::ExrWithAttribute(extra, "names", "stringvector", Bytes("\x02\0\0\0ab\x01\0\0\0c", 11));
  extra = HostTests::ExrWithAttribute(extra, "preview", "preview", Bytes("\x01\0\0\0\x01\0\0\0\x10\x20\x30\xff", 12));
  extra = HostTests::ExrWithAttribute(extra, "chunkCount", "int", Bytes("\x01\0\0\0", 4));
  AddExrCases("attributes", extra, r, cases);
  std::vector<std::string> faults;
  ReadEach(cases, m_Folder, faults);
  ExpectNoFaults(faults, cases.size());
}

// Memory running out while an OpenEXR file is read is reported as that, not as a broken file.
TEST_F(HostFuzz, RunningOutOfMemoryReadingOpenExrSaysSo) {
  const Bytes exr = WrittenImage(m_Folder, "big.exr", 400, 300, DEPTH_Float32, ImageWriteOptions());
  std::string error;
  WatchedAllocator::FailAbove = 1 << 20;  // the reader's buffer of 400 x 300 float pixels takes almost 2 MB
  Image* image = ReadImageFile(m_Folder / "big.exr", error);
  WatchedAllocator::FailAbove = 0;
  EXPECT_EQ(image, nullptr);
  if (image) image->Recycle();
  EXPECT_EQ(error, m_Folder / "big.exr" + ": out of memory reading the OpenEXR file");
}

TEST_F(HostFuzz, FlowsFailWithALineOrReadWithinTheirLimits) {
  Random r(Seed(0x5EED0003));
  std::vector<Case> cases;
  std::vector<std::string> flows = FilesIn(SourceFolder() + "/Examples/flows", ".flow");
  flows.push_back(SourceFolder() + "/Examples/make-images.flow");
  for (const std::string& path : flows)
    AddFlowCases(std::filesystem::path(path).filename().string(), HostTests::ReadBytes(path), r, cases);
  std::vector<std::string> faults;
  const std::string path = m_Folder / "case.flow";
  for (size_t i = 0; i < cases.size(); ++i) {
    FlowFile flow;
    std::string error;
    bool read = false;
    WatchedAllocator::Largest = 0;
    if (i % 4 == 0) {  // a quarter through the file reader, the rest from memory
      HostTests::WriteBytes(path, cases[i].Data);
      read = ReadFlowFile(path, flow, error);
    } else {
      read = ParseFlow(cases[i].Data, path, flow, error);
    }
    const size_t largest = WatchedAllocator::Largest;
    if (read && !FlowFault(flow).empty()) faults.push_back(cases[i].What + ": read " + FlowFault(flow));
    if (!read && (error.compare(0, path.size() + 1, path + ":") != 0 || error.size() <= path.size() + 2))
      faults.push_back(cases[i].What + ": failed without a message naming the file: \"" + error + "\"");
    if (largest > 4 * cases[i].Data.size() + (size_t(1) << 20))
      faults.push_back(cases[i].What + ": allocated " + std::to_string(largest) + " bytes at once");
  }
  ExpectNoFaults(faults, cases.size());
}

// ---- OBJ, comma-separated and text files, `param` tables ----

namespace {

const std::vector<std::string> kHugeTokens = {"99999999999", "-99999999999", "4294967296", "-2147483649", "2147483647",
                                              "0", "-0", "1e39", "-1e39", "1e308", "nan", "inf", "1e-320",
                                              "18446744073709551616", "3/0/9999999999", "1//-4294967297"};

// Replaces a token with an extreme one, or adds a line of them.
void HugeToken(std::string& text, Random& r) {
  for (int tries = 0; tries < 20; ++tries) {
    const size_t at = r.Below(text.size());
    if (at >= text.size() || text[at] == ' ' || text[at] == '\n' || text[at] == ',') continue;
    size_t begin = at, end = at;
    while (begin > 0 && !std::isspace(uint8_t(text[begin - 1])) && text[begin - 1] != ',') --begin;
    while (end < text.size() && !std::isspace(uint8_t(text[end])) && text[end] != ',') ++end;
    text.replace(begin, end - begin, r.Pick(kHugeTokens));
    return;
  }
  text += "\n" + r.Pick(kHugeTokens) + " " + r.Pick(kHugeTokens) + " " + r.Pick(kHugeTokens) + "\n";
}

// A long line made of pieces of the text itself (many corners, cells or entries), or of filler.
void LongPiecesLine(std::string& text, Random& r) {
  const auto line = SomeLine(text, r);
  const std::string piece = line.second > line.first ? text.substr(line.first, line.second - line.first) : "1";
  std::string made = r.Below(2) ? piece : std::string(1 + r.Below(8), "a0,. 1/-"[r.Below(8)]);
  const size_t length = 1000 + r.Below(30000);
  std::string filler;
  while (filler.size() < length) filler += " " + made.substr(made.find(' ') == std::string::npos ? 0 : made.find(' ') + 1);
  text.insert(line.second, filler);
}

void AddTextCases(const std::string& name, const std::string& text, Random& r, std::vector<Case>& cases, int random) {
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    cases.push_back({name + " cut at " + std::to_string(at), text.substr(0, at)});
    if (text.find('\n', at) == std::string::npos) break;
  }
  const std::vector<std::function<void(std::string&, Random&)>> mutators = {
      FlipBytes, InsertNuls, Splice, HugeToken, LongPiecesLine, ShuffleLines, LongLine};
  for (int i = 0; i < random; ++i) {
    std::string t = text;
    const size_t rounds = 1 + r.Below(3);
    for (size_t k = 0; k < rounds; ++k) r.Pick(mutators)(t, r);
    cases.push_back({name + " random " + std::to_string(i), t});
  }
}

// No single allocation beyond this many times the case's size, plus a little.
size_t AllowedFor(const Bytes& data, size_t times) { return times * data.size() + (size_t(1) << 20); }

class ReaderFuzz : public HostFuzz {
 protected:
  // What went wrong with one case, if anything, is added to faults and the case kept.
  void Check(const Case& c, const std::string& fault) {
    if (fault.empty()) return;
    m_Faults.push_back(c.What + ": " + fault);
    Keep(c);
  }
  std::string Largest(const Case& c, size_t times) const {
    const size_t largest = WatchedAllocator::Largest;
    return largest > AllowedFor(c.Data, times) ? "allocated " + std::to_string(largest) + " bytes at once" : "";
  }
  std::vector<std::string> m_Faults;
};

}  // namespace

// OBJ text from memory and, every fourth case, from a file through Import3D; FIFOs and devices
// among the files. Each case gives a scene whose geometry builds, or a message naming the file.
TEST_F(ReaderFuzz, ObjFilesFailNamingTheFileOrReadWithinBoundedMemory) {
  Random r(Seed(0x5EED0004));
  std::vector<Case> cases;
  for (const std::string& path : FilesIn(SourceFolder() + "/Examples/objects", ".obj"))
    AddTextCases(std::filesystem::path(path).filename().string(), HostTests::ReadBytes(path), r, cases, 200);
  DovadoDoc doc;
  Operator* import = doc.CreateTool(Import3D::ClassID, "import");
  ASSERT_NE(import, nullptr);
  const std::string path = m_Folder / "case.obj";
  const HostTests::WatchedFifo fifo(m_Folder / "pipe.obj");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::string error, fault;
    WatchedAllocator::Largest = 0;
    if (i % 4 == 0) {
      const std::string file = i % 100 == 0 ? m_Folder / "pipe.obj" : i % 100 == 4 ? "/dev/zero" : path;
      if (file == path) HostTests::WriteBytes(path, c.Data);
      AutoText name(file.c_str());
      doc.SetValue(import->FindInput("File"), name, TIME_UNDEFINED);
      Parameter* p = doc.Render(import, "Output", double(i));
      error = doc.GetLastError();
      auto* scene = dynamic_cast<Scene3D*>(p);
      if (scene) (void)SceneToText(scene, true);
      if (!p && error.rfind(file + ":", 0) != 0) fault = "failed without a message naming the file: \"" + error + "\"";
      if (p) p->Recycle();
    } else {
      Node3D* node = ParseObjText(c.Data, "case.obj", nullptr, nullptr, error);
      if (node) {
        auto* data = dynamic_cast<SurfaceData3D*>(node->GetData());
        std::vector<Geometry3D*> built;
        TagList tags;
        if (data) data->CreateGeometryTagList(built, tags);
        for (Geometry3D* g : built) {
          (void)GeometryToText(*g, true);
          g->Recycle();
        }
        delete node;
      } else if (error.rfind("case.obj:", 0) != 0) {
        fault = "failed without a message naming the file: \"" + error + "\"";
      }
    }
    if (fault.empty()) fault = Largest(c, 32);
    Check(c, fault);
  }
  EXPECT_FALSE(fifo.Blocked());
  ExpectNoFaults(m_Faults, cases.size(), 600);
}

// Comma-separated files through dLoader Create (both directions) and text files through From file
// (every format): each gives a result, or fails its step naming the file.
TEST_F(ReaderFuzz, CommaSeparatedAndTextFilesFailNamingTheFileOrReadWithinBoundedMemory) {
  Random r(Seed(0x5EED0005));
  std::vector<Case> cases;
  AddTextCases("table.csv", HostTests::ReadBytes(SourceFolder() + "/Examples/data/table.csv"), r, cases, 300);
  AddTextCases("captions.txt", HostTests::ReadBytes(SourceFolder() + "/Examples/data/captions.txt"), r, cases, 300);
  const std::string path = m_Folder / "case";
  const HostTests::WatchedFifo fifo(m_Folder / "pipe");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string file = i % 200 == 0 ? m_Folder / "pipe" : i % 200 == 1 ? "/dev/zero" : path;
    if (file == path) HostTests::WriteBytes(path, c.Data);
    std::string fault;
    WatchedAllocator::Largest = 0;
    KEffectDataLoaderCreate loader;
    loader.fileName = file.c_str();
    loader.direction = int(i % 2);
    std::unique_ptr<KData> data(loader.FData());
    if (!data) fault = "dLoader Create gave nothing";
    if (!loader.stepFailure.empty() && loader.stepFailure.find(file) == std::string::npos)
      fault = "dLoader Create failed without naming the file: \"" + loader.stepFailure + "\"";
    data.reset();
    KEffectTextFromFile from;
    from.fileName = file.c_str();
    from.format = int(i % 3);
    from.loop = i % 2 == 0;
    from.settings.time = float(i % 7) - 2.0f;
    from.ProcessData();
    if (!from.stepFailure.empty() && from.stepFailure.find(file) == std::string::npos)
      fault = "From file failed without naming the file: \"" + from.stepFailure + "\"";
    if (fault.empty()) fault = Largest(c, 32);
    Check(c, fault);
  }
  EXPECT_FALSE(fifo.Blocked());
  ExpectNoFaults(m_Faults, cases.size(), 600);
}

// `param` tables: each mutated table reads or fails naming its line and column, and each table
// that reads goes to every parameter type of the plug-in, which makes a value or refuses it.
TEST_F(ReaderFuzz, ParamTablesFailOrMakeValuesWithinBoundedMemory) {
  const char* bin = std::getenv("TALVIX_BIN");
  if (!bin || !*bin) GTEST_SKIP() << "TALVIX_BIN names no folder with the plug-in";
  std::string why;
  PluginModule* module = LoadPlugin((std::string(bin) + "/Talvix.plugin").c_str(), &why);
  ASSERT_NE(module, nullptr) << why;
  std::vector<const Registry*> types;
  for (const Registry* entry : module->Entries)
    if (entry->IsReady() && entry->GetKind() == CK_ParameterType) types.push_back(entry);
  ASSERT_FALSE(types.empty());
  Random r(Seed(0x5EED0006));
  std::vector<Case> cases;
  // The tables of the example flows, and tables every type writes of its default value.
  std::vector<std::string> tables;
  for (const std::string& path : FilesIn(SourceFolder() + "/Examples/flows", ".flow")) {
    FlowFile flow;
    std::string error;
    if (!ReadFlowFile(path, flow, error)) continue;
    for (const FlowStatement& st : flow.Statements)
      if (st.What == FlowStatement::Param) tables.push_back(st.Table);
  }
  for (const Registry* entry : types) {
    Object* made = entry->New(ScriptVal::NilValue(), TagList());
    auto* value = dynamic_cast<Parameter*>(made);
    ScriptVal saved;
    if (value && value->Save(saved, TagList())) tables.push_back(ScriptValToText(saved));
    if (value) value->Recycle(); else delete made;
  }
  for (size_t t = 0; t < tables.size(); ++t) {
    const std::string name = "table " + std::to_string(t);
    // A table is one line: it is also cut at every brace (at most 40 of them).
    for (size_t at = tables[t].find_first_of("{}"), n = 0; at != std::string::npos && n < 40;
         at = tables[t].find_first_of("{}", at + 1), ++n)
      cases.push_back({name + " cut at " + std::to_string(at), tables[t].substr(0, at + (n % 2))});
    AddTextCases(name, tables[t], r, cases, 60);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::string fault, error;
    WatchedAllocator::Largest = 0;
    ScriptVal table;
    if (ScriptValFromText(c.Data.c_str(), table, &error)) {
      const Registry* entry = types[i % types.size()];
      try {
        Object* made = entry->New(table, TagList());
        if (auto* value = dynamic_cast<Parameter*>(made)) value->Recycle(); else delete made;
      } catch (const std::exception& e) {
        if (dynamic_cast<const std::bad_alloc*>(&e)) fault = std::string(entry->GetID().Text()) + " ran out of memory";
      }
    } else if (error.rfind("line ", 0) != 0) {
      fault = "failed without a line and column: \"" + error + "\"";
    }
    if (fault.empty()) fault = Largest(c, 64);
    Check(c, fault);
  }
  UnloadPlugin(module);
  ExpectNoFaults(m_Faults, cases.size(), 200);
}

namespace {

// Points made whenever the geometry is asked for, as a created surface makes its mesh: their
// memory is taken while the scene's text is made, after the request that made the scene.
class MadePoints : public SurfaceData3D {
 public:
  MadePoints(DovadoDoc* doc, int count) : SurfaceData3D(doc), m_Count(count) {}
  uint32_t SizeOf() override { return sizeof(MadePoints); }
  Data3D* CopyTagList(TagList&) override { return new MadePoints(GetDoc(), m_Count); }
  using SurfaceData3D::CreateGeometryTagList;
  Geometry3D* CreateGeometryTagList(TagList&) override {
    Geometry3D* g = NewGeometry();
    if (!g) throw std::bad_alloc();
    StreamT<VertexTraits3f>* pos = nullptr;
    try {
      pos = new StreamT<VertexTraits3f>(Stream::Position, Stream::ObjectSpace, m_Count);
      for (int i = 0; i < m_Count; ++i) (*pos)[i] = Vec3f{float(i), 0.5f, 0.25f};
      g->Streams.Add(std::exchange(pos, nullptr));  // the set owns it from here, also when it throws
    } catch (...) {
      if (pos) pos->Recycle();
      g->Recycle();
      throw;
    }
    return g;
  }

 private:
  int m_Count;
};

// 30000 made points take more than 256 KiB at once (12 bytes each).
constexpr int kMadePoints = 30000;

// "Fuzz.MadePoints": a scene of one surface of made points.
class MadePointsTool : public ThreadedOperator {
 public:
  MadePointsTool(const Registry* reg, const ScriptVal& table, const TagList& tags) : ThreadedOperator(reg, table, tags) {
    m_Output = AddOutputTagList("Output", "Output", TagList{{LINK_DataType, CLSID_DataType_3D}, {LINK_Main, 1}});
  }
  uint32_t SizeOf() override { return sizeof(MadePointsTool); }
  void Process(Request* req) override {
    auto* scene = new Scene3D(GetDoc(), req);
    auto* root = new Node3D(Node3D::NODE_Root, this, 0);
    scene->SetRootNode(root);
    auto* surface = new Node3D(Node3D::NODE_Surface, this, 0);
    surface->SetData(new MadePoints(GetDoc(), kMadePoints));
    root->AddChild(surface);
    req->SetOutputData(m_Output, scene);
  }

 private:
  Output* m_Output = nullptr;
};

// Enters "Fuzz.MadePoints" for the holder's life.
class MadePointsEntry {
 public:
  MadePointsEntry() {
    KRegPairs pairs;
    KAddHead(pairs, &Operator::RegInit, &Operator::RegCleanup, CK_Tool, &ThreadedOperator::ClassID, nullptr,
             "MadePoints");
    pairs.AddFunc(RegTag_Factory, &KNewObject<MadePointsTool>);
    pairs.Enter(m_Entry, ID("Fuzz.MadePoints", true));
  }

 private:
  Registry m_Entry;
};

// A scene of 20000 vertices in faces, built already, followed by a surface of made points.
Scene3D* FacesThenMadePoints(DovadoDoc& doc) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "v " + std::to_string(i) + " 0.5 0.25\n";
  for (int i = 1; i + 2 <= 20000; i += 3) text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  std::string error;
  Node3D* faces = ParseObjText(text, "big.obj", nullptr, &doc, error);
  if (!faces) return nullptr;
  auto* root = new Node3D(Node3D::NODE_Root, nullptr, 0);
  root->AddChild(faces);
  auto* points = new Node3D(Node3D::NODE_Surface, nullptr, 0);
  points->SetData(new MadePoints(&doc, kMadePoints));
  root->AddChild(points);
  auto* scene = new Scene3D(&doc, nullptr);
  scene->SetRootNode(root);
  return scene;
}

}  // namespace

// Memory running out while a scene's file is made fails the write, here when the made points are
// built after the text of the faces (more than 1 MB) has gone into the file: the file already
// under the name stays as it was and the temporary file is removed.
TEST_F(HostFuzz, RunningOutOfMemoryWritingASceneWritesNothing) {
  DovadoDoc doc;
  Scene3D* scene = FacesThenMadePoints(doc);
  ASSERT_NE(scene, nullptr);
  for (const char* name : {"big.obj", "big.txt"}) {
    const HostTests::TempFolder folder;
    const std::string path = folder.Write(name, "the file as it was\n");
    std::string error;
    WatchedAllocator::FailAbove = 256 << 10;
    const bool written = WriteSceneFile(scene, path, error);
    WatchedAllocator::FailAbove = 0;
    EXPECT_FALSE(written) << name;
    EXPECT_EQ(error, path + ": out of memory while making the text of the scene; nothing was written");
    EXPECT_EQ(HostTests::ReadBytes(path), "the file as it was\n") << name;
    EXPECT_EQ(folder.Count(), 1) << name;
    EXPECT_TRUE(WriteSceneFile(scene, path, error)) << error;
    EXPECT_GT(HostTests::ReadBytes(path).size(), size_t(1) << 20) << name;
  }
  scene->Recycle();
}

// Whichever of the writer's own allocations fails (names, the list of a node's geometry, the
// corners of a face, the made points), the write fails with the same message and leaves nothing.
TEST_F(HostFuzz, AnyAllocationOfASceneWriteMayFail) {
  DovadoDoc doc;
  std::string error;
  Node3D* cube = ParseObjText(HostTests::ReadBytes(SourceFolder() + "/Examples/objects/trisquads.obj"), "trisquads.obj",
                              nullptr, &doc, error);
  ASSERT_NE(cube, nullptr) << error;
  auto* root = new Node3D(Node3D::NODE_Root, nullptr, 0);
  root->AddChild(cube);
  auto* points = new Node3D(Node3D::NODE_Surface, nullptr, 0);
  points->SetData(new MadePoints(&doc, 3));
  root->AddChild(points);
  auto* scene = new Scene3D(&doc, nullptr);
  scene->SetRootNode(root);
  for (const char* name : {"small.obj", "small.txt"}) {
    const HostTests::TempFolder folder;
    const std::string path = folder / name;
    long failAt = 1;
    for (; failAt < 1000; ++failAt) {
      WatchedAllocator::Arm(failAt);
      const bool written = WriteSceneFile(scene, path, error);
      WatchedAllocator::Disarm();
      if (written) break;
      EXPECT_EQ(error, path + ": out of memory while making the text of the scene; nothing was written")
          << name << " allocation " << failAt;
      EXPECT_EQ(folder.Count(), 0) << name << " allocation " << failAt;
    }
    EXPECT_GT(failAt, 1) << name << ": no allocation failed";
    ASSERT_LT(failAt, 1000) << name << ": never written";
    EXPECT_EQ(HostTests::ReadBytes(path), std::string(name).find(".obj") != std::string::npos ? SceneToObj(scene)
                                                                                              : SceneToText(scene, true));
  }
  scene->Recycle();
}

// Memory running out outside a request (a value turned into text for print, a scene's geometry
// built for its file or its dump) ends the flow with a message naming the statement's file and
// line; nothing of the run is written, neither the file of an earlier statement nor a part of the
// scene's.
TEST_F(HostFuzz, RunningOutOfMemoryInAFlowNamesTheStatement) {
  const MadePointsEntry entry;
  const std::string before = "format 4 2\ntool bg Background\nrender bg file=" + (m_Folder / "bg.txt") + "\n";
  struct Case {
    std::string Statements, Says;
  };
  const Case cases[] = {
      {"tool ld Loader\nset ld.File \"" + std::string(400000, 'a') + "\"\nprint ld.File\n",
       ":6: out of memory at ld.File: nothing of this run was written"},
      {"tool i Fuzz.MadePoints\nrender i file=" + (m_Folder / "i.obj") + "\n",
       ":5: " + (m_Folder / "i.obj") + ": out of memory while making the text of the scene; nothing was written"},
      {"tool i Fuzz.MadePoints\nprint i\n", ":5: out of memory at i: nothing of this run was written"},
  };
  for (const Case& c : cases) {
    FlowFile flow;
    std::string error;
    ASSERT_TRUE(ParseFlow(before + c.Statements, m_Folder / "oom.flow", flow, error)) << error;
    FlowSession session;
    ASSERT_TRUE(session.Build(flow, error)) << error;
    std::ostringstream out;
    std::vector<std::string> written;
    WatchedAllocator::FailAbove = 256 << 10;
    const bool ran = session.Run(flow, FlowRunOptions(), out, written, error);
    WatchedAllocator::FailAbove = 0;
    EXPECT_FALSE(ran);
    EXPECT_EQ(error, m_Folder / "oom.flow" + c.Says);
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "bg.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Folder.Path()), {}), 0);
  }
}
