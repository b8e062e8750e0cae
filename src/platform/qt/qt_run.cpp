#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/qt/qt_images.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/ui_model.h"

namespace platform::qt {
namespace {

bool Offscreen() {
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  return platformName != nullptr && std::string(platformName).rfind("offscreen", 0) == 0;
}

// The largest whole factor at which the screen fits into most of the display. It needs an
// application to ask the display, and Qt reads its scale factor only when one is made, so a
// short-lived one is asked first.
int ScaleForDisplay(int argc, char** argv) {
  if (Offscreen()) return 1;
  const int screenWidth = ScreenWidth();
  const int screenHeight = ScreenHeight();
  int scale = 1;
  {
    QGuiApplication probe(argc, argv);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      scale = std::min(area.height() * 9 / 10 / screenHeight, area.width() * 9 / 10 / screenWidth);
    }
  }
  return std::clamp(scale, 1, 8);
}

}  // namespace

int RunWithQt(int argc, char** argv, const QtRunOptions& options,
              const std::function<int()>& body) {
  if (options.screenWidth > 0) SetScreenSize(options.screenWidth, options.screenHeight);
  int scale = options.scale > 0 ? options.scale : ScaleForDisplay(argc, argv);
  // Qt scales every widget, font and metric by this factor; the pictures are enlarged pixel
  // by pixel to match (qt_images).
  qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication application(argc, argv);
  SetImageScale(scale);
  InstallQtBackend(options.show);
  if (!options.screenshot.empty()) {
    // Nobody answers boxes in a screenshot run: a box waiting at start-up would keep the
    // program from ever reaching its quit.
    AnswerMessageBoxesAtOnce(true);
    std::string file = options.screenshot;
    RunWhenIdle([file] {
      SaveScreenshot(file);
      PostQuitMessage(0);
      if (!IsWindow(MainWindow())) QCoreApplication::quit();
    });
  }
  int result = body();
  DeleteScreen();
  return result;
}

}  // namespace platform::qt
