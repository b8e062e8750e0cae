// The user-interface model under library-sized loads: filling a tree of 100,000 nodes the way
// the library tree builder does (texts on demand), sorting one node's 10,000 children by their
// on-demand texts, and sorting 100,000 Song List rows by a text column and by the check column
// (whose comparison looks each row up by parameter), and deleting the checked rows one by one.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/ui_list_view.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"

namespace {

using namespace platform;

int CompareNoCaseAscii(const std::u16string& a, const std::u16string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
    char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Names like the tables hold: mixed case, a few words, in random order.
std::vector<std::u16string> MakeNames(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  static const char16_t* kWords[] = {u"The", u"black", u"Velvet", u"night", u"Sun", u"river",
                                     u"Echo", u"glass", u"Björk", u"Кино", u"blue", u"Delta"};
  std::vector<std::u16string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::u16string name;
    for (int w = 0; w < 3; ++w) {
      if (w) name += u' ';
      name += kWords[random() % std::size(kWords)];
    }
    name += u" " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    names.push_back(std::move(name));
  }
  return names;
}

WindowHandle MakeControl(ControlKind kind) {
  ResetUiModel();
  static constexpr DialogTemplate kPage{.number = 117, .style = kDsVisible};
  WindowHandle page = CreateDialogFromTemplate(kPage, 0, nullptr);
  ControlTemplate control;
  control.id = kind == ControlKind::TreeView ? 1005 : 1004;
  control.kind = kind;
  control.width = 240;
  control.height = 226;
  return CreateControl(page, control);
}

// 1,000 artists, 10 albums each, 10 songs per album: 111,000 nodes inserted last under their
// parents with texts on demand, then the top level sorted, as view 2 builds.
void BM_TreeInsert100k(benchmark::State& state) {
  WindowHandle tree = MakeControl(ControlKind::TreeView);
  std::vector<std::u16string> names = MakeNames(1000, 7);
  SetTreeTextCallback(tree, [&](TreeItemHandle, uint64_t param) { return names[param % 1000]; });
  for (auto _ : state) {
    TreeDeleteAll(tree);
    for (uint64_t artist = 0; artist < 1000; ++artist) {
      TreeItemHandle artistNode =
          TreeInsertItem(tree, {0, TreeInsertAt::Last, std::nullopt, 0, 0, artist});
      for (uint64_t album = 0; album < 10; ++album) {
        TreeItemHandle albumNode = TreeInsertItem(
            tree, {artistNode, TreeInsertAt::Last, std::nullopt, 1, 1, artist * 10 + album});
        for (uint64_t song = 0; song < 10; ++song) {
          TreeInsertItem(tree, {albumNode, TreeInsertAt::Last, std::nullopt, 2, 2,
                                (artist * 10 + album) * 10 + song});
        }
      }
      TreeSortChildren(tree, artistNode);
    }
    TreeSortChildren(tree, 0);
    benchmark::DoNotOptimize(TreeItemCount(tree));
  }
  state.counters["nodes"] = TreeItemCount(tree);
}
BENCHMARK(BM_TreeInsert100k)->Unit(benchmark::kMillisecond);

void BM_TreeSort10kChildren(benchmark::State& state) {
  WindowHandle tree = MakeControl(ControlKind::TreeView);
  std::vector<std::u16string> names = MakeNames(10000, 11);
  SetTreeTextCallback(tree, [&](TreeItemHandle, uint64_t param) { return names[param]; });
  TreeItemHandle genre = TreeInsertItem(tree, {0, TreeInsertAt::Last, u"Rock", 6, 6, 0});
  for (auto _ : state) {
    state.PauseTiming();
    TreeDeleteItem(tree, TreeFirstChild(tree, 0));
    genre = TreeInsertItem(tree, {0, TreeInsertAt::Last, u"Rock", 6, 6, 0});
    for (uint64_t i = 0; i < names.size(); ++i) {
      TreeInsertItem(tree, {genre, TreeInsertAt::Last, std::nullopt, 0, 0, i});
    }
    state.ResumeTiming();
    TreeSortChildren(tree, genre);
  }
  state.counters["children"] = TreeChildCount(tree, genre);
}
BENCHMARK(BM_TreeSort10kChildren)->Unit(benchmark::kMillisecond);

// Fills 100,000 rows whose parameter names a title, in random order.
void FillRows(WindowHandle list, size_t count, std::mt19937& random) {
  ListDeleteAll(list);
  std::vector<uint64_t> params(count);
  for (size_t i = 0; i < count; ++i) params[i] = i;
  std::shuffle(params.begin(), params.end(), random);
  for (uint64_t param : params) ListInsertRow(list, ListRowCount(list), param % 3 == 0, param);
}

void BM_ListSort100kByTitle(benchmark::State& state) {
  WindowHandle list = MakeControl(ControlKind::ListView);
  std::vector<std::u16string> titles = MakeNames(100000, 3);
  std::mt19937 random(5);
  for (auto _ : state) {
    state.PauseTiming();
    FillRows(list, titles.size(), random);
    state.ResumeTiming();
    ListSortRows(list, [&](uint64_t a, uint64_t b) { return CompareNoCaseAscii(titles[a], titles[b]); });
  }
  state.counters["rows"] = ListRowCount(list);
}
BENCHMARK(BM_ListSort100kByTitle)->Unit(benchmark::kMillisecond);

// The check column: each comparison finds both rows by parameter and reads their images.
void BM_ListSort100kByCheckImage(benchmark::State& state) {
  WindowHandle list = MakeControl(ControlKind::ListView);
  std::mt19937 random(9);
  for (auto _ : state) {
    state.PauseTiming();
    FillRows(list, 100000, random);
    state.ResumeTiming();
    ListSortRows(list, [&](uint64_t a, uint64_t b) {
      return ListRowImage(list, ListFindParam(list, a)) - ListRowImage(list, ListFindParam(list, b));
    });
  }
  state.counters["rows"] = ListRowCount(list);
}
BENCHMARK(BM_ListSort100kByCheckImage)->Unit(benchmark::kMillisecond);

// "Delete checked" on a 100,000-row Song List: from the top, each checked row deleted on its
// own and the row that moves into its place looked at next.
void BM_ListDeleteChecked100k(benchmark::State& state) {
  WindowHandle list = MakeControl(ControlKind::ListView);
  std::mt19937 random(13);
  for (auto _ : state) {
    state.PauseTiming();
    FillRows(list, 100000, random);
    for (int row = 0; row < ListRowCount(list); ++row) {
      ListSetRowImage(list, row, ListRowParam(list, row) % 3 == 0 ? 1 : 0);
    }
    state.ResumeTiming();
    for (int row = 0; row < ListRowCount(list);) {
      if (ListRowImage(list, row) == 0) {
        ListDeleteRow(list, row);
      } else {
        ++row;
      }
    }
  }
  state.counters["rows left"] = ListRowCount(list);
}
BENCHMARK(BM_ListDeleteChecked100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
