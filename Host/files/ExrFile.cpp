// OpenEXR through the OpenEXR library: R, G, B and A of scan-line or tiled files, read as float
// (half channels are widened), written as half or float; the normal channels "N.X", "N.Y" and
// "N.Z" travel as the image's normal channels. The library reports most failures by an exception,
// which becomes a message naming the file; the two it keeps quiet about (a task whose failure it
// cannot store, a write that stops before the last block) are caught here as well.
#include <IlmThreadPool.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <Iex.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <half.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "Dovado/Memory.h"
#include "ImageFileInternal.h"

namespace Dovado {
namespace ImageFiles {

namespace {

constexpr const char* kChannelNames[4] = {"R", "G", "B", "A"};

// The library reads through this from the file the caller opened (and checked to be a file).
// Each reader has a position of its own over the file's descriptor, so that several readers can
// read bands of rows of one file at the same time. Small reads (the header, the table of blocks,
// the length of each block) are served from a buffer filled a piece at a time.
class FileStream : public Imf::IStream {
 public:
  FileStream(int fd, const std::string& path) : Imf::IStream(path.c_str()), m_Fd(fd) {}
  bool read(char c[], int n) override {
    if (n < 0) throw Iex::InputExc("unexpected end of file");
    size_t wanted = size_t(n);
    while (wanted > 0) {
      if (m_Pos >= m_BufferStart && m_Pos < m_BufferStart + m_BufferLength) {
        const size_t from = size_t(m_Pos - m_BufferStart), take = std::min(wanted, m_BufferLength - from);
        std::memcpy(c, m_Buffer + from, take);
        c += take;
        m_Pos += take;
        wanted -= take;
      } else if (wanted >= sizeof m_Buffer) {
        ReadAt(c, wanted, m_Pos);  // a block's data: straight into the library's buffer
        m_Pos += wanted;
        wanted = 0;
      } else {
        m_BufferStart = m_Pos;
        m_BufferLength = 0;
        m_BufferLength = ReadSome(m_Buffer, sizeof m_Buffer, m_Pos);
      }
    }
    return true;
  }
  uint64_t tellg() override { return m_Pos; }
  void seekg(uint64_t pos) override { m_Pos = pos; }
  void clear() override {}

 private:
  // Up to n bytes at pos (at least one); throws at the end of the file or on a read error.
  size_t ReadSome(char* out, size_t n, uint64_t pos) const {
    for (;;) {
      const ssize_t got = pos > uint64_t(INT64_MAX) ? 0 : ::pread(m_Fd, out, n, off_t(pos));
      if (got > 0) return size_t(got);
      if (got == 0) throw Iex::InputExc("unexpected end of file");
      if (errno != EINTR) throw Iex::InputExc(std::strerror(errno));
    }
  }
  void ReadAt(char* out, size_t n, uint64_t pos) const {
    for (size_t done = 0; done < n;) done += ReadSome(out + done, n - done, pos + done);
  }

  int m_Fd;
  uint64_t m_Pos = 0, m_BufferStart = 0;
  size_t m_BufferLength = 0;
  char m_Buffer[4096];
};

// The library writes through this into the file the caller made (the temporary file of a write),
// so that opening it again by name cannot fail for reasons of its own.
class FileOutStream : public Imf::OStream {
 public:
  FileOutStream(FILE* file, const std::string& path) : Imf::OStream(path.c_str()), m_File(file) {}
  void write(const char c[], int n) override {
    if (n < 0 || std::fwrite(c, 1, size_t(n), m_File) != size_t(n)) throw Iex::IoExc(std::strerror(errno));
  }
  uint64_t tellp() override { return uint64_t(ftello(m_File)); }
  void seekp(uint64_t pos) override {
    if (fseeko(m_File, off_t(pos), SEEK_SET) != 0) throw Iex::IoExc(std::strerror(errno));
  }

 private:
  FILE* m_File;
};

int32_t LittleEndian32(const unsigned char* b) {
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

uint64_t LittleEndian64(const unsigned char* b) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

// Walks the header (each part's, in a multi-part file) as the library reads it, without
// allocating anything. The library allocates what an attribute claims before it finds the data
// missing, so every claim must fit in what is left of the file; and the data window and the
// tiles must each be an image the host allows. Attributes of fixed size are read at that size
// and channel lists up to their empty name, whatever their size field says, as the library
// does, so that the walk stays where the library is.
class HeaderWalk {
 public:
  explicit HeaderWalk(FILE* file) : m_File(file) {
    if (fseeko(file, 0, SEEK_END) == 0) m_Size = int64_t(ftello(file));
    fseeko(file, 0, SEEK_SET);
  }

  // True when nothing is wrong or the header is too broken to tell (the library then says what
  // is wrong); false with the reason in why.
  bool Check(std::string& why) {
    unsigned char start[8];
    if (!Read(start, 8)) return true;
    const bool multiPart = (LittleEndian32(start + 4) & 0x1000) != 0;
    for (int part = 0; part < 100000; ++part) {
      int attributes = 0;
      for (;; ++attributes) {
        std::string name, type;
        int32_t size = 0;
        if (attributes > 100000 || !Name(name)) return true;
        if (name.empty()) break;
        if (!Name(type) || !Int(size) || size < 0) return true;
        if (size > Left()) {
          Claims(name, size, why);
          return false;
        }
        Outcome outcome = Value(name, type, size, why);
        if (outcome != Fine) return outcome == Unknown;
      }
      if (!multiPart || attributes == 0) return true;  // an empty header ends the list of parts
    }
    return true;
  }

 private:
  enum Outcome { Fine, Unknown, Refused };

  int64_t Left() const { return m_Size - int64_t(ftello(m_File)); }
  bool Read(unsigned char* out, size_t n) { return std::fread(out, 1, n, m_File) == n; }
  bool Skip(int64_t n) { return n >= 0 && n <= Left() && fseeko(m_File, off_t(n), SEEK_CUR) == 0; }
  bool Int(int32_t& v) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    v = LittleEndian32(b);
    return true;
  }
  // Up to 256 characters, ended by a NUL or by the 256th, as the library reads names.
  bool Name(std::string& name) {
    for (int i = 0; i < 256; ++i) {
      const int c = std::fgetc(m_File);
      if (c == EOF) return false;
      if (c == 0) return true;
      name += char(c);
    }
    return true;
  }
  static void Claims(const std::string& name, int64_t size, std::string& why) {
    why = "corrupt OpenEXR header (the attribute \"" + name + "\" claims " + std::to_string(size) + " bytes)";
  }

  Outcome Value(const std::string& name, const std::string& type, int32_t size, std::string& why) {
    static const struct {
      const char* Type;
      int Size;
    } kFixed[] = {{"box2i", 16}, {"box2f", 16},  {"compression", 1}, {"lineOrder", 1},      {"envmap", 1},
                  {"deepImageState", 1}, {"float", 4}, {"double", 8}, {"int", 4},        {"v2i", 8},
                  {"v2f", 8},     {"v2d", 16},    {"v3i", 12},        {"v3f", 12},           {"v3d", 24},
                  {"m33f", 36},   {"m33d", 72},   {"m44f", 64},       {"m44d", 128},         {"chromaticities", 32},
                  {"keycode", 28}, {"timecode", 8}, {"rational", 8},  {"tiledesc", 9}};
    unsigned char value[128];
    for (const auto& fixed : kFixed) {
      if (type != fixed.Type) continue;
      if (!Read(value, size_t(fixed.Size))) return Unknown;
      if (name == "dataWindow" && type == "box2i") {
        const int64_t width = int64_t(LittleEndian32(value + 8)) - LittleEndian32(value) + 1;
        const int64_t height = int64_t(LittleEndian32(value + 12)) - LittleEndian32(value + 4) + 1;
        if (!ImageSizeAllowed(width, height, why)) return Refused;
      }
      // The library makes a table of this many chunk offsets, each of 8 bytes in the file.
      if (name == "chunkCount" && type == "int" &&
          (LittleEndian32(value) < 0 || int64_t(LittleEndian32(value)) * 8 > Left())) {
        Claims(name, int64_t(LittleEndian32(value)) * 8, why);
        return Refused;
      }
      if (name == "tiles" && type == "tiledesc" &&
          !ImageSizeAllowed(uint32_t(LittleEndian32(value)), uint32_t(LittleEndian32(value + 4)), why)) {
        why = "OpenEXR tiles: " + why;
        return Refused;
      }
      return Fine;
    }
    if (type == "chlist") {
      for (int channels = 0; channels < 100000; ++channels) {
        std::string channel;
        if (!Name(channel)) return Unknown;
        if (channel.empty()) return Fine;
        if (!Skip(16)) return Unknown;
      }
      return Unknown;
    }
    if (type == "preview") {
      unsigned char dims[8];
      if (!Read(dims, 8)) return Unknown;
      // Two 32-bit sides of 4 bytes a pixel: the product can pass 64 bits, so compare before scaling.
      const uint64_t pixels = uint64_t(uint32_t(LittleEndian32(dims))) * uint32_t(LittleEndian32(dims + 4));
      if (pixels > uint64_t(std::max<int64_t>(Left(), 0)) / 4) {
        Claims(name, pixels > uint64_t(INT64_MAX) / 4 ? INT64_MAX : int64_t(pixels * 4), why);
        return Refused;
      }
      return Skip(int64_t(pixels * 4)) ? Fine : Unknown;
    }
    if (type == "stringvector") {
      for (int64_t read = 0; read < size;) {
        int32_t length = 0;
        if (!Int(length) || length < 0) return Unknown;
        if (length > Left()) {
          Claims(name, length, why);
          return Refused;
        }
        if (!Skip(length)) return Unknown;
        read += 4 + int64_t(length);
      }
      return Fine;
    }
    // Texts, float lists (whole floats only) and attributes the library does not know: as many
    // bytes as they claim.
    return Skip(type == "floatvector" ? size / 4 * 4 : size) ? Fine : Unknown;
  }

  FILE* m_File;
  int64_t m_Size = 0;
};

// ---- The library's tasks

// What library tasks let out on this thread (see TaskRunner).
struct TaskFailures {
  uint64_t Memory = 0, Other = 0;
};
thread_local TaskFailures t_TaskFailures;
std::atomic<bool> g_RunnerInstalled{false};
std::mutex g_RunnerMutex;

// The library hands every block of lines it compresses or decompresses to its process-wide thread
// pool as a task, and the provider of that pool runs it. This provider runs each task at once on
// the thread that hands it over: the library starts no threads of its own, so none can fail to
// start or be left waiting when memory runs short, and the host's workers share the work out by
// reading bands of rows in parallel. The library's own providers let a task's exception end the
// thread (its worker threads) or leave the task's group waiting for ever (without threads); the
// library's tasks catch their failures themselves and let one out only when storing its message
// fails too. This one counts what a task lets out, on the thread that ran it, finishes the task
// and goes on; TaskWatch tells the reader or writer.
class TaskRunner final : public IlmThread::ThreadPoolProvider {
 public:
  ~TaskRunner() override { g_RunnerInstalled.store(false); }
  int numThreads() const override { return 0; }
  void setNumThreads(int) override {}  // the pool stays without threads
  void addTask(IlmThread::Task* task) override {
    IlmThread::TaskGroup* group = task->group();
    try {
      task->execute();
    } catch (const std::bad_alloc&) {
      ++t_TaskFailures.Memory;
    } catch (...) {
      ++t_TaskFailures.Other;
    }
    if (group) group->finishOneTask();
    delete task;
  }
  void finish() override {}
};

// Makes the library's pool run its tasks through TaskRunner (again, when something else replaced
// it, as a benchmark's reference does).
void UseTaskRunner() {
  if (g_RunnerInstalled.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(g_RunnerMutex);
  if (g_RunnerInstalled.load(std::memory_order_relaxed)) return;
  IlmThread::ThreadPool::globalThreadPool().setThreadProvider(new TaskRunner);
  g_RunnerInstalled.store(true, std::memory_order_release);
}

// Watches the library's tasks on this thread from its making on.
class TaskWatch {
 public:
  TaskWatch() : m_Start(t_TaskFailures) {}
  // Throws when a task let something out since then: std::bad_alloc when memory ran short.
  void Check() const {
    if (t_TaskFailures.Memory != m_Start.Memory) throw std::bad_alloc();
    if (t_TaskFailures.Other != m_Start.Other) throw Iex::BaseExc("a step of the library failed");
  }

 private:
  const TaskFailures m_Start;
};

// Rows of one block of the file (a row of tiles in a tiled file), by the format.
int RowsPerBlock(const Imf::Header& header) {
  if (header.hasTileDescription()) return int(std::max(1u, header.tileDescription().ySize));
  switch (header.compression()) {
    case Imf::ZIP_COMPRESSION:
    case Imf::PXR24_COMPRESSION: return 16;
    case Imf::PIZ_COMPRESSION:
    case Imf::B44_COMPRESSION:
    case Imf::B44A_COMPRESSION:
    case Imf::DWAA_COMPRESSION: return 32;
    case Imf::DWAB_COMPRESSION: return 256;
    default: return 1;
  }
}

// Rows of the file shared out among the workers in bands of whole blocks: one band a worker, none
// of fewer than kMinBandRows rows (a band costs a reader or writer of its own). One band when the
// image is too small to share out.
struct Bands {
  int Count = 1;
  int64_t Rows = 0;  // rows a band, the last band's may be fewer
};

Bands BandsOf(int64_t height, int64_t blockRows) {
  constexpr int64_t kMinBandRows = 64;
  const int64_t blocks = (height + blockRows - 1) / blockRows;
  const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>({GetWorkerCount(), blocks, height / kMinBandRows}));
  Bands bands;
  bands.Rows = (blocks + wanted - 1) / wanted * blockRows;
  bands.Count = int((height + bands.Rows - 1) / bands.Rows);
  return bands;
}

// ---- Reading

constexpr const char* kNormalNames[3] = {"N.X", "N.Y", "N.Z"};
constexpr int kNormalChannels[3] = {CHAN_NORMX, CHAN_NORMY, CHAN_NORMZ};

bool HasNormals(const Imf::Header& header) {
  for (const char* name : kNormalNames)
    if (header.channels().findChannel(name)) return true;
  return false;
}

// The file's values as read: R, G, B, A (4 floats a pixel) and, when the file has normals, N.X,
// N.Y, N.Z (3 floats a pixel), top row first. Allocated unset: each band clears its own rows
// before the library fills them, so that the workers, not this thread, take the first touch of
// the pages.
struct FileValues {
  Imath::Box2i Window;
  size_t Width = 0;
  bool LuminanceOnly = false;
  std::unique_ptr<float[]> Rgba, Normals;
};

// Reads rows first..last (the file's y) of every channel wanted. A file with luminance only
// gives its Y as R; a missing alpha reads as opaque, a missing normal channel as 0.
void ReadRows(Imf::InputFile& file, FileValues& values, int first, int last) {
  const Imath::Box2i& window = values.Window;
  const size_t width = values.Width, row = size_t(first - window.min.y), rows = size_t(last - first + 1);
  std::fill_n(values.Rgba.get() + row * width * 4, rows * width * 4, 0.0f);
  if (values.Normals) std::fill_n(values.Normals.get() + row * width * 3, rows * width * 3, 0.0f);
  auto slice = [&](float* to, int perPixel, int c, double fill) {
    return Imf::Slice::Make(Imf::FLOAT, to + c, window, perPixel * sizeof(float), width * perPixel * sizeof(float), 1, 1,
                            fill);
  };
  Imf::FrameBuffer frame;
  if (values.LuminanceOnly) frame.insert("Y", slice(values.Rgba.get(), 4, 0, 0.0));
  else
    for (int c = 0; c < 3; ++c) frame.insert(kChannelNames[c], slice(values.Rgba.get(), 4, c, 0.0));
  frame.insert("A", slice(values.Rgba.get(), 4, 3, 1.0));
  if (values.Normals)
    for (int c = 0; c < 3; ++c) frame.insert(kNormalNames[c], slice(values.Normals.get(), 3, c, 0.0));
  file.setFrameBuffer(frame);
  const TaskWatch watch;
  file.readPixels(first, last);
  watch.Check();
}

// Reads the whole data window: in bands on the workers, each with a reader of its own over the
// same file, or here at once when the image is too small to share out.
void ReadValues(Imf::InputFile& file, int fd, const std::string& path, FileValues& values) {
  const Imath::Box2i& window = values.Window;
  const Bands bands = BandsOf(int64_t(window.max.y) - window.min.y + 1, RowsPerBlock(file.header()));
  if (bands.Count == 1) {
    ReadRows(file, values, window.min.y, window.max.y);
    return;
  }
  ForEachRow(bands.Count, [&](int band) {
    const int64_t first = window.min.y + band * bands.Rows;
    FileStream input(fd, path);
    Imf::InputFile part(input, 0);
    // The same file, unless it changed on disk meanwhile: the rows must land where they belong.
    if (part.header().dataWindow() != window || !part.isComplete())
      throw Iex::InputExc("the file changed while it was read");
    ReadRows(part, values, int(first), int(std::min<int64_t>(first + bands.Rows - 1, window.max.y)));
  });
}

// Row by row on the workers, straight into the image's rows.
void StorePixels(const FileValues& values, Image& image) {
  const size_t width = values.Width;
  ForEachRow(image.Height, [&](int row) {
    const float* in = values.Rgba.get() + size_t(row) * width * 4;
    const float* normal = values.Normals ? values.Normals.get() + size_t(row) * width * 3 : nullptr;
    uint8_t* out = image.GetRowPtr(image.Height - 1 - row);
    for (int x = 0; x < image.Width; ++x, in += 4, out += image.PixelStride()) {
      FltPixel p;
      p.R = in[0];
      p.G = values.LuminanceOnly ? in[0] : in[1];
      p.B = values.LuminanceOnly ? in[0] : in[2];
      p.A = in[3];
      if (normal) {
        p.NormX = normal[0]; p.NormY = normal[1]; p.NormZ = normal[2];
        normal += 3;
      }
      image.WritePixel(out, p);
    }
  });
}

// ---- Writing

template <class T>
void WriteNormals(const Image& image, Imf::PixelType type, Imf::Header& header, Imf::FrameBuffer& frame,
                  std::vector<T>& normals) {
  const size_t width = size_t(image.Width);
  normals.assign(width * size_t(image.Height) * 3, T(0));
  T* out = normals.data();
  for (int row = 0; row < image.Height; ++row) {
    const int y = image.Height - 1 - row;
    for (int x = 0; x < image.Width; ++x, out += 3) {
      FltPixel p;
      image.GetPixel(x, y, p);
      out[0] = T(p.NormX); out[1] = T(p.NormY); out[2] = T(p.NormZ);
    }
  }
  for (int c = 0; c < 3; ++c) {
    header.channels().insert(kNormalNames[c], Imf::Channel(type));
    frame.insert(kNormalNames[c], Imf::Slice(type, reinterpret_cast<char*>(normals.data() + c), 3 * sizeof(T),
                                             width * 3 * sizeof(T)));
  }
}

// Reads back the table of blocks that the library wrote at its end (into the places it left
// empty after the header): every block must have been written, in order, after the table. The
// library can stop before the last block without a word (when compressing a block fails, it
// takes the block for one still waiting for lines and returns), leaving its place in the table
// empty. Costs one read of 8 bytes a block.
void CheckBlockTable(FILE* stream, uint64_t tableEnd, int64_t blocks) {
  if (std::fflush(stream) != 0) throw Iex::IoExc(std::strerror(errno));
  struct stat info;
  if (::fstat(::fileno(stream), &info) != 0) throw Iex::IoExc(std::strerror(errno));
  const uint64_t size = uint64_t(info.st_size);
  if (tableEnd < uint64_t(blocks) * 8 || tableEnd > size) throw Iex::IoExc("the file ends inside its table of blocks");
  unsigned char table[4096];
  uint64_t previous = 0;
  for (int64_t done = 0; done < blocks;) {
    const int64_t count = std::min<int64_t>(blocks - done, int64_t(sizeof table / 8));
    const uint64_t at = tableEnd - uint64_t(blocks - done) * 8;
    if (::pread(::fileno(stream), table, size_t(count) * 8, off_t(at)) != ssize_t(count) * 8)
      throw Iex::IoExc("cannot read back the table of blocks");
    for (int64_t i = 0; i < count; ++i) {
      const uint64_t offset = LittleEndian64(table + i * 8);
      const bool fits = done + i == 0 ? offset == tableEnd : offset > previous;
      if (!fits || offset >= size)
        throw Iex::IoExc("the library wrote " + std::to_string(done + i) + " of " + std::to_string(blocks) +
                         " blocks of lines: compressing the next failed, as when memory runs short");
      previous = offset;
    }
    done += count;
  }
}

// The library writes the file of one band into memory through this.
class MemoryOutStream : public Imf::OStream {
 public:
  MemoryOutStream() : Imf::OStream("band") {}
  void write(const char c[], int n) override {
    if (n < 0) throw Iex::IoExc("a write of a negative length");
    const size_t end = m_Pos + size_t(n);
    if (end > m_Bytes.size()) m_Bytes.resize(end);
    std::memcpy(m_Bytes.data() + m_Pos, c, size_t(n));
    m_Pos = end;
  }
  uint64_t tellp() override { return m_Pos; }
  void seekp(uint64_t pos) override { m_Pos = size_t(pos); }
  std::vector<char>& Bytes() { return m_Bytes; }

 private:
  std::vector<char> m_Bytes;
  size_t m_Pos = 0;
};

// The blocks of one band as the library compressed them: Bytes holds the band's file, whose
// blocks run from Start to its end; Offsets tells where each starts, counted from Start.
struct BandBlocks {
  std::vector<char> Bytes;
  uint64_t Start = 0;
  std::vector<uint64_t> Offsets;
};

// Takes the blocks of a band's file, checking that it holds every block of its rows (the first
// numbered firstBlock in the whole file), in order, one after the other to its end.
void TakeBlocks(std::vector<char>& bytes, uint64_t tableEnd, int64_t firstRow, int64_t rows, int64_t blockRows,
                int64_t firstBlock, int64_t allBlocks, BandBlocks& band) {
  const int64_t blocks = (rows + blockRows - 1) / blockRows;
  const uint64_t size = bytes.size();
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (tableEnd < uint64_t(blocks) * 8 || tableEnd > size) throw Iex::IoExc("a band ends inside its table of blocks");
  band.Offsets.reserve(size_t(blocks));
  uint64_t next = tableEnd;
  for (int64_t k = 0; k < blocks; ++k) {
    const uint64_t offset = LittleEndian64(b + tableEnd - uint64_t(blocks - k) * 8);
    if (offset != next || offset + 8 > size)
      throw Iex::IoExc("the library wrote " + std::to_string(firstBlock + k) + " of " + std::to_string(allBlocks) +
                       " blocks of lines: compressing the next failed, as when memory runs short");
    const int32_t y = LittleEndian32(b + offset), length = LittleEndian32(b + offset + 4);
    if (y != firstRow + k * blockRows || length < 0 || offset + 8 + uint64_t(length) > size)
      throw Iex::IoExc("a block of a band is not where it belongs");
    band.Offsets.push_back(offset - tableEnd);
    next = offset + 8 + uint64_t(length);
  }
  if (next != size) throw Iex::IoExc("a band holds more than its blocks");
  band.Start = tableEnd;
  band.Bytes.swap(bytes);
}

// The library compresses each block of lines on its own, so the blocks of a band written as a
// file of its own (the same header but for the rows of its data window) are those of the whole
// file, byte for byte. The workers make the bands' files in memory; then the library writes the
// whole file's header and an empty table of blocks, and the blocks follow in order, with their
// places in the table. Gives where the table ends.
uint64_t WriteInBands(const Imf::Header& header, const Imf::FrameBuffer& frame, const Bands& bands, int64_t blockRows,
                      Imf::OStream& out) {
  const Imath::Box2i window = header.dataWindow();
  const int64_t height = int64_t(window.max.y) - window.min.y + 1, allBlocks = (height + blockRows - 1) / blockRows;
  std::vector<BandBlocks> parts(size_t(bands.Count));
  ForEachRow(bands.Count, [&](int b) {
    const int64_t first = window.min.y + b * bands.Rows, last = std::min<int64_t>(first + bands.Rows - 1, window.max.y);
    Imf::Header bandHeader(header);
    bandHeader.dataWindow().min.y = int(first);
    bandHeader.dataWindow().max.y = int(last);
    MemoryOutStream memory;
    uint64_t tableEnd = 0;
    {
      Imf::OutputFile file(memory, bandHeader, 0);
      tableEnd = memory.tellp();
      file.setFrameBuffer(frame);  // the whole image's: the band reads its own rows from it
      const TaskWatch watch;
      file.writePixels(int(last - first + 1));
      watch.Check();
    }
    TakeBlocks(memory.Bytes(), tableEnd, first, last - first + 1, blockRows, b * bands.Rows / blockRows, allBlocks,
               parts[size_t(b)]);
  });
  uint64_t tableEnd = 0;
  {
    Imf::OutputFile file(out, header, 0);  // written whole when it closes, with no block in its table
    tableEnd = out.tellp();
  }
  out.seekp(tableEnd);
  std::vector<uint64_t> table;
  table.reserve(size_t(allBlocks));
  uint64_t at = tableEnd;
  for (const BandBlocks& part : parts) {
    for (const uint64_t offset : part.Offsets) table.push_back(at + offset);
    for (uint64_t from = part.Start; from < part.Bytes.size();) {
      const uint64_t piece = std::min<uint64_t>(part.Bytes.size() - from, uint64_t(1) << 30);
      out.write(part.Bytes.data() + from, int(piece));
      from += piece;
    }
    at += part.Bytes.size() - part.Start;
  }
  out.seekp(tableEnd - uint64_t(table.size()) * 8);
  for (const uint64_t offset : table) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = char(offset >> (8 * i) & 0xFF);
    out.write(bytes, 8);
  }
  out.seekp(at);
  return tableEnd;
}

template <class T>
void WriteChannels(const Image& image, Imf::PixelType type, FILE* stream, const std::string& path) {
  const size_t width = size_t(image.Width);
  // Left unset: the rows below write every value, on the workers, which also take the first
  // touch of its pages instead of a zero-fill on this thread.
  const std::unique_ptr<T[]> rgba(new T[width * size_t(image.Height) * 4]);
  ForEachRow(image.Height, [&](int row) {
    T* out = rgba.get() + size_t(row) * width * 4;
    const uint8_t* in = image.GetRowPtr(image.Height - 1 - row);
    for (int x = 0; x < image.Width; ++x, out += 4, in += image.PixelStride()) {
      FltPixel p;
      image.ReadPixel(in, p);
      out[0] = T(p.R); out[1] = T(p.G); out[2] = T(p.B); out[3] = T(p.A);
    }
  });
  Imf::Header header(image.Width, image.Height, float(image.XScale / image.YScale));
  Imf::FrameBuffer frame;
  for (int c = 0; c < 4; ++c) {
    header.channels().insert(kChannelNames[c], Imf::Channel(type));
    frame.insert(kChannelNames[c], Imf::Slice(type, reinterpret_cast<char*>(rgba.get() + c), 4 * sizeof(T), width * 4 * sizeof(T)));
  }
  std::vector<T> normals;
  if (image.HasChannel(CHAN_NORMX) || image.HasChannel(CHAN_NORMY) || image.HasChannel(CHAN_NORMZ))
    WriteNormals(image, type, header, frame, normals);
  const int64_t blockRows = RowsPerBlock(header);
  const Bands bands = BandsOf(image.Height, blockRows);
  FileOutStream out(stream, path);
  uint64_t tableEnd = 0;
  if (bands.Count == 1) {
    Imf::OutputFile file(out, header, 0);
    tableEnd = out.tellp();  // the header and a table of empty places, filled when the file closes
    file.setFrameBuffer(frame);
    const TaskWatch watch;
    file.writePixels(image.Height);
    watch.Check();
  } else {
    tableEnd = WriteInBands(header, frame, bands, blockRows, out);
  }
  CheckBlockTable(stream, tableEnd, (int64_t(image.Height) + blockRows - 1) / blockRows);
}

}  // namespace

Image* ReadExr(const std::string& path, FILE* stream, int depth, std::string& error) {
  Image* image = nullptr;
  const uint64_t shortfalls = MemoryShortfalls();
  try {
    // The header may claim any size; nothing of that size is allocated, not even by the library,
    // before it is checked.
    std::string why;
    if (!HeaderWalk(stream).Check(why)) {
      error = path + ": " + why;
      return nullptr;
    }
    UseTaskRunner();
    FileStream input(::fileno(stream), path);
    Imf::InputFile file(input, 0);
    if (!file.isComplete()) {
      error = path + ": truncated OpenEXR file";
      return nullptr;
    }
    FileValues values;
    values.Window = file.header().dataWindow();
    const Imath::Box2i& window = values.Window;
    const int64_t width = int64_t(window.max.x) - window.min.x + 1, height = int64_t(window.max.y) - window.min.y + 1;
    if (width < 1 || height < 1) {
      error = path + ": OpenEXR file without pixels";
      return nullptr;
    }
    if (!ImageSizeAllowed(width, height, why)) {
      error = path + ": " + why;
      return nullptr;
    }
    TagList tags{TagItem(IMG_Width, width), TagItem(IMG_Height, height),
                 TagItem(IMG_Depth, depth == DEPTH_Int16 ? DEPTH_Int16 : DEPTH_Float32)};
    const bool normals = HasNormals(file.header());
    if (normals)
      for (const int channel : kNormalChannels) tags.Add(IMG_Channel, channel);
    image = NewImageTagList(tags);
    if (!image) {
      error = path + ": " + ImageNotMade(width, height);
      return nullptr;
    }
    const Imf::ChannelList& channels = file.header().channels();
    values.LuminanceOnly = !channels.findChannel("R") && !channels.findChannel("G") && !channels.findChannel("B") &&
                           channels.findChannel("Y");
    values.Width = size_t(width);
    values.Rgba.reset(new float[size_t(width) * size_t(height) * 4]);
    if (normals) values.Normals.reset(new float[size_t(width) * size_t(height) * 3]);
    ReadValues(file, ::fileno(stream), path, values);
    StorePixels(values, *image);
    return image;
  } catch (const std::bad_alloc&) {
    if (image) image->Recycle();
    error = path + ": out of memory reading the OpenEXR file";
    return nullptr;
  } catch (const std::system_error& e) {
    // Not the file's doing: threads that could not start, a lock that failed.
    if (image) image->Recycle();
    error = path + ": cannot read the OpenEXR file (" + e.what() + ")";
    return nullptr;
  } catch (const std::exception& e) {
    if (image) image->Recycle();
    // The library turns some failures, memory running short among them, into exceptions of its own.
    error = MemoryShortfalls() != shortfalls ? path + ": out of memory reading the OpenEXR file"
                                             : path + ": corrupt or truncated OpenEXR file (" + e.what() + ")";
    return nullptr;
  }
}

bool WriteExr(const Image& image, const std::string& path, const ImageWriteOptions& options, std::string& error) {
  // Checked before the library sees it: its header refuses such an aspect only after it
  // allocated parts it then does not release.
  const double aspect = image.XScale / image.YScale;
  if (!PixelAspectStorable(aspect)) {
    error = path + ": cannot write OpenEXR file (the pixel aspect " + std::to_string(aspect) +
            " lies outside 1e-6 to 1e6)";
    return false;
  }
  TempFile temp;
  if (!temp.Open(path, error)) return false;
  const uint64_t shortfalls = MemoryShortfalls();
  try {
    UseTaskRunner();
    if (options.ExrHalf) WriteChannels<half>(image, Imf::HALF, temp.Stream(), temp.Path());
    else WriteChannels<float>(image, Imf::FLOAT, temp.Stream(), temp.Path());
  } catch (const std::bad_alloc&) {
    error = path + ": out of memory writing the OpenEXR file";
    return false;
  } catch (const std::exception& e) {
    // The library turns some failures, memory running short among them, into exceptions of its own.
    error = MemoryShortfalls() != shortfalls ? path + ": out of memory writing the OpenEXR file"
                                             : path + ": cannot write OpenEXR file (" + e.what() + ")";
    return false;
  }
  return temp.Commit(error);
}

}  // namespace ImageFiles
}  // namespace Dovado
