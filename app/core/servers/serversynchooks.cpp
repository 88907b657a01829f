/*
 * Answers each push or delete with false, ignoring its argument.
 */
#include "serversynchooks.h"

QCoro::Task<bool> SignedOutServerSyncHooks::pushServer(ServerModel) { co_return false; }

QCoro::Task<bool> SignedOutServerSyncHooks::deleteServerFromCloud(QString) { co_return false; }
