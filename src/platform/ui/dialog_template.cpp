/*
 * Holds one process-wide set of resource tables and answers lookups by number from it. Installing
 * copies the spans, not the records, so returned pointers and texts refer to the installer's own
 * arrays.
 */
#include "platform/ui/dialog_template.h"

namespace platform {
namespace {

ResourceSet& Installed() {
  static ResourceSet resources;
  return resources;
}

template <typename Record>
const Record* FindByNumber(std::span<const Record> records, int number) {
  // Linear search: with duplicate numbers the first record wins.
  for (const Record& record : records) {
    if (record.number == number) return &record;
  }
  return nullptr;
}

}  // namespace

void InstallResources(const ResourceSet& resources) { Installed() = resources; }

const ResourceSet& InstalledResources() { return Installed(); }

const DialogTemplate* FindDialogTemplate(int number) {
  return FindByNumber(Installed().dialogs, number);
}

const MenuTemplate* FindMenuTemplate(int number) { return FindByNumber(Installed().menus, number); }

const MenuBarTemplate* FindMenuBarTemplate(int number) {
  return FindByNumber(Installed().menuBars, number);
}

const AcceleratorTemplate* FindAcceleratorTemplate(int number) {
  return FindByNumber(Installed().accelerators, number);
}

const ImageTemplate* FindImageTemplate(int number) {
  return FindByNumber(Installed().images, number);
}

std::u16string_view LoadStringResource(int id) {
  // Has its own loop because StringTemplate is keyed by `id`, while FindByNumber needs a `number`
  // member.
  for (const StringTemplate& entry : Installed().strings) {
    if (entry.id == id) return entry.text;
  }
  return {};
}

}  // namespace platform
