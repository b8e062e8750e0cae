// The window program: the Pocket PC screen in a Qt window.

#include "gallery.h"
#include "program_start.h"
#include "platform/qt/qt_window.h"
#include "resources/program_resources.h"
#include "window_options.h"

int main(int argc, char** argv) {
  WindowOptions options;
  if (!ParseWindowOptions(argc, argv, options)) return 2;
  // Answered before Qt is started, so the help needs no window.
  if (options.help) {
    PrintWindowUsage();
    return 0;
  }
  // The resources are installed inside the Qt run, before either branch uses them; a gallery
  // folder takes the place of the normal program.
  return platform::qt::RunWithQt(argc, argv, options.qt, [&options, argc, argv] {
    InstallProgramResources();
    if (!options.galleryFolder.empty()) return RunGallery(options.galleryFolder);
    return RunProgramWindow(argc, argv, options);
  });
}
