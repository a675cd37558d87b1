// Render throughput on 3840 x 2160 frames with all worker threads, each figure beside a reference
// timed in the same run, alternating, so that both see the same machine load:
// - Invert, Color multiplying and Threshold rendered through the document (a new image every
//   render) against a plain multi-threaded loop over the same frame into an image already in
//   memory (invert: 65535 - v; multiply: red scaled by a 16.16 factor);
// - Hue/Saturation on the 16-bit frame against the same tool on the same picture as floats;
// - the host writing the float frame as OpenEXR, and reading that file, against the library alone
//   writing and reading the same float buffer with a thread pool of its own as large as the host's
//   workers; PNG 16-bit writing and reading against libpng alone on the same bytes.
// Counters are per-iteration means in milliseconds; "ratio" is the figure over its reference.
#include <IlmThreadPool.h>
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ImageFile.h"

using namespace Dovado;
using namespace BenchSupport;

namespace {

// ---------------------------------------------------------------- plain loops

struct LoopJob {
  const Image* Source;
  Image* Dest;
};

void InvertRow(void* context, int row) {
  auto* job = static_cast<LoopJob*>(context);
  const auto* in = reinterpret_cast<const uint16_t*>(job->Source->GetRowPtr(row));
  auto* out = reinterpret_cast<uint16_t*>(job->Dest->GetRowPtr(row));
  const int n = job->Source->Width * 4;
  for (int i = 0; i < n; ++i) out[i] = uint16_t(65535u - in[i]);
}

void MultiplyRow(void* context, int row) {
  auto* job = static_cast<LoopJob*>(context);
  const auto* in = reinterpret_cast<const uint16_t*>(job->Source->GetRowPtr(row));
  auto* out = reinterpret_cast<uint16_t*>(job->Dest->GetRowPtr(row));
  const int n = job->Source->Width * 4;
  for (int i = 0; i < n; i += 4) {
    out[i] = uint16_t((uint32_t(in[i]) * 32768u) >> 16);
    out[i + 1] = in[i + 1];
    out[i + 2] = in[i + 2];
    out[i + 3] = in[i + 3];
  }
}

// The tool against a plain loop into an image already in memory.
void ToolOverLoop(benchmark::State& state, const char* id, void (*setup)(DovadoTesting::Tool&), ChunkFunc loop) {
  SetAllWorkers();
  ToolFlow flow(state, "Talvix", id, IntFrame());
  if (!flow.Ready()) return;
  setup(flow.Get());
  Image* dest = IntFrame()->CopyOfImage(true);
  LoopJob job{IntFrame(), dest};
  double render = 0.0, plain = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    flow.Render();
    render += Seconds(start);
    start = std::chrono::steady_clock::now();
    RunOnWorkers(kHeight, loop, &job);
    benchmark::ClobberMemory();
    plain += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["tool_ms"] = render / n * 1e3;
  state.counters["loop_ms"] = plain / n * 1e3;
  state.counters["ratio"] = plain > 0.0 ? render / plain : 0.0;
  state.counters["workers"] = GetWorkerCount();
  dest->Recycle();
}

void Defaults(DovadoTesting::Tool&) {}
void Multiply(DovadoTesting::Tool& tool) {
  tool.Input("Type").Set(3.0);
  tool.Input("ColorRed").Set(0.5);
}

void BM_Throughput_Invert16(benchmark::State& s) { ToolOverLoop(s, "VessikLantry.VX_Invert", Defaults, &InvertRow); }
void BM_Throughput_Multiply16(benchmark::State& s) { ToolOverLoop(s, "VessikLantry.VX_Color", Multiply, &MultiplyRow); }
void BM_Throughput_Threshold16(benchmark::State& s) {
  ToolOverLoop(s, "VessikLantry.VX_Threshold", Defaults, &InvertRow);
}
BENCHMARK(BM_Throughput_Invert16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Throughput_Multiply16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Throughput_Threshold16)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- Hue/Saturation, 16-bit over float

// The 16-bit frame's picture as a float image: the same colours, so that both depths take the
// same branches of the colour model.
Image* FloatOfIntFrame() {
  static Image* frame = DovadoTesting::MakeFloatImage(kWidth, kHeight, [](int x, int y) {
    const Pixel p = DovadoTesting::ReadPixel(IntFrame(), x, y);
    FltPixel f;
    f.R = float(p.R) / 65535.0f;
    f.G = float(p.G) / 65535.0f;
    f.B = float(p.B) / 65535.0f;
    f.A = float(p.A) / 65535.0f;
    return f;
  });
  return frame;
}

void BM_Throughput_HueSat16OverFloat(benchmark::State& state) {
  SetAllWorkers();
  ToolFlow integer(state, "Talvix", "VessikLantry.VX_HueSaturation", IntFrame());
  ToolFlow floating(state, "Talvix", "VessikLantry.VX_HueSaturation", FloatOfIntFrame());
  if (!integer.Ready() || !floating.Ready()) return;
  integer.Get().Input("Hue").Set(0.3);
  floating.Get().Input("Hue").Set(0.3);
  double intTime = 0.0, floatTime = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    integer.Render();
    intTime += Seconds(start);
    start = std::chrono::steady_clock::now();
    floating.Render();
    floatTime += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["int16_ms"] = intTime / n * 1e3;
  state.counters["float_ms"] = floatTime / n * 1e3;
  state.counters["ratio"] = floatTime > 0.0 ? intTime / floatTime : 0.0;
}
BENCHMARK(BM_Throughput_HueSat16OverFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- files

std::string TempPath(const char* name) {
  return "/tmp/talvix-bench-" + std::to_string(getpid()) + "-" + name;
}

// The frame as the file holds it: top row first, 4 values a pixel.
std::vector<float> FloatRows(const Image& image) {
  std::vector<float> rgba(size_t(image.Width) * size_t(image.Height) * 4);
  for (int row = 0; row < image.Height; ++row) {
    const uint8_t* in = image.GetRowPtr(image.Height - 1 - row);
    for (int x = 0; x < image.Width; ++x) std::memcpy(&rgba[(size_t(row) * image.Width + x) * 4], in + size_t(x) * image.PixelStride(), 16);
  }
  return rgba;
}

// The library's process-wide pool handing its tasks to a pool of threads that the library makes,
// as in a program that uses the library alone. The host puts its own runner back (no threads)
// at its next OpenEXR file.
class LibraryPool : public IlmThread::ThreadPoolProvider {
 public:
  explicit LibraryPool(IlmThread::ThreadPool& pool) : m_Pool(pool) {}
  int numThreads() const override { return m_Pool.numThreads(); }
  void setNumThreads(int count) override { m_Pool.setNumThreads(count); }
  void addTask(IlmThread::Task* task) override { m_Pool.addTask(task); }
  void finish() override {}

 private:
  IlmThread::ThreadPool& m_Pool;
};

void UseLibraryThreads() {
  static IlmThread::ThreadPool threads{unsigned(GetWorkerCount())};
  IlmThread::ThreadPool::globalThreadPool().setThreadProvider(new LibraryPool(threads));
}

Imf::FrameBuffer FloatFrameBuffer(const std::vector<float>& rgba, int width) {
  Imf::FrameBuffer frame;
  const char* names[4] = {"R", "G", "B", "A"};
  for (int c = 0; c < 4; ++c)
    frame.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(const_cast<float*>(rgba.data() + c)),
                                      4 * sizeof(float), size_t(width) * 4 * sizeof(float)));
  return frame;
}

void LibraryWriteExr(const std::vector<float>& rgba, int width, int height, const std::string& path) {
  UseLibraryThreads();
  Imf::Header header(width, height, 1.0f);
  for (const char* name : {"R", "G", "B", "A"}) header.channels().insert(name, Imf::Channel(Imf::FLOAT));
  Imf::OutputFile file(path.c_str(), header, GetWorkerCount());
  file.setFrameBuffer(FloatFrameBuffer(rgba, width));
  file.writePixels(height);
}

void LibraryReadExr(std::vector<float>& rgba, int width, int height, const std::string& path) {
  UseLibraryThreads();
  Imf::InputFile file(path.c_str(), GetWorkerCount());
  file.setFrameBuffer(FloatFrameBuffer(rgba, width));
  file.readPixels(0, height - 1);
}

void BM_Throughput_ExrWriteFloat(benchmark::State& state) {
  SetAllWorkers();
  const Image& frame = *FloatFrame();
  const std::vector<float> rgba = FloatRows(frame);
  const std::string ours = TempPath("ours.exr"), theirs = TempPath("library.exr");
  double host = 0.0, library = 0.0;
  for (auto _ : state) {
    std::string error;
    auto start = std::chrono::steady_clock::now();
    if (!WriteImageFile(frame, ours, error)) state.SkipWithError(error.c_str());
    host += Seconds(start);
    start = std::chrono::steady_clock::now();
    LibraryWriteExr(rgba, frame.Width, frame.Height, theirs);
    library += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["host_ms"] = host / n * 1e3;
  state.counters["library_ms"] = library / n * 1e3;
  state.counters["ratio"] = library > 0.0 ? host / library : 0.0;
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
}
BENCHMARK(BM_Throughput_ExrWriteFloat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The file the library wrote, read by the host into a new image and by the library into a float
// buffer already in memory.
void BM_Throughput_ExrReadFloat(benchmark::State& state) {
  SetAllWorkers();
  const Image& frame = *FloatFrame();
  std::vector<float> rgba = FloatRows(frame);
  const std::string path = TempPath("read.exr");
  LibraryWriteExr(rgba, frame.Width, frame.Height, path);
  double host = 0.0, library = 0.0;
  for (auto _ : state) {
    std::string error;
    auto start = std::chrono::steady_clock::now();
    Image* image = ReadImageFile(path, error);
    host += Seconds(start);
    if (!image) state.SkipWithError(error.c_str());
    else image->Recycle();
    start = std::chrono::steady_clock::now();
    LibraryReadExr(rgba, frame.Width, frame.Height, path);
    benchmark::ClobberMemory();
    library += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["host_ms"] = host / n * 1e3;
  state.counters["library_ms"] = library / n * 1e3;
  state.counters["ratio"] = library > 0.0 ? host / library : 0.0;
  std::remove(path.c_str());
}
BENCHMARK(BM_Throughput_ExrReadFloat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// Straight 16-bit big-endian RGBA, top row first: the bytes the host hands libpng.
std::vector<png_byte> PngBytes(const Image& image) {
  std::vector<png_byte> bytes(size_t(image.Width) * size_t(image.Height) * 8);
  png_byte* out = bytes.data();
  for (int row = 0; row < image.Height; ++row) {
    for (int x = 0; x < image.Width; ++x) {
      Pixel p;
      image.GetPixel(x, image.Height - 1 - row, p);
      const uint32_t a = p.A;
      const uint32_t c[4] = {a ? std::min(65535u, (p.R * 65535u + a / 2) / a) : 0u,
                             a ? std::min(65535u, (p.G * 65535u + a / 2) / a) : 0u,
                             a ? std::min(65535u, (p.B * 65535u + a / 2) / a) : 0u, a};
      for (const uint32_t v : c) {
        *out++ = png_byte(v >> 8);
        *out++ = png_byte(v & 0xFF);
      }
    }
  }
  return bytes;
}

std::vector<png_bytep> RowsOf(std::vector<png_byte>& bytes, int width, int height) {
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[size_t(y)] = bytes.data() + size_t(y) * size_t(width) * 8;
  return rows;
}

bool LibpngWrite(std::vector<png_byte>& bytes, int width, int height, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows = RowsOf(bytes, width, height);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool LibpngRead(std::vector<png_byte>& bytes, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_read_update_info(png, info);
  const int width = int(png_get_image_width(png, info)), height = int(png_get_image_height(png, info));
  bytes.resize(size_t(width) * size_t(height) * 8);
  std::vector<png_bytep> rows = RowsOf(bytes, width, height);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

void BM_Throughput_PngWrite16(benchmark::State& state) {
  SetAllWorkers();
  const Image& frame = *IntFrame();
  std::vector<png_byte> bytes = PngBytes(frame);
  const std::string ours = TempPath("ours.png"), theirs = TempPath("libpng.png");
  double host = 0.0, library = 0.0;
  for (auto _ : state) {
    std::string error;
    auto start = std::chrono::steady_clock::now();
    if (!WriteImageFile(frame, ours, error)) state.SkipWithError(error.c_str());
    host += Seconds(start);
    start = std::chrono::steady_clock::now();
    if (!LibpngWrite(bytes, frame.Width, frame.Height, theirs)) state.SkipWithError("libpng failed");
    library += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["host_ms"] = host / n * 1e3;
  state.counters["libpng_ms"] = library / n * 1e3;
  state.counters["ratio"] = library > 0.0 ? host / library : 0.0;
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
}
BENCHMARK(BM_Throughput_PngWrite16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Throughput_PngRead16(benchmark::State& state) {
  SetAllWorkers();
  const Image& frame = *IntFrame();
  const std::string path = TempPath("read.png");
  std::string error;
  if (!WriteImageFile(frame, path, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<png_byte> bytes;
  double host = 0.0, library = 0.0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Image* read = ReadImageFile(path, error);
    host += Seconds(start);
    if (!read) state.SkipWithError(error.c_str());
    else read->Recycle();
    start = std::chrono::steady_clock::now();
    if (!LibpngRead(bytes, path)) state.SkipWithError("libpng failed");
    library += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["host_ms"] = host / n * 1e3;
  state.counters["libpng_ms"] = library / n * 1e3;
  state.counters["ratio"] = library > 0.0 ? host / library : 0.0;
  std::remove(path.c_str());
}
BENCHMARK(BM_Throughput_PngRead16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
