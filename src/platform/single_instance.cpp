/*
 * Provides the installed single-instance channel, with a headless one as default that contacts no
 * other process. That default and the simulation functions share one HeadlessState: the functions
 * set whether another instance seems to run, count front requests and fire the claimed callback.
 */
#include "platform/single_instance.h"

#include <utility>

namespace platform {
namespace {

struct HeadlessState {
  bool otherRunning = false;
  int frontRequests = 0;
  std::function<void()> bringToFront;
};

HeadlessState& Headless() {
  static HeadlessState state;
  return state;
}

class HeadlessInstanceChannel : public InstanceChannel {
 public:
  bool SignalRunningInstance() override {
    if (!Headless().otherRunning) return false;
    ++Headless().frontRequests;
    return true;
  }
  void Claim(std::function<void()> bringToFront) override {
    Headless().bringToFront = std::move(bringToFront);
  }
  void Release() override { Headless().bringToFront = nullptr; }
};

// Created on first use, so the channel is there even for calls made during static initialization.
std::unique_ptr<InstanceChannel>& Installed() {
  static std::unique_ptr<InstanceChannel> channel = std::make_unique<HeadlessInstanceChannel>();
  return channel;
}

}  // namespace

InstanceChannel& CurrentInstanceChannel() { return *Installed(); }

void InstallInstanceChannel(std::unique_ptr<InstanceChannel> channel) {
  // Passing null restores the headless channel. The previous channel is destroyed here, so
  // references from CurrentInstanceChannel must not be kept across this call.
  Installed() = channel ? std::move(channel) : std::make_unique<HeadlessInstanceChannel>();
}

void SimulateRunningInstance(bool running) {
  Headless().otherRunning = running;
  Headless().frontRequests = 0;
}

int RunningInstanceFrontRequests() { return Headless().frontRequests; }

void SimulateLaterStart() {
  if (Headless().bringToFront) Headless().bringToFront();
}

}  // namespace platform
