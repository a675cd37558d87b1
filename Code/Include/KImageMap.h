#pragma once
// Placing items on an image without overlap, and growing distance fields over it.
// - KImageMapIterator visits every pixel of a size once, in an order fixed by a seed.
// - KImageMap is a one-bit occupancy map in blocks of 4 x 4 pixels: it finds free pixels, how far
//   a circle, square, diamond or stamp can grow at a pixel, and marks what is placed.
// - KImageMapFlt grows distances over the pixels of an image that pass a channel test, from seed
//   points or region by region.
// Coordinates are whole pixels; an aspect stretches shapes vertically (a row distance counts as
// distance / aspect).
#include <vector>

#include "KRange.h"
#include "KVector.h"

class KImage;

struct PixelRef {
  int index;
  float random;
};

class KImageMapIterator {
 public:
  int width = 0;
  int height = 0;
  int seed = 0;
  int position = 0;
  std::vector<PixelRef> order;

  // Rewinds; builds a new order unless size and seed are the ones it has. Sizes whose pixel count
  // is below 1 or beyond an int give an empty order.
  void SetSize(int width, int height, int seed);
  // The next pixel of the order; false with p = (0, 0) once every pixel was given.
  bool Next(KVector2i& p);
};

class KImageMap {
 public:
  int width = 0;
  int height = 0;
  float aspect = 1.0f;
  int pixelCount = 0;
  int blocksAcross = 0;
  int blocksDown = 0;
  unsigned short bitMasks[16];
  std::vector<unsigned short> blocks;

  KImageMap(int width, int height);

  // New blocks are clear; blocks already there keep their bits. Negative sizes count as 0, and
  // sizes of more pixels than an int counts give an empty map.
  void SetSize(int width, int height);
  void Clear();
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  // No bounds test.
  bool GetBit(int x, int y) const { return (blocks[BlockOf(x, y)] & bitMasks[BitOf(x, y)]) != 0; }
  void SetBit(int x, int y) { blocks[BlockOf(x, y)] |= bitMasks[BitOf(x, y)]; }
  int SafeX(int x) const { return x < 0 ? 0 : (x >= width ? width - 1 : x); }
  int SafeY(int y) const { return y < 0 ? 0 : (y >= height ? height - 1 : y); }

  // Sized like the image and cleared; marks every pixel whose channel value lies in range (0..3
  // red, green, blue, alpha, others the luminance). Returns the number marked.
  int SetImage(const KImage* image, int channel, KRange range);
  // The iterator's next pixel whose bit is clear.
  bool NextAvailable(KVector2i& p, KImageMapIterator* it) const;

  // The largest size from sizes that is free at p, -1 when none; with set, that size is marked.
  int ScanCircle(const KVector2i& p, const KRangeInt& sizes, float aspect, bool set);
  int ScanSquare(const KVector2i& p, const KRangeInt& sizes, float aspect, bool set);
  int ScanDiamond(const KVector2i& p, const KRangeInt& sizes, float aspect, bool set);
  // Stamps fill the square of half side s around p, scaled so that their first and last pixels
  // fall on its borders. Size 0 is the pixel p alone.
  int ScanImage(const KVector2i& p, const KRangeInt& sizes, float aspect, const KImageMap* stamp, bool set);
  // An image stamp's pixel counts as set where its alpha is above 0.5; the channel is not used.
  int ScanImage(const KVector2i& p, const KRangeInt& sizes, float aspect, const KImage* stamp, int channel, bool set);

  void SetCircle(const KVector2i& p, int size, float aspect);
  void SetSquare(const KVector2i& p, int size, float aspect);
  void SetDiamond(const KVector2i& p, int size, float aspect);
  void SetImage(const KVector2i& p, int size, float aspect, const KImageMap* stamp);
  void SetImage(const KVector2i& p, int size, float aspect, const KImage* stamp, int channel);

 private:
  enum class Shape { kCircle, kSquare, kDiamond };
  // Any kind of stamp: a map, or an image read by alpha.
  struct Stamp {
    const KImageMap* map;
    const KImage* image;
    int width;
    int height;
    bool IsSet(int x, int y) const;
  };

  int BlockOf(int x, int y) const { return (y >> 2) * blocksAcross + (x >> 2); }
  static int BitOf(int x, int y) { return (y & 3) * 4 + (x & 3); }
  bool HasSize() const { return width > 0 && height > 0; }

  int ScanShape(Shape shape, const KVector2i& p, const KRangeInt& sizes, float aspect, bool set);
  // Tests (mark false) or marks (mark true) the shape of size r; true when a tested pixel is set.
  bool WalkShape(Shape shape, const KVector2i& p, int r, float aspect, bool mark);
  int ScanStamp(const Stamp& stamp, const KVector2i& p, const KRangeInt& sizes, bool set);
  bool WalkStamp(const Stamp& stamp, const KVector2i& p, int s, bool mark);
};

// The settings of a KImageMapFlt.
struct KImageMapFltData {
  static constexpr int kMaxPoints = 128;
  // 1 regions, any other value points.
  int mode = 0;
  int channel = 3;
  KRange range{0.0f, 1.0f};
  int pointCount = 0;
  KVector2 points[kMaxPoints];
  // In image widths: a start value v begins that point's distances at v x width.
  float startValues[kMaxPoints] = {};
};

class KImageMapFlt {
 public:
  int width = 0;
  int height = 0;
  // -1 where no distance reached.
  std::vector<float> values;
  // Mode 1 only: the region of each pixel, -1 for none.
  std::vector<int> indices;
  int indexCount = 0;

  KImageMapFlt(const KImage* image, const KImageMapFltData& data);

  float GetFlt(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
  int GetIndex(int x, int y) const;
  int GetIndexCount() const { return indexCount; }
  void Fill(float v);

  // Sets the value (and the index when it is 0 or more) and queues the pixel unless it waits in
  // the queue already. Negative and NaN values count as 0: they could not be told from unreached.
  void PointAdd(int x, int y, float value, int index);
  // One relaxation of a neighbour: an allowed unreached pixel takes the value and is queued; a
  // reached one keeps the smaller value.
  void DoPoint(int x, int y, float value, int index);
  // Relaxes from the queued pixels until the queue is empty.
  void PointsScan(int index);

 private:
  struct Queued {
    int x;
    int y;
  };
  // Construction only: which pixels may be reached, and the pixels waiting to pass their
  // distance on. A pixel waits in the queue at most once at a time, so the queue never holds
  // more than the pixel count, however many points share a pixel.
  KImageMap* m_Allowed = nullptr;
  std::vector<Queued> m_Queue;
  std::vector<unsigned char> m_Queued;
  int m_QueueLength = 0;

  size_t IndexOf(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
  void Enqueue(int x, int y);
};
