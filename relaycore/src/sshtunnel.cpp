#include "sshtunnel.h"

#include "engineerror.h"
#include "enginelog.h"
#include "errormap.h"
#include "settings.h"
#include "sshconnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace relaycore {

namespace {
struct BastionGuard
{
    ssh_session session;
    ssh_channel channel = nullptr;
    ~BastionGuard()
    {
        if (channel) ssh_channel_free(channel);
        if (session) {
            ssh_disconnect(session);
            ssh_free(session);
        }
    }
};

struct FdPair
{
    int fd[2] = {-1, -1};
    ~FdPair()
    {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
};

bool setNonBlocking(int fd) { return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0; }

// Bytes held on either side before the pump stops taking more from the
// other: the SSH windows and socket buffers do the real flow control.
constexpr size_t kHeld = 1024 * 1024;
} // namespace

std::unique_ptr<JumpTunnel> JumpTunnel::open(const ConnectionParams &bastion, const std::string &host, uint16_t port)
{
    BastionGuard guard{newSshSession(bastion)};
    connectAndLogIn(guard.session, bastion);

    const std::string target = host + ":" + std::to_string(port);
    guard.channel = ssh_channel_new(guard.session);
    if (!guard.channel || ssh_channel_open_forward(guard.channel, host.c_str(), int(port), "127.0.0.1", 0) != SSH_OK)
        throw sshError(guard.session, bastion.endpoint(),
                       "The bastion " + bastion.endpoint() + " could not reach " + target);

    FdPair pair, wake;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.fd) != 0 ||
        ::pipe2(wake.fd, O_CLOEXEC | O_NONBLOCK) != 0)
        throw localError(errno, "Could not set up the way through " + bastion.where());
    // Non-blocking on both ends: neither side may stall in a write while the
    // other waits for it to read.
    if (!setNonBlocking(pair.fd[0]) || !setNonBlocking(pair.fd[1]))
        throw localError(errno, "Could not set up the way through " + bastion.where());

    std::unique_ptr<JumpTunnel> tunnel(
        new JumpTunnel(guard.session, guard.channel, pair.fd[1], pair.fd[0], wake.fd[0], wake.fd[1]));
    guard.session = nullptr;
    guard.channel = nullptr;
    pair.fd[0] = pair.fd[1] = wake.fd[0] = wake.fd[1] = -1;
    return tunnel;
}

JumpTunnel::JumpTunnel(ssh_session session, ssh_channel channel, int pumpEnd, int targetEnd, int wakeRead,
                       int wakeWrite)
    : m_session(session), m_channel(channel), m_pumpEnd(pumpEnd), m_targetEnd(targetEnd), m_wakeRead(wakeRead),
      m_wakeWrite(wakeWrite)
{
    m_thread = std::thread([this] { pump(); });
}

JumpTunnel::~JumpTunnel()
{
    const char stop = 1;
    while (::write(m_wakeWrite, &stop, 1) < 0 && errno == EINTR) {}
    m_thread.join();
    ::close(m_targetEnd);
    ::close(m_pumpEnd);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    if (ssh_channel_is_open(m_channel)) ssh_channel_close(m_channel);
    ssh_channel_free(m_channel);
    ssh_disconnect(m_session);
    ssh_free(m_session);
}

// Runs until the target's session closes its end, the channel or the bastion
// connection ends, or the destructor says stop; then shuts its end down so
// the target's session sees the end too.
void JumpTunnel::pump()
{
    try {
        ensureLibrariesInitialised();
        std::string toTarget, toChannel;
        std::vector<char> buffer(64 * 1024);
        bool targetClosed = false;
        bool channelEnded = false;
        const int flushWaitMs = int(std::min<uint64_t>(uint64_t(connectionTimeoutSeconds()) * 1000, 3600000));
        for (;;) {
            // Channel to target.
            while (!channelEnded && toTarget.size() < kHeld) {
                int n = ssh_channel_read_nonblocking(m_channel, buffer.data(), uint32_t(buffer.size()), 0);
                if (n > 0) {
                    toTarget.append(buffer.data(), size_t(n));
                    continue;
                }
                channelEnded = n < 0 || ssh_channel_is_closed(m_channel) || !ssh_is_connected(m_session);
                break;
            }
            if (!toTarget.empty()) {
                ssize_t n = ::send(m_pumpEnd, toTarget.data(), toTarget.size(), MSG_NOSIGNAL);
                if (n > 0)
                    toTarget.erase(0, size_t(n));
                else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    break;
            }
            if (channelEnded && toTarget.empty()) break;

            // Target to channel, no more than the bastion's window allows, so
            // the write never waits for a window while data waits the other way.
            if (!toChannel.empty()) {
                uint32_t window = ssh_channel_window_size(m_channel);
                if (window > 0) {
                    int n = ssh_channel_write(m_channel, toChannel.data(),
                                              uint32_t(std::min<size_t>(window, toChannel.size())));
                    if (n == SSH_ERROR) break;
                    toChannel.erase(0, size_t(n));
                }
            }
            if (targetClosed && toChannel.empty()) {
                ssh_channel_send_eof(m_channel);
                break;
            }
            // Window adjustments the reads queued must reach the bastion.
            if (ssh_blocking_flush(m_session, flushWaitMs) != SSH_OK) break;

            pollfd fds[3] = {};
            // A closed target end reports a hang-up on every poll.
            fds[0].fd = targetClosed ? -1 : m_pumpEnd;
            fds[0].events =
                short((!targetClosed && toChannel.size() < kHeld ? POLLIN : 0) | (toTarget.empty() ? 0 : POLLOUT));
            // Also how a window adjustment we wait for arrives.
            fds[1].fd = channelEnded ? -1 : ssh_get_fd(m_session);
            fds[1].events = toTarget.size() < kHeld ? POLLIN : 0;
            fds[2].fd = m_wakeRead;
            fds[2].events = POLLIN;
            if (::poll(fds, 3, -1) < 0 && errno != EINTR) break;
            if (fds[2].revents) break;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::recv(m_pumpEnd, buffer.data(), buffer.size(), 0);
                if (n > 0)
                    toChannel.append(buffer.data(), size_t(n));
                else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    targetClosed = true;
                    toTarget.clear();
                }
            }
        }
    } catch (...) {
        logPassedOver("Moving data through the bastion");
    }
    ::shutdown(m_pumpEnd, SHUT_RDWR);
}

} // namespace relaycore
