// The pass of the engine over blocks of the image and its four ways of walking a line.
#include <cmath>
#include <vector>

#include "KImage.h"
#include "KLIC.h"

namespace {

// Stands for no border ahead when a direction component is 0; CabralWalk stops on any step this
// large.
constexpr float kNoBorder = 1e21f;

// Alpha is added only when asked, so modes that keep the input's alpha leave sum.a at 0.
void Accumulate(rgbafloatpixel& sum, const rgbapixel8& p, float w, bool withAlpha) {
  sum.r += p.r * w;
  sum.g += p.g * w;
  sum.b += p.b * w;
  if (withAlpha) sum.a += p.a * w;
}

uint8_t ToByte(float v) { return v >= 255.0f ? 255 : uint8_t(v); }

// Distance along -v to the cell border, as the walk measures it.
float BorderDistance(float p, float v) {
  // Example: p 3.25 gives f 0.25, so v 0.5 gives 0.5 and v -0.5 gives (0.25 - 1) / -0.5 = 1.5.
  const float f = p - std::floor(p);
  if (v > 0.0f) return f / v;
  if (v < 0.0f) return (f - 1.0f) / v;
  return kNoBorder;
}

}  // namespace

// Works in squares of kOutputBlock pixels: for each one it loads the input block grown by
// kInputMargin on every side and clipped to the image, loads the output block, computes each pixel
// with the chosen walk, and writes the block back. vars.current starts as a copy of params.
// Returns 0 on every path, including when nothing is set up.
int KLic::Compute_image() {
  const int w = vars.width, h = vars.height;
  if (!source || !destination || !vars.vectors || !vars.directions || w < 1 || h < 1) return 0;
  vars.current = params;
  lic_filter_pair(params.filterType, &vars.filterFunction, &vars.integralFunction);
  // Get fills the input buffer with up to (kOutputBlock + 2 * kInputMargin) squared pixels of 4
  // bytes, so kBufferBytes has to hold that; the raw pointers into these vectors are cleared
  // before return.
  std::vector<uint8_t> input(kBufferBytes), output(kBufferBytes);
  vars.inputBuffer = input.data();
  vars.outputBuffer = output.data();
  vars.outputRegion.Init(destination, 0, 0, w, h, true, false);
  vars.inputRegion.Init(source, 0, 0, w, h, false, false);
  for (int y0 = 0; y0 < h; y0 += kOutputBlock) {
    for (int x0 = 0; x0 < w; x0 += kOutputBlock) {
      // On the first block x0 is 0 and ix1 clips to 0; on the last, ix2 clips to w - 1.
      const int ix1 = x0 - kInputMargin < 0 ? 0 : x0 - kInputMargin;
      const int iy1 = y0 - kInputMargin < 0 ? 0 : y0 - kInputMargin;
      const int ix2 = x0 + kOutputBlock + kInputMargin - 1 > w - 1 ? w - 1 : x0 + kOutputBlock + kInputMargin - 1;
      const int iy2 = y0 + kOutputBlock + kInputMargin - 1 > h - 1 ? h - 1 : y0 + kOutputBlock + kInputMargin - 1;
      swapin_input_block(ix1, iy1, ix2, iy2);
      // Edge blocks shrink: with 10 pixels left in the row, ox2 is x0 + 9.
      const int ox2 = x0 + (kOutputBlock < w - x0 ? kOutputBlock : w - x0) - 1;
      const int oy2 = y0 + (kOutputBlock < h - y0 ? kOutputBlock : h - y0) - 1;
      swapin_output_block(x0, y0, ox2, oy2);
      for (int gy = y0; gy <= oy2; gy++) {
        for (int gx = x0; gx <= ox2; gx++) {
          // Modulate derives each used field from params, not from vars.current, so values never
          // compound from pixel to pixel.
          Modulate(gx, gy);
          const int bx = gx - x0, by = gy - y0;
          // 0 and 1 keep the centre pixel's direction and stop at the image edge; 2 and 3 look up
          // the direction at each step and stop at index 0. Even numbers use fixed steps and odd
          // ones go from cell border to cell border; any other value runs as 3.
          switch (params.algorithm) {
            case 0: algorithm_dda_euler_compute_pixel_rgba(bx, by, gx, gy); break;
            case 1: algorithm_dda_cabral_compute_pixel_rgba(bx, by, gx, gy); break;
            case 2: algorithm_lic_euler_compute_pixel_rgba(bx, by, gx, gy); break;
            default: algorithm_lic_cabral_compute_pixel_rgba(bx, by, gx, gy); break;
          }
        }
      }
      swapout_output_block();
    }
  }
  vars.inputBuffer = nullptr;
  vars.outputBuffer = nullptr;
  return 0;
}

// Records the inclusive corners and size so InputAt can map image coordinates into the buffer.
void KLic::swapin_input_block(int x1, int y1, int x2, int y2) {
  vars.inputBlock[0] = x1;
  vars.inputBlock[1] = y1;
  vars.inputBlock[2] = x2;
  vars.inputBlock[3] = y2;
  vars.inputBlockWidth = x2 - x1 + 1;
  vars.inputBlockHeight = y2 - y1 + 1;
  vars.inputRegion.Get(reinterpret_cast<rgbapixel8*>(vars.inputBuffer), x1, y1, vars.inputBlockWidth,
                       vars.inputBlockHeight);
}

// The output block is read before it is written, so the buffer starts as the destination's current
// pixels.
void KLic::swapin_output_block(int x1, int y1, int x2, int y2) {
  vars.outputBlock[0] = x1;
  vars.outputBlock[1] = y1;
  vars.outputBlock[2] = x2;
  vars.outputBlock[3] = y2;
  vars.outputBlockWidth = x2 - x1 + 1;
  vars.outputBlockHeight = y2 - y1 + 1;
  vars.outputRegion.Get(reinterpret_cast<rgbapixel8*>(vars.outputBuffer), x1, y1, vars.outputBlockWidth,
                        vars.outputBlockHeight);
}

void KLic::swapout_output_block() {
  vars.outputRegion.Set(reinterpret_cast<const rgbapixel8*>(vars.outputBuffer), vars.outputBlock[0],
                        vars.outputBlock[1], vars.outputBlockWidth, vars.outputBlockHeight);
}

// A length byte of 255 keeps filterLength and 0 makes it 0. Frequency and step use (f + 1) / 256,
// so byte 0 still leaves 1/256 of the value. Pixels past a field's edge are not modulated.
void KLic::Modulate(int x, int y) {
  auto byte = [x, y](const lic_scalarfield_usage_information& r, float& f) {
    if (!r.used || !r.field || x >= r.field->width || y >= r.field->height) return false;
    f = float(r.field->data[size_t(x) + size_t(y) * size_t(r.field->width)]);
    return true;
  };
  float f;
  if (byte(params.lengthSource, f)) vars.current.filterLength = params.filterLength * f / 255.0f;
  if (byte(params.frequencySource, f)) vars.current.rippleFrequency = params.rippleFrequency * (f + 1.0f) / 256.0f;
  if (byte(params.phaseSource, f)) vars.current.ripplePhase = params.ripplePhase * f / 255.0f;
  if (byte(params.stepSource, f)) vars.current.walkStep = params.walkStep * (f + 1.0f) / 256.0f;
}

// Returns a reference into inputBuffer, valid until the next swapin_input_block.
const rgbapixel8& KLic::InputAt(int x, int y) const {
  // Walks stay within the margin for lengths up to 64; longer ones read the block's edge.
  x = x < vars.inputBlock[0] ? vars.inputBlock[0] : (x > vars.inputBlock[2] ? vars.inputBlock[2] : x);
  y = y < vars.inputBlock[1] ? vars.inputBlock[1] : (y > vars.inputBlock[3] ? vars.inputBlock[3] : y);
  const auto* pixels = reinterpret_cast<const rgbapixel8*>(vars.inputBuffer);
  return pixels[size_t(x - vars.inputBlock[0]) + size_t(y - vars.inputBlock[1]) * size_t(vars.inputBlockWidth)];
}

// The field is read at floor(p + 1), one cell shifted: p 3.5 reads cell 4. Index 0 is returned
// outside the field, and the walks treat it as having no vector.
uint16_t KLic::IndexAt(float px, float py) const {
  const float cx = std::floor(px + 1.0f), cy = std::floor(py + 1.0f);
  if (!(cx >= 0.0f && cy >= 0.0f && cx < float(vars.vectors->width) && cy < float(vars.vectors->height))) return 0;
  return vars.vectors->indices[size_t(cx) + size_t(cy) * size_t(vars.vectors->width)];
}

// Same shift: p in 0..width gives cx in 1..width.
bool KLic::InsideImage(float px, float py) const {
  const float cx = std::floor(px + 1.0f), cy = std::floor(py + 1.0f);
  return cx >= 1.0f && cx <= float(vars.width) && cy >= 1.0f && cy <= float(vars.height);
}

// Mode 0 blends alpha with the colour. Mode 2 scales the weight by the pixel's alpha, and since
// callers add the changed w to their total, transparent pixels count less in the divisor as well.
// Other modes blend the colour only.
void KLic::update_pix_and_normalize_sum_rgba(rgbafloatpixel* sum, const rgbapixel8* pixel, float* weight) {
  switch (vars.current.alphaMode) {
    case 0: Accumulate(*sum, *pixel, *weight, true); break;
    case 2:
      *weight = *weight * pixel->a / 255.0f;
      Accumulate(*sum, *pixel, *weight, false);
      break;
    default: Accumulate(*sum, *pixel, *weight, false); break;
  }
}

// A weight total of 0, below 0 or NaN copies the input pixel; otherwise each channel is the
// weighted mean, so sums of 510 over weight 2 give 255.
void KLic::WriteResultRGBA(rgbafloatpixel sum, int bx, int by, int dx, int dy, int, float weightSum) {
  const rgbapixel8& in = InputAt(dx, dy);
  if (!(weightSum > 0.0f)) {
    write_result_pixel_rgba(bx, by, &in);
    return;
  }
  for (float* c : {&sum.r, &sum.g, &sum.b, &sum.a})
    if (*c < 0.0f) *c = 0.0f;
  rgbapixel8 out = {ToByte(sum.r / weightSum), ToByte(sum.g / weightSum), ToByte(sum.b / weightSum),
                    ToByte(sum.a / weightSum)};
  // Alpha modes 1 and 2 keep the input pixel's alpha.
  if (vars.current.alphaMode == 1 || vars.current.alphaMode == 2) out.a = in.a;
  write_result_pixel_rgba(bx, by, &out);
}

void KLic::write_result_pixel_rgba(int bx, int by, const rgbapixel8* pixel) {
  auto* pixels = reinterpret_cast<rgbapixel8*>(vars.outputBuffer);
  pixels[size_t(bx) + size_t(by) * size_t(vars.outputBlockWidth)] = *pixel;
}

// Steps from the pixel centre by walkStep, weighting each sample by the filter at the distance
// walked. The second pass starts again from the centre with a negative step, so the centre sample
// counts twice. Example: L 10 and step 1 give samples at t 0..9 in each pass, 20 in all.
void KLic::EulerWalk(int bx, int by, int gx, int gy, bool fixedDirection) {
  const float cx = gx + 0.5f, cy = gy + 0.5f;
  const uint16_t centre = IndexAt(cx, cy);
  // A pixel with no vector is copied, and so is one whose step is 0, which would never end the
  // loop.
  if (centre == 0 || !(vars.current.walkStep > 0.0f)) {
    write_result_pixel_rgba(bx, by, &InputAt(gx, gy));
    return;
  }
  rgbafloatpixel sum = RGBAFLOATPIXEL_BLACK;
  float W = 0.0f;
  const float L = vars.current.filterLength;
  const int passes = vars.current.oneWay == 1 ? 1 : 2;
  for (int pass = 0; pass < passes; pass++) {
    const float h = pass == 0 ? vars.current.walkStep : -vars.current.walkStep;
    float px = cx, py = cy, t = 0.0f;
    while (std::fabs(t) < L) {
      floatvector d;
      if (fixedDirection) {
        if (!InsideImage(px, py)) break;
        d = vars.directions[centre];
      } else {
        const uint16_t i = IndexAt(px, py);
        if (i == 0) break;
        d = vars.directions[i];
      }
      float w = vars.filterFunction(vars, t);
      // Reads the sample at the truncated position.
      update_pix_and_normalize_sum_rgba(&sum, &InputAt(int(px), int(py)), &w);
      W += w;
      t += h;
      px += d.x * h;
      py += d.y * h;
    }
  }
  WriteResultRGBA(sum, bx, by, gx, gy, 4, W);
}

// Moves from cell border to cell border. Each segment weighs as the filter's integral over the t
// range it adds, so longer segments count more.
void KLic::CabralWalk(int bx, int by, int gx, int gy, bool fixedDirection) {
  const float cx = gx + 0.5f, cy = gy + 0.5f;
  const uint16_t centre = IndexAt(cx, cy);
  if (centre == 0) {
    write_result_pixel_rgba(bx, by, &InputAt(gx, gy));
    return;
  }
  rgbafloatpixel sum = RGBAFLOATPIXEL_BLACK;
  float W = 0.0f;
  const float L = vars.current.filterLength;
  const int passes = vars.current.oneWay == 1 ? 1 : 2;
  for (int pass = 0; pass < passes; pass++) {
    const bool backward = pass == 1;
    float px = cx, py = cy, t = 0.0f;
    uint16_t previous = 0;
    while (std::fabs(t) < L) {
      uint16_t i;
      if (fixedDirection) {
        if (!InsideImage(px, py)) break;
        i = centre;
      } else {
        i = IndexAt(px, py);
        if (i == 0) break;
        // A cell whose index differs from the previous one by 32768 or 32767 in 16-bit arithmetic
        // ends the walk: previous 40000 with index 7232 stops it.
        if (previous != 0 && (previous == uint16_t(i + 32768) || previous == uint16_t(i + 32767))) break;
      }
      floatvector v = vars.directions[i];
      if (backward) v = {-v.x, -v.y};
      const float sx = BorderDistance(px, v.x), sy = BorderDistance(py, v.y);
      // The 0.0005 pushes the position past the border into the next cell. A border closer than
      // 0.0005, a NaN distance, or no border in either axis ends the pass.
      const float s = (sx < sy ? sx : sy) + 0.0005f;
      if (!(s >= 0.001f) || s >= kNoBorder) break;
      float w = vars.integralFunction(vars, t, t + s);
      update_pix_and_normalize_sum_rgba(&sum, &InputAt(int(px), int(py)), &w);
      W += w;
      t = backward ? t - s : t + s;
      // The moves as the walk has always made them: x against the direction, y along it.
      px -= s * v.x;
      py += s * v.y;
      previous = i;
    }
  }
  WriteResultRGBA(sum, bx, by, gx, gy, 4, W);
}

// The four entry points only choose the walk and whether its direction stays fixed.
void KLic::algorithm_dda_euler_compute_pixel_rgba(int bx, int by, int gx, int gy) { EulerWalk(bx, by, gx, gy, true); }
void KLic::algorithm_dda_cabral_compute_pixel_rgba(int bx, int by, int gx, int gy) {
  CabralWalk(bx, by, gx, gy, true);
}
void KLic::algorithm_lic_euler_compute_pixel_rgba(int bx, int by, int gx, int gy) {
  EulerWalk(bx, by, gx, gy, false);
}
void KLic::algorithm_lic_cabral_compute_pixel_rgba(int bx, int by, int gx, int gy) {
  CabralWalk(bx, by, gx, gy, false);
}
