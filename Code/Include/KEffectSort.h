#pragma once
// The "Sort" tool: rearranges the pixels of an image by up to five channel keys, over the whole
// image or line by line, within the part of each line the growth range gives and between the
// first and last pixels of an edge mask. With an order map the image takes the map's pixels
// instead: each output pixel gets the map pixel whose rank equals the input pixel's rank. All
// sorting happens in Init on the request thread; the rows only copy pixels.
#include <cstdint>
#include <vector>

#include "KEffectPixel.h"
#include "KGrowData.h"
#include "KProcessNameType.h"

class KEffectSort : public KEffectPixel {
 public:
  static constexpr int kKeys = 5;

  int direction = 0;
  int sortLength = 0;
  float lineLength = 1.0f;
  int channels[kKeys] = {4, 0, 1, 2, 3};
  KGrowData grow;
  KImage* edgeMask = nullptr;
  KImage* orderMap = nullptr;

  // One pixel's sort keys and where it comes from (its index y x width + x).
  struct Record {
    int32_t source;
    float keys[kKeys];
  };

  KEffectSort();
  ~KEffectSort();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  bool Init(KImage* source) override;
  Dovado::Pixel F(int x, int y, KImage* in) override;
  Dovado::FltPixel FFlt(int x, int y, KImage* in) override;
  void Done(KImage** destination) override;

  // Ascending by key 1, then key 2 and on; a key that is not a number comes after every number
  // and equals another such key. Records with equal keys keep the order of their sources, so the
  // result is the same on every platform.
  static bool Before(const Record& a, const Record& b);

 private:
  std::vector<Record> m_Records;
  std::vector<Record> m_MapRecords;
  // By record position: the map pixel (its index) that the output there takes.
  std::vector<int32_t> m_MapSource;
  KImage* m_Map = nullptr;

  int PositionOf(int x, int y) const { return direction == 1 ? x * height + y : y * width + x; }
  void FillRecords(const KImage& image, std::vector<Record>& records) const;
  void SortSegments(int n);
  void PlaceMap(int n);
  template <class P>
  P Pixel(int x, int y, KImage* in) const;
};
