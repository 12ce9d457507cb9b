// Opens a web page in the user's browser without holding up the windows'
// thread: the shell may take seconds to start a browser.
#pragma once

// Asks the shell to open address (a string that lives as long as the module)
// on a short-lived thread of its own. That thread holds a reference to the
// plug-in, so a host that unloads meanwhile does not pull the code from under
// it; it ends as soon as the shell has answered. Where no thread can be had,
// the page opens on the calling thread.
void open_web_page(const char* address);
