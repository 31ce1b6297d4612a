// A small HTTP server on 127.0.0.1 for tests and benchmarks, plain or over
// TLS with certificates made on the spot.
//
// Each connection runs on a thread of its own and may carry several requests;
// the handler writes the raw answer through the connection and may hold it
// open (WaitForStop) to make the client wait. The destructor stops and joins
// everything.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testserver {

// A key and a certificate in PEM form.
struct Identity {
    std::string certificatePem;
    std::string keyPem;
};

// A certificate authority and a server identity it signed.
struct Certificates {
    Identity authority;
    Identity server;
};

namespace detail {

// The memory BIO owns the bytes that data points to, so the string copies them before BIO_free.
inline std::string ToPem(const std::function<int(BIO*)>& write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}

// The context tells OpenSSL which certificates to derive values from: "hash" is computed from the
// subject's public key, and "keyid" is copied from the issuer's subject key identifier. The key
// must therefore be set on cert before this call. X509_add_ext stores a copy, so the extension is
// freed here.
inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed certificate: its own name becomes the issuer name and its own
// key signs. altNames is read only when authority is false. The caller owns the result.
inline X509* MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                             bool authority, const char* altNames, long serial) {
    X509* cert = X509_new();
    // The field counts from 0, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Starting an hour in the past keeps the certificate valid for a client whose clock runs
    // slightly behind. It ends 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    if (authority) {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert, signer, NID_subject_alt_name, altNames);
        // This needs the subject key identifier that the authority branch put into the issuer, so
        // the issuer must be complete by now.
        AddExtension(cert, signer, NID_authority_key_identifier, "keyid");
    }
    // The signature covers the names, dates, key and extensions, so it has to come after all of
    // them.
    X509_sign(cert, issuer ? issuerKey : key, EVP_sha256());
    return cert;
}

// The key is written unencrypted (no cipher, no passphrase), so the Server constructor can read it
// back without a password callback.
inline Identity ToIdentity(X509* cert, EVP_PKEY* key) {
    return {ToPem([cert](BIO* b) { return PEM_write_bio_X509(b, cert); }), ToPem([key](BIO* b) {
                return PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
            })};
}

}  // namespace detail

// A new authority and a server certificate for the given names (such as
// "IP:127.0.0.1,DNS:localhost").
inline Certificates MakeCertificates(const char* altNames = "IP:127.0.0.1,DNS:localhost") {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    // The authority comes first because the server certificate takes its issuer name, key
    // identifier and signature from it. The serials 1 and 2 keep the two distinct under one
    // issuer.
    X509* ca = detail::MakeCertificate(caKey, "Test Authority", nullptr, nullptr, true, nullptr, 1);
    X509* server = detail::MakeCertificate(serverKey, "localhost", ca, caKey, false, altNames, 2);
    Certificates result{detail::ToIdentity(ca, caKey), detail::ToIdentity(server, serverKey)};
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    return result;
}

// One request as it arrived.
struct Request {
    // It keeps the CR LF of the last header line, which Lines() uses to find where that line ends.
    std::string head;  // request line and header lines, up to the blank line
    std::string method;
    std::string target;
    std::string body;

    // Header lines, as sent, after the request line.
    std::vector<std::string> Lines() const {
        // p stands on the CR LF before a line and q on the one after it. For "GET / HTTP/1.1", CR
        // LF, "Host: a", CR LF, p is 14 and q is 23, so the line is the 7 characters from 16. Then
        // p + 2 is 25, the size of head, and the loop ends.
        std::vector<std::string> lines;
        size_t p = head.find("\r\n");
        while (p != std::string::npos && p + 2 < head.size()) {
            const size_t q = head.find("\r\n", p + 2);
            const std::string line =
                head.substr(p + 2, q == std::string::npos ? std::string::npos : q - p - 2);
            if (!line.empty())
                lines.push_back(line);
            p = q;
        }
        return lines;
    }
    // The value of the first header of this name (any case), "" without one.
    std::string Header(std::string_view name) const {
        for (const std::string& line : Lines()) {
            // The colon must follow the name directly, so asking for "Host" does not match
            // "Hostname: x". The size check comes first and keeps the index inside the line.
            if (line.size() > name.size() && line[name.size()] == ':' &&
                strncasecmp(line.c_str(), std::string(name).c_str(), name.size()) == 0) {
                size_t v = name.size() + 1;
                while (v < line.size() && line[v] == ' ') ++v;
                return line.substr(v);
            }
        }
        return {};
    }
    // Header() shows just the first match; this count lets a test notice a header that was sent
    // twice.
    int CountHeader(std::string_view name) const {
        int n = 0;
        for (const std::string& line : Lines()) {
            if (line.size() > name.size() && line[name.size()] == ':' &&
                strncasecmp(line.c_str(), std::string(name).c_str(), name.size()) == 0)
                ++n;
        }
        return n;
    }
};

// Connection holds a reference to Server, and WaitForStop reads Server's members, so its body
// stands after both classes.
class Server;

// The server's side of one connection.
class Connection {
  public:
    // The descriptor and the TLS session are borrowed: Server::Serve frees them after the last
    // handler call, so a handler must not keep the connection.
    Connection(int fd, SSL* ssl, Server& server) : fd_(fd), ssl_(ssl), server_(server) {}

    // One call may send only part of the data, so the loop drops what went out and goes on with
    // the rest. On false, a first part may already have reached the client.
    bool Write(std::string_view data) {
        while (!data.empty()) {
            // SSL_write takes an int length, so a TLS write is cut into pieces of at most 1 MiB.
            const long n =
                ssl_ ? SSL_write(ssl_, data.data(), static_cast<int>(std::min<size_t>(data.size(), 1 << 20)))
                     : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // An answer with a Content-Length; extraHeaders are whole lines with CR LF.
    bool Respond(std::string_view status, std::string_view extraHeaders, std::string_view body) {
        // extraHeaders goes in directly before Content-Length, so its last line needs its own CR
        // LF or the two would run together. An empty text adds nothing.
        std::string head = "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(extraHeaders) +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        return Write(head) && Write(body);
    }
    // Ends the connection after this answer.
    void Close() { close_ = true; }
    // Holds the connection until the server stops or the time has passed.
    void WaitForStop(std::chrono::milliseconds limit = std::chrono::seconds(30));

    // 0 or less means the client has ended or the read failed; Serve ends the connection in both
    // cases.
    int Read(char* buffer, int size) {
        return ssl_ ? SSL_read(ssl_, buffer, size) : static_cast<int>(::recv(fd_, buffer, size, 0));
    }
    // Serve asks this after the handler has returned, so Close() does not stop later writes in the
    // same handler.
    bool Closing() const { return close_; }

  private:
    int fd_;
    SSL* ssl_;
    Server& server_;
    bool close_ = false;
};

using Handler = std::function<void(const Request&, Connection&)>;

class Server {
  public:
    // tls == nullptr serves plain HTTP.
    explicit Server(Handler handler, const Identity* tls = nullptr) : handler_(std::move(handler)) {
        // This holds for the whole process. Plain sends also pass MSG_NOSIGNAL, but SSL_write has
        // no such flag.
        std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up is no reason to stop
        if (tls != nullptr) {
            ctx_ = SSL_CTX_new(TLS_server_method());
            // The BIOs read the strings in place, without a copy. The identity is used only inside
            // this constructor and need not outlive it.
            BIO* certBio =
                BIO_new_mem_buf(tls->certificatePem.data(), static_cast<int>(tls->certificatePem.size()));
            BIO* keyBio = BIO_new_mem_buf(tls->keyPem.data(), static_cast<int>(tls->keyPem.size()));
            X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
            EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
            // The context takes its own references to the certificate and the key, so both can be
            // freed below.
            SSL_CTX_use_certificate(ctx_, cert);
            SSL_CTX_use_PrivateKey(ctx_, key);
            X509_free(cert);
            EVP_PKEY_free(key);
            BIO_free(certBio);
            BIO_free(keyBio);
        }
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The port stays 0, so the system picks a free one and getsockname reads it back. Several
        // servers can then run side by side.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 64) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread starts last, when the socket listens, the port is known and all members it
        // uses are built.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    // The order matters: raise the flag, wake waiting handlers, stop accepting, and only then end
    // the connections. Once the acceptor is joined, no new worker or descriptor can appear.
    ~Server() {
        {
            // Changing the flag under the mutex keeps a handler in WaitForStop from missing the
            // wake-up between its check and its sleep.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        ::shutdown(listen_, SHUT_RDWR);
        acceptor_.join();
        ::close(listen_);
        std::vector<std::thread> workers;
        {
            // The threads are moved out and joined without the lock, because each worker takes the
            // same mutex in Forget and would otherwise never finish. The sockets are only shut
            // down here, which wakes blocked reads; each worker closes its own.
            std::lock_guard lock(mutex_);
            for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
            workers.swap(workers_);
        }
        for (std::thread& w : workers) w.join();
        if (ctx_)
            SSL_CTX_free(ctx_);
    }

    int Port() const { return port_; }
    std::string Url(std::string_view path = "/") const {
        return std::string(ctx_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               std::string(path);
    }
    // Returns a copy, since workers may still be adding requests. Requests of all connections
    // share this one list.
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Counts accepted connections, including those whose handshake fails. Several requests over
    // one kept-open connection count once.
    int ConnectionCount() const { return connections_.load(); }
    // Over TLS: each connection waits this long before its handshake.
    void DelayHandshake(std::chrono::milliseconds delay) { handshakeDelayMs_ = delay.count(); }

  private:
    friend class Connection;

    void AcceptLoop() {
        for (;;) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // One lock covers the stop check, the registration and the start of the worker, so the
            // destructor finds a connection either fully listed or already closed.
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(fd);
                return;
            }
            ++connections_;
            openFds_.push_back(fd);
            workers_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        // Respond sends head and body in two writes; without this option the small second one
        // could wait for the client's acknowledgement.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        SSL* ssl = nullptr;
        if (ctx_) {
            // The delay is read anew for each connection, so a change applies to later ones. The
            // destructor has to wait for a sleep in progress.
            std::this_thread::sleep_for(std::chrono::milliseconds(handshakeDelayMs_.load()));
            ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                Forget(fd);
                return;
            }
        }
        Connection connection(fd, ssl, *this);
        // Holds bytes that were read but not yet used. A read may bring the start of the next
        // request, which must survive into the next round.
        std::string pending;
        char buffer[16384];
        for (;;) {
            size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                const int n = connection.Read(buffer, sizeof buffer);
                if (n <= 0)
                    goto done;
                pending.append(buffer, static_cast<size_t>(n));
            }
            Request request;
            request.head = pending.substr(0, end + 2);
            pending.erase(0, end + 4);
            // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the method "GET" and
            // the target "/a".
            const size_t sp1 = request.head.find(' ');
            const size_t sp2 = request.head.find(' ', sp1 + 1);
            request.method = request.head.substr(0, sp1);
            request.target = request.head.substr(sp1 + 1, sp2 - sp1 - 1);
            // Without the header the length is 0 and the body stays empty.
            const size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
            while (pending.size() < length) {
                const int n = connection.Read(buffer, sizeof buffer);
                if (n <= 0)
                    goto done;
                pending.append(buffer, static_cast<size_t>(n));
            }
            request.body = pending.substr(0, length);
            pending.erase(0, length);
            {
                // Recorded before the handler answers, so a test that has received the answer
                // finds its request in Requests().
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            handler_(request, connection);
            if (connection.Closing())
                break;
        }
    done:
        if (ssl) {
            // This sends the TLS close notice, so it must run while the descriptor is still open.
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        Forget(fd);
    }

    // Closing and unlisting happen under one lock. Otherwise the system could give the number to
    // another socket and the destructor would shut that one down.
    void Forget(int fd) {
        std::lock_guard lock(mutex_);
        ::close(fd);
        std::erase(openFds_, fd);
    }

    Handler handler_;
    // Null means plain HTTP; Url, Serve and the destructor all decide by it.
    SSL_CTX* ctx_ = nullptr;
    int listen_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    // Guards stopping_, openFds_, workers_ and requests_. The two atomics are used without it.
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<int> openFds_;
    // Finished threads stay here until the destructor joins them.
    std::vector<std::thread> workers_;
    std::vector<Request> requests_;
    std::atomic<int> connections_{0};
    std::atomic<long long> handshakeDelayMs_{0};
};

inline void Connection::WaitForStop(std::chrono::milliseconds limit) {
    std::unique_lock lock(server_.mutex_);
    // The predicate makes a call after the stop return at once and ignores stray wake-ups. The
    // mutex is released during the wait, so other connections go on.
    server_.stopped_.wait_for(lock, limit, [this] { return server_.stopping_; });
    close_ = true;
}

// An answer without end: the head, then blocks of body bytes for as long as
// the client reads them (until it hangs up or the server stops); chunked
// frames each block. Counts the body bytes written into *written.
inline void WriteEndlessly(Connection& c, std::string_view head, bool chunked,
                           std::atomic<long long>* written = nullptr) {
    if (!c.Write(head))
        return;
    const std::string block(64 << 10, 'x');
    const std::string framed = chunked ? "10000\r\n" + block + "\r\n" : block;
    while (c.Write(framed)) {
        if (written != nullptr)
            *written += static_cast<long long>(block.size());
    }
    c.Close();
}

// Writes the text a byte at a time, 50 ms apart, then holds the connection;
// a minute in all at most.
inline void Trickle(Connection& c, std::string_view text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (size_t i = 0; i < text.size() && std::chrono::steady_clock::now() < end; ++i) {
        if (!c.Write(text.substr(i, 1)))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto left = end - std::chrono::steady_clock::now();
    if (left > std::chrono::steady_clock::duration::zero())
        c.WaitForStop(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    c.Close();
}

// A port of 127.0.0.1 where nothing listens, for as long as this lives: the
// socket holds the port bound but does not listen, so a connection to it is
// refused and no other socket (a server of a test running beside) can take
// the port meanwhile.
class ClosedPort {
  public:
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd_ >= 0)
                ::close(fd_);
            throw std::runtime_error("cannot bind on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testserver
