#pragma once
// The "Rasterize" tool: a halftone screen. A rotated grid of dots (circles, squares, diamonds or
// an external shape) whose size, angle and aspect follow the input's channel value between a
// "black" and a "white" setting, drawn with the dot renderer.
#include <cstdint>
#include <vector>

#include "KColor.h"
#include "KEffectThreads.h"
#include "KProcessNameType.h"
#include "KVector.h"

class KEffectRasterize : public KEffectThreads {
 public:
  // Grid cells one request may visit; past it the step fails with a message.
  static constexpr int64_t kMaxCells = int64_t(1) << 24;
  // The grid size sliders reach this far.
  static constexpr float kGridSliderMaximum = 5.0f;
  static constexpr int kBandRows = 16;

  int seed = 0;
  KVector2 centre{0.5f, 0.5f};
  float size = 0.01f;
  float aspect = 1.0f;
  float gridX = 2.0f;
  float gridY = 2.0f;
  int channel = 4;
  int type = 0;
  int colourMode = 0;
  int overlapMode = 0;
  KColor shapeColour{1.0f, 1.0f, 1.0f, 1.0f};
  bool keepHorizontal = true;
  float angleBlack = 0.0f;
  float angleWhite = 0.0f;
  float aspectBlack = 1.0f;
  float aspectWhite = 1.0f;
  bool lockAngle = true;
  bool lockAspect = true;
  float angle = 0.0f;
  float sizeBlack = 0.0f;
  float sizeWhite = 1.0f;
  KImage* shape = nullptr;
  int superSampling = 1;
  bool jitterAfterSampling = true;
  float jitterX = 0.0f;
  float jitterY = 0.0f;
  float jitterAngle = 0.0f;
  int jitterAngleStep = 0;
  // Derived by Init.
  int firstRow = 0;
  int firstColumn = 0;
  int rows = 0;
  int columns = 0;
  float sinA = 0.0f;
  float cosA = 1.0f;
  KVector2 black;
  KVector2 white;
  // The black and white angles of this request, "Angle" added.
  float blackAngle = 0.0f;
  float whiteAngle = 0.0f;
  float cellWidth = 0.0f;
  float cellHeight = 0.0f;

  KEffectRasterize();

  static const char* Category();
  static const char* Name(KProcessNameType which);

  KMessageList* AffectInputs(unsigned id, KParameterValue& value) override;
  // False (the input passes) when "Size" is 0.
  bool Init(KImage* image) override;
  // Step 0 clears; step 1 works out the dots of each grid row; step 2 sorts them into bands of
  // rows; step 3 draws every band, all the dots that reach it in grid order, so the image is the
  // one of drawing every dot in order on one thread.
  int StepCount() override { return 4; }
  int ThreadCount(int step) override;
  void F(int step, int thread, KImage* in, KImage* out) override;
  void Done(KImage** out) override;

  struct Dot {
    KVector2 position;
    KVector2 size;
    float angle;
    KColor colour;
  };
  // The dots of grid row t (from the first row), once step 1 made them.
  const std::vector<Dot>& RowDots(int t) const { return m_Rows[size_t(t)]; }

 private:
  std::vector<std::vector<Dot>> m_Rows;
  // By band: the dots that reach it, as (grid row, index) in grid order.
  std::vector<std::vector<std::pair<int, int>>> m_Bands;
  void MakeRow(int t, KImage* in);
  void SortIntoBands();
};
