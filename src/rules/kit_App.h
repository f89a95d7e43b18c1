#pragma once

// The program's quit request: posted to the event queue, it ends the event loop when the loop
// picks it up. While it is pending, every message box ends at once, as if cancelled.
namespace kit {

void postQuitRequest();
bool quitRequested();
// The real program ends the process at the request itself: the settings and the files are on
// the disk by then, and hiding the window and running the loop out would only delay the end.
// Tests run the loop in-process and leave it off.
void setQuitEndsProcess(bool ends);
// Tests run many windows in one process; each starts with no pending request.
void clearQuitRequest();

// Ends the process now with `code`, once stdio is flushed and the step set below has run: no
// destructor, no library's teardown and no thread is waited for.
[[noreturn]] void endProcess(int code);
// A last step of endProcess (the program closes its display connection there).
void setLastStepBeforeEnd(void (*step)());

} // namespace kit
