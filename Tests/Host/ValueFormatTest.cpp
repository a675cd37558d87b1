// Value formatters: a registered formatter takes over the value-as-text of its type, and removing
// it brings the built-in form back; the same holds for the text streamed to print.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Dovado/Dovado.h"
#include "ValueText.h"

namespace {

std::string Bracketed(Dovado::Parameter* value) {
  return "[" + std::to_string(int(static_cast<Dovado::Number*>(value)->Value)) + "]";
}

TEST(ValueFormat, RegisteredFormatterPrintsItsTypeUntilRemoved) {
  Dovado::Number* n = new Dovado::Number(7.0);
  const Dovado::ID type = n->GetDataType();
  EXPECT_EQ(Dovado::ValueToText(n), "7");
  Dovado::SetValueFormatter(type, &Bracketed);
  EXPECT_EQ(Dovado::GetValueFormatter(type), &Bracketed);
  EXPECT_EQ(Dovado::ValueToText(n), "[7]");
  Dovado::SetValueFormatter(type, nullptr);
  EXPECT_EQ(Dovado::GetValueFormatter(type), nullptr);
  EXPECT_EQ(Dovado::ValueToText(n), "7");
  n->Recycle();
}

std::string Named(Dovado::Parameter*) { return "a scene"; }

std::string Streamed(Dovado::Parameter* value) {
  std::ostringstream out;
  Dovado::WriteValueText(out, value);
  return out.str();
}

// A scene's dump goes to the stream as it is made, unless a formatter for scenes takes it over.
TEST(ValueFormat, StreamedTextIsValueToTextAndAFormatterTakesItOver) {
  auto* scene = new Dovado::Scene3D(nullptr, nullptr);
  scene->SetRootNode(new Dovado::Node3D(Dovado::Node3D::NODE_Root, nullptr, 0));
  Dovado::Number* n = new Dovado::Number(7.0);
  EXPECT_EQ(Streamed(n), "7");
  EXPECT_EQ(Streamed(scene).rfind("scene\nnode 0 depth 0: root", 0), 0u) << Streamed(scene);
  EXPECT_EQ(Streamed(scene), Dovado::ValueToText(scene));
  const Dovado::ID type = scene->GetDataType();
  Dovado::SetValueFormatter(type, &Named);
  EXPECT_EQ(Streamed(scene), "a scene");
  Dovado::SetValueFormatter(type, nullptr);
  n->Recycle();
  scene->Recycle();
}

}  // namespace
