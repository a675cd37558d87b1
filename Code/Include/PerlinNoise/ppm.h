#pragma once
// Colour images in the binary portable pixmap format ("P6", one byte a sample), kept as three
// planes of red, green and blue bytes. The header is read line by line: the magic line, any
// comment lines starting with '#', a line with width and height, a line with the maximum value.
//
// read and write report problems as a line on the message stream (standard output unless set
// otherwise) and return whether they succeeded; a failed read leaves the object as it was.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class ppm {
 public:
  uint32_t rows = 0;
  uint32_t columns = 0;
  std::vector<uint8_t> red;
  std::vector<uint8_t> green;
  std::vector<uint8_t> blue;
  uint32_t height = 0;
  uint32_t width = 0;
  uint32_t maxValue = 255;
  // width x height, the number of pixels in the planes.
  uint32_t size = 0;
  // Where the messages go; null keeps them quiet.
  std::ostream* messages;

  ppm();
  explicit ppm(const std::string& name);
  // A black image; a size whose pixel count does not fit 32 bits gives an empty image.
  ppm(unsigned width, unsigned height);

  void init();
  bool read(const std::string& name);
  bool read(std::istream& in);
  // Writes size pixels as stored.
  bool write(const std::string& name);
  bool write(std::ostream& out);

 private:
  bool Fail(const std::string& message);
};
