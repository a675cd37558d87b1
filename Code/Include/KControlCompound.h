#pragma once
// Compound on-screen controls: a closed quadrilateral of four handles, an arrow of two handles,
// and a curve through six handles. Members that live inside the object are unlinked from the
// list before it is destroyed, so the list deletes only what it owns.
#include <memory>

#include "KControlBasic.h"
#include "KControlList.h"

class KSpline;

class KControlQuad : public KControlList {
 public:
  KControlPoint points[4] = {KControlPoint(1), KControlPoint(1), KControlPoint(1), KControlPoint(1)};
  KControlLine lines[4];

  // Links the four points, then the lines 0-1, 1-2, 2-3, 3-0.
  KControlQuad();
  KControlQuad(const KControlQuad&) = delete;
  KControlQuad& operator=(const KControlQuad&) = delete;
  ~KControlQuad() override;

  using KControlList::Copy;
  // A quad of its own with the same flags and positions (its lines on its own points).
  KControl* Copy() override;

  void SetPos(KVector2& a, KVector2& b, KVector2& c, KVector2& d);
  void SetPos(KVector2* four);
  void SetPos(int index, KVector2& position) { points[index].position = position; }
  void GetPos(KVector2* four) const;
  void GetPos(int index, KVector2& position) const { position = points[index].position; }
};

class KControlArrow : public KControlList {
 public:
  KControlPoint* start = nullptr;
  KControlPoint* end = nullptr;
  KControlLine line;
  bool ownsPoints = false;

  KControlArrow();
  KControlArrow(KVector2& from, KVector2& to);
  // The given points, not owned; a point not given (null) is made and owned here.
  KControlArrow(KControlPoint* from, KControlPoint* to);
  KControlArrow(const KControlArrow& other);
  KControlArrow& operator=(const KControlArrow&) = delete;
  ~KControlArrow() override;

  using KControlList::Copy;
  KControl* Copy() override { return new KControlArrow(*this); }
  void GetPosition(KVector2& from, KVector2& to) const;
  void SetPosition(KVector2& from, KVector2& to);

 private:
  // The points made here because none was given.
  bool madeStart = false, madeEnd = false;
  void Link();
};

class CurveManipulator : public KControlList {
 public:
  int samplesPerSegment = 8;
  int count = 6;

  // Six square handles at (0, 0) owned by the list, a spline of six points, segment flags clear.
  CurveManipulator();
  CurveManipulator(const CurveManipulator&) = delete;
  CurveManipulator& operator=(const CurveManipulator&) = delete;
  ~CurveManipulator() override;

  // The handles' positions into the spline, then sampled.
  void Update();
  // The handles evenly from (x0, y0) to (x1, y1), then Update().
  void Linear(float x0, float y0, float x1, float y1);
  void Move(void* info, KVector2& delta) override;
  bool Constrain(void* info, KVector2& delta) override;
  void Draw(void* info, DrawHost* host) override;
  // All samples, or (onlyTouched) only the flagged segments.
  void drawspline(DrawHost* host, int onlyTouched);
  virtual void drawsamples(DrawHost* host, KVector2* samples, int n);
  void clearsegments();
  // Flags segments i - 2 to i + 1, whose shape depends on handle i.
  void touchcontrol(int i);
  // Segment i's flag, for i from -2 to count.
  bool Touched(int i) const { return i >= -2 && i <= count && segments[i + 2] != 0; }
  KSpline* Spline() const { return spline.get(); }

 private:
  std::unique_ptr<KSpline> spline;
  std::unique_ptr<int[]> segments;
};
