#pragma once

// Whether this run has written the error log yet: the first enabled write of a run empties
// "Error.lst", later ones append. Held for the log writer; set even when the first open fails.
bool& ErrorLogStarted();
