#pragma once
// The two ways the program speaks to the user: questions and notices, and error boxes.

#include <cstdint>
#include <string_view>

// Arrow cursor, current page disabled, a box owned by the main window, page and cursor
// restored (platform::SurroundedMessageBox). Returns the button pressed (platform::kIdOk, ...).
int ShowMessage(std::u16string_view text, std::u16string_view caption, uint32_t style);
// ShowMessage with the caption "Error <code>", the error icon and an OK button.
void ReportError(std::u16string_view text, int code);
// How many messages (questions, notices and errors) have been shown in this run.
uint64_t MessagesShown();
