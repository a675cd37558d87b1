/*
 * Loads and saves binary P6 pixmaps as three separate byte planes. The stream read checks the
 * header line by line, pulls the interleaved samples in bounded chunks and splits them into local
 * planes. Only then does it swap them into the members, so a failure at any step returns through
 * Fail before the object changes. The file overloads of read and write open a binary stream and
 * hand over to the stream overloads.
 */
#include "ppm.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

// 64 KiB per read step: the buffer grows only as bytes actually arrive, so a header that claims a
// huge image allocates no more than the file delivers.
constexpr size_t kReadChunk = 1 << 16;

// The next line without its line feed; false at the end of the stream.
bool NextLine(std::istream& in, std::string& line) { return bool(std::getline(in, line)); }

// Reads one decimal after optional whitespace into value and leaves the rest of the line unread.
// Values above 4294967295 fail rather than wrapping.
bool ParseUnsigned(std::istringstream& s, uint32_t& value) {
  s >> std::ws;
  // A sign would be taken modulo 2^32 by the extraction: not a size.
  if (s.peek() == '-' || s.peek() == '+') return false;
  unsigned long long v = 0;
  if (!(s >> v) || v > std::numeric_limits<uint32_t>::max()) return false;
  value = uint32_t(v);
  return true;
}

}  // namespace

ppm::ppm() : messages(&std::cout) { init(); }

ppm::ppm(const std::string& name) : messages(&std::cout) {
  init();
  read(name);
}

ppm::ppm(unsigned w, unsigned h) : messages(&std::cout) {
  init();
  // The product is taken in 64 bits: 65536 x 65536 is 2^32, one past what size holds, so that
  // request returns here and leaves width and height at the 0 set by init.
  const uint64_t pixels = uint64_t(w) * h;
  if (pixels > std::numeric_limits<uint32_t>::max()) return;
  width = w;
  height = h;
  rows = h;
  columns = w;
  size = uint32_t(pixels);
  red.assign(size, 0);
  green.assign(size, 0);
  blue.assign(size, 0);
}

void ppm::init() {
  width = height = 0;
  maxValue = 255;
}

bool ppm::Fail(const std::string& message) {
  if (messages) *messages << message << std::endl;
  return false;
}

bool ppm::read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return Fail("Error. Unable to open " + name);
  return read(in);
}

bool ppm::read(std::istream& in) {
  std::string line;
  if (!NextLine(in, line) || line != "P6") return Fail("Error. Unrecognized file format.");
  // Skips comment lines. An empty line also ends the loop and then fails as the size line.
  do {
    if (!NextLine(in, line)) return Fail("Header file format error. The file ends in the header.");
  } while (!line.empty() && line[0] == '#');

  uint32_t w = 0, h = 0, maximum = 0;
  std::istringstream sizeLine(line);
  if (!ParseUnsigned(sizeLine, w) || !ParseUnsigned(sizeLine, h))
    return Fail("Header file format error. No width and height.");
  const uint64_t pixels = uint64_t(w) * h;
  // A zero width or height is refused, so a loaded image always has at least one pixel.
  if (pixels == 0 || pixels > std::numeric_limits<uint32_t>::max())
    return Fail("Header file format error. Unsupported size.");
  if (!NextLine(in, line)) return Fail("Header file format error. The file ends in the header.");
  std::istringstream maxLine(line);
  if (!ParseUnsigned(maxLine, maximum)) return Fail("Header file format error. No maximum value.");
  // Samples of more than one byte are not read by this class.
  if (maximum < 1 || maximum > 255) return Fail("Header file format error. The maximum value must be 1 to 255.");

  // Read what the file holds, at most the pixels it claims, before sizing anything after them.
  const uint64_t bytes = 3 * pixels;
  std::vector<uint8_t> data;
  // Stops early on a short read. Bytes past the claimed pixels are left in the stream.
  while (data.size() < bytes) {
    const size_t chunk = size_t(std::min<uint64_t>(kReadChunk, bytes - data.size()));
    const size_t at = data.size();
    data.resize(at + chunk);
    in.read(reinterpret_cast<char*>(data.data() + at), std::streamsize(chunk));
    const size_t got = size_t(in.gcount());
    data.resize(at + got);
    if (got < chunk) break;
  }
  if (data.size() < bytes) return Fail("Error. The file ends before its pixels do.");

  const size_t count = size_t(pixels);
  // The samples are split into locals: byte 3i is the red, 3i+1 the green and 3i+2 the blue of
  // pixel i.
  std::vector<uint8_t> r(count), g(count), b(count);
  for (size_t i = 0; i < count; i++) {
    r[i] = data[3 * i];
    g[i] = data[3 * i + 1];
    b[i] = data[3 * i + 2];
  }
  width = w;
  height = h;
  columns = w;
  rows = h;
  maxValue = maximum;
  size = uint32_t(pixels);
  // Swapping hands the old planes to the locals, which free them on return.
  red.swap(r);
  green.swap(g);
  blue.swap(b);
  return true;
}

bool ppm::write(const std::string& name) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return Fail("Error. Unable to open " + name);
  return write(out);
}

bool ppm::write(std::ostream& out) {
  if (red.size() < size || green.size() < size || blue.size() < size)
    return Fail("Error. The planes hold fewer pixels than the image size.");
  out << "P6\n" << width << ' ' << height << '\n' << maxValue << '\n';
  std::vector<char> data(size_t(size) * 3);
  for (size_t i = 0; i < size; i++) {
    data[3 * i] = char(red[i]);
    data[3 * i + 1] = char(green[i]);
    data[3 * i + 2] = char(blue[i]);
  }
  out.write(data.data(), std::streamsize(data.size()));
  // Flushing before the state check makes a buffered write error show up here as a failure.
  out.flush();
  if (!out) return Fail("Error. Unable to write the image.");
  return true;
}
