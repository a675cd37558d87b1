// Command-line options.
#include "Arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace DovadoApp {

// Anything that does not start with "--" plus at least one more character is positional, so "--"
// and "-x" are kept as arguments. The name ends at the first '='. Options are kept in the order
// given, repeats included, for Value and Values to read.
bool Arguments::Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      m_Positional.push_back(arg);
      continue;
    }
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (name == s.Name) spec = &s;
    if (!spec) {
      error = "unknown option --" + name;
      return false;
    }
    if (!spec->TakesValue) {
      if (eq != std::string::npos) {
        error = "option --" + name + " takes no value";
        return false;
      }
      m_Options.emplace_back(name, std::string());
    } else if (eq != std::string::npos) {
      m_Options.emplace_back(name, arg.substr(eq + 1));
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value whatever it looks like: "--out --quick" gives out
      // the value "--quick".
      m_Options.emplace_back(name, args[++i]);
    } else {
      error = "option --" + name + " needs a value";
      return false;
    }
  }
  return true;
}

bool Arguments::Has(const std::string& name) const {
  for (const auto& option : m_Options)
    if (option.first == name) return true;
  return false;
}

std::string Arguments::Value(const std::string& name, const std::string& def) const {
  std::string value = def;
  for (const auto& option : m_Options)
    if (option.first == name) value = option.second;
  return value;
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& option : m_Options)
    if (option.first == name) values.push_back(option.second);
  return values;
}

bool WholeNumberArg(const std::string& text, long low, long high, long& value) {
  // Leading space is refused because strtol would skip it. The end check refuses trailing text
  // such as "12x", and ERANGE catches numbers beyond long before the range test. A sign is
  // allowed: "+5" reads as 5.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace DovadoApp
