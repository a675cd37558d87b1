/*
 * Maps pixels in three steps that share one claim per output pixel. Step 0, on a single worker,
 * clears the output and empties the claims. In step 1 each row's worker reads the UV image and
 * raises the claim of every output pixel its input pixels land on. In step 2 each row's worker
 * copies the winning input colours into its output row. Init allocates the claims and Done frees
 * them.
 */
#include "KEffectUV.h"

#include <algorithm>

#include "KEffectMessages.h"
#include "KImage.h"

namespace {

// A failed compare reloads seen, and the loop retries until it stores index or finds a value at
// least as large. The slot therefore ends at the largest index offered, whatever order the workers
// run in.
void KeepLatest(std::atomic<int32_t>& slot, int32_t index) {
  int32_t seen = slot.load(std::memory_order_relaxed);
  while (seen < index && !slot.compare_exchange_weak(seen, index, std::memory_order_relaxed)) {
  }
}

}  // namespace

KEffectUV::KEffectUV() {
  parameters.AddChapter("UV");
  parameters.AddButtons(&mode, 0, "Mode", KId("Mode"), 0, "Unwrap", "Position", "[end]");
  parameters.AddCheckbox(&swapUV, false, "Swap UV", KId("Swap"), KPFL_Notify, 1);
  parameters.AddCheckbox(&flipU, false, "Flip U", KId("FliU"), KPFL_Notify, 1);
  parameters.AddCheckbox(&flipV, false, "Flip V", KId("FliV"), KPFL_Notify, 1);
  parameters.AddCheckbox(&interpolateInput, false, "Interpolate Input", KId("Inte"), KPFL_Notify, 1);
  parameters.AddCheckbox(&interpolateOutput, false, "Interpolate Output", KId("IntP"), KPFL_Notify, 1);
  parameters.AddImage(reinterpret_cast<void**>(&uvImage), "UV", 2, KPFL_MainInput);
}

const char* KEffectUV::Category() { return "Talvix\\Image"; }

const char* KEffectUV::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "UV";
    case KPN_Help: return "UV Tools";
    default: return "UV";
  }
}

bool KEffectUV::Init(KImage* source) {
  KEffectThreads::Init(source);
  // Claim reads the UV image at the source's coordinates, so the two must match in size.
  if (!source || !uvImage || !uvImage->image || !uvImage->SameSize(source)) return false;
  // One claim per output pixel; step 0 sets them all.
  writer.reset(new std::atomic<int32_t>[size_t(width) * size_t(height)]);
  return true;
}

void KEffectUV::Done(KImage** destination) {
  writer.reset();
  KEffectThreads::Done(destination);
}

void KEffectUV::Claim(int y) {
  const int W = width, H = height;
  for (int x = 0; x < W; ++x) {
    Dovado::FltPixel uv;
    uvImage->GetPixel(x, y, uv);
    float u = swapUV ? uv.G : uv.R, v = swapUV ? uv.R : uv.G;
    if (flipU) u = 1.0f - u;
    if (flipV) v = 1.0f - v;
    // u is scaled to the width and held at the last column: with W 100, u of 0.999 and u of 1 both
    // give column 99.
    const int tx = KTruncClamp(std::min(double(W) * u, double(W - 1)), 0, W - 1);
    const int ty = KTruncClamp(std::min(double(H) * v, double(H - 1)), 0, H - 1);
    const int32_t index = int32_t(y * W + x);
    KeepLatest(writer[size_t(ty) * size_t(W) + size_t(tx)], index);
    // With output interpolation the pixel also claims the pixels to its right, below it and
    // diagonally below-right, where they exist, filling a 2 by 2 block.
    if (!interpolateOutput) continue;
    if (ty + 1 < H) KeepLatest(writer[size_t(ty + 1) * size_t(W) + size_t(tx)], index);
    if (tx + 1 < W) KeepLatest(writer[size_t(ty) * size_t(W) + size_t(tx + 1)], index);
    if (tx + 1 < W && ty + 1 < H) KeepLatest(writer[size_t(ty + 1) * size_t(W) + size_t(tx + 1)], index);
  }
}

template <class P>
P KEffectUV::Colour(const KImage* in, int x, int y) const {
  P c;
  in->GetPixel(x, y, c);
  if (!interpolateInput) return c;
  // Averages the pixel with those of its four neighbours that lie inside the image: 5 values in
  // the interior, 3 at a corner.
  const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, 1, -1};
  double sum[4] = {double(c.R), double(c.G), double(c.B), double(c.A)};
  int n = 1;
  for (int k = 0; k < 4; ++k) {
    const int nx = x + dx[k], ny = y + dy[k];
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
    P q;
    in->GetPixel(nx, ny, q);
    sum[0] += q.R;
    sum[1] += q.G;
    sum[2] += q.B;
    sum[3] += q.A;
    ++n;
  }
  using V = decltype(c.R);
  c.R = V(sum[0] / n);
  c.G = V(sum[1] / n);
  c.B = V(sum[2] / n);
  c.A = V(sum[3] / n);
  return c;
}

template <class P>
void KEffectUV::Write(int y, const KImage* in, KImage* out) const {
  const int W = width;
  for (int x = 0; x < W; ++x) {
    const int32_t from = writer[size_t(y) * size_t(W) + size_t(x)].load(std::memory_order_relaxed);
    if (from < 0) continue;
    // The claim holds y * width + x, so the remainder and the quotient give back the input column
    // and row.
    out->SetPixel(x, y, Colour<P>(in, from % W, from / W));
  }
}

void KEffectUV::F(int step, int thread, KImage* in, KImage* out) {
  if (!in || !out || !writer) return;
  if (step == 0) {
    // Unmapped pixels stay transparent black.
    Dovado::Pixel clear;
    out->Fill(clear);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) writer[i].store(-1, std::memory_order_relaxed);
    return;
  }
  if (thread < 0 || thread >= height || thread >= out->height) return;
  if (step == 1) Claim(thread);
  else if (settings.depth == 2) Write<Dovado::FltPixel>(thread, in, out);
  else Write<Dovado::Pixel>(thread, in, out);
}
