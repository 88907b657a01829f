/*
 * Collects the bytes of each socket until one whole request is there, parses it into a
 * FakeRequest, logs it and passes it to the handler with a FakeResponder for that socket. Without
 * a handler the answer is a 404. Everything runs from socket signals, so the test must keep its
 * event loop turning for requests to arrive and answers to leave.
 */
#pragma once
// A scripted HTTP/1.1 server on a free loopback port, on the test's own event
// loop. Each request goes to the handler, which answers at once or keeps the
// Responder and answers later (to hold requests in flight). Every connection
// is closed after one answer. Header-only; no moc needed.
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <memory>

struct FakeRequest
{
    QByteArray method;
    QByteArray target;                     // path and query exactly as sent, e.g. "/api/sync/servers?since=..."
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    // Cuts the target at the first '?': "/a?x=1" gives "/a", and a target without a query is
    // returned whole.
    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    // A body that is not valid JSON, or whose top level is not an object, gives an empty object.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// A small copyable handle to one client socket. It doesn't own the socket, and the QPointer turns
// null once the socket is deleted, so an answer given too late does nothing.
class FakeResponder
{
public:
    explicit FakeResponder(QTcpSocket *socket) : m_socket(socket) {}
    void respond(int status, const QByteArray &body, const QByteArray &contentType = "application/json") const
    {
        if (!m_socket) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + contentType +
                          "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        m_socket->write(head + body);
        // Closes only after the pending bytes are written; abort() would discard them.
        m_socket->disconnectFromHost();
    }
    void respondJson(int status, const QJsonObject &object) const
    {
        respond(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    // Drops the connection without an answer.
    void abort() const
    {
        if (m_socket) m_socket->abort();
    }

private:
    QPointer<QTcpSocket> m_socket;
};

class FakeHttpServer
{
public:
    using Handler = std::function<void(const FakeRequest &, const FakeResponder &)>;

    FakeHttpServer()
    {
        // Port 0 lets the system pick a free port, so port() and baseUrl() are usable right after
        // construction.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    quint16 port() const { return m_server.serverPort(); }
    // The path is appended as it is and needs its leading slash.
    QString baseUrl(const QString &path = QStringLiteral("/api")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<FakeRequest> &requests() const { return m_requests; }
    int count(const QByteArray &path) const
    {
        int n = 0;
        // Compares without the query, so "/a?x=1" and "/a?x=2" both count for "/a".
        for (const auto &r : m_requests) n += r.path() == path;
        return n;
    }
    void clearRequests() { m_requests.clear(); }

private:
    // Receive state of one connection, shared by the successive readyRead calls because a request
    // may arrive in several pieces.
    struct Pending
    {
        QByteArray buffer;
        bool done = false;
    };

    void accept()
    {
        // One newConnection signal may stand for several waiting clients, so the queue is drained.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto pending = std::make_shared<Pending>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                pending->buffer += socket->readAll();
                // One request is served per connection; bytes that arrive after it are ignored.
                if (pending->done) return;
                const int end = pending->buffer.indexOf("\r\n\r\n");
                // The header block is still incomplete, so wait for more data.
                if (end < 0) return;
                FakeRequest request;
                const QList<QByteArray> lines = pending->buffer.left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.target = first.value(1);
                for (int i = 1; i < lines.size(); ++i) {
                    const int colon = lines[i].indexOf(':');
                    // Skips lines without a header name. A repeated header keeps its last value.
                    if (colon > 0)
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                               lines[i].mid(colon + 1).trimmed());
                }
                const int length = request.headers.value("content-length", "0").toInt();
                // The 4 is the blank-line separator. With headers ending at 50 and a length of 10,
                // at least 64 bytes are needed; until then each readyRead parses the headers
                // afresh. A missing or non-numeric length counts as 0.
                if (pending->buffer.size() < end + 4 + length) return;
                request.body = pending->buffer.mid(end + 4, length);
                pending->done = true;
                // Logged before the handler runs, so count() called inside the handler includes
                // the current request.
                m_requests.append(request);
                const FakeResponder responder(socket);
                if (m_handler)
                    m_handler(request, responder);
                else
                    responder.respond(404, "{\"error\":\"no handler\"}");
            });
        }
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<FakeRequest> m_requests;
};
