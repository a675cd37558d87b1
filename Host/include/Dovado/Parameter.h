#pragma once
// Values that flow between tools. Ownership:
// - a new parameter, Copy(), InterpolateWith(), and the image and table creators give the caller
//   one reference;
// - Request::SetOutputData / SetInputData take over the caller's reference;
// - Input::SetValue and PreviewControl::SetInputs take a reference of their own;
// - Request::GetInputData and parameters passed to NotifyChanged are lent: a caller that keeps
//   one calls Use();
// - Recycle() to zero destroys the parameter.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Object.h"
#include "StringT.h"

namespace Dovado {

class Parameter : public Object {
 public:
  Parameter() = default;
  Parameter(const Parameter& other) : Object(other) {}
  Parameter(const Registry* reg, const ScriptVal& table, const TagList& tags) : Object(reg, table, tags) {}
  ~Parameter() override;

  uint32_t SizeOf() override { return sizeof(Parameter); }
  virtual void Use() const;
  virtual void Recycle() const;
  // Writes the value's keys into table; the base writes none.
  virtual bool Save(ScriptVal& table, const TagList& tags);
  // A new parameter holding a copy of the value; null when the type cannot be copied.
  virtual Parameter* Copy();
  // A new value 1 - weight of the way from this to other; null: no interpolation (hold the key).
  virtual Parameter* InterpolateWith(double weight, Parameter* other, TagList* tags);
  // The data type this value travels as: the host types name theirs; plug-in types are their
  // registry ID.
  virtual ID GetDataType() const { return GetClassID(); }

  int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

  static ID ClassID;

 private:
  mutable std::atomic<int32_t> m_RefCount{1};
};

class Number : public Parameter {
 public:
  Number(double value = 0.0) : Value(value) {}
  uint32_t SizeOf() override { return sizeof(Number); }
  bool Save(ScriptVal& table, const TagList& tags) override;
  Parameter* Copy() override;
  Parameter* InterpolateWith(double weight, Parameter* other, TagList* tags) override;
  ID GetDataType() const override { return CLSID_DataType_Number; }
  double Value;
};

class Point : public Parameter {
 public:
  Point(double x = 0.0, double y = 0.0, double z = 0.0) : X(x), Y(y), Z(z) {}
  uint32_t SizeOf() override { return sizeof(Point); }
  bool Save(ScriptVal& table, const TagList& tags) override;
  Parameter* Copy() override;
  Parameter* InterpolateWith(double weight, Parameter* other, TagList* tags) override;
  ID GetDataType() const override { return CLSID_DataType_Point; }
  double X, Y, Z;
};

class Text : public Parameter {
 public:
  Text() = default;
  Text(const StringT<char>& text) : Value(text) {}
  uint32_t SizeOf() override { return sizeof(Text); }
  bool Save(ScriptVal& table, const TagList& tags) override;
  Parameter* Copy() override;
  ID GetDataType() const override { return CLSID_DataType_Text; }
  const StringT<char>& GetText() const { return Value; }
  StringT<char> Value;
};

// An ID as a value (rotation orders, choices by ID).
class IDValue : public Parameter {
 public:
  IDValue(const ID& value = NOID) : Value(value) {}
  uint32_t SizeOf() override { return sizeof(IDValue); }
  bool Save(ScriptVal& table, const TagList& tags) override;
  Parameter* Copy() override;
  ID GetDataType() const override { return CLSID_DataType_ID; }
  ID Value;
};

// A curve: a monotone cubic through control points (x, y) in 0..1, flat beyond the first and
// the last point, the identity without points. Tables handed out by GetTableTagList also carry
// Count 16-bit entries. Points outside 0..1 are clamped, points that are not numbers dropped,
// and of points with equal x the last one given is kept. A curve never changes once made, so
// its copies (and every curve without points) keep one sampling between them: asked again for
// the same entries, they copy it instead of sampling the curve again.
class LookUpTable : public Parameter {
 public:
  struct ControlPoint {
    double X, Y;
  };

  LookUpTable();
  explicit LookUpTable(std::vector<ControlPoint> points);
  // Copies the curve, not the entries; the copy shares the curve's kept sampling.
  LookUpTable(const LookUpTable& other);
  ~LookUpTable() override;
  uint32_t SizeOf() override { return sizeof(LookUpTable); }
  Parameter* Copy() override;
  Parameter* InterpolateWith(double weight, Parameter* other, TagList* tags) override;
  ID GetDataType() const override { return CLSID_DataType_LookUpTable; }

  // The curve's value at x (0..1).
  double Evaluate(double x) const;
  // A new table (one reference for the caller) of LUT_Count entries sampling the curve evenly
  // from LUT_Start to LUT_End (both included), each 0..65535; null for a count below 1 or above
  // 1 << 24, a LUT_Kind other than 2 (16-bit entries) or bounds that are not numbers. Any
  // thread may ask, also of a curve other threads ask at the same time.
  LookUpTable* GetTableTagList(const TagList& tags);
  // How many times this process has sampled a curve into entries (not counting the copies of a
  // kept sampling), so that tests can tell a kept sampling from a new one.
  static int64_t SamplingCount();

  const std::vector<ControlPoint>& GetPoints() const { return m_Points; }
  int Count = 0;
  uint16_t* Entries = nullptr;

 private:
  struct Sampling;
  struct SamplingStore;
  static const std::shared_ptr<SamplingStore>& IdentityStore();
  void Prepare();
  void ComputeSlopes();
  int PieceOf(double x) const;
  void FillTable(uint16_t* entries, int64_t count, double start, double end) const;
  void SampleInto(uint16_t* entries, int64_t count, double start, double end) const;
  std::shared_ptr<const Sampling> KeptSampling(int64_t count, double start, double end) const;
  std::vector<ControlPoint> m_Points;
  std::vector<double> m_Slopes;  // tangent at each point
  // Where the latest sampling is kept, shared with the copies of this curve; curves without
  // points share one process-wide.
  std::shared_ptr<SamplingStore> m_Store;
};

// Holders of one new parameter for the length of a scope (set-value messages).
template <class T>
class AutoParam {
 public:
  template <class... Args>
  explicit AutoParam(Args... args) : m_Param(new T(args...)) {}
  ~AutoParam() {
    if (m_Param) m_Param->Recycle();
  }
  AutoParam(const AutoParam&) = delete;
  AutoParam& operator=(const AutoParam&) = delete;
  operator Parameter*() const { return m_Param; }
  T* operator->() const { return m_Param; }
  T* Get() const { return m_Param; }

 private:
  T* m_Param;
};

// One reference to a value, given back when the holder ends, also when an exception passes: for
// a value a scope is handed or takes over. Release() hands the reference on.
class ParamRef {
 public:
  explicit ParamRef(Parameter* p = nullptr) : m_Param(p) {}
  ~ParamRef() {
    if (m_Param) m_Param->Recycle();
  }
  ParamRef(const ParamRef&) = delete;
  ParamRef& operator=(const ParamRef&) = delete;
  Parameter* Get() const { return m_Param; }
  Parameter* Release() {
    Parameter* p = m_Param;
    m_Param = nullptr;
    return p;
  }

 private:
  Parameter* m_Param;
};

class AutoNumber : public AutoParam<Number> {
 public:
  explicit AutoNumber(double value) : AutoParam<Number>(value) {}
};
class AutoPoint : public AutoParam<Point> {
 public:
  AutoPoint(double x, double y, double z = 0.0) : AutoParam<Point>(x, y, z) {}
};
class AutoText : public AutoParam<Text> {
 public:
  explicit AutoText(const char* text) : AutoParam<Text>(StringT<char>(text)) {}
};

}  // namespace Dovado
