#pragma once

namespace testsupport {

// The one way tests wait for the module to settle. Quiet means: no HTTP request queued, in
// flight or with its response still on the way, no download worker running, no download job of
// the running scene still downloading (its final report not yet delivered), nothing posted to the
// engine thread left to run (which covers a record store's batch commit), and no render-texture
// save waiting. Meanwhile it delivers what other threads posted, runs the after-draw work and
// drains the autorelease pool (Director::runPendingWork), but moves no engine time. Answers
// whether the module became quiet within `seconds` of real time.
bool waitUntilQuiet(double seconds = 15.0);

// Whether the module is quiet now (nothing is run to make it so).
bool isQuiet();

// Download workers running or waiting to run. The one place that asks the download machinery.
int downloadJobsBusy();

}  // namespace testsupport
