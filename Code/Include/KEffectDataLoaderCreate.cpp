/*
 * Reads the whole file at each request and turns it into a data set. LinesOf splits the bytes at
 * newlines, ForEachCell and Cell split a line at commas, and Parse builds the channels from them.
 * By row, each line becomes one channel named by its first cell; by column, the first line names
 * the channels and each later line gives one element to every column. Channel and element limits
 * are checked before any channel is made. A missing file gives an empty set quietly, while a
 * refused read or a passed limit also sets stepFailure.
 */
#include "KEffectDataLoaderCreate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CSVRow.h"
#include "KData.h"
#include "KFileReader.h"
#include "KParameterType.h"

namespace {

struct Line {
  const char* begin;
  const char* end;
};

// The lines of the bytes: each ended by a newline or by the end; a final newline makes no extra
// line, and no bytes make no line.
std::vector<Line> LinesOf(const std::string& bytes) {
  std::vector<Line> lines;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    const char* feed = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    // A carriage return before the newline is not stripped, so it stays at the end of the line's
    // last cell.
    const char* lineEnd = feed ? feed : end;
    lines.push_back({p, lineEnd});
    p = feed ? feed + 1 : end;
  }
  return lines;
}

// Calls f(cell begin, cell end) for cell k = 0, 1, ... of the line.
template <class F>
void ForEachCell(const Line& line, F f) {
  const char* cell = line.begin;
  // The loop runs one step past the last byte so the last cell is always passed on: "a,,b" gives
  // a, an empty cell and b, and an empty line gives one empty cell.
  for (const char* p = line.begin;; ++p) {
    if (p == line.end || *p == ',') {
      f(cell, p);
      if (p == line.end) break;
      cell = p + 1;
    }
  }
}

// Walks every cell and keeps only the k-th, so a line with fewer cells gives an empty string.
std::string Cell(const Line& line, size_t k) {
  std::string text;
  size_t i = 0;
  ForEachCell(line, [&](const char* b, const char* e) {
    if (i++ == k) text.assign(b, e);
  });
  return text;
}

}  // namespace

KEffectDataLoaderCreate::KEffectDataLoaderCreate() {
  parameters.AddFilename(&fileName, "", "Filename", KId("DFiN"), 0x0, "Data file (*.cvs)|*.cvs");
  parameters.AddChapter("Data Loader");
  parameters.AddButtons(&direction, kByRow, "Channels Direction", KId("CDir"), 0x1, "By Row", "By Column", "[end]");
  parameters.AddButtons(&firstRow, 0, "First Row", KId("FiRo"), 0x1, "Automatic", "Channel Names", "Channel Data",
                        "[end]");
  parameters.AddButtons(&firstColumn, 0, "First Column", KId("FiCo"), 0x1, "Automatic", "Channel Names",
                        "Channel Data", "[end]");
  prefix = "channel";
  parameters.AddText(&prefix, "channel", "Channel Name Prefix (out)", KId("CNPr"), 0x0, 1);
}

const char* KEffectDataLoaderCreate::Name(KProcessNameType which) {
  switch (which) {
    case KPN_ShortName: return "dLoa";
    case KPN_Help: return "Load data";
    default: return "dLoader Create";
  }
}

KData* KEffectDataLoaderCreate::Parse(const std::string& bytes, std::string& error) const {
  const std::vector<Line> lines = LinesOf(bytes);
  auto* out = new KData(0);
  // No bytes give an empty set with no error.
  if (lines.empty()) return out;
  size_t width = 0;
  // The width is the largest cell count that CSVRow::CellCount gives for any line; by column it
  // sets the channel count.
  for (const Line& l : lines) width = std::max(width, CSVRow::CellCount(l.begin, l.end));
  const size_t channels = direction == kByColumn ? width : lines.size();
  // By column the element count is the width times the data lines after the header: 3 lines with
  // at most 4 cells give 4 channels and 4 * 2 = 8 elements. By row the file's byte count stands in
  // for the element count.
  const long long elements = direction == kByColumn ? (long long)width * (long long)(lines.size() - 1)
                                                    : (long long)bytes.size();
  // Checked before any channel is built; the set is deleted and null returned, and when both
  // limits are passed the message names the channel limit.
  if (channels > size_t(kMaxChannels) || elements > kMaxElements) {
    delete out;
    error = "makes more than " + std::to_string(channels > size_t(kMaxChannels) ? kMaxChannels : kMaxElements) +
            (channels > size_t(kMaxChannels) ? " channels" : " elements");
    return nullptr;
  }
  if (direction == kByColumn) {
    // The cells of the first line name the channels (split once, not once a column); columns
    // past them are named "Value".
    size_t named = 0;
    const auto addChannel = [&](const std::string& name) {
      // The first channel is Text and the rest are Float, each sized to the lines after the
      // header.
      out->AddChannel(new KDataChannel(name, named == 0 ? KPT_Text : KPT_Float, int(lines.size() - 1)));
      ++named;
    };
    ForEachCell(lines[0], [&](const char* b, const char* e) { addChannel(std::string(b, e)); });
    while (named < width) addChannel("Value");
    for (size_t j = 1; j < lines.size(); ++j) {
      size_t c = 0;
      ForEachCell(lines[j], [&](const char* b, const char* e) {
        // Cell 0 of a data line is not written, so the Text channel is left as KDataChannel made
        // it; cell c lands in element j - 1 of channel c.
        if (c > 0) out->channels[c]->floatValues[j - 1] = CSVRow::Number(b, e);
        ++c;
      });
    }
    return out;
  }
  for (size_t r = 0; r < lines.size(); ++r) {
    const size_t cells = CSVRow::CellCount(lines[r].begin, lines[r].end);
    auto* channel = new KDataChannel(Cell(lines[r], 0), r == 0 ? KPT_Text : KPT_Float, int(cells - 1));
    if (r > 0) {
      size_t k = 0;
      ForEachCell(lines[r], [&](const char* b, const char* e) {
        if (k > 0) channel->floatValues[k - 1] = CSVRow::Number(b, e);
        ++k;
      });
    }
    out->AddChannel(channel);
  }
  return out;
}

KData* KEffectDataLoaderCreate::FData() {
  std::string bytes, error;
  switch (KReadFileWhole(fileName.c_str(), bytes, error)) {
    // A missing file is not a failure, so nothing is put in stepFailure.
    case KFileReadResult::kMissing: return new KData(0);
    case KFileReadResult::kRefused: stepFailure = "dLoader Create: " + error; return new KData(0);
    case KFileReadResult::kRead: break;
  }
  KData* data = Parse(bytes, error);
  if (!data) {
    // Unlike a refused read, the message for a passed limit names the file.
    stepFailure = "dLoader Create: file \"" + std::string(fileName.c_str()) + "\" " + error;
    return new KData(0);
  }
  return data;
}
