#pragma once
// The two ways the program speaks to the user: questions and notices, and error boxes.

#include <cstdint>
#include <functional>
#include <string_view>

// Arrow cursor, current page disabled, a box owned by the main window, page and cursor
// restored. Returns the button pressed (platform::kIdOk, ...).
int ShowMessage(std::u16string_view text, std::u16string_view caption, uint32_t style);
// ShowMessage with the caption "Error <code>", the error icon and an OK button.
void ReportError(std::u16string_view text, int code);

// What ShowMessage does around the box, filled in by the user-interface model once the main
// window exists; without it the box is shown alone.
struct MessageSurroundings {
  // Sets the arrow cursor and returns the cursor it replaced.
  std::function<int()> setArrowCursor;
  std::function<void(int previousCursor)> restoreCursor;
  // Disables (false) or enables (true) the page shown in the main window.
  std::function<void(bool enabled)> enableCurrentPage;
};
void SetMessageSurroundings(MessageSurroundings surroundings);
