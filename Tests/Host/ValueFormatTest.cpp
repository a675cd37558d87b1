// Value formatters: a registered formatter takes over the value-as-text of its type, and removing
// it brings the built-in form back.
#include <gtest/gtest.h>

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

}  // namespace
