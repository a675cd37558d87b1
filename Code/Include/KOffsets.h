#pragma once
// Lists of pixel offsets with weights that per-pixel code walks around each pixel: the pixels of
// an anti-aliased line of a given direction and length starting at the origin, or the non-zero
// pixels (or the left and right, or top and bottom, edges) of a kernel image. Read-only once
// built. Building throws std::bad_alloc when memory runs short: a list is empty only when there
// is nothing to list.
class KImage;

struct KOffset {
  int x;
  int y;
  // 0 to 65535, 65535 full weight.
  int weight;
  // Kernel edge lists: the entry is subtracted.
  bool negative;
  // Line lists: the step of the entry along the line, max(|x|, |y|).
  float distance;
  // Line lists: 0 at the origin rising to 65535 at the far end.
  unsigned int ramp;
};

class KOffsets {
 public:
  // Lines longer than this many pixels reach past any image the samplers can address.
  static constexpr float kMaxLength = 32768.0f;

  float length = 0.0f;
  float aspect = 1.0f;
  int count = 0;
  KOffset* entries = nullptr;

  // n entries, uninitialised.
  explicit KOffsets(int n);
  // A line in direction (-cos(angle), sin(angle) x aspect).
  KOffsets(float angle, float length, float aspect, bool ceilLength, bool quick);
  // The offsets of a kernel image around its centre pixel; mode 1 the horizontal edges, mode 2
  // the vertical edges, other modes every non-zero pixel. Empty when kernel is null.
  KOffsets(const KImage* kernel, int channel, bool flip, int mode);
  KOffsets(const KOffsets&) = delete;
  KOffsets& operator=(const KOffsets&) = delete;
  ~KOffsets() { Clear(); }

  // One pixel per step at full weight.
  void SetSingleSidedLine_Quick(float angle, float length);
  // Two pixels per step weighted by the sub-pixel position, and a partial last step.
  void SetSingleSidedLine_Exact(float angle, float length, bool ceilLength);
  // Deletes the entries; the list is then empty.
  void Clear();

 private:
  // The line's direction and stepping along its major axis.
  struct Stepping {
    bool xMajor;
    int step;
    float minorStep;
  };
  Stepping BeginLine(float angle, float length, bool ceilLength);
  bool Allocate(double n);
  void AddEntry(int major, int minor, bool xMajor, int weight);
  // Entries at the two pixels around the minor position f, nearer first, sharing full weight
  // `weight`; one entry when f is whole.
  void AddSplit(int major, float f, bool xMajor, double weight);
  void SetRamp();
  void AddKernelEdges(const KImage& kernel, int channel, bool flip, bool horizontal);
  void AddKernelPixels(const KImage& kernel, int channel, bool flip);
};
