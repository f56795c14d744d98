#include "network/ftplib.h"
#include "network/ftplibHandle.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>

using namespace FtpInternal;

namespace FtpInternal {

void setResponse(ftphandle *h, const char *text)
{
    if (!h)
        return;
    std::snprintf(h->lastResponse, sizeof h->lastResponse, "%s", text);
}

void reportError(const char *step, ftphandle *h)
{
    const int code = errno;
    qWarning("%s: %s", step, std::strerror(code));
    if (h)
        setResponse(h, std::strerror(code));
}

namespace {

int remainingMs(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return INT_MAX;
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : int(std::min<long long>(left.count(), INT_MAX));
}

} // namespace

StepDeadline::StepDeadline(ftphandle *ctl, int ms)
    : m_ctl(ctl)
    , m_saved(ctl->deadline)
{
    if (ms > 0)
        ctl->deadline = std::min(ctl->deadline, Clock::now() + std::chrono::milliseconds(ms));
}

StepDeadline::~StepDeadline()
{
    m_ctl->deadline = m_saved;
}

int remainingStepMs(const ftphandle *ctl, int capMs)
{
    const int left = remainingMs(ctl->deadline);
    return capMs > 0 ? std::min(left, capMs) : left;
}

bool stopRequested(const ftphandle *h)
{
    return h->stop && h->stop->load();
}

int waitSocket(ftphandle *h, bool forWrite)
{
    ftphandle *ctl = h->controlHandle ? h->controlHandle : h;
    // The wait ends at the step's deadline or after the time-out, whichever comes first.
    const int bound = remainingStepMs(ctl, h->timeoutMs);
    const Clock::time_point deadline = bound == INT_MAX
                                           ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::milliseconds(bound);
    const bool idle = h->idleCallback && h->idleTimeMs > 0;
    Clock::time_point nextIdle = Clock::now() + std::chrono::milliseconds(h->idleTimeMs);
    for (;;) {
        if (stopRequested(h)) {
            setResponse(ctl, "stopped\n");
            return 0;
        }
        int slice = remainingMs(deadline);
        if (slice == 0) {
            // What already arrived still counts; nothing more is waited for.
            pollfd last{h->socketFd, short(forWrite ? POLLOUT : POLLIN), 0};
            if (::poll(&last, 1, 0) > 0)
                return 1;
            setResponse(ctl, "timed out waiting for the server\n");
            return 0;
        }
        if (idle)
            slice = std::min(slice, std::max(remainingMs(nextIdle), 1));
        if (h->stop)
            slice = std::min(slice, StopSliceMs);
        if (slice == INT_MAX)
            slice = -1;
        pollfd p{h->socketFd, short(forWrite ? POLLOUT : POLLIN), 0};
        const int r = ::poll(&p, 1, slice);
        if (r > 0)
            return 1; // readiness, hang-up or error: the read or write tells which
        if (r < 0) {
            if (errno == EINTR)
                continue;
            reportError("select", ctl);
            return -1;
        }
        if (idle && remainingMs(nextIdle) == 0) {
            if (!h->idleCallback(h->callbackArg))
                return 0;
            nextIdle = Clock::now() + std::chrono::milliseconds(h->idleTimeMs);
        }
    }
}

int connectSocket(const void *sockaddrIn, int timeoutMs, ftphandle *report)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reportError("socket", report);
        return -1;
    }
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) {
        reportError("setsockopt", report);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, static_cast<const sockaddr *>(sockaddrIn), sizeof(sockaddr_in));
    if (r < 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        const int bound = report ? remainingStepMs(report, timeoutMs) : timeoutMs;
        const Clock::time_point deadline = bound > 0 && bound != INT_MAX
                                               ? Clock::now() + std::chrono::milliseconds(bound)
                                               : Clock::time_point::max();
        for (;;) {
            if (report && stopRequested(report)) {
                r = 0;
                break;
            }
            int slice = remainingMs(deadline);
            if (slice == 0) {
                r = 0;
                break;
            }
            slice = std::min(slice, StopSliceMs);
            r = ::poll(&p, 1, slice);
            if (r > 0 || (r < 0 && errno != EINTR))
                break;
        }
        if (r == 0) {
            errno = ETIMEDOUT;
            r = -1;
        } else if (r > 0) {
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            errno = error;
            r = error ? -1 : 0;
        }
    }
    if (r < 0) {
        reportError("connect", report);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags);
    if (report)
        setIoTimeout(fd, report->timeoutMs);
    return fd;
}

void setIoTimeout(int fd, int ms)
{
    // A backstop for the blocking calls inside a TLS read or write and for a send
    // larger than the free buffer: no single call outlasts the time-out.
    if (ms <= 0)
        return;
    const timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void closeSocket(ftphandle *h)
{
    if (h->socketFd < 0)
        return;
    ::shutdown(h->socketFd, SHUT_RDWR);
    ::close(h->socketFd);
    h->socketFd = -1;
}

int readline(char *buf, int max, ftphandle *h)
{
    if (h->direction != Control && h->direction != Read)
        return -1;
    if (max < 2)
        return -1;
    int total = 0;
    int room = max - 1;
    bool closed = false;
    bool overlong = false;
    int dropped = 0;
    for (;;) {
        if (h->bytesAvailable > 0) {
            const int look = overlong ? h->bytesAvailable : std::min(h->bytesAvailable, room);
            const char *lf = static_cast<const char *>(std::memchr(h->getPos, '\n', look));
            const int n = lf ? int(lf - h->getPos) + 1 : look;
            if (!overlong) {
                std::memcpy(buf + total, h->getPos, n);
                total += n;
                room -= n;
            } else {
                dropped += n;
            }
            h->getPos += n;
            h->bytesAvailable -= n;
            if (lf) {
                if (overlong) {
                    buf[max - 1] = '\0';
                    return -2;
                }
                if (total >= 2 && buf[total - 2] == '\r') {
                    buf[total - 2] = '\n';
                    --total;
                }
                buf[total] = '\0';
                return total;
            }
            if (overlong && dropped > MaxLineBytes) {
                // A line without end: the reply has failed, whatever follows.
                buf[max - 1] = '\0';
                return -1;
            }
            if (room == 0) {
                if (h->direction == Read) { // data lines are handed out in pieces, nothing lost
                    buf[total] = '\0';
                    return total;
                }
                overlong = true; // a control reply: drop the rest of the line
                continue;
            }
        }
        if (closed)
            break;
        h->getPos = h->putPos = h->lineBuffer;
        h->roomLeft = BufferSize;
        h->bytesAvailable = 0;
        if (waitSocket(h, false) <= 0)
            return -1;
        const int got
            = socketRead(h, h->putPos, h->roomLeft,
                         h->controlProtected || (h->direction == Read && h->dataProtected));
        if (got < 0) {
            reportError("read");
            return -1;
        }
        if (got == 0) {
            closed = true;
            continue;
        }
        if (h->direction == Control && h->logCallback) {
            const std::string chunk(h->putPos, size_t(got));
            h->logCallback(chunk.c_str(), h->callbackArg, true);
        }
        h->putPos += got;
        h->bytesAvailable += got;
        h->roomLeft -= got;
    }
    if (overlong) {
        buf[max - 1] = '\0';
        return -2;
    }
    if (total == 0)
        return -1;
    buf[total] = '\0';
    return total;
}

int readresp(char c, ftphandle *ctl)
{
    int n = readline(ctl->lastResponse, ResponseSize, ctl);
    if (n == -1) {
        qWarning("Control socket read failed");
        ctl->lastResponse[0] = '\0';
        return 0;
    }
    bool overlong = n == -2;
    if (std::strlen(ctl->lastResponse) >= 4 && ctl->lastResponse[3] == '-') {
        const char marker[5]
            = {ctl->lastResponse[0], ctl->lastResponse[1], ctl->lastResponse[2], ' ', '\0'};
        int lines = 1;
        do {
            if (++lines > MaxReplyLines) {
                qWarning("reply of more than %d lines refused", MaxReplyLines);
                setResponse(ctl, "reply too long\n");
                return 0;
            }
            n = readline(ctl->lastResponse, ResponseSize, ctl);
            if (n == -1) { // closed or silent inside a multi-line reply
                qWarning("Control socket read failed");
                ctl->lastResponse[0] = '\0';
                return 0;
            }
            overlong = n == -2;
        } while (std::strncmp(ctl->lastResponse, marker, 4) != 0);
    }
    if (overlong) {
        ctl->lastResponse[0] = '\0';
        return 0;
    }
    return ctl->lastResponse[0] == c ? 1 : 0;
}

bool isSafeCommand(const char *cmd)
{
    const size_t len = std::strlen(cmd);
    return len <= size_t(MaxCommandLength) && !std::strpbrk(cmd, "\r\n");
}

int sendCommand(const char *cmd, char expected, ftphandle *ctl)
{
    if (ctl->direction != Control)
        return 0;
    if (ctl->socketFd < 0) {
        setResponse(ctl, "not connected\n");
        return 0;
    }
    if (!isSafeCommand(cmd)) {
        setResponse(ctl, "command refused: too long or holds a line end\n");
        return 0;
    }
    const StepDeadline step(ctl, ctl->commandTimeoutMs);
    std::string line(cmd);
    line += "\r\n";
    if (socketWrite(ctl, line.data(), int(line.size()), ctl->controlProtected)
        != int(line.size())) {
        reportError("write", ctl);
        return 0;
    }
    if (ctl->logCallback) {
        if (std::strncmp(cmd, "PASS", 4) == 0)
            ctl->logCallback("PASS ****\r\n", ctl->callbackArg, false);
        else
            ctl->logCallback(line.c_str(), ctl->callbackArg, false);
    }
    return readresp(expected, ctl);
}

} // namespace FtpInternal

namespace {

void resetHandle(ftphandle *h)
{
    h->direction = Control;
    h->controlHandle = nullptr;
    h->bytesTransferred = 0;
    h->bytesSinceCallback = 0;
    h->controlProtected = 0;
    h->dataProtected = 0;
    h->restartOffset = 0;
    h->putPos = h->getPos = h->lineBuffer;
    h->bytesAvailable = 0;
    h->roomLeft = BufferSize;
}

// "VERB arg" when it fits the argument limit of the verb's family.
bool formatCommand(std::string &out, const char *verb, const char *arg, int overhead)
{
    if (!arg || int(std::strlen(arg)) + overhead > 256)
        return false;
    out = std::string(verb) + ' ' + arg;
    return true;
}

} // namespace

ftplib::ftplib()
    : mp_ftphandle(new ftphandle)
{
    mp_ftphandle->lineBuffer = new char[BufferSize];
    resetHandle(mp_ftphandle);
}

ftplib::~ftplib()
{
    closeSocket(mp_ftphandle);
    freeTlsContext(mp_ftphandle);
    delete[] mp_ftphandle->lineBuffer;
    delete mp_ftphandle;
}

const char *ftplib::LastResponse() const
{
    if (!mp_ftphandle || mp_ftphandle->direction != Control)
        return nullptr;
    return mp_ftphandle->lastResponse;
}

const char *ftplib::GetResponse() const
{
    return mp_ftphandle->lastResponse;
}

int ftplib::Connect(const char *host)
{
    ftphandle *h = mp_ftphandle;
    closeSocket(h);
    freeTls(h);
    resetHandle(h);
    h->lastResponse[0] = '\0';
    if (!host)
        return 0;

    std::string hostPart(host);
    std::string service = "ftp";
    const size_t colon = hostPart.find(':');
    if (colon != std::string::npos) {
        service = hostPart.substr(colon + 1);
        hostPart.resize(colon);
    }
    const bool numericPort
        = !service.empty() && std::isdigit(static_cast<unsigned char>(service[0]));
    if (numericPort) {
        char *end = nullptr;
        const long port = std::strtol(service.c_str(), &end, 10);
        if (*end != '\0' || port < 1 || port > 65535) {
            qWarning("getservbyname: bad port %s", service.c_str());
            return 0;
        }
    }

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numericPort ? AI_NUMERICSERV : 0;
    addrinfo *found = nullptr;
    const int rc = ::getaddrinfo(hostPart.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        const char *step = rc == EAI_SERVICE ? "getservbyname" : "gethostbyname";
        qWarning("%s: %s", step, ::gai_strerror(rc));
        return 0;
    }
    // Connect and greeting are one step under the connect time-out: a peer that
    // accepts and then stays silent or drips its greeting must not hold the caller.
    const StepDeadline step(h, h->connectTimeoutMs);
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next)
        fd = connectSocket(a->ai_addr, h->connectTimeoutMs, h);
    ::freeaddrinfo(found);
    if (fd < 0) {
        // The reply text holds only what a server sent: callers read the greeting from it.
        h->lastResponse[0] = '\0';
        return 0;
    }

    h->socketFd = fd;
    h->hostName = hostPart;
    const int ok = readresp('2', h);
    if (!ok) {
        closeSocket(h);
        return 0;
    }
    return 1;
}

int ftplib::Login(const char *user, const char *pass)
{
    if (!user || !pass || std::strlen(user) > size_t(MaxCredentialLength)
        || std::strlen(pass) > size_t(MaxCredentialLength))
        return 0;
    const std::string userCommand = std::string("USER ") + user;
    if (!sendCommand(userCommand.c_str(), '3', mp_ftphandle))
        return mp_ftphandle->lastResponse[0] == '2' ? 1 : 0;
    const std::string passCommand = std::string("PASS ") + pass;
    return sendCommand(passCommand.c_str(), '2', mp_ftphandle);
}

int ftplib::Site(const char *cmd)
{
    std::string line;
    return formatCommand(line, "SITE", cmd, 7) ? sendCommand(line.c_str(), '2', mp_ftphandle) : 0;
}

int ftplib::Raw(const char *cmd)
{
    return cmd ? sendCommand(cmd, '2', mp_ftphandle) : 0;
}

int ftplib::SysType(char *buf, int max)
{
    if (!buf || max < 1 || !sendCommand("SYST", '2', mp_ftphandle))
        return 0;
    const char *s = mp_ftphandle->lastResponse + 4;
    int l = 0;
    while (l < max - 1 && s[l] && s[l] != ' ' && s[l] != '\n')
        ++l;
    std::memcpy(buf, s, size_t(l));
    buf[l] = '\0';
    return 1;
}

int ftplib::Mkdir(const char *path)
{
    std::string line;
    return formatCommand(line, "MKD", path, 6) ? sendCommand(line.c_str(), '2', mp_ftphandle) : 0;
}

int ftplib::Chdir(const char *path)
{
    std::string line;
    return formatCommand(line, "CWD", path, 6) ? sendCommand(line.c_str(), '2', mp_ftphandle) : 0;
}

int ftplib::Cdup()
{
    return sendCommand("CDUP", '2', mp_ftphandle);
}

int ftplib::Rmdir(const char *path)
{
    std::string line;
    return formatCommand(line, "RMD", path, 6) ? sendCommand(line.c_str(), '2', mp_ftphandle) : 0;
}

int ftplib::Pwd(char *path, int max)
{
    if (!path || max < 1 || !sendCommand("PWD", '2', mp_ftphandle))
        return 0;
    const char *open = std::strchr(mp_ftphandle->lastResponse, '"');
    if (!open)
        return 0;
    ++open;
    int l = 0;
    while (l < max - 1 && open[l] && open[l] != '"')
        ++l;
    std::memcpy(path, open, size_t(l));
    path[l] = '\0';
    return 1;
}

int ftplib::Size(const char *path, int64_t *size, transfermode mode)
{
    std::string line;
    if (!size || !formatCommand(line, "SIZE", path, 7))
        return 0;
    const char type[] = {'T', 'Y', 'P', 'E', ' ', char(mode), '\0'};
    if (!sendCommand(type, '2', mp_ftphandle) || !sendCommand(line.c_str(), '2', mp_ftphandle))
        return 0;
    // "213 <size>": digits only, and the value must fit.
    const char *s = mp_ftphandle->lastResponse;
    char *end = nullptr;
    std::strtol(s, &end, 10);
    if (end == s || *end != ' ')
        return 0;
    s = end + 1;
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return 0;
    errno = 0;
    const long long value = std::strtoll(s, &end, 10);
    if (errno == ERANGE || (*end != '\0' && *end != '\n' && *end != '\r' && *end != ' '))
        return 0;
    *size = value;
    return 1;
}

int ftplib::ModDate(const char *path, char *dt, int max)
{
    std::string line;
    if (!dt || max < 1 || !formatCommand(line, "MDTM", path, 7))
        return 0;
    if (!sendCommand(line.c_str(), '2', mp_ftphandle))
        return 0;
    std::snprintf(dt, size_t(max), "%s", mp_ftphandle->lastResponse + 4);
    return 1;
}

int ftplib::Rename(const char *src, const char *dst)
{
    std::string from, to;
    if (!formatCommand(from, "RNFR", src, 7) || !formatCommand(to, "RNTO", dst, 7))
        return 0;
    if (!sendCommand(from.c_str(), '3', mp_ftphandle))
        return 0;
    return sendCommand(to.c_str(), '2', mp_ftphandle);
}

int ftplib::Delete(const char *path)
{
    std::string line;
    return formatCommand(line, "DELE", path, 7) ? sendCommand(line.c_str(), '2', mp_ftphandle) : 0;
}

int ftplib::Quit()
{
    ftphandle *h = mp_ftphandle;
    if (h->direction != Control)
        return 0;
    if (h->socketFd < 0) {
        setResponse(h, "error: no anwser from server\n");
        return 0;
    }
    // After a failure the peer may no longer answer at all: QUIT never waits long.
    const StepDeadline step(h, h->quitTimeoutMs);
    const int ok = sendCommand("QUIT", '2', h);
    closeSocket(h);
    freeTls(h);
    return ok;
}

void ftplib::SetCallbackIdleFunction(FtpCallbackIdle pointer)
{
    mp_ftphandle->idleCallback = pointer;
}
void ftplib::SetCallbackXferFunction(FtpCallbackXfer pointer)
{
    mp_ftphandle->transferCallback = pointer;
}
void ftplib::SetCallbackLogFunction(FtpCallbackLog pointer)
{
    mp_ftphandle->logCallback = pointer;
}
void ftplib::SetCallbackCertFunction(FtpCallbackCert pointer)
{
    mp_ftphandle->certificateCallback = pointer;
}
void ftplib::SetCallbackArg(void *arg)
{
    mp_ftphandle->callbackArg = arg;
}
void ftplib::SetCallbackBytes(int64_t bytes)
{
    mp_ftphandle->callbackInterval = bytes;
}
void ftplib::SetCallbackIdletime(int time)
{
    mp_ftphandle->idleTimeMs = time;
}
void ftplib::SetConnmode(connmode mode)
{
    mp_ftphandle->connectionMode = mode;
}
void ftplib::SetPassiveAddressCorrection(bool b)
{
    mp_ftphandle->correctPassiveAddress = b;
}
void ftplib::SetConnectTimeout(int ms)
{
    mp_ftphandle->connectTimeoutMs = ms;
}
void ftplib::SetTimeout(int ms)
{
    mp_ftphandle->timeoutMs = ms;
}
void ftplib::SetCommandTimeout(int ms)
{
    mp_ftphandle->commandTimeoutMs = ms;
}
void ftplib::SetTransferTimeout(int ms)
{
    mp_ftphandle->transferTimeoutMs = ms;
}
void ftplib::SetQuitTimeout(int ms)
{
    mp_ftphandle->quitTimeoutMs = ms;
}
void ftplib::SetStopFlag(const std::atomic<bool> *stop)
{
    mp_ftphandle->stop = stop;
}
bool ftplib::ListingTruncated() const
{
    return m_listingTruncated;
}
