#pragma once

#include <atomic>
#include <cstdint>

struct ftphandle;
struct x509_st;

// Blocking FTP client (RFC 959, RFC 4217 for TLS). One object owns one control
// connection; every transfer opens its own data connection and closes it again.
// Results are 1 for success and 0 for failure, with the reason in LastResponse().
// Every step is bounded as a whole, however the bytes arrive: the connect and the
// greeting by the connect time-out, each command's whole reply by the command
// time-out, each transfer (data connection, data and final reply) by the transfer
// time-out, QUIT by a short time-out of its own; and no single wait outlasts the
// time-out. A stop flag set from another thread ends any wait within StopSliceMs.
// Used by one thread at a time.
class ftplib
{
public:
    enum accesstype {
        listNames = 1,
        listLong,
        download,
        upload,
        downloadFromOffset,
        uploadFromOffset
    };
    enum transfermode { ascii = 'A', image = 'I' };
    enum connmode { passive = 1, active };
    enum fxpmethod { destinationPassive = 0, sourcePassive };
    enum dataencryption { clearData = 0, privateData };

    // Progress: bytes moved so far; a 0 result stops the transfer, which then fails.
    using FtpCallbackXfer = int (*)(int64_t xfered, void *arg);
    // Asked after each idle time without the socket getting ready; 0 stops waiting.
    using FtpCallbackIdle = int (*)(void *arg);
    // Protocol log; received is true for server text. PASS arguments arrive masked.
    using FtpCallbackLog = void (*)(const char *text, void *arg, bool received);
    // Extra check of the server certificate after the standard verification passed.
    using FtpCallbackCert = bool (*)(void *arg, x509_st *cert);

    static constexpr int DefaultConnectTimeoutMs = 5000;
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int DefaultQuitTimeoutMs = 2000;

    ftplib();
    ~ftplib();
    ftplib(const ftplib &) = delete;
    ftplib &operator=(const ftplib &) = delete;

    // Null when the object holds no control connection handle.
    const char *LastResponse() const;
    const char *GetResponse() const;

    // host: a name or dotted IPv4 address, optionally ":port" or ":service".
    int Connect(const char *host);
    int Login(const char *user, const char *pass);
    int Site(const char *cmd);
    int Raw(const char *cmd);
    int SysType(char *buf, int max);
    int Mkdir(const char *path);
    int Chdir(const char *path);
    int Cdup();
    int Rmdir(const char *path);
    int Pwd(char *path, int max);
    int Size(const char *path, int64_t *size, transfermode mode);
    int ModDate(const char *path, char *dt, int max);
    int Rename(const char *src, const char *dst);
    int Delete(const char *path);
    int Quit();

    // A null local path means standard output (listings, downloads) or input (uploads).
    int Nlst(const char *outputfile, const char *path);
    int Dir(const char *outputfile, const char *path);
    int Get(const char *outputfile, const char *path, transfermode mode, int64_t offset = 0);
    int Put(const char *inputfile, const char *path, transfermode mode, int64_t offset = 0);

    // Server-to-server copy; -1 when TYPE, PASV or PORT fails or PASV can't be read.
    static int Fxp(ftplib *src, ftplib *dst, const char *pathSrc, const char *pathDst,
                   transfermode mode, fxpmethod method);

    ftphandle *RawOpen(const char *path, accesstype type, transfermode mode);
    int RawClose(ftphandle *handle);
    int RawWrite(void *buf, int len, ftphandle *handle);
    int RawRead(void *buf, int max, ftphandle *handle);

    int NegotiateEncryption();
    int SetDataEncryption(dataencryption enc);

    void SetCallbackIdleFunction(FtpCallbackIdle pointer);
    void SetCallbackXferFunction(FtpCallbackXfer pointer);
    void SetCallbackLogFunction(FtpCallbackLog pointer);
    void SetCallbackCertFunction(FtpCallbackCert pointer);
    void SetCallbackArg(void *arg);
    void SetCallbackBytes(int64_t bytes);
    void SetCallbackIdletime(int time);
    void SetConnmode(connmode mode);
    // On by default: a PASV reply naming another host than the control peer is not trusted.
    void SetPassiveAddressCorrection(bool b);
    // 0 means no limit. Defaults: DefaultConnectTimeoutMs and DefaultTimeoutMs.
    void SetConnectTimeout(int ms);
    void SetTimeout(int ms);
    // Bounds of whole steps; 0 means no bound beyond SetTimeout's. Defaults:
    // DefaultTimeoutMs, DefaultTimeoutMs and DefaultQuitTimeoutMs.
    void SetCommandTimeout(int ms);
    void SetTransferTimeout(int ms);
    void SetQuitTimeout(int ms);
    // Not owned; once it reads true every wait gives up and the step fails.
    void SetStopFlag(const std::atomic<bool> *stop);

    // Listings longer than this many bytes are cut there and the listing fails.
    static constexpr int64_t MaxListingBytes = 4 * 1024 * 1024;
    // True when the last Nlst or Dir stopped at MaxListingBytes.
    bool ListingTruncated() const;

    // Reads the six numbers of a PASV reply: 1 when they are well-formed.
    static int ParsePassiveReply(const char *reply, unsigned char address[4], int *port);

private:
    ftphandle *mp_ftphandle;
    bool m_listingTruncated = false;

    int FtpXfer(const char *localfile, const char *path, accesstype type, transfermode mode);
};
