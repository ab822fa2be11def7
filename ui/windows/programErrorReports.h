#pragma once
// The program error reports of the console's windows (platform/programerror.h). A shown
// report runs CProgramErrorDialog on the user-interface thread while the caller waits; a
// posted one is made on the calling thread and handed to the main frame (WM_USER+11), which
// runs it and deletes it. A post fails while no main frame is registered: before the first
// one the report stays the caller's, after it nothing is shown.
class programErrorPresenter;

// The presenter, alive to the end of the process (a reporter thread may use it at exit).
programErrorPresenter& programErrorWindows();
