#pragma once
// An 8-bit coverage buffer laid over an image, or over a rectangle of it, into which shapes are
// scan-converted with N x N sub-samples per pixel, and from which the coverage is composed into
// the image's pixels with a colour or an image texture. A channel serves one fill and one
// composition on one thread; only the composition spreads its rows over the host's workers.
//
// Shape coordinates are in units of the image width with (0, 0) at the first pixel's corner;
// y is scaled by the pixel aspect.
#include <cstdint>

#include "KImagePixelRegion.h"
#include "KImageRegion.h"
#include "KShapeEdgeTable.h"
#include "KShapePoint.h"
#include "KStyle.h"

class KImage;
class KShape;
class KShapeArrayList;
class KShapeEffectOutlineData;

enum CombineMode : int32_t {
  CM_Copy = 0,   // the covered area replaces the pixels; uncovered pixels become transparent black
  CM_Merge = 1,  // the colour is blended over the pixels by coverage x opacity
};

class KImageChannel;

// Writes one output row from the accumulated sub-sample counts (samples per pixel make full
// coverage), then clears the counts it used and resets the column range to empty.
typedef void (*ScanFlushFunc)(KImageChannel* channel, uint16_t* accumulator, int& firstColumn, int& lastColumn,
                              KImage* image, int width, int samples, int row);

class KImageChannel {
 public:
  // Counts of one pixel are 16 bits wide, which N x N must fit.
  static constexpr int kMaxSubSampling = 255;

  KImage* image = nullptr;     // not owned
  uint8_t* buffer = nullptr;   // row r, column c: pixel (region.x + c, region.y + r)
  int width = 0;
  int height = 0;
  KImagePixelRegion full;
  KImagePixelRegion region;
  double pixelScaleX = 1.0;
  double pixelScaleY = 1.0;
  int subSamplingX = 1;
  int subSamplingY = 1;
  int samplesPerPixel = 1;
  int winding = 0;  // 0 even-odd, anything else non-zero
  int originX = 0;
  int originY = 0;

  // region null: the whole image. N is brought into 1 .. kMaxSubSampling.
  KImageChannel(KImage* image, int N, const KImageRegion* region, bool withBuffer);
  KImageChannel(const KImageChannel&) = delete;
  KImageChannel& operator=(const KImageChannel&) = delete;
  ~KImageChannel();

  // Rule selector 1 of the style gives even-odd, anything else non-zero. Returns the new rule.
  int SetStyleFill(const KFillStyle* style);

  // Scan-converts the shape into the buffer. A winding of 0 or more replaces the channel's rule,
  // -1 keeps it. The scan stops when abort is given and becomes non-zero. A shape whose
  // flattening cannot be tabled (see KShape::ConvertTo) leaves the buffer cleared and gives the
  // status that says why.
  ShapeTableStatus ShapeFill(const KShape* shape, int winding, int* abort);
  // The same for the shape KShapeArrayList::AddToShape would make of contours, every point in
  // the given mode, scan-converted from the arrays themselves.
  ShapeTableStatus ShapeFill(const KShapeArrayList& contours, ShapeWindingMode mode, int winding, int* abort);
  // ShapeFill of shape.OutlineOf(data) with the channel's rule kept, made from the outline's
  // contours where the pen's method has them: the outline as a shape would take a linked point
  // for each of its vertices, several for every point of the path it follows.
  ShapeTableStatus OutlineFill(const KShape& shape, const KShapeEffectOutlineData& data, int* abort);
  // Scan-converts straight into the image as a black matte (alpha = coverage, or 1 - coverage
  // with invert), row r and column c of the channel at pixel (c, r): for whole-image channels.
  // Gives the status as ShapeFill does; the image is then filled as for an empty shape.
  ShapeTableStatus SimpleShapeFill(const KShape* shape, bool invert, int winding, int* abort);

  // The scan loops over tables made by KShape::ConvertTo: any N, N = 8, and N = 1 (which sets
  // buffer bytes directly). Without a flush writer the rows go into the buffer.
  void ScanShape(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices,
                 ShapeArrayEdge* edges, ScanFlushFunc flush, int* abort);
  void ScanShape8x8(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices,
                    ShapeArrayEdge* edges, ScanFlushFunc flush, int* abort);
  void ScanShape1x1(int count, const ShapeArrayPoint* points, const ShapeArrayPointIndex* indices,
                    ShapeArrayEdge* edges, int* abort);

  // Composes the coverage into the image over the channel's region. A texture style without a
  // texture image becomes a colour style (in the caller's style).
  void PutToImage(CombineMode mode, ChannelStyle& style);
  // Composes the coverage, unblurred, into region of destination; buffer row r goes to
  // destination row region.y + r. A region that does not fit the destination or the buffer
  // composes nothing.
  void GenerateChannelMask(KImage* destination, KImagePixelRegion region, CombineMode mode, ChannelStyle& style);
  // The coverage as the image's alpha; only for a channel over the whole image.
  void CopyToAlpha();

 private:
  // The tables' placement of shape coordinates: sub-samples of this channel.
  void Mapping(float& offsetX, float& offsetY, float& scaleX, float& scaleY) const;
  ShapeTableStatus Flatten(const KShape* shape, ShapeEdgeTables& tables) const;
  // Scans made tables into the buffer, or clears it when there are none; gives status on.
  ShapeTableStatus FillFrom(const ShapeEdgeTables& tables, ShapeTableStatus status, int* abort);
  void ComposeRows(KImage* destination, const KImagePixelRegion& region, CombineMode mode, ChannelStyle& style,
                   const uint8_t* coverage, bool graded);
  void PutBlurred(CombineMode mode, ChannelStyle& style);
};
