#pragma once
// One running program per user: a later start finds the running one, asks it to come to the
// front and ends. The Qt backend uses a per-user local socket; the headless one is a fake
// that tests drive.

#include <functional>
#include <memory>

namespace platform {

class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;
  // True when another run is there; it has been asked to come to the front.
  virtual bool SignalRunningInstance() = 0;
  // This run becomes the one later starts reach; `bringToFront` runs when one does.
  virtual void Claim(std::function<void()> bringToFront) = 0;
  virtual void Release() = 0;
};

// The channel in use; the headless one until another is installed.
InstanceChannel& CurrentInstanceChannel();
void InstallInstanceChannel(std::unique_ptr<InstanceChannel> channel);

// Headless: whether another run is pretended to be there, and how often it was asked to the
// front; a later start reaching this run.
void SimulateRunningInstance(bool running);
int RunningInstanceFrontRequests();
void SimulateLaterStart();

}  // namespace platform
