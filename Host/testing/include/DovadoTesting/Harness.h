#pragma once
// Test harness: a document with tools, inputs, connections and renders, plus image helpers.
// Every failure throws HarnessError with a message that says what went wrong.
#include <functional>
#include <stdexcept>
#include <string>

#include "Dovado/Dovado.h"

namespace DovadoTesting {

struct HarnessError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One reference to a parameter, released when the holder goes.
class Held {
 public:
  Held() = default;
  explicit Held(Dovado::Parameter* p) : m_Param(p) {}  // takes the reference over
  Held(Held&& other) noexcept : m_Param(other.m_Param) { other.m_Param = nullptr; }
  Held& operator=(Held&& other) noexcept;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { Reset(); }

  Dovado::Parameter* Get() const { return m_Param; }
  explicit operator bool() const { return m_Param != nullptr; }
  Dovado::Image* AsImage() const { return dynamic_cast<Dovado::Image*>(m_Param); }
  Dovado::Number* AsNumber() const { return dynamic_cast<Dovado::Number*>(m_Param); }
  void Reset();

 private:
  Dovado::Parameter* m_Param = nullptr;
};

class InputRef {
 public:
  InputRef(Dovado::DovadoDoc& doc, Dovado::Input* input) : m_Doc(doc), m_Input(input) {}
  // Static values (or keyframes with a time, once the input has keys).
  void Set(double value, double time = Dovado::TIME_UNDEFINED);
  void Set(const char* text, double time = Dovado::TIME_UNDEFINED);
  void Set(Dovado::Parameter* p, double time = Dovado::TIME_UNDEFINED);  // the caller keeps its reference
  void SetPoint(double x, double y, double time = Dovado::TIME_UNDEFINED);
  void Key(double time, double value);
  Dovado::Input* Get() const { return m_Input; }
  Dovado::Input* operator->() const { return m_Input; }

 private:
  Dovado::DovadoDoc& m_Doc;
  Dovado::Input* m_Input;
};

class Tool {
 public:
  Tool(Dovado::DovadoDoc& doc, Dovado::Operator* op) : m_Doc(&doc), m_Op(op) {}
  // By ID, display name or "#n" (main number); throws when the tool has none.
  InputRef Input(const char* name) const;
  Dovado::Output* Output(const char* name = "Output") const;
  Dovado::Operator* Get() const { return m_Op; }
  Dovado::Operator* operator->() const { return m_Op; }

 private:
  Dovado::DovadoDoc* m_Doc;
  Dovado::Operator* m_Op;
};

class Harness {
 public:
  // A document of that format; the call journal is switched on and emptied.
  explicit Harness(int width = 64, int height = 32, int depth = Dovado::DEPTH_Int16);
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  ~Harness();

  Dovado::DovadoDoc& Doc() { return m_Doc; }
  Tool CreateTool(const char* id);
  // An ImageSource serving image at every time (the source takes its own reference).
  Tool Source(Dovado::Image* image);
  void Connect(const Tool& from, const char* output, const Tool& to, const char* input);
  void Disconnect(const Tool& to, const char* input);
  // The output's value at time, held; empty when the tool gave none. A failed request throws.
  Held Render(const Tool& tool, const char* output = "Output", double time = 1.0,
              const Dovado::RenderOptions& options = Dovado::RenderOptions());

 private:
  Dovado::DovadoDoc m_Doc;
};

// ---- images ----

// A new image (one reference for the caller) whose pixel (x, y) is fill(x, y).
Dovado::Image* MakeImage(int width, int height, const std::function<Dovado::Pixel(int, int)>& fill,
                         int depth = Dovado::DEPTH_Int16);
Dovado::Image* MakeFloatImage(int width, int height, const std::function<Dovado::FltPixel(int, int)>& fill);
Dovado::Pixel ReadPixel(const Dovado::Image* image, int x, int y);
Dovado::FltPixel ReadFltPixel(const Dovado::Image* image, int x, int y);
// Empty when both have the same size and every channel differs by at most tolerance (integer
// codes, or float units for float images); otherwise the first difference.
std::string CompareImages(const Dovado::Image* a, const Dovado::Image* b, double tolerance = 0.0);

// ---- scenes ----

// The scene's full dump (SceneToText with elements). Builds every surface node's geometry twice,
// and once more from a CopyTagList copy of its data, and throws HarnessError unless all three
// builds give the same text.
std::string CheckedSceneText(Dovado::Scene3D* scene);
// The value held as a scene (null when it is none).
inline Dovado::Scene3D* AsScene(const Held& held) { return dynamic_cast<Dovado::Scene3D*>(held.Get()); }

// Where built plug-ins are: $TALVIX_BIN, else the folder of the running program.
std::string BinFolder();
std::string PluginPath(const char* name);  // BinFolder()/name.plugin

}  // namespace DovadoTesting
