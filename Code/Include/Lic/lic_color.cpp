/*
 * Turns an 8-bit RGBA pixel into a single number for building a scalar field: raw channels,
 * HSL-style brightness, saturation and hue on a 0..256 scale, and forms multiplied by alpha / 256.
 * lic_measure_of_channel maps a channel number to one of these as a function pointer, which
 * lic_create_scalarfield_channel then applies to every pixel.
 */
#include "lic_color.h"

namespace {

int Max3(const rgbapixel8& p) {
  const int m = p.r > p.g ? p.r : p.g;
  return m > p.b ? m : p.b;
}

int Min3(const rgbapixel8& p) {
  const int m = p.r < p.g ? p.r : p.g;
  return m < p.b ? m : p.b;
}

// Divides by 256, not 255, so even an opaque pixel keeps 255/256 of the value: 200 becomes about
// 199.2.
float PreAlpha(float v, const rgbapixel8& p) { return v * p.a / 256.0f; }

}  // namespace

float get_rgba_red(const rgbapixel8& p) { return p.r; }
float get_rgba_green(const rgbapixel8& p) { return p.g; }
float get_rgba_blue(const rgbapixel8& p) { return p.b; }
float get_rgba_alpha(const rgbapixel8& p) { return p.a; }

// Example: (200, 100, 50) gives (200 + 50) / 2 = 125.
float get_rgba_brightness(const rgbapixel8& p) { return (Max3(p) + Min3(p)) / 2.0f; }

// HSL saturation scaled by 256: (200, 100, 50) has max + min 250, so 150 * 256 / 250 = 153.6; pure
// red gives 255 * 256 / 255 = 256.
float get_rgba_saturation(const rgbapixel8& p) {
  const int max = Max3(p), min = Min3(p);
  if (max == min) return 0.0f;
  if (max + min <= 256) return float(max - min) * 256.0f / float(max + min);
  return float(max - min) * 256.0f / float(512 - max - min);
}

// Red wins a tie for max, then green. Example: (0, 255, 0) gives 2 * 60 = 120 degrees, stored as
// 256 * 120 / 360, about 85.3.
float get_rgba_hue(const rgbapixel8& p) {
  const int max = Max3(p), min = Min3(p);
  float hue = -1.0f;
  if (max != min) {
    const float d = float(max - min);
    if (p.r == max) hue = (p.g - p.b) / d;
    else if (p.g == max) hue = 2.0f + (p.b - p.r) / d;
    else hue = 4.0f + (p.r - p.g) / d;
    hue *= 60.0f;
    if (hue < 0.0f) hue += 360.0f;
  }
  return 256.0f * hue / 360.0f;
}

float get_rgba_red_prealpha(const rgbapixel8& p) { return PreAlpha(get_rgba_red(p), p); }
float get_rgba_green_prealpha(const rgbapixel8& p) { return PreAlpha(get_rgba_green(p), p); }
float get_rgba_blue_prealpha(const rgbapixel8& p) { return PreAlpha(get_rgba_blue(p), p); }
float get_rgba_brightness_prealpha(const rgbapixel8& p) { return PreAlpha(get_rgba_brightness(p), p); }
float get_rgba_saturation_prealpha(const rgbapixel8& p) { return PreAlpha(get_rgba_saturation(p), p); }
float get_rgba_hue_prealpha(const rgbapixel8& p) { return PreAlpha(get_rgba_hue(p), p); }
float get_zero(const rgbapixel8&) { return 0.0f; }

// Red, green, blue, their alpha forms and get_zero are never returned here.
lic_channel_measure lic_measure_of_channel(int channel) {
  switch (channel) {
    case 1: return get_rgba_saturation;
    case 2:
    case 3:
    case 4:
    case 5: return get_rgba_brightness;
    case 6: return get_rgba_alpha;
    case 7: return get_rgba_hue_prealpha;
    case 8: return get_rgba_saturation_prealpha;
    case 9:
    case 10:
    case 11:
    case 12: return get_rgba_brightness_prealpha;
    default: return get_rgba_hue;
  }
}
