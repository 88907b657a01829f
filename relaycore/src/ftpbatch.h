// The FTP/FTPS side of many-files calls and folder trees: every file on the
// one logged-in session (curl keeps the control connection), no new login
// per file.
#pragma once

#include "backend.h"
#include "ftpsession.h"
#include "manyfiles.h"

#include <string>
#include <vector>

namespace relaycore {

// Moves every file of `run` not ended yet, one after another. Throws when
// the connection broke.
void ftpMoveFiles(FtpSession &s, Direction direction, ManyFiles &run);
// Makes the folders in the order given (parents first), several commands
// per request.
void ftpMakeFolders(FtpSession &s, const std::vector<std::string> &paths, const FolderFailure &failed);
// Walks the tree below root (absolute) from its listings.
std::vector<TreeEntry> ftpWalkTree(FtpSession &s, const std::string &root);

} // namespace relaycore
