// Whether the window can open, before the application is made.
#pragma once

// True when a display can be tried. Otherwise says on stderr that there is
// none and that the command line works without one. When a display is named
// but cannot be opened, Qt's abort becomes a message that names the displays
// tried (and a missing Wayland plugin) and exit status control::kUsage.
bool checkDisplay();

// The display opened (the application exists): Qt's platform lines held
// meanwhile are printed, and messages go where they went before.
void displayOpened();
