/*
 * Plays the server side of one SMTP session so that a mail can be captured. The constructor
 * listens on a port the kernel picks and starts the thread running _serve(), which accepts one
 * connection, closes the listener and answers command by command until QUIT or disconnect.
 * Commands and mail text collect in _received under _mutex, which received() also takes. Wait for
 * done() before reading the text as complete.
 */
#include "fakesmtpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

FakeSmtpServer::FakeSmtpServer()
{
    // Close-on-exec: the service under test is started from this process.
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(_listener, 1) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("fake SMTP server cannot listen");
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { _serve(); });
}

FakeSmtpServer::~FakeSmtpServer()
{
    // The exchange lets either this destructor or _serve() take the descriptor, so it is closed
    // once. The shutdown wakes a pending accept. The join then waits until a connected peer quits
    // or disconnects.
    if (const int listener = _listener.exchange(-1); listener >= 0) {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
    }
    _thread.join();
}

std::string FakeSmtpServer::received()
{
    std::lock_guard lock(_mutex);
    return _received;
}

void FakeSmtpServer::_serve()
{
    const int peer = ::accept(_listener, nullptr, nullptr);
    // One message only: later connections are refused.
    if (const int listener = _listener.exchange(-1); listener >= 0) ::close(listener);
    if (peer < 0) return;
    const auto say = [peer](const std::string &line) { (void)!::write(peer, line.data(), line.size()); };
    say("220 fake ESMTP\r\n");
    std::string buffer;
    bool inData = false;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(peer, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        if (inData) {
            const auto end = buffer.find("\r\n.\r\n");
            if (end == std::string::npos) continue;
            {
                std::lock_guard lock(_mutex);
                // With "Hi\r\n.\r\nQUIT\r\n" end is 2: "Hi\r\n" is kept, seven bytes are erased,
                // and QUIT is left for the command loop below.
                _received += buffer.substr(0, end + 2);
            }
            buffer.erase(0, end + 5);
            inData = false;
            say("250 queued\r\n");
        }
        std::size_t eol;
        while (!inData && (eol = buffer.find("\r\n")) != std::string::npos) {
            const std::string line = buffer.substr(0, eol);
            buffer.erase(0, eol + 2);
            {
                std::lock_guard lock(_mutex);
                _received += line + "\n";
            }
            if (line.rfind("DATA", 0) == 0) {
                inData = true;
                say("354 go ahead\r\n");
            } else if (line.rfind("QUIT", 0) == 0) {
                say("221 bye\r\n");
                ::close(peer);
                _done = true;
                return;
            } else {
                say("250 ok\r\n");
            }
        }
    }
    ::close(peer);
    // Set last, so a true done() means nothing more is added to _received.
    _done = true;
}
