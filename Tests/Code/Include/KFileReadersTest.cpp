// The two tools that read files, dLoader Create and From file: their tables, and hostile files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KData.h"
#include "KEffectDataLoaderCreate.h"
#include "KEffectTextFromFile.h"

namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    char name[] = "/tmp/talvix-readers-XXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string Write(const std::string& file, const std::string& bytes) const {
    const std::string full = path + "/" + file;
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
};

std::unique_ptr<KData> Load(const std::string& bytes, int direction) {
  KEffectDataLoaderCreate loader;
  loader.direction = direction;
  std::string error;
  return std::unique_ptr<KData>(loader.Parse(bytes, error));
}

TEST(KEffectDataLoaderCreate, ByRowAndByColumn) {
  const auto rows = Load("time,1,2,3\nx,0.5,0.25,0\n", KEffectDataLoaderCreate::kByRow);
  ASSERT_EQ(rows->channels.size(), 2u);
  EXPECT_EQ(rows->channels[0]->name.str(), "time");
  EXPECT_EQ(rows->channels[0]->type, KPT_Text);
  EXPECT_EQ(rows->channels[0]->count, 3);
  EXPECT_EQ(rows->channels[1]->floatValues, (std::vector<float>{0.5f, 0.25f, 0}));

  const auto cols = Load("time,1,2,3\nx,0.5,0.25,0\n", KEffectDataLoaderCreate::kByColumn);
  ASSERT_EQ(cols->channels.size(), 4u);
  EXPECT_EQ(cols->channels[0]->type, KPT_Text);
  EXPECT_EQ(cols->channels[3]->name.str(), "3");
  EXPECT_EQ(cols->channels[1]->floatValues, (std::vector<float>{0.5f}));

  const auto wider = Load("a,b\n1,2,3\n1\r\n", KEffectDataLoaderCreate::kByColumn);
  ASSERT_EQ(wider->channels.size(), 3u);
  EXPECT_EQ(wider->channels[2]->name.str(), "Value");
  EXPECT_EQ(wider->channels[1]->floatValues, (std::vector<float>{2, 0}));

  // A trailing comma makes an empty cell; quotes do not protect a comma; the carriage return stays
  // in the last cell and atof still reads 5.
  const auto cells = Load("n,1,2,\nm, 7,\"4,5\"\r\n", KEffectDataLoaderCreate::kByRow);
  ASSERT_EQ(cells->channels.size(), 2u);
  EXPECT_EQ(cells->channels[0]->count, 3);
  EXPECT_EQ(cells->channels[1]->floatValues, (std::vector<float>{7, 0, 5}));
  EXPECT_TRUE(Load("", 0)->channels.empty());
  EXPECT_EQ(Load("only,row", 0)->channels.size(), 1u);
}

// Ragged rows: by row each channel has its own row's count; by column the widest row gives the
// columns, a missing cell reads as 0 and a column beyond the header is named "Value". The header
// (row 0, or column 0) is a Text channel that keeps its count but stores none of its cells.
TEST(KEffectDataLoaderCreate, RaggedRowsAndTheHeader) {
  struct Channel {
    const char* Name;
    KParameterType Type;
    int Count;
    std::vector<float> Values;
  };
  struct Case {
    const char* Bytes;
    int Direction;
    std::vector<Channel> Channels;
  };
  const std::vector<Case> cases = {
      {"time,1,2,3\nx,0.5\ny,1,2,3,4,5\n", KEffectDataLoaderCreate::kByRow,
       {{"time", KPT_Text, 3, {}}, {"x", KPT_Float, 1, {0.5f}}, {"y", KPT_Float, 5, {1, 2, 3, 4, 5}}}},
      {"h1,h2,h3\n1\n1,2,3,4\n", KEffectDataLoaderCreate::kByColumn,
       {{"h1", KPT_Text, 2, {}}, {"h2", KPT_Float, 2, {0, 2}}, {"h3", KPT_Float, 2, {0, 3}},
        {"Value", KPT_Float, 2, {0, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const auto data = Load(c.Bytes, c.Direction);
    ASSERT_EQ(data->channels.size(), c.Channels.size());
    for (size_t i = 0; i < c.Channels.size(); ++i) {
      const KDataChannel& got = *data->channels[i];
      EXPECT_EQ(got.name.str(), c.Channels[i].Name);
      EXPECT_EQ(got.type, c.Channels[i].Type);
      EXPECT_EQ(got.count, c.Channels[i].Count);
      EXPECT_EQ(got.floatValues, c.Channels[i].Values);
      if (got.type == KPT_Text) {
        EXPECT_TRUE(got.textValues.empty() && got.intValues.empty());
      }
    }
  }
}

TEST(KFileReaders, HostileFilesFailOrGiveDefinedResults) {
  TempFolder folder;
  std::vector<std::string> contents = {
      "", "\r", "\n", "a\rb\rc\r", std::string("1,\0,2\n\x1a\n", 9), std::string(10 << 20, 'x'),
      std::string(100000, ','), "0 hello\n10 world", "1e999,nan,-1e999\n1e999,nan,inf", "x,1\n-inf,2",
      "999999999999999999999999999999 far\n-999999999999999999999999999999 near\n"};
  std::mt19937 random(5);
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(random() % 64, '\0');
    for (char& c : bytes) c = "0123456789,.-+e \t\r\nabn\\"[random() % 24];
    contents.push_back(bytes);
  }
  const std::string path = folder.path + "/f";
  for (const std::string& bytes : contents) {
    folder.Write("f", bytes);
    for (const int direction : {0, 1}) {
      KEffectDataLoaderCreate loader;
      loader.fileName = path.c_str();
      loader.direction = direction;
      std::unique_ptr<KData> data(loader.FData());
      ASSERT_TRUE(data);
      EXPECT_TRUE(loader.stepFailure.empty() || bytes.size() > 1000) << loader.stepFailure;
    }
    for (const int format : {0, 1, 2}) {
      KEffectTextFromFile from;
      from.fileName = path.c_str();
      from.format = format;
      from.loop = true;
      for (const float t : {-3.0f, 0.0f, 7.0f, 1e30f}) {
        from.settings.time = t;
        from.ProcessData();
        EXPECT_TRUE(from.stepFailure.empty());
      }
    }
  }

  // A directory, a FIFO and a missing file: the first two fail the step naming the file, the last
  // gives the empty result.
  const std::string fifo = folder.path + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& refused : {folder.path, fifo}) {
    KEffectDataLoaderCreate loader;
    loader.fileName = refused.c_str();
    std::unique_ptr<KData> data(loader.FData());
    EXPECT_NE(loader.stepFailure.find(refused), std::string::npos) << loader.stepFailure;
    KEffectTextFromFile from;
    from.fileName = refused.c_str();
    from.ProcessData();
    EXPECT_NE(from.stepFailure.find(refused), std::string::npos);
  }
  KEffectDataLoaderCreate missing;
  missing.fileName = (folder.path + "/none").c_str();
  std::unique_ptr<KData> none(missing.FData());
  EXPECT_TRUE(missing.stepFailure.empty());
  EXPECT_TRUE(none->channels.empty());

  // Too many channels: 100,001 rows by row, or a 100,001-cell header by column.
  KEffectDataLoaderCreate rows;
  rows.fileName = folder.Write("rows", std::string(100001, '\n')).c_str();
  std::unique_ptr<KData> r(rows.FData());
  EXPECT_NE(rows.stepFailure.find("channels"), std::string::npos);
  KEffectDataLoaderCreate columns;
  columns.direction = KEffectDataLoaderCreate::kByColumn;
  columns.fileName = folder.Write("cols", std::string(100000, ',') + "\n1").c_str();
  std::unique_ptr<KData> c(columns.FData());
  EXPECT_NE(columns.stepFailure.find("channels"), std::string::npos);
}

}  // namespace
