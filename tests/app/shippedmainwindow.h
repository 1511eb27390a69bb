#pragma once

// The real main window, built by the program's own start from the shipped resources with
// every message box answered by its default; for the tests that walk a customer's road.
namespace ShippedMainWindow {

// Starts the program's window at 1280 x 800; false when it was not shown.
bool start();
// Takes the window and the program's singletons down again.
void stop();

} // namespace ShippedMainWindow
