// Whole folder trees in one call: the source tree is walked first (links
// never followed), every folder is made at the destination, then the files
// move as in a many-files call. Links, names that cannot live at the
// destination and folders that could not be read or made are reported
// through the sink like files, in the order they were met.
#pragma once

#include "connectionparams.h"
#include "manyfiles.h"

#include <string>

namespace relaycore {

void uploadTree(const ConnectionParams &params, const std::string &localRoot, const std::string &remoteRoot,
                ProgressReporter &progress, const FileSink &sink);
void downloadTree(const ConnectionParams &params, const std::string &remoteRoot, const std::string &localRoot,
                  ProgressReporter &progress, const FileSink &sink);

} // namespace relaycore
