#pragma once

// The program once its application object and message boxes exist: the
// settings start-up, the single-instance lock, the forms and the event
// loop. A start-up that fails is shown in a message box and written to the
// log, and the result is 1; a second instance in the same session returns
// at once without a window, 0, or 404 with the integration's result file
// for a start in the integration mode; otherwise the event loop's result.
int RunProgram();
