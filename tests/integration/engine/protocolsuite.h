// Test suites that run once per protocol (sftp, ftp, ftps) against real
// peers on 127.0.0.1: the servers start on first use and stop when the suite
// ends.
#pragma once

#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace enginetest {

enum class Peer { Sftp, Ftp, Ftps };

inline std::string peerName(Peer peer)
{
    switch (peer) {
    case Peer::Sftp: return "Sftp";
    case Peer::Ftp: return "Ftp";
    case Peer::Ftps: return "Ftps";
    }
    return "?";
}

inline void PrintTo(Peer peer, std::ostream *out) { *out << peerName(peer); }

class ProtocolSuite : public ::testing::Test
{
protected:
    static void TearDownTestSuite()
    {
        rc_shutdown();
        connections.clear();
        ssh.reset();
        ftp.clear();
    }

    virtual Peer peer() const = 0;
    bool overSsh() const { return peer() == Peer::Sftp; }

    // Kept for the whole suite: rc_connection points into it.
    const Conn &conn() const
    {
        using namespace varnex::testpeers;
        const Peer p = peer();
        if (!connections.count(p)) {
            if (p == Peer::Sftp) {
                ssh = std::make_unique<SshServer>();
                trust(*ssh);
                connections[p] = sshConn(*ssh);
            } else {
                auto server =
                    std::make_unique<FtpServer>(p == Peer::Ftps ? FtpServer::Mode::Tls : FtpServer::Mode::Plain);
                trust(*server);
                connections[p] = ftpConn(*server);
                ftp[p] = std::move(server);
            }
        }
        return connections.at(p);
    }
    varnex::testpeers::FtpServer &ftpServer() const
    {
        conn();
        return *ftp.at(peer());
    }

    static inline std::unique_ptr<varnex::testpeers::SshServer> ssh;
    static inline std::map<Peer, std::unique_ptr<varnex::testpeers::FtpServer>> ftp;
    static inline std::map<Peer, Conn> connections;
};

} // namespace enginetest
