// The blinking Loading window shown over the viewport while the log's tail is
// read, and the window that reports a load that failed.
#pragma once

#include "kit/kit.hpp"

namespace korvane {

// Opens the Loading window (rows 11 to 13, columns 26 to 53) with its shadow
// and "L o a d i n g" blinking on its one row, and presents it.
void OpenLoadingWindow(kit::Kit& k);
// Closes it and clears the viewport to white on black, writing position
// (0, 0), as the initial fill expects; the log window's text attribute stays.
void CloseLoadingWindow(kit::Kit& k);
// Why a load failed: the log could not be positioned, or a read of it failed.
enum class LoadFailure { kSeek, kRead };

// The one-line message of a failure, as the window shows it and as the
// operator's screen is told it after the end.
const char* LoadFailureText(LoadFailure failure);

// Closes the Loading window and shows failure's message centred in the
// viewport until a key is pressed; the key is used up and the message window
// closed, leaving the viewport as it was before loading.
void ShowLoadFailure(kit::Kit& k, LoadFailure failure);

}  // namespace korvane
