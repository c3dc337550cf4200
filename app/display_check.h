// Whether the window can open, before the application is made.
#pragma once

// True when a display can be tried. Otherwise says on stderr that there is
// none (or that the Wayland socket named has no compositor and there is no
// X11 display to fall back to) and that the command line works without one.
// A Wayland socket nobody listens on is left out of the platforms Qt tries
// (QT_QPA_PLATFORM, for this process until displayOpened). When a display is
// named but cannot be opened, Qt's abort becomes a message that names the
// displays tried (and a missing Wayland plugin) and exit status
// control::kUsage.
bool checkDisplay();

// The display opened (the application exists): Qt's platform lines held
// meanwhile are printed, messages go where they went before, and
// QT_QPA_PLATFORM is the user's again.
void displayOpened();
