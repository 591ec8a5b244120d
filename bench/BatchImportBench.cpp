// The batch import table: a thousand items added (joined and set up) and the table drawn,
// against the same table drawing a thousand rows from a plain adaptor of texts. Both sides
// start from what was read before the timing: the items' metadata (read once through the
// demuxer, BM_ReadThousandFiles) and the plain side's texts, so the pair measures the table.
// Goal: BM_BatchTableAddAndDraw at most 2 x BM_PlainTableDraw, and under 300 ms.

#include "BenchHome.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/Glib.h"
#include "outside/importexport/Importer.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/utility/StringConversion.h"
#include "panels/BatchImportPanel.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

ZbBench::BenchHome benchHome;
constexpr int kRows = 1000;

std::string littleEndian(uint32_t value, int bytes)
{
   std::string out;
   for (int i = 0; i < bytes; ++i)
      out.push_back(char((value >> (8 * i)) & 0xFF));
   return out;
}

// A thousand small sound files, made once.
const BatchImportPanel::Paths& soundFiles()
{
   static const BatchImportPanel::Paths paths = [] {
      BatchImportPanel::Paths made;
      const std::string data(200, '\0');
      const std::string bytes = "RIFF" + littleEndian(36 + uint32_t(data.size()), 4) + "WAVEfmt " + littleEndian(16, 4) +
                                littleEndian(1, 2) + littleEndian(1, 2) + littleEndian(8000, 4) + littleEndian(16000, 4) +
                                littleEndian(2, 2) + littleEndian(16, 2) + "data" + littleEndian(uint32_t(data.size()), 4) + data;
      for (int i = 0; i < kRows; ++i) {
         const std::string path = (benchHome.root / ("sound" + std::to_string(i) + ".wav")).string();
         std::ofstream(path, std::ios::binary) << bytes;
         made.push_back(fromUTF8(LightweightString<char>(path.c_str())));
      }
      return made;
   }();
   return paths;
}

// Five columns of texts, as the batch table shows them.
class PlainAdaptor : public iTableAdaptor
{
public:
   PlainAdaptor()
   {
      for (int i = 0; i < kRows; ++i)
         rows_.push_back({fromUTF8(LightweightString<char>(("sound" + std::to_string(i) + ".wav").c_str())), L"Sound only", L"25",
                          L"", L"Link"});
   }
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override
   {
      return cell.y >= 0 && cell.y < kRows && cell.x >= 0 && cell.x < 5 ? rows_[size_t(cell.y)][size_t(cell.x)]
                                                                           : LightweightString<wchar_t>();
   }
   unsigned getSize() const override { return kRows; }
   std::vector<TableColumnDescription> getColumnDefinitions() const override
   {
      std::vector<TableColumnDescription> columns;
      for (int width : {0, 80, 80, 160, 200})
         columns.emplace_back(UIString(L"Column"), 'u', width, true);
      return columns;
   }

private:
   std::vector<std::vector<LightweightString<wchar_t>>> rows_;
};

void paintInto(Glob& glob)
{
   static Zb::Ptr<iHostImage> surface = OS()->mediaServices()->createHostSurface(XY<int>(1600, 1000));
   static Zb::Ptr<iGraphicPrimitivesRenderer> renderer = surface->getPrimitivesRenderer(true);
   glob.paint(renderer, 1000);
}

// The thousand files' items, their metadata read once.
const ImportItems& readItems()
{
   static const ImportItems items = [] {
      ImportItems read = Importer::expandFolders(soundFiles());
      Importer::gatherMetadata(read, nullptr);
      return read;
   }();
   return items;
}

// What a first drawing loads once a process (fonts, images) stays out of the timing.
void warmUp()
{
   static const bool done = [] {
      BatchImportPanel panel(BatchImportPanel::InitArgs(UIString(L"Batch import"), 3));
      paintInto(panel);
      return true;
   }();
   (void)done;
}

void BM_BatchTableAddAndDraw(benchmark::State& state)
{
   readItems();
   warmUp();
   for (auto _ : state) {
      BatchImportPanel panel(BatchImportPanel::InitArgs(UIString(L"Batch import"), 3));
      ImportItems items = readItems();
      panel.setupImportFileListFrom(items);
      paintInto(panel);
      benchmark::DoNotOptimize(panel.getSize());
   }
}
BENCHMARK(BM_BatchTableAddAndDraw)->Unit(benchmark::kMillisecond);

void BM_PlainTableDraw(benchmark::State& state)
{
   const XY<int> size = BatchImportPanel::calcSize(3);
   const PlainAdaptor adaptor;
   warmUp();
   for (auto _ : state) {
      PlainAdaptor rows(adaptor);
      TableWidget table(TableWidget::InitArgs(&rows, size.x, size.y, 15, 0));
      paintInto(table);
      benchmark::DoNotOptimize(rows.getSize());
   }
}
BENCHMARK(BM_PlainTableDraw)->Unit(benchmark::kMillisecond);

// For the record: what reading the thousand files through the demuxer costs.
void BM_ReadThousandFiles(benchmark::State& state)
{
   soundFiles();
   for (auto _ : state) {
      ImportItems items = Importer::expandFolders(soundFiles());
      Importer::gatherMetadata(items, nullptr);
      benchmark::DoNotOptimize(items.size());
   }
}
BENCHMARK(BM_ReadThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
