// One complete HTTP or HTTPS request over libcurl, and a plain download.
//
// HttpRequest sends one request and reads the whole answer; it hands back the
// raw headers, the cookies the answer sets, the redirect address, the status
// line and the raw body through the optional out-parameters of its
// arguments, and returns the body decoded by the character set that the page
// declares. Every failure writes a numbered text ("711 ...") into the status
// and gives ""; answers with 4xx or 5xx codes are answers, not failures.
//
// Security: certificates are always verified against the system's trusted
// authorities; credentials go only over TLS and never to another host on a
// redirect; CR or LF inside a header line, the cookie text or a user name is
// refused before anything is sent.
//
// Limits: a body longer than the caller's byte limit ends the transfer as a
// failed read; a caller may also bound the whole exchange in time, however
// slowly the bytes keep coming.
//
// Each call uses its own transfer handle and keeps nothing, so any thread may
// call at any time; the call blocks its thread for the whole exchange, each
// phase bounded by the time-out. Once the program starts to end
// (RtEndRequested), a transfer in progress fails at once.
#pragma once

#include "RtText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The body bytes a request keeps when its caller names no other limit.
inline constexpr size_t kHttpDefaultMaxBytes = size_t{64} << 20;

// The optional arguments of HttpRequest. Out-parameters are the caller's
// variables; nullptr means not given.
struct HttpRequestArgs {
    int method = 0;  // 0 GET, 1 POST, 2 HEAD, 3 PUT; any other value GET
    Text body;       // sent as its bytes
    // Cookies to send ("a=1; b=2"). Given (even empty), the transfer keeps the
    // cookies of redirects and the received cookies are merged into it.
    Text* cookieText = nullptr;
    Text* receivedCookies = nullptr;  // appended to: "a=1; b=2"
    Text extraHeaders;                // request header lines separated by CR LF
    Text* responseHeaders = nullptr;  // status line first, every line ending in CR LF
    bool noRedirect = false;
    Text userName;  // basic credentials, used when both are given (https only)
    Text password;
    // host:port of an HTTP proxy, or an address https://host:port of a proxy
    // reached over TLS; "" connects directly.
    Text proxy;
    Text proxyUserName;  // proxy credentials, used when both are given (TLS proxy only)
    Text proxyPassword;
    int timeoutSeconds = 0;  // per phase; 0 or below: 30
    // Above 0: the whole exchange, redirects included, ends after this many
    // seconds, failing as a time-out of the phase it is in; 0 or below: only
    // the phases are bounded.
    int deadlineSeconds = 0;
    // The most body bytes kept: a longer body ends the transfer with
    // "713 读取数据失败!".
    size_t maxBytes = kHttpDefaultMaxBytes;
    Text* redirectAddress = nullptr;  // the value of the answer's Location line
    Text* status = nullptr;           // "200 OK", or the failure text
    Bytes* responseBytes = nullptr;   // the body as received
};

Text HttpRequest(std::string_view url, const HttpRequestArgs& args = {});

// The body fetched by GET from an http or https address (redirects followed,
// never from https down to http); empty when the transfer fails, when the
// answer's code is not 2xx or when the body would exceed maxBytes. Each phase
// may take 30 seconds; deadlineSeconds above 0 bounds the whole transfer.
Bytes RtHttpGet(std::string_view url, size_t maxBytes = kHttpDefaultMaxBytes, int deadlineSeconds = 0);

// The scheme ("http" or "https") and the host (lower case) of an address;
// false when HttpRequest would refuse the address.
bool HttpAddressParts(std::string_view url, Text& scheme, Text& host);

// Milliseconds each phase of a request may take for a time-out in seconds.
long HttpPhaseTimeoutMs(int timeoutSeconds);

// Tests only: trust the certificate authorities of this PEM text in place of
// the system's (an empty text restores the system's). Verification itself
// stays on.
void HttpTrustCertificatesForTests(std::string_view pem);
