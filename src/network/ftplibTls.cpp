/*
 * Moves the bytes of control and data connections, in the clear or through OpenSSL, and sets up
 * and tears down the TLS sessions. The control connection is protected first; data connections
 * then borrow its context, its host name and a session to resume, so startTls takes both the
 * handle to protect and the control handle. A closing data connection hands its session back
 * through keepDataSession for the next one. Failures go to the log from OpenSSL's error queue, and
 * a failed handshake also leaves its reason in the control handle's reply text.
 */
#include "network/ftplib.h"
#include "network/ftplibHandle.h"

#include <QtGlobal>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sys/socket.h>

using namespace FtpInternal;

namespace {

// A peer that closed its end must not end the process through SIGPIPE: OpenSSL
// writes with write(2), so the signal is held back on this thread meanwhile.
class SigpipeGuard
{
public:
    SigpipeGuard()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // Notes whether a SIGPIPE was already waiting before this guard, so that the destructor
        // takes away only one raised meanwhile.
        sigpending(&m_pendingBefore);
        pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    }
    ~SigpipeGuard()
    {
        if (!sigismember(&m_pendingBefore, SIGPIPE)) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE)) {
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                const timespec zero{0, 0};
                // The signal has to be consumed while still blocked; restoring the old mask first
                // would deliver it. The zero time-out makes this a poll, repeated only when
                // another signal interrupts it.
                while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
                }
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_old;
    sigset_t m_pendingBefore;
};

void logTlsError(const char *step)
{
    char text[256];
    const unsigned long code = ERR_get_error();
    ERR_error_string_n(code, text, sizeof text);
    qWarning("%s: %s", step, code ? text : "TLS failure");
    // SSL_get_error also looks at this thread's error queue, so entries left behind would be
    // blamed on a later, unrelated call.
    ERR_clear_error();
}

// The context is made once and belongs to the control handle. Data connections find it there, so
// they share the same verification settings.
bool ensureContext(ftphandle *ctl)
{
    if (ctl->tlsContext)
        return true;
    OPENSSL_init_ssl(0, nullptr);
    SSL_CTX *ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) {
        logTlsError("SSL_CTX_new");
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(ctx);
    // With SSL_VERIFY_PEER and no callback, a client handshake fails by itself when the
    // certificate chain or the name does not check out.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT);
    ctl->tlsContext = ctx;
    return true;
}

} // namespace

namespace FtpInternal {

// Returns a count below len when a wait gives up or a write fails, so callers compare the result
// with the length they passed.
int socketWrite(ftphandle *h, const char *data, int len, bool tls)
{
    int done = 0;
    while (done < len) {
        if (waitSocket(h, true) <= 0)
            return done;
        int n;
        if (tls && h->tlsSession) {
            SigpipeGuard guard;
            n = SSL_write(h->tlsSession, data + done, len - done);
            if (n <= 0) {
                logTlsError("SSL_write");
                return done;
            }
        } else {
            // Never blocking: a peer that stops reading must meet the wait's bounds.
            n = int(
                ::send(h->socketFd, data + done, size_t(len - done), MSG_NOSIGNAL | MSG_DONTWAIT));
            if (n < 0) {
                // EAGAIN goes back to waitSocket instead of retrying at once, which keeps the
                // time-out and the stop flag in force.
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return done;
            }
        }
        done += n;
    }
    return done;
}

// Makes no wait of its own through waitSocket; ftpRead does that before calling. The result is the
// byte count, 0 at the end of the stream and -1 on an error.
int socketRead(ftphandle *h, char *data, int len, bool tls)
{
    if (tls && h->tlsSession) {
        SigpipeGuard guard;
        const int n = SSL_read(h->tlsSession, data, len);
        if (n > 0)
            return n;
        const int error = SSL_get_error(h->tlsSession, n);
        // This is the peer's close_notify, an orderly end. A TLS connection that breaks off
        // without it returns -1, so a cut-off download is not taken for a complete one.
        if (error == SSL_ERROR_ZERO_RETURN)
            return 0;
        logTlsError("SSL_read");
        return -1;
    }
    for (;;) {
        const int n = int(::recv(h->socketFd, data, size_t(len), 0));
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

int startTls(ftphandle *h, ftphandle *ctl)
{
    if (!ensureContext(ctl))
        return 0;
    SSL *ssl = SSL_new(ctl->tlsContext);
    if (!ssl) {
        logTlsError("SSL_new");
        return 0;
    }
    // The server name is checked against the certificate: the host as given to
    // Connect, either a DNS name or an IP address.
    in_addr ip{};
    // An IP address is matched against the certificate's address entries and sends no server name,
    // because SNI carries DNS names only.
    if (::inet_pton(AF_INET, ctl->hostName.c_str(), &ip) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), ctl->hostName.c_str());
    } else {
        SSL_set1_host(ssl, ctl->hostName.c_str());
        SSL_set_tlsext_host_name(ssl, ctl->hostName.c_str());
    }
    if (h != ctl && ctl->tlsSession) {
        // Servers commonly insist that data connections resume a session of theirs;
        // a TLS 1.3 ticket serves once, so the last data connection's session is kept.
        SSL_SESSION *session = ctl->resumeSession;
        // Either branch leaves one reference owned here. SSL_set_session takes its own, so the
        // free below releases only ours.
        if (session)
            SSL_SESSION_up_ref(session);
        else
            session = SSL_get1_session(ctl->tlsSession);
        if (session) {
            SSL_set_session(ssl, session);
            SSL_SESSION_free(session);
        }
    }
    // SSL_set_fd does not hand over the socket: SSL_free leaves it open and the handle's owner
    // still has to close it.
    SSL_set_fd(ssl, h->socketFd);
    int r;
    {
        SigpipeGuard guard;
        r = SSL_connect(ssl);
    }
    if (r != 1) {
        logTlsError("SSL_connect");
        // Tells a rejected certificate from other handshake failures, so the user sees the
        // verification reason where there is one.
        const long verify = SSL_get_verify_result(ssl);
        if (verify != X509_V_OK)
            setResponse(ctl, X509_verify_cert_error_string(verify));
        else
            setResponse(ctl, "TLS handshake failed\n");
        SSL_free(ssl);
        return 0;
    }
    // The previous session is replaced only after the new handshake succeeded.
    if (h->tlsSession)
        SSL_free(h->tlsSession);
    h->tlsSession = ssl;
    return 1;
}

// Must run before the data session is freed. The reference taken here passes to the control
// handle, which drops it on the next replacement or in freeTls.
void keepDataSession(ftphandle *data, ftphandle *ctl)
{
    if (!data->tlsSession || !ctl)
        return;
    SSL_SESSION *session = SSL_get1_session(data->tlsSession);
    if (!session)
        return;
    if (ctl->resumeSession)
        SSL_SESSION_free(ctl->resumeSession);
    ctl->resumeSession = session;
}

// Leaves the context in place; freeTlsContext releases that as well.
void freeTls(ftphandle *h)
{
    if (h->resumeSession) {
        SSL_SESSION_free(h->resumeSession);
        h->resumeSession = nullptr;
    }
    if (h->tlsSession) {
        SSL_free(h->tlsSession);
        h->tlsSession = nullptr;
    }
    h->controlProtected = 0;
}

void freeTlsContext(ftphandle *h)
{
    freeTls(h);
    if (h->tlsContext) {
        SSL_CTX_free(h->tlsContext);
        h->tlsContext = nullptr;
    }
}

} // namespace FtpInternal

int ftplib::NegotiateEncryption()
{
    ftphandle *ctl = mp_ftphandle;
    if (!sendCommand("AUTH TLS", '2', ctl))
        return 0;
    // The reply to AUTH TLS arrives in the clear and has to be read before the handshake starts on
    // the same socket. The control handle plays both roles here.
    if (!startTls(ctl, ctl))
        return 0;
    ctl->controlProtected = 1;
    if (ctl->certificateCallback) {
        X509 *cert = SSL_get1_peer_certificate(ctl->tlsSession);
        const bool accepted = cert && ctl->certificateCallback(ctl->callbackArg, cert);
        // Drops the reference taken above, so a callback that wants to keep the certificate needs
        // one of its own. A null certificate is accepted here and counts as refused.
        X509_free(cert);
        if (!accepted) {
            setResponse(ctl, "server certificate refused\n");
            return 0;
        }
    }
    return 1;
}

int ftplib::SetDataEncryption(dataencryption enc)
{
    ftphandle *ctl = mp_ftphandle;
    if (!ctl->controlProtected)
        return 0;
    if (enc != clearData && enc != privateData)
        return 0;
    // RFC 4217 wants PBSZ before PROT; with TLS the buffer size is always 0.
    if (!sendCommand("PBSZ 0", '2', ctl))
        return 0;
    ctl->dataProtected = enc == privateData ? 1 : 0;
    return sendCommand(enc == privateData ? "PROT P" : "PROT C", '2', ctl);
}
