/*
 * Opens data connections, moves files and listings over them and closes them again. FtpXfer runs a
 * whole transfer: it opens the local file, lets dataAccess send TYPE and the transfer command over
 * a passive or active connection, pumps blocks through ftpRead or ftpWrite, and ends with
 * ftpClose. The Raw methods offer the same steps singly. A data handle points back to its control
 * handle and gathers errors in its failed flag, which ftpClose combines with the server's final
 * reply. That reply has to be read before the next command, or later replies would be matched to
 * the wrong commands. Fxp instead makes two servers connect to each other, and no file data passes
 * through here.
 */
#include "network/ftplib.h"
#include "network/ftplibHandle.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace FtpInternal;

namespace {

bool setDataSocketOptions(int fd, ftphandle *ctl)
{
    const int on = 1;
    // With lingering off, close returns at once while the system still delivers what was queued.
    const linger off{0, 0};
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0
        || ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off) < 0) {
        reportError("setsockopt", ctl);
        return false;
    }
    return true;
}

// The caller owns the handle, normally until ftpClose deletes it. Settings are copied, so changing
// them on the control handle does not affect an open transfer. A line buffer exists only in ASCII
// mode, and ftpRead and ftpWrite choose their path by testing for it.
ftphandle *newDataHandle(ftphandle *ctl, int fd, int dir, ftplib::transfermode mode)
{
    auto *h = new ftphandle;
    h->socketFd = fd;
    h->direction = dir;
    if (mode == ftplib::ascii) {
        h->lineBuffer = new char[BufferSize];
        h->putPos = h->getPos = h->lineBuffer;
        h->roomLeft = BufferSize;
    }
    h->controlHandle = ctl;
    h->connectionMode = ctl->connectionMode;
    h->idleTimeMs = ctl->idleTimeMs;
    h->callbackArg = ctl->callbackArg;
    h->callbackInterval = ctl->callbackInterval;
    if (ctl->idleTimeMs)
        h->idleCallback = ctl->idleCallback;
    // An interval of 0 switches progress reports off, even when a callback is set.
    if (ctl->callbackInterval)
        h->transferCallback = ctl->transferCallback;
    h->connectTimeoutMs = ctl->connectTimeoutMs;
    h->timeoutMs = ctl->timeoutMs;
    h->stop = ctl->stop;
    return h;
}

bool checkDirectionAndMode(ftphandle *ctl, int dir, ftplib::transfermode mode)
{
    char text[ResponseSize];
    if (dir != Read && dir != Write) {
        std::snprintf(text, sizeof text, "Invalid direction %d\n", dir);
        setResponse(ctl, text);
        return false;
    }
    if (mode != ftplib::ascii && mode != ftplib::image) {
        std::snprintf(text, sizeof text, "Invalid mode %c\n", char(mode));
        setResponse(ctl, text);
        return false;
    }
    return true;
}

// The PASV reply's address, corrected to the control peer when asked to.
bool passiveAddress(ftphandle *ctl, sockaddr_in &sin)
{
    if (!sendCommand("PASV", '2', ctl))
        return false;
    unsigned char a[4];
    int port = 0;
    if (!ftplib::ParsePassiveReply(ctl->lastResponse, a, &port))
        return false;
    sin = sockaddr_in{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(uint16_t(port));
    std::memcpy(&sin.sin_addr, a, 4);
    // With the correction on, only the port is taken from the reply. The address is the one the
    // control connection already reaches, which also helps with servers that announce an internal
    // address.
    if (ctl->correctPassiveAddress) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(ctl->socketFd, reinterpret_cast<sockaddr *>(&peer), &len) < 0) {
            reportError("getpeername", ctl);
            closeSocket(ctl);
            return false;
        }
        sin.sin_addr = peer.sin_addr;
    }
    return true;
}

// REST applies to the command right after it, so both open functions send it last before the
// transfer command. The server answers with a 3xx code because it waits for that command. An
// offset of 0 or less sends nothing.
bool sendRestart(ftphandle *ctl)
{
    if (ctl->restartOffset <= 0)
        return true;
    char line[64];
    std::snprintf(line, sizeof line, "REST %lld", static_cast<long long>(ctl->restartOffset));
    return sendCommand(line, '3', ctl);
}

int openPassive(ftphandle *ctl, ftphandle **out, ftplib::transfermode mode, int dir,
                const std::string &cmd)
{
    if (!checkDirectionAndMode(ctl, dir, mode))
        return 0;
    sockaddr_in sin{};
    if (!passiveAddress(ctl, sin) || !sendRestart(ctl))
        return 0;
    // Written by hand rather than with sendCommand, which would wait for the reply at once. A
    // server may hold back its 1xx reply until the data connection stands, so the connect has to
    // come between the command and readresp.
    const std::string line = cmd + "\r\n";
    if (socketWrite(ctl, line.data(), int(line.size()), ctl->controlProtected)
        != int(line.size())) {
        reportError("write", ctl);
        return 0;
    }
    if (ctl->logCallback)
        ctl->logCallback(line.c_str(), ctl->callbackArg, false);
    const int fd = connectSocket(&sin, ctl->connectTimeoutMs, ctl);
    if (fd < 0)
        return 0;
    if (!setDataSocketOptions(fd, ctl) || !readresp('1', ctl)) {
        ::close(fd);
        return 0;
    }
    *out = newDataHandle(ctl, fd, dir, mode);
    return 1;
}

int acceptConnection(int listenFd, ftphandle *ctl, int *dataFd)
{
    // Watches the control connection too: a server that can't connect back says so there, and the
    // wait need not run its full second.
    pollfd p[2] = {{listenFd, POLLIN, 0}, {ctl->socketFd, POLLIN, 0}};
    int r;
    do {
        r = ::poll(p, 2, ActiveAcceptWaitMs);
    } while (r < 0 && errno == EINTR);
    if (r == 0) {
        setResponse(ctl, "timed out waiting for connection");
        return 0;
    }
    if (r < 0) {
        setResponse(ctl, std::strerror(errno));
        return 0;
    }
    if (p[0].revents & POLLIN) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            setResponse(ctl, std::strerror(errno));
            return 0;
        }
        setIoTimeout(fd, ctl->timeoutMs);
        *dataFd = fd;
        return 1;
    }
    // Only the control connection has something to read, so no data connection came. Reading the
    // reply puts the server's reason into the reply text; the result is 0 whatever its first
    // digit.
    readresp('2', ctl);
    return 0;
}

int openActive(ftphandle *ctl, ftphandle **out, ftplib::transfermode mode, int dir,
               const std::string &cmd)
{
    if (!checkDirectionAndMode(ctl, dir, mode))
        return 0;
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    // The control connection's local address is one this server can already reach, so the
    // listening socket is bound to it and announced in PORT.
    if (::getsockname(ctl->socketFd, reinterpret_cast<sockaddr *>(&sin), &len) < 0) {
        reportError("getsockname", ctl);
        return 0;
    }
    const int listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        reportError("socket", ctl);
        return 0;
    }
    // Port 0 lets the system pick a free one; getsockname reads the choice back after the bind.
    sin.sin_port = 0;
    len = sizeof sin;
    bool ok = setDataSocketOptions(listenFd, ctl);
    if (ok && ::bind(listenFd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) < 0) {
        reportError("bind", ctl);
        ok = false;
    }
    if (ok && ::listen(listenFd, 1) < 0) {
        reportError("listen", ctl);
        ok = false;
    }
    if (ok && ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&sin), &len) < 0) {
        reportError("getsockname", ctl);
        ok = false;
    }
    if (ok) {
        const unsigned char *a = reinterpret_cast<const unsigned char *>(&sin.sin_addr);
        const unsigned port = ntohs(sin.sin_port);
        char line[64];
        // The port goes out as high and low byte: 50000 becomes 195,80, since 195 * 256 + 80 =
        // 50000. The socket already listens at this point, so the server may connect as soon as it
        // has the transfer command.
        std::snprintf(line, sizeof line, "PORT %hhu,%hhu,%hhu,%hhu,%hhu,%hhu", a[0], a[1], a[2],
                      a[3], static_cast<unsigned char>(port >> 8),
                      static_cast<unsigned char>(port & 0xff));
        // The order matters and the first refusal ends the chain: PORT, then REST, then the
        // transfer command.
        ok = sendCommand(line, '2', ctl) && sendRestart(ctl) && sendCommand(cmd.c_str(), '1', ctl);
    }
    int dataFd = -1;
    if (ok)
        ok = acceptConnection(listenFd, ctl, &dataFd);
    ::close(listenFd);
    if (!ok)
        return 0;
    *out = newDataHandle(ctl, dataFd, dir, mode);
    return 1;
}

int dataAccess(const char *path, ftplib::accesstype type, ftplib::transfermode mode, ftphandle *ctl,
               ftphandle **out)
{
    char text[ResponseSize];
    *out = nullptr;
    // Relies on the order of accesstype: the two listings come before download and may go without
    // a path, everything from download on needs one.
    if (!path && type >= ftplib::download) {
        setResponse(ctl, "Missing path argument for file transfer\n");
        return 0;
    }
    const char *verb = nullptr;
    int dir = Read;
    switch (type) {
    case ftplib::listNames:
        verb = "NLST";
        break;
    case ftplib::listLong:
        verb = "LIST -aL";
        break;
    case ftplib::download:
    case ftplib::downloadFromOffset:
        verb = "RETR";
        break;
    case ftplib::upload:
    case ftplib::uploadFromOffset:
        verb = "STOR";
        dir = Write;
        break;
    default:
        std::snprintf(text, sizeof text, "Invalid open type %d\n", int(type));
        setResponse(ctl, text);
        return 0;
    }
    std::string cmd(verb);
    if (path) {
        cmd += ' ';
        cmd += path;
    }
    // A line end inside the path would start a second command on the control connection. The check
    // comes before TYPE, so a refused path sends nothing.
    if (!isSafeCommand(cmd.c_str())) {
        setResponse(ctl, "command refused: too long or holds a line end\n");
        return 0;
    }
    const char typeLine[] = {'T', 'Y', 'P', 'E', ' ', char(mode), '\0'};
    if (!sendCommand(typeLine, '2', ctl))
        return 0;
    const int opened = ctl->connectionMode == ftplib::active
                           ? openActive(ctl, out, mode, dir, cmd)
                           : openPassive(ctl, out, mode, dir, cmd);
    if (!opened)
        return 0;
    // The handshake follows the server's 1xx reply, on a data connection that is already open.
    if (ctl->dataProtected) {
        if (!startTls(*out, ctl)) {
            (*out)->failed = true;
            ftphandle *data = *out;
            *out = nullptr;
            // Closing the data connection first lets the server finish the command; its final
            // reply is then read, so that the next command doesn't receive it.
            closeSocket(data);
            delete[] data->lineBuffer;
            delete data;
            readresp('2', ctl);
            return 0;
        }
        (*out)->dataProtected = 1;
    }
    return 1;
}

// Counts moved bytes and asks the progress callback; false when it stopped the transfer.
bool account(ftphandle *h, int n)
{
    h->bytesTransferred += n;
    if (!h->transferCallback || !h->callbackInterval)
        return true;
    h->bytesSinceCallback += n;
    // The count must exceed the interval. With an interval of 4096 and blocks of 2048, the sums
    // 2048 and 4096 pass silently and 6144 calls back. The counter then restarts at 0 without
    // carrying over the excess.
    if (h->bytesSinceCallback > h->callbackInterval) {
        if (!h->transferCallback(h->bytesTransferred, h->callbackArg)) {
            h->failed = true;
            return false;
        }
        h->bytesSinceCallback = 0;
    }
    return true;
}

// Sends the first used bytes of the line buffer and resets used to 0 for the caller. The which
// number only tells the call sites apart in the log.
bool flushLine(ftphandle *h, int &used, int which)
{
    const bool tls = h->dataProtected;
    const int w = socketWrite(h, h->lineBuffer, used, tls);
    if (w != used) {
        qWarning("write(%d) returned %d, errno = %d", which, w, errno);
        h->failed = true;
        return false;
    }
    used = 0;
    return true;
}

// ASCII upload: every LF not preceded by CR goes out as CR LF.
int writeline(const char *buf, int len, ftphandle *h)
{
    int used = 0;
    // Carries the last byte over from the previous call, so a CR LF split between two blocks is
    // not doubled: "a\r" followed by "\nb" goes out as "a\r\nb".
    char prev = h->lastWritten;
    for (int i = 0; i < len; ++i) {
        const char c = buf[i];
        if (c == '\n' && prev != '\r') {
            h->lineBuffer[used++] = '\r';
            // One input byte can add two output bytes, so the buffer is tested after each of them.
            // "a\nb", 3 bytes, leaves as 4.
            if (used == BufferSize && !flushLine(h, used, 1))
                return -1;
        }
        h->lineBuffer[used++] = c;
        if (used == BufferSize && !flushLine(h, used, 2))
            return -1;
        prev = c;
    }
    if (used > 0 && !flushLine(h, used, 3))
        return -1;
    // Returns the input length, not the larger number of bytes sent. Callers compare it with what
    // they passed, and progress counts bytes of the source.
    h->lastWritten = prev;
    return len;
}

// Returns 0 both at the end and on failure. The difference shows in the failed flag and thus in
// the result of ftpClose, so a caller can't judge a transfer by the last read alone.
int ftpRead(void *buf, int max, ftphandle *h)
{
    if (h->direction != Read)
        return 0;
    int n;
    if (h->lineBuffer) {
        n = readline(static_cast<char *>(buf), max, h);
        // readline also gives -1 at a normal end of data, so this branch does not mark the
        // transfer as failed.
        if (n < 0)
            return 0;
    } else {
        const int ready = waitSocket(h, false);
        if (ready <= 0) {
            h->failed = true;
            return 0;
        }
        n = socketRead(h, static_cast<char *>(buf), max, h->dataProtected);
        if (n < 0) {
            h->failed = true;
            return 0;
        }
    }
    // When the progress callback stops the transfer, the block just read is reported as 0 bytes
    // and the reading loop ends.
    if (n > 0 && !account(h, n))
        return 0;
    return n;
}

int ftpWrite(const void *buf, int len, ftphandle *h)
{
    if (h->direction != Write)
        return 0;
    int n;
    if (h->lineBuffer) {
        n = writeline(static_cast<const char *>(buf), len, h);
        if (n < 0)
            return 0;
    } else {
        n = socketWrite(h, static_cast<const char *>(buf), len, h->dataProtected);
        // A partial image write still returns its count, but the flag makes the closing step fail.
        if (n < len)
            h->failed = true;
    }
    if (n > 0 && !account(h, n))
        return 0;
    return n;
}

// Deletes the handle and reads the final reply of the transfer command. It succeeds only when that
// reply is positive and nothing failed on the data connection. Null or a control handle is refused
// untouched.
int ftpClose(ftphandle *h)
{
    if (!h || (h->direction != Read && h->direction != Write))
        return 0;
    // Sends our close_notify without waiting for the peer's, which tells the other end that the
    // data is complete rather than cut off.
    if (h->tlsSession)
        SSL_shutdown(h->tlsSession);
    if (h->direction == Write && h->socketFd >= 0) {
        // Closing with unread bytes (a TLS 1.3 session ticket, say) would reset the
        // connection and the server would count the upload as failed: end our side,
        // then read to the server's end.
        // Through TLS, so that a new session ticket is taken in for the next resumption.
        if (!h->tlsSession)
            ::shutdown(h->socketFd, SHUT_WR);
        // The drain as a whole is bounded: a peer that drips bytes must not hold it.
        char sink[512];
        pollfd p{h->socketFd, POLLIN, 0};
        const Clock::time_point drainEnd = Clock::now() + std::chrono::milliseconds(DrainWaitMs);
        for (;;) {
            // The time left is the shorter of the drain's own 2000 ms and what remains of the
            // running step. With 700 ms left of the step, the loop gives up after 700.
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::min(drainEnd, h->controlHandle ? h->controlHandle->deadline : drainEnd)
                      - Clock::now())
                      .count();
            if (left <= 0 || stopRequested(h)
                || ::poll(&p, 1, int(std::min<long long>(left, StopSliceMs))) < 0)
                break;
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int n = h->tlsSession ? SSL_read(h->tlsSession, sink, sizeof sink)
                                        : int(::recv(h->socketFd, sink, sizeof sink, 0));
            if (n <= 0)
                break;
        }
    }
    if (h->tlsSession) {
        // Comes after the drain, which may have brought a newer ticket, and before SSL_free, which
        // drops the session.
        keepDataSession(h, h->controlHandle);
        SSL_free(h->tlsSession);
        h->tlsSession = nullptr;
    }
    // The server may wait for the data connection to close before it sends the final reply, so the
    // socket is closed before readresp.
    closeSocket(h);
    delete[] h->lineBuffer;
    // Both values are copied out because the handle is deleted before the reply is read. The reply
    // is read even after a failure, to keep commands and replies paired.
    ftphandle *ctl = h->controlHandle;
    const bool failed = h->failed;
    delete h;
    const int reply = ctl ? readresp('2', ctl) : 1;
    return reply && !failed ? 1 : 0;
}

} // namespace

// Takes the six numbers after the first opening parenthesis and ignores whatever follows the
// sixth. The last two form the port: 195 and 80 give 195 * 256 + 80 = 50000. The outputs are
// written only once all six are valid. A null reply returns 0.
int ftplib::ParsePassiveReply(const char *reply, unsigned char address[4], int *port)
{
    const char *s = reply ? std::strchr(reply, '(') : nullptr;
    if (!s)
        return 0;
    ++s;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(*s)))
            return 0;
        int n = 0;
        int digits = 0;
        // Stopping at four digits keeps n at 9999 or less, so a long run of digits can't overflow
        // and still fails the 255 test or the comma test.
        while (std::isdigit(static_cast<unsigned char>(*s)) && digits < 4) {
            n = n * 10 + (*s++ - '0');
            ++digits;
        }
        if (n > 255)
            return 0;
        v[i] = n;
        if (i < 5 && *s++ != ',')
            return 0;
    }
    for (int i = 0; i < 4; ++i)
        address[i] = static_cast<unsigned char>(v[i]);
    *port = v[4] * 256 + v[5];
    return 1;
}

int ftplib::FtpXfer(const char *localfile, const char *path, accesstype type, transfermode mode)
{
    m_listingTruncated = false;
    // The data connection, the data and the final reply are one step.
    const StepDeadline step(mp_ftphandle, mp_ftphandle->transferTimeoutMs);
    const bool uploading = type == upload || type == uploadFromOffset;
    FILE *local = uploading ? stdin : stdout;
    if (localfile) {
        // Appending keeps the part already fetched when a download resumes. The offset is not
        // compared with the file's length; that is up to the caller.
        const char *how = uploading ? "rb" : type == downloadFromOffset ? "ab" : "wb";
        local = std::fopen(localfile, how);
        if (!local) {
            setResponse(mp_ftphandle, std::strerror(errno));
            return 0;
        }
        // Skips what the server already has, so the first byte sent is the one REST names.
        // Standard input is not moved.
        if (type == uploadFromOffset
            && ::fseeko(local, off_t(mp_ftphandle->restartOffset), SEEK_SET) != 0) {
            setResponse(mp_ftphandle, std::strerror(errno));
            std::fclose(local);
            return 0;
        }
    }
    ftphandle *data = nullptr;
    if (!dataAccess(path, type, mode, mp_ftphandle, &data)) {
        if (localfile)
            std::fclose(local);
        return 0;
    }

    std::vector<char> buffer(BufferSize);
    bool ok = true;
    if (uploading) {
        size_t l;
        while ((l = std::fread(buffer.data(), 1, buffer.size(), local)) > 0) {
            const int c = ftpWrite(buffer.data(), int(l), data);
            if (c < int(l)) {
                if (!data->failed || c > 0)
                    qWarning("short write: passed %d, wrote %d", int(l), c);
                ok = false;
                break;
            }
        }
        // fread returns 0 at the end of the file as well as on an error; only ferror tells them
        // apart.
        if (std::ferror(local)) {
            qWarning("localfile read: %s", std::strerror(errno));
            ok = false;
        }
    } else {
        const bool listing = type == listNames || type == listLong;
        int64_t written = 0;
        int l;
        while ((l = ftpRead(buffer.data(), int(buffer.size()), data)) > 0) {
            // Fills the output exactly to the limit. With 4194000 bytes written and 500 more read,
            // 304 are still stored and the rest is dropped. A listing of exactly 4194304 bytes is
            // complete, not truncated.
            if (listing && written + l > MaxListingBytes) {
                std::fwrite(buffer.data(), 1, size_t(MaxListingBytes - written), local);
                m_listingTruncated = true;
                ok = false;
                break;
            }
            if (std::fwrite(buffer.data(), 1, size_t(l), local) != size_t(l)) {
                reportError("localfile write");
                ok = false;
                break;
            }
            written += l;
        }
    }
    // Buffered output may meet a full disk only here or in fclose, so both results count. Standard
    // output is flushed but stays open.
    if (std::fflush(local) != 0)
        ok = false;
    if (localfile && std::fclose(local) != 0)
        ok = false;
    // Runs after a local error too, because it frees the data handle and takes the final reply off
    // the control connection.
    const int closed = ftpClose(data);
    return closed && ok ? 1 : 0;
}

int ftplib::Nlst(const char *outputfile, const char *path)
{
    // An offset left by an earlier Get or Put would otherwise send REST ahead of the listing.
    mp_ftphandle->restartOffset = 0;
    return FtpXfer(outputfile, path, listNames, ascii);
}

int ftplib::Dir(const char *outputfile, const char *path)
{
    mp_ftphandle->restartOffset = 0;
    return FtpXfer(outputfile, path, listLong, ascii);
}

int ftplib::Get(const char *outputfile, const char *path, transfermode mode, int64_t offset)
{
    mp_ftphandle->restartOffset = offset;
    return FtpXfer(outputfile, path, offset == 0 ? download : downloadFromOffset, mode);
}

int ftplib::Put(const char *inputfile, const char *path, transfermode mode, int64_t offset)
{
    mp_ftphandle->restartOffset = offset;
    return FtpXfer(inputfile, path, offset == 0 ? upload : uploadFromOffset, mode);
}

// The caller owns the result and must pass it to RawClose, which reads the transfer's final reply.
// Other commands on the control connection have to wait until then. Null means failure, with the
// reason in the reply text.
ftphandle *ftplib::RawOpen(const char *path, accesstype type, transfermode mode)
{
    ftphandle *data = nullptr;
    return dataAccess(path, type, mode, mp_ftphandle, &data) ? data : nullptr;
}

int ftplib::RawClose(ftphandle *handle)
{
    return ftpClose(handle);
}

int ftplib::RawWrite(void *buf, int len, ftphandle *handle)
{
    return handle ? ftpWrite(buf, len, handle) : 0;
}

int ftplib::RawRead(void *buf, int max, ftphandle *handle)
{
    return handle ? ftpRead(buf, max, handle) : 0;
}

int ftplib::Fxp(ftplib *src, ftplib *dst, const char *pathSrc, const char *pathDst,
                transfermode mode, fxpmethod method)
{
    if (!src || !dst || !pathSrc || !pathDst)
        return 0;
    const std::string retr = std::string("RETR ") + pathSrc;
    const std::string stor = std::string("STOR ") + pathDst;
    // Both commands are checked before either server receives anything, so a bad path leaves both
    // connections as they were.
    if (!isSafeCommand(retr.c_str()) || !isSafeCommand(stor.c_str()))
        return 0;
    ftphandle *s = src->mp_ftphandle;
    ftphandle *d = dst->mp_ftphandle;
    const char typeLine[] = {'T', 'Y', 'P', 'E', ' ', char(mode), '\0'};
    if (!sendCommand(typeLine, '2', d) || !sendCommand(typeLine, '2', s))
        return -1;

    // The passive side listens and gives its address; the active side receives that address in
    // PORT and connects to it.
    ftphandle *passiveSide = method == destinationPassive ? d : s;
    ftphandle *activeSide = method == destinationPassive ? s : d;
    sockaddr_in sin{};
    if (!passiveAddress(passiveSide, sin))
        return -1;
    const unsigned char *a = reinterpret_cast<const unsigned char *>(&sin.sin_addr);
    const unsigned port = ntohs(sin.sin_port);
    char line[64];
    std::snprintf(line, sizeof line, "PORT %d,%d,%d,%d,%d,%d", a[0], a[1], a[2], a[3],
                  int(port >> 8), int(port & 0xff));
    if (!sendCommand(line, '2', activeSide))
        return -1;

    // The side that connects goes first, then the side that accepts.
    const std::string &first = method == destinationPassive ? retr : stor;
    const std::string &second = method == destinationPassive ? stor : retr;
    if (!sendCommand(first.c_str(), '1', activeSide))
        return 0;
    if (!sendCommand(second.c_str(), '1', passiveSide)) {
        sendCommand("PASV", '2', passiveSide); // drops the other server's pending connection
        // The active server's transfer command is still open, so its failure reply is read here to
        // keep that connection in step.
        readresp('4', activeSide);
        return 0;
    }
    // Both replies are read before the results are combined. A single && expression would skip the
    // second read after a failure and leave that reply for the next command.
    const int a1 = readresp('2', s);
    const int a2 = readresp('2', d);
    return a1 && a2 ? 1 : 0;
}
