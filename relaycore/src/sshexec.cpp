#include "sshexec.h"

#include "engineerror.h"
#include "errormap.h"
#include "sshconnection.h"

#include <libssh/libssh.h>

#include <memory>

namespace relaycore {

namespace {
struct ChannelGuard
{
    ssh_channel channel;
    ~ChannelGuard()
    {
        if (channel) {
            if (ssh_channel_is_open(channel)) ssh_channel_close(channel);
            ssh_channel_free(channel);
        }
    }
};

struct EventGuard
{
    ssh_event event;
    ssh_session session;
    ~EventGuard()
    {
        ssh_event_remove_session(event, session);
        ssh_event_free(event);
    }
};
} // namespace

CommandOutput runCommand(SshConnection &connection, const std::string &command, const std::string *input)
{
    ssh_session s = connection.session();
    const std::string &endpoint = connection.endpoint();
    ChannelGuard guard{ssh_channel_new(s)};
    if (!guard.channel || ssh_channel_open_session(guard.channel) != SSH_OK)
        throw sshError(s, endpoint, "Could not open an SSH channel");
    if (ssh_channel_request_exec(guard.channel, command.c_str()) != SSH_OK)
        throw sshError(s, endpoint, "The server refused to run the command");
    if (input) {
        // sh reads the whole script before it runs any of it, so writing it
        // all before reading any output cannot stall.
        size_t done = 0;
        while (done < input->size()) {
            int n = ssh_channel_write(guard.channel, input->data() + done, uint32_t(input->size() - done));
            if (n == SSH_ERROR) throw sshError(s, endpoint, "The connection failed while sending the command");
            done += size_t(n);
        }
        if (ssh_channel_send_eof(guard.channel) != SSH_OK)
            throw sshError(s, endpoint, "The connection failed while sending the command");
    }

    CommandOutput result;
    EventGuard events{ssh_event_new(), s};
    if (!events.event || ssh_event_add_session(events.event, s) != SSH_OK)
        throw EngineError(code::IoError, "Could not wait for the command's output");
    std::unique_ptr<char[]> buffer(new char[256 * 1024]);
    constexpr uint32_t kChunk = 256 * 1024;
    for (;;) {
        // EOF first, then the reads: data that came before EOF is then all buffered.
        bool eof = ssh_channel_is_eof(guard.channel) || ssh_channel_is_closed(guard.channel);
        int n = ssh_channel_read_nonblocking(guard.channel, buffer.get(), kChunk, 0);
        if (n > 0) result.out.append(buffer.get(), size_t(n));
        int m = ssh_channel_read_nonblocking(guard.channel, buffer.get(), kChunk, 1);
        if (m > 0) result.err.append(buffer.get(), size_t(m));
        if (n == SSH_ERROR || m == SSH_ERROR)
            throw sshError(s, endpoint, "The connection failed while the command ran");
        if (n > 0 || m > 0) continue;
        if (eof) break;
        if (ssh_event_dopoll(events.event, 1000) == SSH_ERROR && !ssh_is_connected(s))
            throw sshError(s, endpoint, "The connection failed while the command ran");
    }
    result.exitCode = ssh_channel_get_exit_status(guard.channel);
    return result;
}

} // namespace relaycore
