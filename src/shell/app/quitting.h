#pragma once

// Inside the shell only: closing the application from its main window.

namespace shell {

struct ApplicationState;
class ViewOwner;

// The user closes the main window or quits from `asking`: downloads in flight
// are asked about first, in that window, then each window the page opened is
// asked to close (its page's beforeunload question included), then the main
// window's page.
void request_quit(ApplicationState& app, ViewOwner& asking);

// A window has closed: while quitting, the next one is asked.
void window_closed(ApplicationState& app);

// The user chose to stay on a page: quitting stops there.
void quit_abandoned(ApplicationState& app);

}  // namespace shell
