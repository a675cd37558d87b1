// Reading flow files: tokens, statements and the checks that need no tools.
#include "FlowFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Dovado/ScriptVal.h"
#include "FramePattern.h"
#include "ImageFile.h"
#include "RegularFile.h"
#include "ValueText.h"

namespace Dovado {

namespace {

struct Token : FlowToken {
  size_t Eq = std::string::npos;          // the first "=" outside quotes: the token is KEY=VALUE
  size_t QuotedFrom = std::string::npos;  // where in Text the first quoted part starts
  bool LeadQuoted = false;  // starts with a quote (a link may be quoted after TOOL.)
  // Without an "=" Eq is npos, so Key() is the whole text; callers check Eq first when they need a
  // real key.
  std::string Key() const { return Text.substr(0, Eq); }
  // Eq + 1 wraps to 0 when Eq is npos, so Value() then gives the whole text. The value carries the
  // token's Quoted flag, so a quote anywhere in the token, even in the key, marks the value as
  // quoted.
  FlowToken Value() const { return FlowToken{Text.substr(Eq + 1), Quoted}; }
};

// Reads one quoted part starting after the opening quote; the index after the closing quote.
bool ReadQuoted(const std::string& line, size_t& i, std::string& out, std::string& why) {
  // A backslash is dropped only before a quote or another backslash, so `a\"b` reads as a"b, while
  // `a\nb` keeps both characters.
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
    out += line[i];
  }
  why = "a text in quotes is not closed";
  return false;
}

// Tokens are split on blanks, but quoted parts glue to their neighbours: `msg="a b"` becomes one
// token with Text `msg=a b`, Eq 3, QuotedFrom 4 and Quoted set. Tokens are appended to the vector,
// and a false return leaves the reason in why.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& why) {
  size_t i = 0;
  for (;;) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A "#" starts a comment only where a token would start; a "#" inside a token is kept as text.
    if (i >= line.size() || line[i] == '#') return true;
    Token token;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
      if (line[i] == '"') {
        // Only the first quoted part sets QuotedFrom, so Key can tell whether anything before its
        // colon came from quotes.
        if (!token.Quoted) token.QuotedFrom = token.Text.size();
        if (token.Text.empty()) token.LeadQuoted = true;
        token.Quoted = true;
        ++i;
        if (!ReadQuoted(line, i, token.Text, why)) return false;
        continue;
      }
      // An "=" counts only before any quote, so in `"a=b"=c` or `x"y"=z` there is no key split.
      if (line[i] == '=' && token.Eq == std::string::npos && !token.Quoted) token.Eq = token.Text.size();
      token.Text += line[i++];
    }
    tokens.push_back(token);
  }
}

// The test is ASCII-style but goes through the locale's ctype functions; a leading digit, a dot or
// an empty text fails.
bool IsName(const std::string& text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
  for (const char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

bool WholeNumber(const std::string& text, long& value) {
  // strtol would skip leading blanks itself, so they are refused here; a sign such as "-5" or "+5"
  // is still accepted.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be digits, so "12a" fails, and ERANGE rejects values beyond long.
  return *end == '\0' && errno != ERANGE;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// m_Tools holds the names declared so far by tool statements. Format and every reference check
// depend on it, so statement order in the file matters: tools must be declared before they are
// connected, set or rendered, and format must come before any tool.
class Parser {
 public:
  explicit Parser(FlowFile& flow) : m_Flow(flow) {}
  // The statement on one line; false with the reason in why.
  bool Parse(const std::vector<Token>& tokens, int line, std::string& why);

 private:
  typedef bool (Parser::*Handler)(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Plugin(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Format(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Tool(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Connect(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Set(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Color(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Curve(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Key(const std::vector<Token>& args, FlowStatement& st, std::string& why);
  bool Output(const std::vector<Token>& args, FlowStatement& st, std::string& why);

  bool Ref(const Token& token, bool needLink, FlowRef& ref, std::string& why) const;
  bool Frames(const Token& option, FlowStatement& st, std::string& why) const;
  bool OutputFile(FlowStatement& st, std::string& why) const;

  FlowFile& m_Flow;
  std::set<std::string> m_Tools;
};

// Precondition: tokens is not empty, since front() is read. The handler fills a fresh statement,
// and only a statement whose handler succeeds is added to m_Flow. Param lines are routed to
// ParseParam before they reach this point.
bool Parser::Parse(const std::vector<Token>& tokens, int line, std::string& why) {
  static const struct {
    const char* Word;
    FlowStatement::Kind Kind;
    Handler Handle;
  } kStatements[] = {
      {"plugin", FlowStatement::Plugin, &Parser::Plugin},   {"format", FlowStatement::Format, &Parser::Format},
      {"tool", FlowStatement::Tool, &Parser::Tool},         {"connect", FlowStatement::Connect, &Parser::Connect},
      {"set", FlowStatement::Set, &Parser::Set},            {"color", FlowStatement::Color, &Parser::Color},
      {"curve", FlowStatement::Curve, &Parser::Curve},      {"key", FlowStatement::Key, &Parser::Key},
      {"render", FlowStatement::Render, &Parser::Output},   {"print", FlowStatement::Print, &Parser::Output},
  };
  const Token& word = tokens.front();
  for (const auto& known : kStatements) {
    // A quoted first word never matches, so `"tool" a b` is an unknown statement.
    if (word.Quoted || word.Text != known.Word) continue;
    FlowStatement st;
    st.What = known.Kind;
    st.Line = line;
    const std::vector<Token> args(tokens.begin() + 1, tokens.end());
    if (!(this->*known.Handle)(args, st, why)) return false;
    m_Flow.Statements.push_back(st);
    return true;
  }
  why = "unknown statement " + Quote(word.Text) +
        " (known: plugin, format, tool, connect, set, color, curve, key, param, render, print)";
  return false;
}

// The split is at the first dot, so `a.b.c` gives tool "a" and link "b.c". A trailing dot as in
// `a.` is rejected even when no link is needed.
bool Parser::Ref(const Token& token, bool needLink, FlowRef& ref, std::string& why) const {
  const size_t dot = token.Text.find('.');
  ref.Tool = token.Text.substr(0, dot);
  ref.Link = dot == std::string::npos ? std::string() : token.Text.substr(dot + 1);
  if (token.LeadQuoted || !IsName(ref.Tool) || (dot != std::string::npos && ref.Link.empty()) ||
      (needLink && ref.Link.empty())) {
    why = Quote(token.Text) + " is not " + (needLink ? "TOOL.INPUT" : "TOOL or TOOL.LINK");
    return false;
  }
  // A tool name is known only if a tool statement on an earlier line declared it.
  if (!m_Tools.count(ref.Tool)) {
    why = "unknown tool " + Quote(ref.Tool) + " (tools are made by an earlier tool statement)";
    return false;
  }
  return true;
}

bool Parser::Plugin(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  // The path may be quoted to hold blanks; only an empty text is refused.
  if (args.size() != 1 || args[0].Text.empty()) {
    why = "plugin takes one path";
    return false;
  }
  st.Path = args[0].Text;
  return true;
}

bool Parser::Format(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  long width = 0, height = 0;
  if (args.size() < 2 || args[0].Quoted || args[1].Quoted || !WholeNumber(args[0].Text, width) ||
      !WholeNumber(args[1].Text, height) || width < 1 || height < 1 || width > 32768 || height > 32768) {
    why = "format takes a width and a height from 1 to 32768, then aspect=X[:Y] and depth=int|float";
    return false;
  }
  // Checked after the size, so a bad size is reported before the ordering rule.
  if (!m_Tools.empty()) {
    why = "format must come before the first tool";
    return false;
  }
  st.Picture.Width = int(width);
  st.Picture.Height = int(height);
  // Options may repeat, and the later one overwrites the earlier one. Any depth other than int or
  // float falls through to the unknown-option message.
  for (size_t i = 2; i < args.size(); ++i) {
    const Token& option = args[i];
    const std::string key = option.Eq == std::string::npos ? option.Text : option.Key();
    const std::string value = option.Eq == std::string::npos ? std::string() : option.Value().Text;
    if (key == "depth" && (value == "int" || value == "float")) {
      st.Picture.Depth = value == "int" ? DEPTH_Int16 : DEPTH_Float32;
    } else if (key == "aspect") {
      const size_t colon = value.find(':');
      // Y defaults to 1, so `aspect=2` means 2:1, and `aspect=4:3` gives x 4, y 3 and a pixel
      // aspect of about 1.333. The tests `!(x > 0.0)` also reject NaN.
      double x = 0.0, y = 1.0;
      if (option.Value().Quoted || !NumberFromText(value.substr(0, colon), x) ||
          (colon != std::string::npos && !NumberFromText(value.substr(colon + 1), y)) || !(x > 0.0) || !(y > 0.0)) {
        why = "aspect takes a positive number X or X:Y, not " + Quote(value);
        return false;
      }
      if (!PixelAspectStorable(x / y)) {
        why = "aspect " + value + ": the pixel aspect X / Y must lie between 1e-6 and 1e6";
        return false;
      }
      st.Picture.AspectX = x;
      st.Picture.AspectY = y;
    } else {
      why = "unknown format option " + Quote(option.Text) + " (aspect=X[:Y], depth=int|float)";
      return false;
    }
  }
  return true;
}

bool Parser::Tool(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  if (args.size() < 2 || args[0].Quoted || args[1].Quoted || args[1].Text.empty()) {
    why = "tool takes a name, a tool ID and INPUT=VALUE settings";
    return false;
  }
  if (!IsName(args[0].Text)) {
    why = "a tool name is letters, digits and _, not " + Quote(args[0].Text);
    return false;
  }
  if (m_Tools.count(args[0].Text)) {
    why = "there is a tool " + Quote(args[0].Text) + " already";
    return false;
  }
  st.Name = args[0].Text;
  st.ClassID = args[1].Text;
  for (size_t i = 2; i < args.size(); ++i) {
    // Eq 0 means the token begins with "=" and has no input name, as in `=5`.
    if (args[i].Eq == std::string::npos || args[i].Eq == 0) {
      why = "a tool setting is INPUT=VALUE, not " + Quote(args[i].Text);
      return false;
    }
    st.Settings.push_back(FlowSetting{args[i].Key(), args[i].Value()});
  }
  // The name is registered only after all settings pass, so a failing tool line declares nothing.
  m_Tools.insert(st.Name);
  return true;
}

bool Parser::Connect(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  // The arrow must be a separate unquoted token; `a->b` is a single token and is refused by the
  // size check.
  if (args.size() != 3 || args[1].Text != "->" || args[1].Quoted) {
    why = "connect takes TOOL[.OUTPUT] -> TOOL[.INPUT]";
    return false;
  }
  return Ref(args[0], false, st.From, why) && Ref(args[2], false, st.Target, why);
}

bool Parser::Set(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  if (args.size() != 2) {
    why = "set takes TOOL.INPUT and one value (quote texts with spaces)";
    return false;
  }
  // The value token is kept raw, quoted or not; its meaning is left to later stages.
  st.Values.push_back(args[1]);
  return Ref(args[0], true, st.Target, why);
}

bool Parser::Color(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  if (args.size() != 4 && args.size() != 5) {
    why = "color takes TOOL.LABEL and red, green, blue and optionally alpha";
    return false;
  }
  // The three or four components are stored in Numbers in the order given: red, green, blue, then
  // alpha.
  for (size_t i = 1; i < args.size(); ++i) {
    double v = 0.0;
    if (args[i].Quoted || !NumberFromText(args[i].Text, v)) {
      why = "a colour component is a number, not " + Quote(args[i].Text);
      return false;
    }
    st.Numbers.push_back(v);
  }
  return Ref(args[0], true, st.Target, why);
}

bool Parser::Curve(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  if (args.size() < 2) {
    why = "curve takes TOOL.INPUT and points X,Y";
    return false;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    double x = 0.0, y = 0.0;
    // PointFromText only validates the point here; the parsed x and y are discarded, and the raw
    // token is stored in Values.
    if (args[i].Quoted || !PointFromText(args[i].Text, x, y)) {
      why = "a curve point is X,Y, not " + Quote(args[i].Text);
      return false;
    }
    st.Values.push_back(args[i]);
  }
  return Ref(args[0], true, st.Target, why);
}

bool Parser::Key(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  if (args.size() < 2) {
    why = "key takes TOOL.INPUT and keyframes TIME:VALUE";
    return false;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    const size_t colon = args[i].Text.find(':');
    double time = 0.0;
    // The time is a number: neither it nor the colon may be quoted.
    if (colon == std::string::npos || args[i].QuotedFrom <= colon ||
        !NumberFromText(args[i].Text.substr(0, colon), time) || std::abs(time) > 1e9) {
      why = "a keyframe is TIME:VALUE, not " + Quote(args[i].Text);
      return false;
    }
    // The value is everything after the first colon, so `1:2:3` gives time 1 and value "2:3".
    st.Keys.emplace_back(time, FlowToken{args[i].Text.substr(colon + 1), args[i].Quoted});
  }
  return Ref(args[0], true, st.Target, why);
}

bool Parser::Frames(const Token& option, FlowStatement& st, std::string& why) const {
  // frames= and frame= share one slot, so giving both, or either one twice, is refused.
  if (st.HasFrames) {
    why = "frames are given twice";
    return false;
  }
  std::string error;
  if (option.Value().Quoted) error = "frames are whole numbers, not a text in quotes";
  // frame= must name a single frame. For `frame=3..5` the range parses, error stays empty, and the
  // message becomes "one frame number".
  if (!error.empty() || !ParseFrameRange(option.Value().Text, st.First, st.Last, error) ||
      (option.Key() == "frame" && st.First != st.Last)) {
    why = option.Key() + "=" + option.Value().Text + ": " + (error.empty() ? "one frame number" : error);
    return false;
  }
  st.HasFrames = true;
  return true;
}

bool Parser::OutputFile(FlowStatement& st, std::string& why) const {
  if (st.Path.empty()) {
    why = "render needs file=NAME (.png, .exr, .txt or, for scenes, .obj)";
    return false;
  }
  FramePattern pattern;
  if (!ParseFramePattern(st.Path, pattern, why)) return false;
  // The size test needs more than four characters, so a bare ".obj" is not taken as a scene file.
  const bool obj = st.Path.size() > 4 && st.Path.compare(st.Path.size() - 4, 4, ".obj") == 0;
  if (ImageFormatOfName(st.Path) == IFF_Unknown && !obj) {
    why = Quote(st.Path) + ": the file name must end in .png, .exr, .txt or .obj";
    return false;
  }
  // Several frames need a frame number in the name; otherwise each frame would write to the same
  // file.
  if (st.First != st.Last && !pattern.HasFrame) {
    why = OneFileForSeveralFrames(st.Path, st.First, st.Last, "frames=");
    return false;
  }
  return true;
}

bool Parser::Output(const std::vector<Token>& args, FlowStatement& st, std::string& why) {
  // Print and render share this handler. Print accepts only frame options, so file= and raw= on a
  // print line reach the unknown-option branch.
  const bool render = st.What == FlowStatement::Render;
  if (args.empty()) {
    why = render ? "render takes TOOL[.OUTPUT], frames=A..B and file=NAME" : "print takes TOOL[.OUTPUT] and frames=A..B";
    return false;
  }
  if (!Ref(args[0], false, st.Target, why)) return false;
  for (size_t i = 1; i < args.size(); ++i) {
    const Token& option = args[i];
    const std::string key = option.Eq == std::string::npos ? option.Text : option.Key();
    if (option.Eq != std::string::npos && (key == "frames" || key == "frame")) {
      if (!Frames(option, st, why)) return false;
    } else if (render && option.Eq != std::string::npos && key == "file") {
      // A second file= overwrites the first; the name is checked only once all options are read.
      st.Path = option.Value().Text;
    } else if (render && option.Eq != std::string::npos && key == "raw" && !option.Value().Quoted &&
               (option.Value().Text == "0" || option.Value().Text == "1")) {
      st.Raw = option.Value().Text == "1";
    } else {
      why = "unknown option " + Quote(option.Text) + (render ? " (frames=A..B, frame=N, file=NAME, raw=0|1)" : " (frames=A..B, frame=N)");
      return false;
    }
  }
  // Only render validates its output file; print has none.
  return !render || OutputFile(st, why);
}

// The end of a brace table starting at open: the index after its closing brace, skipping braces
// inside quoted texts; npos when it is not closed on the line.
size_t TableEnd(const std::string& line, size_t open) {
  // Depth counts nested braces, so for `{a={1}} time=2` it returns the index just after the second
  // closing brace.
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a backslash skips the next character, so `\"` does not end the quoted part
      // and `\}` is not counted.
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string::npos;
}

// param NAME.INPUT TYPEID {TABLE} [time=T]: the table holds blanks, so the line is split around it.
bool ParseParam(const std::string& line, int number, FlowFile& flow, std::string& why) {
  // The first "{" is taken as the table's start. The head before it must tokenize to exactly
  // `param TOOL.INPUT TYPEID`; with no brace the whole line is tokenized and then refused.
  const size_t open = line.find('{');
  std::vector<Token> head, tail;
  if (!Tokenize(line.substr(0, open), head, why)) return false;
  if (open == std::string::npos || head.size() != 3) {
    why = "param takes TOOL.INPUT TYPEID {TABLE} [time=T]";
    return false;
  }
  const size_t end = TableEnd(line, open);
  if (end == std::string::npos) {
    why = "the table of param is not closed on its line";
    return false;
  }
  FlowStatement st;
  st.What = FlowStatement::Param;
  st.Line = number;
  st.TypeID = head[2].Text;
  // The table text is stored verbatim, braces included; ScriptValFromText parses it here only to
  // confirm it is a table.
  st.Table = line.substr(open, end - open);
  ScriptVal table;
  std::string error;
  if (head[2].Quoted || st.TypeID.empty()) {
    why = "param needs a type ID";
    return false;
  }
  if (!ScriptValFromText(st.Table.c_str(), table, &error) || !table.IsTable()) {
    why = "the table of param: " + (error.empty() ? std::string("not a table") : error);
    return false;
  }
  // Only `time=T` may follow the table, once, with |T| at most 1e9; a second time= is refused
  // through HasTime.
  if (!Tokenize(line.substr(end), tail, why)) return false;
  for (const Token& option : tail) {
    double time = 0.0;
    if (option.Eq == std::string::npos || option.Key() != "time" || st.HasTime ||
        !NumberFromText(option.Value().Text, time) || std::abs(time) > 1e9) {
      why = "unknown option " + Quote(option.Text) + " (time=T)";
      return false;
    }
    st.HasTime = true;
    st.Time = time;
  }
  // The target is checked for form only here: it needs a name and a non-empty link, but the tool
  // is not looked up among declared tools.
  const size_t dot = head[1].Text.find('.');
  st.Target.Tool = head[1].Text.substr(0, dot);
  st.Target.Link = dot == std::string::npos ? std::string() : head[1].Text.substr(dot + 1);
  if (head[1].LeadQuoted || !IsName(st.Target.Tool) || st.Target.Link.empty()) {
    why = Quote(head[1].Text) + " is not TOOL.INPUT";
    return false;
  }
  flow.Statements.push_back(st);
  return true;
}

bool IsParamLine(const std::vector<Token>& tokens) {
  return !tokens.empty() && !tokens.front().Quoted && tokens.front().Text == "param";
}

}  // namespace

bool ParseFrameRange(const std::string& text, int& first, int& last, std::string& error) {
  // The text is split at the first "..", so `1..2..3` leaves "2..3" as B, which WholeNumber
  // refuses.
  const size_t dots = text.find("..");
  long a = 0, b = 0;
  bool ok = false;
  if (dots == std::string::npos) {
    ok = WholeNumber(text, a);
    b = a;
  } else {
    ok = WholeNumber(text.substr(0, dots), a) && WholeNumber(text.substr(dots + 2), b);
  }
  // Only A's lower bound and B's upper bound are tested. The later B >= A test then keeps both
  // ends within plus or minus 1e9.
  if (!ok || a < -1000000000L || b > 1000000000L) {
    error = "frames are A..B or N with whole numbers, not " + Quote(text);
    return false;
  }
  // B - A is one less than the frame count: `1..100` has a difference of 99 and holds 100 frames.
  // A range passes only if its count is at most kMaxFrames.
  if (b < a || b - a >= kMaxFrames) {
    error = "frames " + Quote(text) + " must run upward and hold at most " + std::to_string(kMaxFrames) + " frames";
    return false;
  }
  first = int(a);
  last = int(b);
  return true;
}

bool ParseFlow(const std::string& text, const std::string& path, FlowFile& flow, std::string& error) {
  // The flow is reset first, so a failed parse still leaves only the statements read before the
  // failing line.
  flow = FlowFile();
  flow.Path = path;
  const size_t slash = path.rfind('/');
  // Examples: `/a/b.flow` gives "/a", `/b.flow` keeps the root as "/", and `b.flow` gives ".".
  flow.Folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  Parser parser(flow);
  // Lines are cut from the text by hand: a stream that runs out of memory would only stop giving
  // lines, and the flow would pass for shorter than it is.
  std::string line;
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    // A last line without a newline ends at the text's size. start then moves past the end and
    // stops the loop, so "a\n" yields one line and an empty text yields none.
    const size_t end = std::min(text.find('\n', start), text.size());
    line.assign(text, start, end - start);
    start = end + 1;
    if (line.find('\0') != std::string::npos) {
      error = path + ":" + std::to_string(number) + ": not a text file";
      return false;
    }
    // A carriage return is removed so files with CRLF line ends read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<Token> tokens;
    std::string why;
    // A param line's table may hold anything a table may; it is read apart.
    const size_t brace = line.find('{');
    std::vector<Token> first;
    std::string ignored;
    // Errors in the part before the brace are ignored here; such a line is then read the usual way
    // and reports its own error.
    if (Tokenize(line.substr(0, brace), first, ignored) && IsParamLine(first)) {
      if (!ParseParam(line, number, flow, why)) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
      }
      continue;
    }
    // Blank and comment-only lines give no tokens and are skipped. The first failing line stops
    // the parse, and its error is prefixed with path and line number.
    if (!Tokenize(line, tokens, why) || (!tokens.empty() && !parser.Parse(tokens, number, why))) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

bool ReadFlowFile(const std::string& path, FlowFile& flow, std::string& error) {
  FILE* file = OpenRegularFile(path, error);
  if (!file) return false;
  std::string text;
  char buffer[65536];
  // The whole file is read into memory in 64 KiB chunks, and fread returning 0 ends the loop on
  // end of file or on error.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  // ferror is read before fclose because the stream is gone afterwards; it tells a read error
  // apart from a normal end of file.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = path + ": cannot read";
    return false;
  }
  return ParseFlow(text, path, flow, error);
}

std::string OneFileForSeveralFrames(const std::string& name, int first, int last, const std::string& source) {
  // The frame number goes before the extension, or at the end of a name without one.
  const size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  // A dot that begins the last path part, or one in a folder name, is not an extension.
  // `out/.hidden` gives `out/.hidden.%04d`, `a.b/c` gives `a.b/c.%04d`, and `out/img.png` gives
  // `out/img.%04d.png`.
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1)) dot = name.size();
  const std::string suggested = name.substr(0, dot) + ".%04d" + name.substr(dot);
  return Quote(name) + " names one file, but " + source + " asks for frames " + std::to_string(first) + ".." +
         std::to_string(last) + ": add a frame number to the name, such as " + Quote(suggested) +
         ", to write one file a frame";
}

}  // namespace Dovado
