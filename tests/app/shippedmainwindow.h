#pragma once

class ETPushButton;
class QString;

// The real main window, built by the program's own start from the shipped resources with
// every message box answered by its default; for the tests that walk a customer's road.
namespace ShippedMainWindow {

// Product lists, product-type defaults (which point at templates), themes and templates
// read anew from the resource directory, whatever tests before left behind.
void resetCatalogue();

// Starts the program's window at 1280 x 800; false when it was not shown.
bool start();
// Takes the window and the program's singletons down again.
void stop();

// The start page's product button with the tool tip; null when there is none. Its page is
// shown first, by its side button and its tab, as a customer reaches it: the start page
// builds a page's buttons when the page is first shown.
ETPushButton *startPageButton(const QString &toolTip);

} // namespace ShippedMainWindow
