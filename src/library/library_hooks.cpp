/*
 * Keeps one shared set of hooks, created on first use and replaced whole.
 */
#include "library/library_hooks.h"

namespace {

LibraryHooks& Hooks() {
  static LibraryHooks hooks;
  return hooks;
}

}  // namespace

void InstallLibraryHooks(LibraryHooks hooks) { Hooks() = std::move(hooks); }

const LibraryHooks& InstalledLibraryHooks() { return Hooks(); }
