#include "http_test_server.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace plimo::test {

namespace {

constexpr qint64 kPieceSize = 64 * 1024;
constexpr qint64 kWriteBacklog = 256 * 1024;  // keep no more than this queued in the socket
constexpr qsizetype kMaxHead = 64 * 1024;

// Generated once for this server with a validity from 2000 to 2100; a test key, trusted by nothing else.
constexpr char kCertificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBZzCCAQ2gAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAlsb2NhbGhv
c3QwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CWxvY2FsaG9zdDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABLwdX7sr3cxQ25+1
hqH/AGkFPrH47LcHyKdVE0pfVhiTfXJh4T5hAAMKlRMJekAzQs6ZJJX+FmvwgJVd
I+h7jHKjTjBMMA8GA1UdEwEB/wQFMAMBAf8wGgYDVR0RBBMwEYcEfwAAAYIJbG9j
YWxob3N0MB0GA1UdDgQWBBQWeUGlz8z1/VyIScTlwmxOB0flAjAKBggqhkjOPQQD
AgNIADBFAiBiFF+15GoSWTZCpcHz7jpvODzpxvTZ/UfqfAF5zSlELQIhAN6bBmZz
XheJAPVHQIGkfqSVvFj9FLzu9LMmcoz9a5YI
-----END CERTIFICATE-----
)";
constexpr char kKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgRG+53Nf+WPFj3xXc
YOpYlpTb9sH32yufVLTvLhiI6WShRANCAAS8HV+7K93MUNuftYah/wBpBT6x+Oy3
B8inVRNKX1YYk31yYeE+YQADCpUTCXpAM0LOmSSV/hZr8ICVXSPoe4xy
-----END PRIVATE KEY-----
)";

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 407:
            return "Proxy Authentication Required";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

bool hasHeaderIn(const HeaderList& headers, QByteArrayView name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray gzipped(const QByteArray& piece, int repeat) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip wrapper rather than zlib's.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    QByteArray out;
    char buffer[16384];
    for (int i = 0; i <= repeat; ++i) {
        const bool last = i == repeat;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(last ? "" : piece.constData()));
        stream.avail_in = last ? 0 : static_cast<uInt>(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Zero bytes as a gzip stream that is never held whole: one mebibyte of zeros deflated and cut off by a full flush,
// so that its blocks stand alone and may follow each other any number of times, then what is left over, then the
// last block and the checksum of the whole.
class ZeroGzip {
public:
    explicit ZeroGzip(qint64 inflated) : m_units(inflated / kUnit) {
        const qint64 rest = inflated % kUnit;
        m_head = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
        m_unit = deflatedZeros(kUnit);
        m_rest = rest > 0 ? deflatedZeros(rest) : QByteArray();
        const uLong unitCrc = zerosCrc(kUnit);
        uLong crc = crc32(0, nullptr, 0);
        for (qint64 i = 0; i < m_units; ++i)
            crc = crc32_combine(crc, unitCrc, kUnit);
        if (rest > 0)
            crc = crc32_combine(crc, zerosCrc(rest), static_cast<z_off_t>(rest));
        // A final, empty block of fixed codes; then CRC-32 and the size modulo 2^32, least significant byte first.
        m_tail = QByteArray("\x03\x00", 2);
        for (const quint64 value : {quint64(crc), quint64(inflated)}) {
            for (int shift = 0; shift < 32; shift += 8)
                m_tail += static_cast<char>((value >> shift) & 0xFF);
        }
    }

    qint64 size() const { return m_head.size() + m_units * m_unit.size() + m_rest.size() + m_tail.size(); }

    QByteArray piece(qint64 offset, qint64 size) const {
        QByteArray out;
        out.reserve(size);
        const qint64 unitsEnd = m_head.size() + m_units * m_unit.size();
        while (out.size() < size && offset < this->size()) {
            const QByteArray* part = nullptr;
            qint64 at = 0;
            if (offset < m_head.size()) {
                part = &m_head;
                at = offset;
            } else if (offset < unitsEnd) {
                part = &m_unit;
                at = (offset - m_head.size()) % m_unit.size();
            } else if (offset < unitsEnd + m_rest.size()) {
                part = &m_rest;
                at = offset - unitsEnd;
            } else {
                part = &m_tail;
                at = offset - unitsEnd - m_rest.size();
            }
            const qint64 take = std::min<qint64>(part->size() - at, size - out.size());
            out.append(part->constData() + at, take);
            offset += take;
        }
        return out;
    }

private:
    static constexpr qint64 kUnit = 1024 * 1024;

    static QByteArray deflatedZeros(qint64 count) {
        z_stream stream{};
        // Negative window bits: raw deflate blocks, the gzip wrapper is ours.
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            qFatal("deflateInit2 failed");
        QByteArray zeros(count, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(zeros.size());
        QByteArray out;
        char buffer[16384];
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, Z_FULL_FLUSH);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        deflateEnd(&stream);
        return out;
    }

    static uLong zerosCrc(qint64 count) {
        const QByteArray zeros(count, '\0');
        return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.constData()),
                     static_cast<uInt>(zeros.size()));
    }

    qint64 m_units;
    QByteArray m_head;
    QByteArray m_unit;
    QByteArray m_rest;
    QByteArray m_tail;
};

// Decodes a chunked body from the start of data; nullopt while incomplete. consumed is set to its length.
std::optional<QByteArray> dechunk(const QByteArray& data, qsizetype& consumed, bool& malformed) {
    QByteArray body;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray sizeText = data.mid(pos, lineEnd - pos);
        sizeText = sizeText.left(sizeText.indexOf(';') < 0 ? sizeText.size() : sizeText.indexOf(';')).trimmed();
        bool ok = false;
        const qint64 size = sizeText.toLongLong(&ok, 16);
        if (!ok || size < 0) {
            malformed = true;
            return std::nullopt;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers, if any, end with an empty line.
            const qsizetype end = data.indexOf("\r\n", pos);
            if (end < 0)
                return std::nullopt;
            if (end == pos) {
                consumed = pos + 2;
                return body;
            }
            const qsizetype trailersEnd = data.indexOf("\r\n\r\n", pos);
            if (trailersEnd < 0)
                return std::nullopt;
            consumed = trailersEnd + 4;
            return body;
        }
        if (data.size() < pos + size + 2)
            return std::nullopt;
        body.append(data.mid(pos, size));
        pos += size + 2;
    }
}

}  // namespace

QByteArray HttpRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(QByteArrayView name) const {
    return hasHeaderIn(headers, name);
}

QByteArray HttpRequest::path() const {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

HttpResponse& HttpResponse::header(QByteArray name, QByteArray value) {
    headers.append({std::move(name), std::move(value)});
    return *this;
}

HttpResponse HttpResponse::html(QByteArray body, QByteArray contentType) {
    HttpResponse response;
    response.header("Content-Type", std::move(contentType));
    response.body = std::move(body);
    return response;
}

HttpResponse HttpResponse::redirect(int status, QByteArray location) {
    HttpResponse response;
    response.status = status;
    response.header("Location", std::move(location));
    return response;
}

HttpResponse HttpResponse::silence() {
    HttpResponse response;
    response.neverAnswer = true;
    return response;
}

HttpResponse HttpResponse::bomb(qint64 inflatedBytes, QByteArray contentType) {
    HttpResponse response = html({}, std::move(contentType));
    response.gzipBomb = inflatedBytes;
    return response;
}

HttpResponse HttpResponse::trickle(std::chrono::milliseconds interval) {
    HttpResponse response = html(" ");
    response.bodyRepeat = INT_MAX;
    response.chunked = true;
    response.trickleBytes = 1;
    response.trickleInterval = interval;
    return response;
}

// Accepts connections, wrapping them in TLS when asked. Where tunnels may be opened, a plain connection is a
// QSslSocket that has not started encryption, so that it can start it after a CONNECT.
class HttpTestServer::Listener : public QTcpServer {
public:
    Listener(bool tls, bool tunnels, QObject* parent) : QTcpServer(parent), m_tls(tls), m_tunnels(tunnels) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        if (!m_tls && !m_tunnels) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (!m_tls) {
            addPendingConnection(socket);
            return;
        }
        socket->setLocalCertificate(testCertificate());
        socket->setPrivateKey(testKey());
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    bool m_tls;
    bool m_tunnels;
};

// One client connection: reads requests one after the other and answers them in order.
class HttpTestServer::Connection : public QObject {
public:
    Connection(HttpTestServer* server, QTcpSocket* socket, int serial)
        : QObject(server), m_server(server), m_socket(socket), m_serial(serial) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_sending && !m_waiting)
                pump();
        });
        connect(socket, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
        connect(&m_timer, &QTimer::timeout, this, &Connection::onTimer);
        m_timer.setSingleShot(true);
        ++m_server->m_openConnections;
        if (socket->bytesAvailable() > 0)
            onReadyRead();
    }

    void abort() { m_socket->abort(); }

private:
    enum class Wait { None, Delay, Trickle };

    void onReadyRead() {
        m_input.append(m_socket->readAll());
        while (!m_closing && parseOne()) {
        }
        startNext();
    }

    void onDisconnected() {
        if (m_gone)
            return;
        m_gone = true;
        m_timer.stop();
        --m_server->m_openConnections;
        emit m_server->connectionClosed(m_serial);
        deleteLater();
    }

    // Takes one complete request off the input, if there is one.
    bool parseOne() {
        if (!m_haveHead) {
            const qsizetype end = m_input.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_input.size() > kMaxHead)
                    badRequest();
                return false;
            }
            const QList<QByteArray> lines = m_input.left(end).split('\n');
            m_input.remove(0, end + 4);
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            if (requestLine.size() != 3) {
                badRequest();
                return false;
            }
            m_head = HttpRequest{};
            m_head.method = requestLine[0];
            m_head.target = requestLine[1];
            m_head.version = requestLine[2];
            m_head.connection = m_serial;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) {
                    badRequest();
                    return false;
                }
                m_head.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            m_haveHead = true;
            const bool hasBody = m_head.hasHeader("Content-Length") || m_head.hasHeader("Transfer-Encoding");
            if (hasBody && m_head.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }

        if (m_head.header("Transfer-Encoding").toLower().contains("chunked")) {
            qsizetype consumed = 0;
            bool malformed = false;
            std::optional<QByteArray> body = dechunk(m_input, consumed, malformed);
            if (malformed)
                badRequest();
            if (!body)
                return false;
            m_head.body = *body;
            m_input.remove(0, consumed);
        } else if (m_head.hasHeader("Content-Length")) {
            bool ok = false;
            const qint64 length = m_head.header("Content-Length").toLongLong(&ok);
            if (!ok || length < 0) {
                badRequest();
                return false;
            }
            if (m_input.size() < length)
                return false;
            m_head.body = m_input.left(length);
            m_input.remove(0, length);
        }
        m_haveHead = false;
        m_queue.append(m_head);
        return true;
    }

    void badRequest() {
        m_closing = true;
        m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    void startNext() {
        if (m_busy || m_closing || m_queue.isEmpty())
            return;
        m_busy = true;
        const HttpRequest request = m_queue.takeFirst();
        m_response = m_server->answer(request);
        if (m_gone)
            return;  // the handler stopped the server
        const bool clientCloses =
            request.header("Connection").compare("close", Qt::CaseInsensitive) == 0 || request.version == "HTTP/1.0";
        m_closeAfter = m_response.closeConnection || clientCloses || m_response.stopServer;
        if (m_response.stopServer)
            m_server->m_listener->close();
        if (m_response.tunnel) {
            openTunnel();
            return;
        }
        if (m_response.neverAnswer)
            return;  // stays busy: later requests on this connection are never answered either
        if (m_response.delay.count() > 0) {
            m_wait = Wait::Delay;
            m_timer.start(m_response.delay);
            return;
        }
        sendHead();
    }

    // Answers the CONNECT and becomes the far end of the tunnel: what follows is TLS, and the requests inside it
    // are read and answered like any other.
    void openTunnel() {
        const Options& options = m_server->m_options;
        auto* socket = qobject_cast<QSslSocket*>(m_socket);
        if (socket == nullptr || socket->isEncrypted() || options.tunnelCertificate.isNull()) {
            m_closing = true;
            m_socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        socket->setLocalCertificate(options.tunnelCertificate);
        socket->setPrivateKey(options.tunnelKey);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
        m_busy = false;
        startNext();
    }

    void onTimer() {
        const Wait wait = m_wait;
        m_wait = Wait::None;
        if (wait == Wait::Delay) {
            sendHead();
        } else if (wait == Wait::Trickle) {
            m_waiting = false;
            pump();
        }
    }

    void sendHead() {
        HttpResponse& r = m_response;
        m_bomb.reset();
        if (r.gzipBomb > 0) {
            m_bomb.emplace(r.gzipBomb);
            m_encoded.clear();
            m_bodyTotal = m_bomb->size();
        } else if (r.gzip) {
            m_encoded = gzipped(r.body, std::max(r.bodyRepeat, 0));
            m_bodyTotal = m_encoded.size();
        } else {
            m_encoded.clear();
            m_bodyTotal = r.body.size() * std::max(r.bodyRepeat, 0);
        }
        m_bodySent = 0;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        for (const auto& [name, value] : r.headers)
            head += name + ": " + value + "\r\n";
        if ((r.gzip || r.gzipBomb > 0) && !hasHeaderIn(r.headers, "Content-Encoding"))
            head += "Content-Encoding: gzip\r\n";
        if (r.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!hasHeaderIn(r.headers, "Content-Length"))
            head += "Content-Length: " + QByteArray::number(m_bodyTotal) + "\r\n";
        if (m_closeAfter)
            head += "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);
        m_sending = true;
        pump();
    }

    // Writes body pieces while the socket's backlog is small; finishes the answer at the end.
    void pump() {
        const HttpResponse& r = m_response;
        const qint64 end = r.cutAfter >= 0 ? std::min(r.cutAfter, m_bodyTotal) : m_bodyTotal;
        while (m_bodySent < end && m_socket->bytesToWrite() < kWriteBacklog) {
            const qint64 size = std::min(r.trickleBytes > 0 ? r.trickleBytes : kPieceSize, end - m_bodySent);
            const QByteArray piece = bodyPiece(m_bodySent, size);
            if (r.chunked)
                m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                m_socket->write(piece);
            m_bodySent += piece.size();
            if (r.trickleBytes > 0 && m_bodySent < end) {
                m_waiting = true;
                m_wait = Wait::Trickle;
                m_timer.start(r.trickleInterval);
                return;
            }
        }
        if (m_bodySent < end)
            return;  // bytesWritten brings us back
        m_sending = false;
        if (r.cutAfter >= 0 && r.cutAfter < m_bodyTotal) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (r.chunked)
            m_socket->write("0\r\n\r\n");
        if (r.stopServer)
            m_server->stopAllBut(this);
        if (m_closeAfter) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        startNext();
    }

    QByteArray bodyPiece(qint64 offset, qint64 size) const {
        if (m_bomb)
            return m_bomb->piece(offset, size);
        if (m_response.gzip)
            return m_encoded.mid(offset, size);
        const QByteArray& unit = m_response.body;
        QByteArray piece;
        piece.reserve(size);
        while (piece.size() < size) {
            const qint64 at = (offset + piece.size()) % unit.size();
            piece.append(unit.constData() + at, std::min<qint64>(unit.size() - at, size - piece.size()));
        }
        return piece;
    }

    HttpTestServer* m_server;
    QTcpSocket* m_socket;
    int m_serial;
    QTimer m_timer;
    Wait m_wait = Wait::None;
    QByteArray m_input;
    bool m_haveHead = false;
    HttpRequest m_head;
    QList<HttpRequest> m_queue;
    bool m_busy = false;
    bool m_closing = false;
    bool m_gone = false;
    bool m_closeAfter = false;
    bool m_sending = false;
    bool m_waiting = false;
    HttpResponse m_response;
    QByteArray m_encoded;
    std::optional<ZeroGzip> m_bomb;
    qint64 m_bodyTotal = 0;
    qint64 m_bodySent = 0;
};

HttpTestServer::HttpTestServer(Handler handler, QObject* parent) : HttpTestServer(std::move(handler), {}, parent) {}

HttpTestServer::HttpTestServer(Handler handler, Options options, QObject* parent)
    : QObject(parent),
      m_handler(std::move(handler)),
      m_options(options),
      m_listener(new Listener(options.tls, !options.tunnelCertificate.isNull(), this)) {
    connect(m_listener, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_listener->nextPendingConnection())
            new Connection(this, socket, ++m_connectionCount);
    });
    m_listener->listen(QHostAddress::LocalHost, options.port);
    m_lifetime.setSingleShot(true);
    connect(&m_lifetime, &QTimer::timeout, this, &HttpTestServer::stop);
    m_lifetime.start(options.lifetime);
}

HttpTestServer::~HttpTestServer() {
    stop();
}

QString HttpTestServer::url(QStringView pathAndQuery) const {
    const QString scheme = m_options.tls ? QStringLiteral("https") : QStringLiteral("http");
    return scheme + u"://127.0.0.1:" + QString::number(port()) + pathAndQuery;
}

void HttpTestServer::stop() {
    stopAllBut(nullptr);
}

void HttpTestServer::stopAllBut(const Connection* last) {
    m_lifetime.stop();
    m_listener->close();
    for (QObject* child : children()) {
        if (auto* connection = dynamic_cast<Connection*>(child); connection && connection != last)
            connection->abort();
    }
}

HttpResponse HttpTestServer::answer(const HttpRequest& request) {
    m_requests.append(request);
    emit requestReceived();
    if (!m_handler)
        return HttpResponse::html("no handler", "text/plain");
    return m_handler(request);
}

QSslCertificate HttpTestServer::testCertificate() {
    return QSslCertificate(QByteArray(kCertificatePem));
}

QSslKey HttpTestServer::testKey() {
    return QSslKey(QByteArray(kKeyPem), QSsl::Ec);
}

TrustTestCertificate::TrustTestCertificate() : m_previous(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusting = m_previous;
    trusting.addCaCertificate(HttpTestServer::testCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustTestCertificate::~TrustTestCertificate() {
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

}  // namespace plimo::test
