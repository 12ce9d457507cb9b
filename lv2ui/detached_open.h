// Starts a program the UI never waits for and never has to reap.
#pragma once

// Runs `program argument` (program looked up in PATH) in a grandchild that
// belongs to no one in the host: the child in between exits at once and is
// reaped here, so no zombie is left and the host's SIGCHLD handling is not
// disturbed. The host's open files stay with the host. False when it could not start.
bool open_detached(const char* program, const char* argument);
