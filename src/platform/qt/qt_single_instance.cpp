#include "platform/qt/qt_single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/store_lock.h"

namespace platform::qt {
namespace {

constexpr int kConnectTimeoutMs = 1000;

// One name per user and registry file: a test run on its own registry never meets the
// user's program, and two users never meet each other.
QString ChannelName() {
  QByteArray store = QByteArray::fromStdString(
      std::filesystem::absolute(RegistryFile()).lexically_normal().string());
  QByteArray digest = QCryptographicHash::hash(store, QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("marrowtune-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest));
}

void RaiseProgramWindows() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    if (widget->isMinimized()) widget->showNormal();
    widget->raise();
    widget->activateWindow();
  }
}

class LocalSocketChannel : public InstanceChannel {
 public:
  LocalSocketChannel() : name_(ChannelName()) {}

  bool SignalRunningInstance() override {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write("front\n");
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
  }

  void Claim(std::function<void()> bringToFront) override {
    // From here command runs on this registry leave its state to the window; one that was
    // still running may have changed the registry since it was read.
    if (HoldStoreForWindow(RegistryFile())) LoadRegistry(RegistryFile());
    bringToFront_ = std::move(bringToFront);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered on the name, so a socket file left there belongs to a run that ended.
    if (!server_->listen(name_)) {
      QLocalServer::removeServer(name_);
      server_->listen(name_);
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
      while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      }
      RaiseProgramWindows();
      if (bringToFront_) bringToFront_();
    });
  }

  void Release() override {
    ReleaseWindowHold();
    server_.reset();
    bringToFront_ = nullptr;
  }

 private:
  QString name_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> bringToFront_;
};

}  // namespace

std::unique_ptr<InstanceChannel> MakeLocalSocketInstanceChannel() {
  return std::make_unique<LocalSocketChannel>();
}

}  // namespace platform::qt
