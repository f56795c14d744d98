#pragma once

// Inside of the FTP client, shared by its source files only.

#include "network/ftplib.h"

#include <atomic>
#include <chrono>
#include <string>

struct ssl_st;
struct ssl_ctx_st;
struct ssl_session_st;
struct bio_st;

namespace FtpInternal {
constexpr int BufferSize = 2048;
constexpr int ResponseSize = 256;
constexpr int MaxCommandLength = 253;
constexpr int MaxCredentialLength = 57;
constexpr int ActiveAcceptWaitMs = 1000;
constexpr int DrainWaitMs = 2000;
// A reply of more lines, or a line of more bytes, is no reply a server owes us.
constexpr int MaxReplyLines = 100;
constexpr int MaxLineBytes = 4096;
// Waits are cut into slices this long so that a stop request is seen soon.
constexpr int StopSliceMs = 50;
using Clock = std::chrono::steady_clock;
enum Direction { Control = 0, Read = 1, Write = 2 };
} // namespace FtpInternal

struct ftphandle
{
    char *putPos = nullptr;
    char *getPos = nullptr;
    int socketFd = -1; // -1: no socket
    int bytesAvailable = 0;
    int roomLeft = 0;
    char *lineBuffer = nullptr; // control and ASCII data connections only
    int direction = FtpInternal::Control;
    ftphandle *controlHandle = nullptr;
    int connectionMode = ftplib::passive;
    int idleTimeMs = 0;
    ftplib::FtpCallbackXfer transferCallback = nullptr;
    ftplib::FtpCallbackIdle idleCallback = nullptr;
    ftplib::FtpCallbackLog logCallback = nullptr;
    void *callbackArg = nullptr;
    int64_t bytesTransferred = 0;
    int64_t callbackInterval = 0;
    int64_t bytesSinceCallback = 0;
    char lastResponse[FtpInternal::ResponseSize] = {};
    ssl_st *tlsSession = nullptr;
    ssl_ctx_st *tlsContext = nullptr;
    bio_st *tlsSocketAdapter = nullptr;
    int controlProtected = 0;
    int dataProtected = 0;
    ftplib::FtpCallbackCert certificateCallback = nullptr;
    int64_t restartOffset = 0;
    bool correctPassiveAddress = true;

    int connectTimeoutMs = ftplib::DefaultConnectTimeoutMs;
    int timeoutMs = ftplib::DefaultTimeoutMs;
    std::string hostName;                    // as given to Connect, for the TLS name check
    bool failed = false;                     // data: an error, time-out or stop happened on it
    char lastWritten = 0;                    // data, ASCII: last byte of the previous write
    ssl_session_st *resumeSession = nullptr; // control: session the next data connection resumes

    // control: the bounds of whole steps; the deadline of the step now running
    int commandTimeoutMs = ftplib::DefaultTimeoutMs;
    int transferTimeoutMs = ftplib::DefaultTimeoutMs;
    int quitTimeoutMs = ftplib::DefaultQuitTimeoutMs;
    FtpInternal::Clock::time_point deadline = FtpInternal::Clock::time_point::max();
    const std::atomic<bool> *stop = nullptr; // set from another thread: give up soon
};

namespace FtpInternal {

// Sets the handle's reply text (cut to fit).
void setResponse(ftphandle *h, const char *text);
// Reports a failed system call on the error output and, when given, in h's reply text.
void reportError(const char *step, ftphandle *h = nullptr);

// Narrows the control connection's step deadline to ms from now for its lifetime
// (0: no bound of its own); a step inside another never outlasts the outer one.
class StepDeadline
{
public:
    StepDeadline(ftphandle *ctl, int ms);
    ~StepDeadline();
    StepDeadline(const StepDeadline &) = delete;
    StepDeadline &operator=(const StepDeadline &) = delete;

private:
    ftphandle *m_ctl;
    Clock::time_point m_saved;
};

// The milliseconds left of the step, at most capMs (capMs <= 0: no cap); 0 when spent.
int remainingStepMs(const ftphandle *ctl, int capMs);
// True once the owner asked the connection to stop.
bool stopRequested(const ftphandle *h);

// Waits until the socket can be read (or written): 1 ready, 0 gave up, -1 failed.
int waitSocket(ftphandle *h, bool forWrite);
// Connects a fresh socket to an IPv4 address within the time-out: the socket or -1.
int connectSocket(const void *sockaddrIn, int timeoutMs, ftphandle *report);
// Reads one line into buf (at most max - 1 bytes, CR LF handed out as LF).
// Returns the count, -1 on failure or closed connection with nothing read, and -2
// when a control line was longer than buf: it was read to its end and thrown away.
int readline(char *buf, int max, ftphandle *h);
// Writes all bytes, through TLS when the connection is protected: count written.
int socketWrite(ftphandle *h, const char *data, int len, bool tls);
int socketRead(ftphandle *h, char *data, int len, bool tls);
// Reads a reply and compares its first digit.
int readresp(char c, ftphandle *ctl);
// Sends a command line and reads the reply for the expected digit.
int sendCommand(const char *cmd, char expected, ftphandle *ctl);
// True when the text has no CR, LF and fits a command line.
bool isSafeCommand(const char *cmd);
void closeSocket(ftphandle *h);
void setIoTimeout(int fd, int ms);

// TLS: starts the session on the handle's socket as client; 1 on success.
int startTls(ftphandle *h, ftphandle *ctl);
void freeTls(ftphandle *h);
void freeTlsContext(ftphandle *h);
// Keeps a closing data connection's session for the next one to resume.
void keepDataSession(ftphandle *data, ftphandle *ctl);

} // namespace FtpInternal
