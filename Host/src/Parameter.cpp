// Values that flow between tools: reference counting, the host's plain value types and curves.
#include "Dovado/Parameter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

namespace Dovado {

// Constant-initialised: plug-in entries point at it from their own static initialisers.
ID Parameter::ClassID{"Parameter"};

namespace {

// The host's parameter base is a registered class, so plug-in parameter types find their parent.
const bool s_Entered = [] {
  static Registry reg;
  const TagList tags{{REG_InitFunc, reinterpret_cast<const void*>(&Object::RegInit)},
                     {REG_CleanupFunc, reinterpret_cast<const void*>(&Object::RegCleanup)},
                     {REG_ClassKind, int64_t(CK_ParameterType)},
                     {REG_ClassName, "Parameter"}};
  return reg._Init(&ClassRegistry, Parameter::ClassID, tags);
}();

template <class T>
T* As(Parameter* p) {
  return dynamic_cast<T*>(p);
}

// weight 1 gives a, weight 0 gives b. Where b - a overflows (values of opposite signs near the
// largest double) the weighted sum is taken instead: it lies between a and b, so it cannot.
double Mix(double a, double b, double weight) {
  const double difference = b - a;
  if (std::isfinite(difference)) return a + (1.0 - weight) * difference;
  return weight * a + (1.0 - weight) * b;
}

}  // namespace

// ---- Parameter ----

Parameter::~Parameter() { (void)s_Entered; }

void Parameter::Use() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }

void Parameter::Recycle() const {
  // acq_rel: every user's writes happen before the destructor that the last release runs.
  if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool Parameter::Save(ScriptVal&, const TagList&) { return true; }
Parameter* Parameter::Copy() { return nullptr; }
Parameter* Parameter::InterpolateWith(double, Parameter*, TagList*) { return nullptr; }

// ---- Number, Point, Text, IDValue ----

bool Number::Save(ScriptVal& table, const TagList& tags) {
  table.FindKey("Value") = Value;
  return Parameter::Save(table, tags);
}

Parameter* Number::Copy() { return new Number(*this); }

Parameter* Number::InterpolateWith(double weight, Parameter* other, TagList*) {
  const Number* o = As<Number>(other);
  if (!o) return nullptr;
  Number* result = new Number(*this);
  if (result) result->Value = Mix(Value, o->Value, weight);
  return result;
}

bool Point::Save(ScriptVal& table, const TagList& tags) {
  table.FindKey("X") = X;
  table.FindKey("Y") = Y;
  table.FindKey("Z") = Z;
  return Parameter::Save(table, tags);
}

Parameter* Point::Copy() { return new Point(*this); }

Parameter* Point::InterpolateWith(double weight, Parameter* other, TagList*) {
  const Point* o = As<Point>(other);
  if (!o) return nullptr;
  Point* result = new Point(*this);
  if (result) {
    result->X = Mix(X, o->X, weight);
    result->Y = Mix(Y, o->Y, weight);
    result->Z = Mix(Z, o->Z, weight);
  }
  return result;
}

bool Text::Save(ScriptVal& table, const TagList& tags) {
  table.FindKey("Value") = Value.c_str();
  return Parameter::Save(table, tags);
}

Parameter* Text::Copy() { return new Text(*this); }

bool IDValue::Save(ScriptVal& table, const TagList& tags) {
  table.FindKey("Value") = Value.Text();
  return Parameter::Save(table, tags);
}

Parameter* IDValue::Copy() { return new IDValue(*this); }

// ---- LookUpTable ----

// The entries of one sampling of a curve; never changed once made, so any thread may read them.
struct LookUpTable::Sampling {
  int64_t Count;
  double Start, End;
  std::unique_ptr<uint16_t[]> Entries;
};

// The latest sampling of a curve. The lock guards only which sampling is kept: a kept sampling
// is never written again.
struct LookUpTable::SamplingStore {
  std::mutex Lock;
  std::shared_ptr<const Sampling> Latest;
};

namespace {

// Curve tables of the usual 16-bit resolution are kept (128 KB beside a curve); longer ones are
// sampled on every request rather than held for the life of the curve.
constexpr int64_t kMaxKeptEntries = 65536;

std::atomic<int64_t> s_Samplings{0};

}  // namespace

// Every curve input without a curve of its own hands out a new curve without points on each
// request, so these share one store. Never destroyed: curves may outlive static destruction.
const std::shared_ptr<LookUpTable::SamplingStore>& LookUpTable::IdentityStore() {
  static const auto* store = new std::shared_ptr<SamplingStore>(std::make_shared<SamplingStore>());
  return *store;
}

LookUpTable::LookUpTable() : m_Store(IdentityStore()) {}

LookUpTable::LookUpTable(std::vector<ControlPoint> points) : m_Points(std::move(points)) {
  Prepare();
  m_Store = m_Points.empty() ? IdentityStore() : std::make_shared<SamplingStore>();
}

// The copy samples to the same entries, so it keeps its samplings with the original's.
LookUpTable::LookUpTable(const LookUpTable& other)
    : Parameter(other), m_Points(other.m_Points), m_Slopes(other.m_Slopes), m_Store(other.m_Store) {}

LookUpTable::~LookUpTable() { delete[] Entries; }

// Points outside 0..1 are clamped, points that are not numbers dropped, and of points with the
// same x the last one given wins, so the curve is a function and evaluation never divides by 0.
void LookUpTable::Prepare() {
  std::vector<ControlPoint> clean;
  for (const ControlPoint& p : m_Points)
    if (std::isfinite(p.X) && std::isfinite(p.Y))
      clean.push_back({std::clamp(p.X, 0.0, 1.0), std::clamp(p.Y, 0.0, 1.0)});
  std::stable_sort(clean.begin(), clean.end(), [](const ControlPoint& a, const ControlPoint& b) { return a.X < b.X; });
  m_Points.clear();
  for (const ControlPoint& p : clean) {
    if (!m_Points.empty() && m_Points.back().X == p.X) m_Points.back() = p;
    else m_Points.push_back(p);
  }
  ComputeSlopes();
}

// Fritsch-Carlson tangents: the cubic pieces stay within each pair of neighbouring points, so a
// curve through rising points rises everywhere and never overshoots 0..1.
void LookUpTable::ComputeSlopes() {
  const size_t n = m_Points.size();
  m_Slopes.assign(n, 0.0);
  if (n < 2) return;
  std::vector<double> secant(n - 1);
  for (size_t k = 0; k + 1 < n; ++k)
    secant[k] = (m_Points[k + 1].Y - m_Points[k].Y) / (m_Points[k + 1].X - m_Points[k].X);
  m_Slopes[0] = secant[0];
  m_Slopes[n - 1] = secant[n - 2];
  for (size_t k = 1; k + 1 < n; ++k)
    m_Slopes[k] = secant[k - 1] * secant[k] <= 0.0 ? 0.0 : (secant[k - 1] + secant[k]) / 2.0;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (secant[k] == 0.0) {
      m_Slopes[k] = m_Slopes[k + 1] = 0.0;
      continue;
    }
    const double a = m_Slopes[k] / secant[k], b = m_Slopes[k + 1] / secant[k];
    const double r = a * a + b * b;
    if (r > 9.0) {
      const double t = 3.0 / std::sqrt(r);
      m_Slopes[k] = t * a * secant[k];
      m_Slopes[k + 1] = t * b * secant[k];
    }
  }
}

// Index k of the piece from point k to point k + 1 that holds x; -1 before the first point and
// n - 1 from the last point on.
int LookUpTable::PieceOf(double x) const {
  const auto upper = std::upper_bound(m_Points.begin(), m_Points.end(), x,
                                      [](double v, const ControlPoint& p) { return v < p.X; });
  return int(upper - m_Points.begin()) - 1;
}

double LookUpTable::Evaluate(double x) const {
  if (!(x == x)) return 0.0;
  x = std::clamp(x, 0.0, 1.0);
  const int n = int(m_Points.size());
  if (n == 0) return x;
  // Flat beyond the first and the last point.
  const int k = PieceOf(x);
  if (k < 0) return m_Points.front().Y;
  if (k >= n - 1) return m_Points.back().Y;
  const ControlPoint& p0 = m_Points[size_t(k)];
  const ControlPoint& p1 = m_Points[size_t(k) + 1];
  const double h = p1.X - p0.X, t = (x - p0.X) / h;
  const double t2 = t * t, t3 = t2 * t;
  const double y = (2 * t3 - 3 * t2 + 1) * p0.Y + (t3 - 2 * t2 + t) * h * m_Slopes[size_t(k)] +
                   (-2 * t3 + 3 * t2) * p1.Y + (t3 - t2) * h * m_Slopes[size_t(k) + 1];
  // Each piece lies between its two points; clamping removes rounding noise, so flat pieces are
  // exactly flat and pieces meet exactly.
  return std::clamp(y, std::min(p0.Y, p1.Y), std::max(p0.Y, p1.Y));
}

LookUpTable* LookUpTable::GetTableTagList(const TagList& tags) {
  const int64_t count = tags.GetInt(LUT_Count, 65536);
  const double start = tags.GetDouble(LUT_Start, 0.0), end = tags.GetDouble(LUT_End, 1.0);
  if (tags.Has(LUT_Kind) && tags.GetInt(LUT_Kind) != 2) return nullptr;  // only 16-bit entries are made
  if (count < 1 || count > (int64_t(1) << 24) || !std::isfinite(start) || !std::isfinite(end)) return nullptr;
  std::unique_ptr<uint16_t[]> entries(new (std::nothrow) uint16_t[size_t(count)]);
  if (!entries) return nullptr;
  LookUpTable* table = new LookUpTable(*this);
  if (!table) return nullptr;
  table->Entries = entries.release();
  table->Count = int(count);
  try {
    SampleInto(table->Entries, count, start, end);
  } catch (...) {
    table->Recycle();  // memory ran short keeping the sampling
    throw;
  }
  return table;
}

int64_t LookUpTable::SamplingCount() { return s_Samplings.load(std::memory_order_relaxed); }

// Copies the kept sampling of these entries when there is one; otherwise samples the curve and
// keeps the entries for the next request. Two threads asking at once may both sample: the
// entries are the same, and either may be kept.
void LookUpTable::SampleInto(uint16_t* entries, int64_t count, double start, double end) const {
  if (const std::shared_ptr<const Sampling> kept = KeptSampling(count, start, end)) {
    std::copy(kept->Entries.get(), kept->Entries.get() + count, entries);
    return;
  }
  FillTable(entries, count, start, end);
  s_Samplings.fetch_add(1, std::memory_order_relaxed);
  if (count > kMaxKeptEntries) return;
  auto sampling = std::make_shared<Sampling>();
  sampling->Entries.reset(new (std::nothrow) uint16_t[size_t(count)]);
  if (!sampling->Entries) return;  // nothing kept: the next request samples again
  sampling->Count = count;
  sampling->Start = start;
  sampling->End = end;
  std::copy(entries, entries + count, sampling->Entries.get());
  const std::lock_guard<std::mutex> lock(m_Store->Lock);
  m_Store->Latest = std::move(sampling);
}

std::shared_ptr<const LookUpTable::Sampling> LookUpTable::KeptSampling(int64_t count, double start,
                                                                       double end) const {
  const std::lock_guard<std::mutex> lock(m_Store->Lock);
  const std::shared_ptr<const Sampling>& latest = m_Store->Latest;
  if (latest && latest->Count == count && latest->Start == start && latest->End == end) return latest;
  return nullptr;
}

// Samples the curve. Within one piece the entries follow the piece's direction even where
// rounding noise near a half step would make two neighbours swap.
void LookUpTable::FillTable(uint16_t* entries, int64_t count, double start, double end) const {
  const double step = count > 1 ? (end - start) / double(count - 1) : 0.0;
  int lastPiece = -2;
  for (int64_t i = 0; i < count; ++i) {
    const double x = start + step * double(i);
    uint16_t value = uint16_t(std::lround(Evaluate(x) * 65535.0));
    const int piece = m_Points.size() < 2 ? -1 : PieceOf(std::clamp(x, 0.0, 1.0));
    if (i > 0 && piece == lastPiece && piece >= 0 && piece + 1 < int(m_Points.size())) {
      const double rise = (m_Points[size_t(piece) + 1].Y - m_Points[size_t(piece)].Y) * step;
      if (rise > 0) value = std::max(value, entries[i - 1]);
      else if (rise < 0) value = std::min(value, entries[i - 1]);
    }
    entries[i] = value;
    lastPiece = piece;
  }
}

Parameter* LookUpTable::Copy() {
  LookUpTable* copy = new LookUpTable(*this);
  if (!copy || !Entries) return copy;
  copy->Entries = new (std::nothrow) uint16_t[size_t(Count)];
  if (!copy->Entries) {
    copy->Recycle();
    return nullptr;
  }
  std::copy(Entries, Entries + Count, copy->Entries);
  copy->Count = Count;
  return copy;
}

// Curves with the same number of points blend point by point (blends of two sorted point lists
// stay sorted); others hold the key.
Parameter* LookUpTable::InterpolateWith(double weight, Parameter* other, TagList*) {
  const LookUpTable* o = As<LookUpTable>(other);
  if (!o || o->m_Points.size() != m_Points.size()) return nullptr;
  std::vector<ControlPoint> points(m_Points.size());
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = {Mix(m_Points[i].X, o->m_Points[i].X, weight), Mix(m_Points[i].Y, o->m_Points[i].Y, weight)};
  return new LookUpTable(std::move(points));
}

}  // namespace Dovado
