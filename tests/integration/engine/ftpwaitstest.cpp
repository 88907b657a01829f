// The FTP session's request loop against real vsftpd and proftpd, plain and
// explicit FTPS: every step of a request is woken by the server's answer,
// never by a timer running out. Counts the loop's waits that end with nothing
// to read or write (FtpSession::timerWakeups), not durations.
#include "connectionparams.h"
#include "ftpsession.h"
#include "peers.h"
#include "truststore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace relaycore;
using namespace varnex::testpeers;

namespace {

// Uploads and downloads patterned data over a single FTP session, then checks the bytes and how
// far the session's wake-up counter moved. The fixture starts one server for each test, trusts its
// certificate when TLS is on, and opens the session that the transfer helpers share. Those helpers
// hand libcurl plain callbacks: one appends received data to a string, the other reads from a
// source that remembers its position.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

struct Source
{
    std::string data;
    size_t at = 0;
};

// Hands out at most what is left, so once the source is used up it returns 0, which libcurl takes
// as the end of the upload.
size_t feed(char *buffer, size_t size, size_t count, void *arg)
{
    auto *src = static_cast<Source *>(arg);
    size_t n = std::min(size * count, src->data.size() - src->at);
    std::memcpy(buffer, src->data.data() + src->at, n);
    src->at += n;
    return n;
}

// The pattern repeats after 251 bytes, as 7 and 251 share no factor. 1000 is not a multiple of
// 251, so a resume that wrongly began at byte 0 would not compare equal.
std::string content(size_t size, char seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char(seed + i * 7 % 251);
    return s;
}

struct Case
{
    const char *name;
    bool proftpd;
    FtpServer::Mode mode;
};

class FtpWaits : public ::testing::TestWithParam<Case>
{
protected:
    // The certificate must be in the trust store before open() is called, and under the same host
    // and port that go into the parameters.
    void SetUp() override
    {
        std::string host, fingerprint;
        uint16_t port = 0;
        if (GetParam().proftpd) {
            proftpd = std::make_unique<ProftpdServer>(GetParam().mode);
            host = proftpd->host();
            port = proftpd->port();
            fingerprint = proftpd->certificateFingerprint();
        } else {
            vsftpd = std::make_unique<FtpServer>(GetParam().mode);
            host = vsftpd->host();
            port = vsftpd->port();
            fingerprint = vsftpd->certificateFingerprint();
        }
        const bool tls = GetParam().mode == FtpServer::Mode::Tls;
        if (tls) TrustStore::instance().trust({host, port, TrustKind::Certificate, fingerprint});
        const auto &acc = testAccount();
        params.protocol = tls ? Protocol::Ftps : Protocol::Ftp;
        params.host = host;
        params.port = port;
        params.user = acc.user;
        params.password = acc.password;
        session = FtpSession::open(params);
    }

    CURLcode upload(const std::string &path, const std::string &data)
    {
        // libcurl gets the address of this local, so it has to live until perform() returns.
        Source src{data};
        return session->perform(session->url(path, false), [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, &feed);
            curl_easy_setopt(c, CURLOPT_READDATA, &src);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
        });
    }
    CURLcode download(const std::string &path, std::string &out, curl_off_t from = 0)
    {
        out.clear();
        return session->perform(session->url(path, false), [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
            // For FTP this option makes libcurl send REST; a plain download leaves it unset.
            if (from > 0) curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, from);
        });
    }

    // One of the two servers is set in each test. Members are destroyed in reverse order, so the
    // session declared below goes before the server it talks to.
    std::unique_ptr<FtpServer> vsftpd;
    std::unique_ptr<ProftpdServer> proftpd;
    ConnectionParams params;
    std::unique_ptr<FtpSession> session;
    ScratchDir scratch;
};

TEST_P(FtpWaits, UploadsAndDownloadsAreWokenByTheServerNotByTimers)
{
    constexpr int files = 20;
    // Taken after SetUp has opened the session, so waits during open() do not count.
    const uint64_t before = session->timerWakeups();
    // Twenty rounds of three transfers make 60. A timer wait in just one step of each round would
    // add 20, far above the limit of 3.
    for (int i = 0; i < files; ++i) {
        std::string data = content(4096 + size_t(i), char('a' + i));
        std::string path = scratch / ("f" + std::to_string(i));
        ASSERT_EQ(upload(path, data), CURLE_OK) << session->lastReply();
        std::string back;
        ASSERT_EQ(download(path, back), CURLE_OK) << session->lastReply();
        ASSERT_EQ(back, data);
        // A resumed download: REST before RETR.
        ASSERT_EQ(download(path, back, 1000), CURLE_OK) << session->lastReply();
        ASSERT_EQ(back, data.substr(1000));
    }
    // One stray time-out (a scheduling hiccup) may happen; one per step may not.
    EXPECT_LE(session->timerWakeups() - before, 3u);
}

// The case names become part of the test names, so they must be unique and hold no punctuation.
INSTANTIATE_TEST_SUITE_P(Servers, FtpWaits,
                         ::testing::Values(Case{"VsftpdFtp", false, FtpServer::Mode::Plain},
                                           Case{"VsftpdFtps", false, FtpServer::Mode::Tls},
                                           Case{"ProftpdFtp", true, FtpServer::Mode::Plain},
                                           Case{"ProftpdFtps", true, FtpServer::Mode::Tls}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
