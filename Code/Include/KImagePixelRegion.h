#pragma once
// A rectangle of whole pixels: first row and column, and how many columns and rows.

class KImagePixelRegion {
 public:
  int y = 0;
  int x = 0;
  int width = 0;
  int height = 0;

  KImagePixelRegion() = default;
  KImagePixelRegion(int X, int Y, int Width, int Height) : y(Y), x(X), width(Width), height(Height) {}
  void Set(int X, int Y, int Width, int Height) {
    x = X;
    y = Y;
    width = Width;
    height = Height;
  }

  bool IsEmpty() const { return width < 1 || height < 1; }
  // The same region at a resolution f times finer.
  KImagePixelRegion Scale(int f) const { return KImagePixelRegion(x * f, y * f, width * f, height * f); }
};
