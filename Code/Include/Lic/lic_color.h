#pragma once
// Pixels of the block-wise line integral convolution engine and the measures of a pixel that a
// scalar field can be made of. Measures read 8-bit channels (the high bytes of the image's 16-bit
// ones); max and min are over r, g and b.
#include <cstdint>

struct rgbapixel8 {
  uint8_t r, g, b, a;
};

struct rgbafloatpixel {
  float r, g, b, a;
};

constexpr rgbafloatpixel RGBAFLOATPIXEL_BLACK = {0.0f, 0.0f, 0.0f, 0.0f};

float get_rgba_red(const rgbapixel8& p);
float get_rgba_green(const rgbapixel8& p);
float get_rgba_blue(const rgbapixel8& p);
float get_rgba_alpha(const rgbapixel8& p);
float get_rgba_brightness(const rgbapixel8& p);
// 0..256: a fully saturated pixel reaches 256.
float get_rgba_saturation(const rgbapixel8& p);
// 256 * hue / 360; a grey pixel gives 256 * -1 / 360.
float get_rgba_hue(const rgbapixel8& p);
float get_rgba_red_prealpha(const rgbapixel8& p);
float get_rgba_green_prealpha(const rgbapixel8& p);
float get_rgba_blue_prealpha(const rgbapixel8& p);
float get_rgba_brightness_prealpha(const rgbapixel8& p);
float get_rgba_saturation_prealpha(const rgbapixel8& p);
float get_rgba_hue_prealpha(const rgbapixel8& p);
float get_zero(const rgbapixel8& p);

using lic_channel_measure = float (*)(const rgbapixel8&);
// The measure a channel number selects: 1 saturation; 2 to 5 brightness; 6 alpha; 7 hue, 8
// saturation and 9 to 12 brightness, each times alpha; 0 and every other number hue.
lic_channel_measure lic_measure_of_channel(int channel);
