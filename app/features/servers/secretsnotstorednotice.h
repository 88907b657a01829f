#pragma once
// A password saved with a server profile that did not reach the secure store
// would otherwise only show up as a failed sign-in at the next connect, so the
// user is told at once in a transient message.
class ServersNotifier;

void announceSecretsNotStored(ServersNotifier &notifier);
