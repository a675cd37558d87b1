#pragma once
// Procedural textures in the manner of shaders: a plain colour, a fractal read through an optional
// whirl, a fire of classic 2-D noise over a four-colour ramp, and a warped marble with veins.
#include "KColor.h"
#include "KFractal.h"
#include "KVector.h"

struct ShaderAccess {
  // The fire texture filters its noise at four times this width.
  double sampleStep = 0.0001;
  // Lowered by every fire colour request, kept within 0..1.
  double transparency = 0.0;
};

class VX_Texture {
 public:
  // 1 turns on the whirl of the fractal textures.
  int mode = 0;
  double whirlTurns = 0.9;
  double whirlRadius = 1.0;
  ShaderAccess shader;
  double time = 0.0;
  double timeScale = 25.0;
  KColor color{1.0f, 1.0f, 1.0f, 1.0f};

  VX_Texture() = default;
  virtual ~VX_Texture() = default;
  VX_Texture(const VX_Texture&) = delete;
  VX_Texture& operator=(const VX_Texture&) = delete;

  virtual bool Is3d() const { return false; }
  virtual double GetValue(KVector3 p, double t);
  virtual KColor GetPixel(KVector3 p, double t);
};

class VX_Texture_Fractal : public VX_Texture {
 public:
  // Marble draws through the fractal when set, through plain classic noise otherwise.
  bool useFractal = true;
  VX_Fractal* fractal;

  // The fractal is always made with its flag set; the flag given here is not kept.
  VX_Texture_Fractal(bool flag, FracType type, double spectralExponent, double lacunarity, double warpFeedback,
                     double octaves, double ridgeGain, double offset, double baseFrequency, FracNoise noise,
                     FracCalc calc);
  ~VX_Texture_Fractal() override;

  bool Is3d() const override { return true; }
  double GetValue(KVector3 p, double t) override;
  KColor GetPixel(KVector3 p, double t) override;
};

class VX_Texture_Fire : public VX_Texture {
 public:
  // Drift speed of the flames; 1 drifts them by 0.005 x time a unit.
  double speed = 1.0;
  KColor ramp[4];

  VX_Texture_Fire();
  KColor GetPixel(KVector3 p, double t) override;
};

class VX_Texture_Marble : public VX_Texture_Fractal {
 public:
  double veinScale;
  double veinOctaves;
  double warpFrequency;
  double warpAmount;
  double veinSharpness;

  VX_Texture_Marble(bool flag, FracType type, double spectralExponent, double lacunarity, double warpFeedback,
                    double octaves, double ridgeGain, double offset, double baseFrequency, FracNoise noise,
                    FracCalc calc, double veinOctaves, double veinSharpness, double warpAmount, double veinScale,
                    double warpFrequency);
  double GetValue(KVector3 p, double t) override;
};
