// Image creation, geometry, attributes, copies and fills.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Dovado/Document.h"
#include "Dovado/Image.h"
#include "Dovado/Journal.h"
#include "ImageInternal.h"
#include "MemoryInternal.h"

namespace Dovado {

namespace {

// Rows start on cache-line boundaries so row jobs on different threads never share a line.
constexpr size_t kRowAlign = 64;
// Limits that keep every size computation far from overflow and refuse sizes no render needs.
constexpr int64_t kMaxDimension = int64_t(1) << 20;
constexpr uint64_t kMaxBytes = uint64_t(1) << 33;

// Frames from this size on come straight from the system as whole pages, zero on arrival, with
// huge pages asked for: first-touch page faults otherwise dominate the cost of a new frame.
constexpr size_t kMapFrom = size_t(4) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

constexpr int kFirstExtra = CHAN_VELX;
constexpr int kLastExtra = CHAN_NORMZ;

bool IsExtraChannel(int64_t channel) { return channel >= kFirstExtra && channel <= kLastExtra; }

int PixelBytes(int depth, size_t extraCount) {
  return (depth >= DEPTH_Float32 ? 16 : 8) + int(extraCount * sizeof(float));
}

size_t AlignedRowBytes(int64_t width, int pixelBytes) {
  const uint64_t bytes = uint64_t(width) * uint64_t(pixelBytes);
  return size_t((bytes + kRowAlign - 1) / kRowAlign * kRowAlign);
}

bool SaneSize(int64_t width, int64_t height, int pixelBytes) {
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return false;
  return uint64_t(AlignedRowBytes(width, pixelBytes)) * uint64_t(height) <= kMaxBytes;
}

bool ReadScale(const TagList& tags, uint32_t tag, double fallback, double& out) {
  out = tags.Has(tag) ? tags.GetDouble(tag) : fallback;
  return std::isfinite(out) && out > 0.0;
}

// Further channels asked for: the like-image's, plus every valid channel tag, in number order.
std::vector<int> ExtraChannels(const TagList& tags, const Image* like) {
  std::vector<int> extra;
  if (like) extra = like->GetExtraChannels();
  for (const uint64_t word : tags.GetAll(IMG_Channel)) {
    const int64_t channel = int64_t(word);
    if (IsExtraChannel(channel) && std::find(extra.begin(), extra.end(), int(channel)) == extra.end())
      extra.push_back(int(channel));
  }
  std::sort(extra.begin(), extra.end());
  return extra;
}

// A zero-filled block of at least bytes, starting on a row boundary; mapped tells its length
// when it was mapped from the system (0: from the heap). A block from the pool of freed ones is
// cleared on the workers, so that it starts as a freshly mapped one does. Null, counted as a
// shortfall, when the system has no memory for it.
void* AllocateBlock(size_t bytes, size_t& mapped) {
  mapped = 0;
  if (bytes < kMapFrom) {
    void* block = std::calloc(bytes + kRowAlign, 1);
    if (!block) NoteShortfall();
    return block;
  }
  const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (void* pooled = ImageInternal::TakePooledBlock(length)) {
    ImageInternal::ClearBlock(static_cast<uint8_t*>(pooled), bytes);
    mapped = length;
    return pooled;
  }
  void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    NoteShortfall();
    return nullptr;
  }
  ::madvise(block, length, MADV_HUGEPAGE);
  mapped = length;
  return block;
}

}  // namespace

Image::~Image() {
  if (m_MappedBytes) ImageInternal::ReleaseMappedBlock(m_Block, m_MappedBytes);
  else std::free(m_Block);
  delete m_SAT;
}

bool Image::Allocate(int width, int height, int depth, const std::vector<int>& extra) {
  const int pixelBytes = PixelBytes(depth, extra.size());
  if (!SaneSize(width, height, pixelBytes)) return false;
  const size_t rowBytes = AlignedRowBytes(width, pixelBytes);
  size_t mapped = 0;
  void* block = AllocateBlock(rowBytes * size_t(height), mapped);
  if (!block) return false;
  m_Block = block;
  m_MappedBytes = mapped;
  m_Data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + kRowAlign - 1) & ~uintptr_t(kRowAlign - 1));
  Width = width;
  Height = height;
  Depth = depth >= DEPTH_Float32 ? DEPTH_Float32 : DEPTH_Int16;
  m_PixelStride = pixelBytes;
  m_RowStride = rowBytes;
  m_Extra = extra;
  m_HasExtra = !m_Extra.empty();
  int offset = IsFloat() ? 16 : 8;
  for (const int channel : m_Extra) {
    m_ExtraOffset[channel - kFirstExtra] = offset;
    offset += int(sizeof(float));
  }
  m_Attrs.Set(TagItem(IMG_Width, Width));
  m_Attrs.Set(TagItem(IMG_Height, Height));
  m_Attrs.Set(TagItem(IMG_Depth, Depth));
  return true;
}

std::string ImageNotMade(int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " image";
  return SaneSize(width, height, int(4 * sizeof(float))) ? "not enough memory to make a " + size
                                                         : "cannot make a " + size;
}

Image* NewImageTagList(const TagList& tags) {
  const auto* like = static_cast<const Image*>(tags.GetPtr(IMG_Like));
  const bool explicitSize = tags.Has(IMG_Width) || tags.Has(IMG_Height);
  const int64_t width = tags.GetInt(IMG_Width, like ? like->Width : 0);
  const int64_t height = tags.GetInt(IMG_Height, like ? like->Height : 0);
  const auto* doc = static_cast<const DovadoDoc*>(tags.GetPtr(IMG_Document));
  const int64_t defaultDepth = like ? like->Depth : (doc ? doc->GetDefaultDepth() : int64_t(DEPTH_Int16));
  const int64_t depth = tags.GetInt(IMG_Depth, defaultDepth);
  double xScale = 1.0, yScale = 1.0;
  if (!ReadScale(tags, IMG_XScale, like ? like->XScale : 1.0, xScale) ||
      !ReadScale(tags, IMG_YScale, like ? like->YScale : 1.0, yScale))
    return nullptr;
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return nullptr;

  Image* image = nullptr;
  try {
    const std::vector<int> extra = ExtraChannels(tags, like);
    image = new Image();
    if (!image) return nullptr;
    if (like) {
      image->m_Attrs = like->m_Attrs;
      image->YOffset = like->YOffset;
      if (explicitSize) image->m_Attrs.Remove(IMG_FullWidth).Remove(IMG_FullHeight);
    }
    if (!image->Allocate(int(width), int(height), depth >= DEPTH_Float32 ? DEPTH_Float32 : DEPTH_Int16, extra)) {
      image->Recycle();
      return nullptr;
    }
    image->XScale = xScale;
    image->YScale = yScale;
    if (Journal::IsEnabled()) Journal::RecordImageCreated(image, tags);
    return image;
  } catch (const std::bad_alloc&) {
    if (image) image->Recycle();
    return nullptr;
  }
}

bool Image::SetAttrsTagList(const TagList& tags) {
  for (const TagItem& item : tags.Flatten()) {
    const auto tag = uint32_t(item.Tag);
    // The geometry is fixed when the image is made; the list only reports it.
    if (tag == IMG_Width || tag == IMG_Height || tag == IMG_Depth) continue;
    if (TagRepeats(tag)) m_Attrs.Add(item);
    else m_Attrs.Set(item);
  }
  return true;
}

bool Image::HasChannel(int channel) const {
  if (channel >= CHAN_RED && channel <= CHAN_ALPHA) return true;
  return IsExtraChannel(channel) && m_ExtraOffset[channel - kFirstExtra] >= 0;
}

int Image::ChannelOffset(int channel) const {
  if (channel >= CHAN_RED && channel <= CHAN_ALPHA) return channel * (IsFloat() ? 4 : 2);
  return IsExtraChannel(channel) ? m_ExtraOffset[channel - kFirstExtra] : -1;
}

Image* Image::CopyOfImage(bool clear) const {
  Image* copy = NewImageTagList(TagList{TagItem(IMG_Like, static_cast<const void*>(this))});
  if (!copy || clear) return copy;
  std::memcpy(copy->m_Data, m_Data, m_RowStride * size_t(Height));
  return copy;
}

namespace {

// Fills every row with one encoded pixel: the first row is built once, then copied.
void FillWith(Image& image, const uint8_t* pixel) {
  const int stride = image.PixelStride();
  uint8_t* first = image.GetRowPtr(0);
  for (int x = 0; x < image.Width; ++x) std::memcpy(first + size_t(x) * stride, pixel, size_t(stride));
  const size_t rowBytes = size_t(image.Width) * size_t(stride);
  ImageInternal::ParallelBlocks(
      image.Height - 1,
      [&](int begin, int end) {
        for (int y = begin + 1; y < end + 1; ++y) std::memcpy(image.GetRowPtr(y), first, rowBytes);
      },
      64);
}

}  // namespace

void Image::Fill(const Pixel& p, const TagList&) {
  uint8_t pixel[64] = {};
  WritePixel(pixel, p);
  FillWith(*this, pixel);
}

void Image::Fill(const FltPixel& p, const TagList&) {
  uint8_t pixel[64] = {};
  WritePixel(pixel, p);
  FillWith(*this, pixel);
}

}  // namespace Dovado
