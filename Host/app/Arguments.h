#pragma once
// Command-line options of the host program: "--name value", "--name=value" and "--flag".
#include <string>
#include <utility>
#include <vector>

namespace DovadoApp {

struct OptionSpec {
  const char* Name;  // without the dashes
  bool TakesValue;
};

class Arguments {
 public:
  // Reads args (the command's own, without the program and command names). False with a
  // message in error for an unknown option or a missing value.
  bool Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, std::string& error);

  const std::vector<std::string>& Positional() const { return m_Positional; }
  bool Has(const std::string& name) const;
  // The last value given for name, or def.
  std::string Value(const std::string& name, const std::string& def = std::string()) const;
  // Every value given for name, in order.
  std::vector<std::string> Values(const std::string& name) const;

 private:
  std::vector<std::string> m_Positional;
  std::vector<std::pair<std::string, std::string>> m_Options;
};

// A whole number from text in [low, high]; false when the text is anything else.
bool WholeNumberArg(const std::string& text, long low, long high, long& value);

}  // namespace DovadoApp
