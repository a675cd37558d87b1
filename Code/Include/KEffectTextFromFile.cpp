/*
 * Produces a text per frame from a file or the text box. ProcessData reads the text from the box
 * or reads the whole file, turns the request time into a whole frame, and passes both to
 * ResultFor. ResultFor picks a result by format: the line for frame divided by hold (wrapping when
 * looping), the fixed "Line", or the text of the last start-frame entry at or before the frame.
 * Only in the chosen result do backslash-n pairs become CR LF. AffectInputs shows the filename or
 * the text box by source, and hold and loop or line by format.
 */
#include "KEffectTextFromFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "KFileReader.h"

KEffectTextFromFile::KEffectTextFromFile() {
  parameters.AddChapter("From File");
  // The button order matches the Source enum: File is 0 and Textbox is 1.
  parameters.AddButtons(&source, kFile, "Source", KId("Sour"), 0x1, "File", "Textbox", "[end]");
  parameters.AddFilename(&fileName, "", "Filename", KId("FiNa"), 0, "Text file (*.txt)|*.txt");
  parameters.AddText(&box, "", "Text", KId("Text"), 0, 30);
  // The list order matches the Format enum values 0, 1 and 2.
  parameters.AddList(&format, kStartFrame, "Format", KId("FiFo"), 0x1, "Each line a frame", "Startframe and text",
                     "Line on frame...", "[end]");
  parameters.AddSliderInt(&hold, 1, "Hold frames", KId("Hold"), 0x800, 1, 25);
  parameters.AddCheckbox(&loop, false, "Loop", KId("Loop"), 0, 1);
  parameters.AddSliderInt(&line, 0, "Line", KId("Line"), 0x800, 0, 100);
}

const char* KEffectTextFromFile::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "FrFl";
    case KPN_Help: return "Retrieve text from file";
    default: return "From file";
  }
}

KMessageList* KEffectTextFromFile::AffectInputs(unsigned id, KParameterValue& value) {
  auto* messages = new KMessageList;
  if (id == KId("Sour")) {
    // value.number is the index of the button or list entry picked.
    messages->AddLast(new KMessage(KMT_Visible, KId("FiNa"), value.number == 0 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("Text"), value.number == 1 ? 1.0f : 0.0f));
  } else if (id == KId("FiFo")) {
    messages->AddLast(new KMessage(KMT_Visible, KId("Hold"), value.number == 0 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("Loop"), value.number == 0 ? 1.0f : 0.0f));
    messages->AddLast(new KMessage(KMT_Visible, KId("Line"), value.number == 2 ? 1.0f : 0.0f));
  }
  return messages;
}

int KEffectTextFromFile::GetLineCount(const std::string& text) {
  if (text.empty()) return 0;
  const size_t feeds = size_t(std::count(text.begin(), text.end(), '\n'));
  // A trailing line feed counts an empty last line, so "a\nb\n" has 3 lines; the count is capped
  // at INT_MAX.
  return int(std::min(feeds + 1, size_t(INT_MAX)));
}

std::string KEffectTextFromFile::GetLine(const std::string& text, int k) {
  size_t begin = 0;
  for (int i = 0; i < k; ++i) {
    const size_t feed = text.find('\n', begin);
    // Fewer than k line feeds means line k does not exist.
    if (feed == std::string::npos) return std::string();
    begin = feed + 1;
  }
  const size_t end = text.find('\n', begin);
  // With no feed after begin, the last line runs to the end of the text.
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

int KEffectTextFromFile::ReadFrame(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long n = 0;
  // Capping n at 2^40 on each digit keeps n * 10 from overflowing long long. 2^40 is still above
  // INT_MAX, so the final clamp saturates correctly. For example, "12abc" reads as 12 and "abc" as
  // 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = std::min(n * 10 + (text[i] - '0'), 1LL << 40);
  n = negative ? -n : n;
  return int(std::max<long long>(INT_MIN, std::min<long long>(n, INT_MAX)));
}

namespace {

std::string WithoutLeadingBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Every backslash followed by "n" becomes a carriage return and a line feed.
std::string ExpandNewlines(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string KEffectTextFromFile::ResultFor(const std::string& t, int f) const {
  const int n = GetLineCount(t);
  std::string r;
  switch (format) {
    case kEachLine: {
      if (n == 0) break;
      // "Hold frames" below 1 counts as 1.
      int k = f / std::max(hold, 1);
      // With hold 1, three lines and frame 7, looping gives k = 1; without looping, frames past
      // the last line give an empty result.
      if (loop) k %= n;
      // A negative frame gives k at or below 0, which GetLine reads as the first line.
      if (k < n) r = GetLine(t, k);
      break;
    }
    case kLineOnFrame:
      // A line outside the text gives an empty result.
      if (line >= 0 && line < n) r = GetLine(t, line);
      break;
    case kStartFrame: {
      // Walked line by line rather than through GetLine, so that long files stay linear.
      size_t begin = 0;
      for (int i = 0; i < n; ++i) {
        const size_t feed = t.find('\n', begin);
        const std::string raw = t.substr(begin, feed == std::string::npos ? std::string::npos : feed - begin);
        begin = feed == std::string::npos ? t.size() : feed + 1;
        const std::string entry = WithoutLeadingBlanks(raw);
        // Lines that are empty or hold only blanks are skipped.
        if (entry.empty()) continue;
        // The frame number is the part before the first blank or tab. The text is everything after
        // that single separator, including any further blanks.
        const size_t p = entry.find_first_of(" \t");
        int num = 0;
        if (p != std::string::npos && p >= 1) {
          num = ReadFrame(entry.substr(0, p));
          // Every entry at or before f overwrites r, so the latest qualifying entry in file order
          // wins.
          if (num <= f) r = entry.substr(p + 1);
        } else {
          // A line holding only a number sets no text but can still end the walk below.
          num = ReadFrame(entry);
        }
        // The walk stops at the first entry at or past f. For example, with "0 A", "10 B", "20 C"
        // and f = 15, r becomes A, then B, and the walk stops at 20 with "B".
        if (num >= f) break;
      }
      break;
    }
    default: break;
  }
  return ExpandNewlines(r);
}

void KEffectTextFromFile::ProcessData() {
  std::string t;
  if (source == kTextbox) {
    t = box.str();
  } else {
    std::string error;
    // Only a kRefused result fails the step and clears the output text.
    if (KReadFileWhole(fileName.c_str(), t, error) == KFileReadResult::kRefused) {
      stepFailure = "From file: " + error;
      text = Dovado::StringT<char>();
      return;
    }
  }
  // The frame saturates at the int limits (and NaN counts as 0).
  const double time = std::isnan(settings.time) ? 0.0 : std::trunc(double(settings.time));
  // trunc rounds toward zero, so time 2.9 is frame 2 and time -0.5 is frame 0.
  const int f = int(std::max<double>(INT_MIN, std::min<double>(time, INT_MAX)));
  text = Dovado::StringT<char>(ResultFor(t, f));
}
