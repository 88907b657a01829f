// The SFTP side of many-files calls and folder trees, each on one
// authenticated connection (the caller takes it from the pool).
#pragma once

#include "backend.h"
#include "manyfiles.h"
#include "sshconnection.h"

#include <string>
#include <vector>

namespace relaycore {

// Moves every file of `run` not ended yet: small files through one channel
// with their requests interleaved, large ones one at a time through the
// single-file path. Throws when the connection broke.
void sftpMoveFiles(SshConnection &connection, Direction direction, ManyFiles &run);

// Makes the folders, those of one depth at once (parents first).
void sftpMakeFolders(SftpClient &sftp, const std::vector<std::string> &paths, const FolderFailure &failed);

// Walks the tree below root without following links.
std::vector<TreeEntry> sftpWalkTree(SftpClient &sftp, const std::string &root);

} // namespace relaycore
