#pragma once
// A one-message SMTP receiver on a free loopback port: enough of the protocol
// for libcurl to hand over a mail, which the test then reads.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class FakeSmtpServer
{
public:
    FakeSmtpServer();
    ~FakeSmtpServer();
    int port() const { return _port; }
    // The received message (envelope commands and data) once complete.
    std::string received();
    bool done() const { return _done; }

private:
    void _serve();

    std::atomic<int> _listener{-1};
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::string _received;
    std::atomic<bool> _done{false};
};
