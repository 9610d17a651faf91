#pragma once

namespace tv {

// The start procedure: refuses a second instance, prepares the shared state and shows the login.
// False when the program must end at once.
bool Main();

// The program's own icon on the application, so that every window shows it.
void UseProgramIcon();

// The application's style, giving the same icon to every plain request for one of its standard icons.
// The style makes a new icon at each request, and an icon keeps the pixmaps it draws in the application's
// pixmap cache under its own new key: a maximised child window's buttons in the menu bar, which ask for
// their icons at every paint, and every child window's menu icon filled the cache with pixmaps nothing
// could find again (some 10 kB each time the query window opened, up to the cache's 10 MB), and past its
// limit the cache's index of keys grew on.
void UseProgramStyle();

} // namespace tv
