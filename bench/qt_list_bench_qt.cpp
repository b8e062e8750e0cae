// The Qt backend (offscreen): the first paint of a list of 100,000 rows with texts on demand,
// and the cost per file of a scan's progress display (texts, bar, paint and tap poll).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_screen.h"
#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "resources/program_resources.h"

using namespace platform;

namespace {

bool Ignore(WindowHandle, const Message&) { return false; }

WindowHandle MakeSongList(int rows) {
  WindowHandle page = CreateDialogWindow(117, 0, Ignore);
  MoveWindow(page, {0, 26, 240, 221});
  ShowWindow(page, true);
  ControlTemplate control;
  control.id = 1004;
  control.kind = ControlKind::ListView;
  control.y = 21;
  control.width = 240;
  control.height = 179;
  WindowHandle list = CreateControl(page, control);
  SetImageList(list, {{kIconCheckOn, 0}, {kIconCheckOff, 0}, {kIconNoSign, 0}, {kIconTwoNotes, 0}});
  const char16_t* titles[] = {u"", u"Song", u"Album", u"Artist", u"Genre", u"Trk"};
  const int widths[] = {20, 125, 125, 100, 100, 35};
  for (int column = 0; column < 6; ++column) {
    ListInsertColumn(list, column, {titles[column], widths[column], Alignment::Left, column == 0});
  }
  SetListTextCallback(list, [](int, uint64_t param, int column) {
    return u"Song text " + std::u16string(1, static_cast<char16_t>(u'0' + column)) +
           std::u16string(1, static_cast<char16_t>(u'0' + param % 10));
  });
  ListSetItemCount(list, rows);
  for (int row = 0; row < rows; ++row) ListInsertRow(list, row, 0, static_cast<uint64_t>(row));
  return list;
}

void BM_FirstPaintOfList(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ResetUiModel();
    qt::DeleteScreen();
    InstallProgramResources();
    qt::InstallQtBackend(true);
    WindowHandle list = MakeSongList(rows);
    state.ResumeTiming();
    qt::FlushChanges();
    QPixmap painted = qt::ScreenWidget()->grab();
    benchmark::DoNotOptimize(painted);
    benchmark::DoNotOptimize(list);
  }
  state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_FirstPaintOfList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the scan does for every file: the file's path and the bar set, a paint asked for and
// the stop check polled.
void BM_ProgressDisplayPerFile(benchmark::State& state) {
  ResetUiModel();
  qt::DeleteScreen();
  InstallProgramResources();
  qt::InstallQtBackend(true);
  WindowHandle dialog = CreateDialogWindow(116, 0, Ignore);
  ShowWindow(dialog, true);
  WindowHandle bar = DialogItem(dialog, 1010);
  SetProgressRange(bar, 0, 1 << 30);
  std::u16string path = u"\\Storage Card\\Music\\Artist\\Album\\07 Title of the song.mp3";
  int32_t file = 0;
  for (auto _ : state) {
    path[path.size() - 5] = static_cast<char16_t>(u'0' + file % 10);
    SetItemText(dialog, 1055, path);
    SetProgressPosition(bar, ++file);
    UpdateWindow(dialog);
    benchmark::DoNotOptimize(ScreenTappedSinceLastPoll());
  }
  DestroyWindow(dialog);
}
BENCHMARK(BM_ProgressDisplayPerFile)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// One repaint of the progress dialog with its event processing: the display costs at most
// about 30 of these a second, whatever the number of files.
void BM_ProgressDialogRepaint(benchmark::State& state) {
  ResetUiModel();
  qt::DeleteScreen();
  InstallProgramResources();
  qt::InstallQtBackend(true);
  WindowHandle dialog = CreateDialogWindow(116, 0, Ignore);
  ShowWindow(dialog, true);
  int32_t file = 0;
  for (auto _ : state) {
    SetItemText(dialog, 1009, std::u16string(1, static_cast<char16_t>(u'0' + ++file % 10)));
    qt::FlushChanges();
    qt::WidgetOf(dialog)->repaint();
    QCoreApplication::processEvents();
  }
  DestroyWindow(dialog);
}
BENCHMARK(BM_ProgressDialogRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qt::DeleteScreen();
  ResetUiModel();
  return 0;
}
