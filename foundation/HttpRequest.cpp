#include "HttpRequest.h"

#include "Cookies.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "RegexSearch.h"
#include "RtCodeSet.h"
#include "RtMessageLoop.h"
#include "RtProgram.h"
#include "TextUtil.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

// How libcurl's phases give the numbered failure texts:
//   700  curl_global_init fails, or libcurl offers no http (https for an
//        https address)
//   701  the address: curl_url_set refuses it, its scheme is neither http nor
//        https, it has no host, or it holds a control character
//   702  curl_easy_init gives no handle, or the proxy cannot be set
//   703  the parsed address cannot be handed to the handle (CURLOPT_CURLU)
//   704  the method cannot be set (CURLOPT_POST, CURLOPT_NOBODY,
//        CURLOPT_CUSTOMREQUEST, the body)
//   705  the time-outs cannot be set (CURLOPT_CONNECTTIMEOUT_MS, the
//        progress callback that bounds how long sending and receiving may
//        stand still, CURLOPT_TIMEOUT_MS for the deadline)
//   707  credentials: refused over plain http (server) or a proxy not reached
//        over TLS, a user name with CR or LF, or CURLOPT_USERNAME/PASSWORD,
//        CURLOPT_HTTPAUTH or their proxy forms fail
//   708  the cookie engine cannot be switched on (CURLOPT_COOKIEFILE "")
//   709  redirects cannot be set (CURLOPT_FOLLOWLOCATION, CURLOPT_MAXREDIRS)
//   710  a header line or the cookie text holds CR or LF, or the header list
//        cannot be built or set (CURLOPT_HTTPHEADER)
//   711  the transfer fails before a request went out: name resolution,
//        connect, TLS handshake or certificate check, send
//        (CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_CONNECT,
//        CURLE_PEER_FAILED_VERIFICATION, CURLE_SSL_CONNECT_ERROR,
//        CURLE_SEND_ERROR, CURLE_OPERATION_TIMEDOUT while connecting, ...)
//   712  a request went out and no complete answer head came back
//        (CURLE_GOT_NOTHING, CURLE_RECV_ERROR, CURLE_WEIRD_SERVER_REPLY,
//        CURLE_ABORTED_BY_CALLBACK from the time-out), or the redirects failed
//        (CURLE_TOO_MANY_REDIRECTS, CURLE_UNSUPPORTED_PROTOCOL)
//   713  the answer head arrived and the body did not arrive whole
//        (CURLE_PARTIAL_FILE, CURLE_RECV_ERROR, CURLE_ABORTED_BY_CALLBACK
//        from the time-out, CURLE_OPERATION_TIMEDOUT from the deadline,
//        CURLE_WRITE_ERROR past the byte limit or when memory runs out, ...)
// A transfer still running when the program starts to end is aborted
// (CURLE_ABORTED_BY_CALLBACK) and numbered by its phase as above, and so is
// one that passes its deadline. No exception leaves a callback: one that
// cannot do its work (memory) ends the transfer as a failure of its phase.
// There is no 706.

namespace {

Text FailureText(int code) {
    switch (code) {
        case 700:
            return GBK("700 当前系统不支持WinHttp服务!");
        case 701:
            return GBK("701 解析URL地址失败!");
        case 702:
            return GBK("702 创建WinHttp会话失败!");
        case 703:
            return GBK("703 创建WinHttp连接失败!");
        case 704:
            return GBK("704 创建WinHttp请求失败!");
        case 705:
            return GBK("705 设置超时时间失败!");
        case 707:
            return GBK("707 设置代理凭证失败!");
        case 708:
            return GBK("708 禁止自动设置Cookies失败!");
        case 709:
            return GBK("709 重定向设置失败!");
        case 710:
            return GBK("710 设置协议头失败!");
        case 711:
            return GBK("711 发送请求失败!");
        case 712:
            return GBK("712 服务器未响应!");
        default:
            return GBK("713 读取数据失败!");
    }
}

const char* const kDefaultHeaders[][2] = {
    {"User-Agent: ",
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n"},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312\r\n"},
    {"Accept-Language: ", "Accept-Language: zh-cn\r\n"},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n"},
    {"Cache-Control: ", "Cache-Control: no-cache\r\n"},
};

constexpr long kMaxRedirects = 10;
constexpr long kBufferSize = 256 * 1024;
// The most memory set aside up front for an announced body.
constexpr unsigned long long kMaxReserve = 256ULL << 20;

std::mutex gTrustMutex;
std::string gTrustedPem;

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool HasControlByte(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

// The GBK address as curl takes it: UTF-8, with bytes of 0x80 and up and
// blanks percent-encoded.
std::string EncodeUrl(std::string_view url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : RtGbkToUtf8Text(url)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte == ' ') {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

bool GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

bool ProtocolAvailable(std::string_view scheme) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    for (const char* const* p = info->protocols; p != nullptr && *p != nullptr; ++p) {
        if (scheme == *p)
            return true;
    }
    return false;
}

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    void operator()(char* text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, CurlFree>;
using UrlHandle = std::unique_ptr<CURLU, CurlFree>;
using HeaderList = std::unique_ptr<curl_slist, CurlFree>;
using CurlText = std::unique_ptr<char, CurlFree>;

// A parsed address: the handle and its lower-case scheme.
struct ParsedUrl {
    UrlHandle handle;
    std::string scheme;
    std::string host;
};

bool ParseUrl(std::string_view url, ParsedUrl& parsed) {
    if (url.empty() || HasControlByte(url))
        return false;
    parsed.handle.reset(curl_url());
    if (!parsed.handle)
        return false;
    if (curl_url_set(parsed.handle.get(), CURLUPART_URL, EncodeUrl(url).c_str(), 0) != CURLUE_OK)
        return false;
    char* part = nullptr;
    if (curl_url_get(parsed.handle.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK)
        return false;
    CurlText scheme(part);
    parsed.scheme = scheme.get();
    if (parsed.scheme != "http" && parsed.scheme != "https")
        return false;
    part = nullptr;
    if (curl_url_get(parsed.handle.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK)
        return false;
    CurlText host(part);
    if (!host || host.get()[0] == '\0')
        return false;
    parsed.host = host.get();
    // A name and password written into the address are not credentials: only
    // the user-name and password arguments are, and only over TLS.
    return curl_url_set(parsed.handle.get(), CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
           curl_url_set(parsed.handle.get(), CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
           curl_url_set(parsed.handle.get(), CURLUPART_OPTIONS, nullptr, 0) == CURLUE_OK;
}

// What the callbacks see of one transfer.
struct Transfer {
    Bytes body;
    size_t maxBytes = kHttpDefaultMaxBytes;
    std::string headers;  // the head of the latest answer, as received
    long code = 0;        // its status code
    bool hasLocation = false;
    unsigned long long contentLength = 0;  // as the head announces it
    bool follow = false;                   // redirects are followed
    bool requestSent = false;              // a request went out since the last redirect
    bool finalHeaders = false;             // the head of the answer that is kept arrived whole
    long phaseMs = 30000;
    curl_off_t moved = 0;
    std::chrono::steady_clock::time_point lastMove;
    bool stalled = false;  // ended by the phase time-out
};

bool StartsWithName(std::string_view line, std::string_view name) {
    return line.size() >= name.size() && RtCompareText(line.substr(0, name.size()), name, false) == 0;
}

// curl follows every 3xx answer that names a Location.
bool IsFollowedRedirect(const Transfer& t) {
    return t.follow && t.hasLocation && t.code >= 300 && t.code <= 399;
}

// Sets memory aside for an announced body. Large bodies ask for huge pages:
// faulting in 4 KiB pages one by one costs more than the transfer itself.
// Without the memory the body simply grows as it arrives.
void ReserveBody(Bytes& body, size_t size) {
    try {
        body.reserve(size);
    } catch (const std::exception&) {
        return;
    }
    constexpr size_t kHuge = 2u << 20;
    if (body.capacity() < 4 * kHuge)
        return;
    const auto start = (reinterpret_cast<uintptr_t>(body.data()) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(body.data()) + body.capacity()) & ~(kHuge - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void ReadHeaderLine(Transfer& t, std::string_view line) {
    t.lastMove = std::chrono::steady_clock::now();  // the head is moving
    if (line.starts_with("HTTP/")) {
        t.headers.clear();
        t.hasLocation = false;
        t.code = 0;
        const size_t blank = line.find(' ');
        if (blank != std::string_view::npos)
            t.code = RtToInt(line.substr(blank + 1, 3));
        t.contentLength = 0;
    } else if (StartsWithName(line, "location:")) {
        // curl ignores a Location without an address.
        t.hasLocation = !RtTrim(RtReplaceText(line.substr(9), "\r\n", "")).empty();
    } else if (StartsWithName(line, "content-length:")) {
        t.contentLength = std::strtoull(Text(line.substr(15)).c_str(), nullptr, 10);
    }
    t.headers.append(line);
    if (line == "\r\n" || line == "\n") {
        if (t.code >= 200 && !IsFollowedRedirect(t)) {
            t.finalHeaders = true;
            if (t.contentLength > 0)
                ReserveBody(t.body, std::min<unsigned long long>({t.contentLength, t.maxBytes, kMaxReserve}));
        } else if (t.code >= 200) {
            t.requestSent = false;
        }
    }
}

// curl's callbacks let no exception out: a line or a block that cannot be
// taken (memory) ends the transfer as a write error.
size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept {
    try {
        ReadHeaderLine(*static_cast<Transfer*>(user), std::string_view(data, size * count));
        return size * count;
    } catch (const std::exception&) {
        return 0;
    }
}

// Past the byte limit the transfer ends as a write error.
size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t.maxBytes - t.body.size())
        return CURL_WRITEFUNC_ERROR;
    try {
        t.body.insert(t.body.end(), reinterpret_cast<const std::uint8_t*>(data),
                      reinterpret_cast<const std::uint8_t*>(data) + n);
    } catch (const std::exception&) {
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

int OnRequestStart(void* user, char*, char*, int, int) noexcept {
    auto& t = *static_cast<Transfer*>(user);
    t.requestSent = true;
    // Connecting is over: sending and receiving get the whole phase time.
    t.lastMove = std::chrono::steady_clock::now();
    return CURL_PREREQFUNC_OK;
}

// Options every transfer shares: protocols, certificate checks, HTTP/1.1,
// the callbacks. False when one cannot be set.
bool SetCommonOptions(CURL* h, Transfer& t, const std::string& trustedPem) {
    bool ok = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!trustedPem.empty()) {
        curl_blob blob{const_cast<char*>(trustedPem.data()), trustedPem.size(), CURL_BLOB_COPY};
        ok = ok && curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
        ok = ok && curl_easy_setopt(h, CURLOPT_PROXY_CAINFO_BLOB, &blob) == CURLE_OK;
    }
    ok =
        ok && curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kBufferSize) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_HEADERDATA, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnRequestStart) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_PREREQDATA, &t) == CURLE_OK;
    return ok;
}

// Bytes moved so far and when they last moved (body bytes here; the start
// of each request and every line of an answer's head count as moves too):
// sending and receiving may stand still for at most the phase time-out.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) noexcept {
    // A program that is ending does not wait for the network.
    if (RtEndRequested())
        return 1;
    auto& t = *static_cast<Transfer*>(user);
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = downloaded + uploaded;
    if (moved != t.moved || t.lastMove == std::chrono::steady_clock::time_point()) {
        t.moved = moved;
        t.lastMove = now;
        return 0;
    }
    if (now - t.lastMove > std::chrono::milliseconds(t.phaseMs)) {
        t.stalled = true;
        return 1;
    }
    return 0;
}

bool SetTimeouts(CURL* h, Transfer& t, int timeoutSeconds, int deadlineSeconds) {
    t.phaseMs = HttpPhaseTimeoutMs(timeoutSeconds);
    // Connecting (name resolution and TLS included) is bounded directly.
    bool ok = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, t.phaseMs) == CURLE_OK;
    if (deadlineSeconds > 0)
        ok = ok &&
             curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(deadlineSeconds) * 1000) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    return ok;
}

std::string TrustedPem() {
    std::lock_guard lock(gTrustMutex);
    return gTrustedPem;
}

// Runs the transfer to its end, as curl_easy_perform does, but wakes every
// 100 ms (curl's own loop waits up to a second when the network is idle), so
// that the progress callback sees the end of the program at once.
CURLcode Perform(CURL* h) {
    struct MultiFree {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    const std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    int running = 0;
    CURLMcode state = curl_multi_perform(multi.get(), &running);
    while (state == CURLM_OK && running > 0) {
        state = curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
        if (state == CURLM_OK)
            state = curl_multi_perform(multi.get(), &running);
    }
    CURLcode result = CURLE_OUT_OF_MEMORY;
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && state == CURLM_OK)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), h);
    return result;
}

int PerformFailureCode(CURLcode result, const Transfer& t) {
    if (result == CURLE_TOO_MANY_REDIRECTS || result == CURLE_UNSUPPORTED_PROTOCOL)
        return 712;
    if (t.finalHeaders)
        return 713;
    if (t.requestSent)
        return 712;
    return 711;
}

// The block of request header lines: the caller's lines, then each default
// line whose probe the block does not hold yet.
Text BuildHeaderBlock(std::string_view extraHeaders, const Text* cookieText) {
    Text block(extraHeaders);
    if (!block.empty())
        block += "\r\n";
    for (const auto& line : kDefaultHeaders) {
        const std::string_view probe = line[0];
        const bool caseSensitive = probe == "Content-Type:";
        if (RtFindText(block, probe, 1, !caseSensitive) == -1)
            block += line[1];
    }
    if (cookieText != nullptr && !cookieText->empty() && RtFindText(block, "Cookie: ", 1, true) == -1)
        block += "Cookie: " + *cookieText + "\r\n";
    return block;
}

// The lines of the block as curl's list; false when a line holds a lone CR
// or LF (it would start a header of its own) or the list cannot be made.
bool HeaderLines(std::string_view block, HeaderList& list) {
    curl_slist* head = nullptr;
    for (const Text& line : RtSplitText(block, "\r\n")) {
        if (line.empty())
            continue;
        if (HasLineBreak(line)) {
            curl_slist_free_all(head);
            return false;
        }
        curl_slist* next = curl_slist_append(head, line.c_str());
        if (next == nullptr) {
            curl_slist_free_all(head);
            return false;
        }
        head = next;
    }
    // Keep curl from adding a line of its own that the block does not name.
    curl_slist* next = curl_slist_append(head, "Expect:");
    if (next == nullptr) {
        curl_slist_free_all(head);
        return false;
    }
    list.reset(next);
    return true;
}

bool SetMethod(CURL* h, int method, const Text& body) {
    bool ok = true;
    switch (method) {
        case 1:
            ok = curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK;
            break;
        case 2:
            ok = curl_easy_setopt(h, CURLOPT_NOBODY, 1L) == CURLE_OK;
            break;
        case 3:
            ok = curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK;
            break;
        default:
            break;
    }
    // A body goes with any method; POST and PUT send one even when empty.
    if (ok && (!body.empty() || method == 1 || method == 3)) {
        ok = curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) ==
             CURLE_OK;
        ok = ok && curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
        if (ok && method != 1 && method != 3)
            ok = curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method == 2 ? "HEAD" : "GET") == CURLE_OK;
    }
    return ok;
}

bool SetCredentials(CURL* h, const HttpRequestArgs& args, const std::string& scheme) {
    if (!args.userName.empty() && !args.password.empty()) {
        if (scheme != "https" || HasLineBreak(args.userName))
            return false;
        if (curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_USERNAME, args.userName.c_str()) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_PASSWORD, args.password.c_str()) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https") != CURLE_OK)
            return false;
    }
    if (!args.proxyUserName.empty() && !args.proxyPassword.empty()) {
        if (RtCompareText(RtLeftText(args.proxy, 8), "https://", false) != 0 ||
            HasLineBreak(args.proxyUserName))
            return false;
        if (curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, args.proxyUserName.c_str()) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, args.proxyPassword.c_str()) != CURLE_OK)
            return false;
    }
    return true;
}

bool SetProxy(CURL* h, const Text& proxy) {
    // An empty text connects directly, whatever the environment names.
    Text address = proxy;
    if (!address.empty() && RtFindText(address, "://") == -1)
        address = "http://" + address;
    return !HasControlByte(address) && curl_easy_setopt(h, CURLOPT_PROXY, address.c_str()) == CURLE_OK;
}

// The status of the latest answer: its first line after the 9-byte protocol
// field, up to the line end.
Text StatusOf(const Text& headers) {
    const int end = RtFindText(headers, "\r\n", 10);
    if (end == -1)
        return {};
    return RtMidText(headers, 10, end - 10);
}

void ReadHeaderLines(Text& headers, Text& received, Text& location) {
    headers = RtReplaceText(headers, "Set-Cookie", "Set-Cookie", 1, -1, false);
    bool appended = false;
    for (const Text& line : RtSplitText(headers, "\r\n")) {
        if (RtFindText(line, "Set-Cookie") != -1) {
            Text value;
            if (RtFindText(line, ";") != -1)
                value = RtTrim(TextBetween(line, "Set-Cookie:", ";"));
            else
                value = RtTrim(RtReplaceText(line, "Set-Cookie:", "", 1, -1, false));
            received += value + "; ";
            appended = true;
        }
        if (RtCompareText(RtLeftText(line, 10), "Location: ", false) == 0)
            location = RtMidText(line, 11, RtTextLength(line));
    }
    if (appended)
        received = RtLeftText(received, RtTextLength(received) - 2);
}

// The body decoded by the character set its first 1024 bytes declare; pages
// in GBK, or without a declaration, stay as they are.
Text DecodeBody(const Bytes& bytes, Text text) {
    RegexSearch search;
    if (!search.Search("<meta.+?charset=[^\\w]?([-\\w]+)", RtLeftText(text, 1024)) ||
        search.MatchCount() == 0)
        return text;
    const Text charset = search.SubMatch(1, 1);
    if (charset.empty() || charset == "gbk" || charset == "gb2312")
        return text;
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::optional<std::u16string> wide = RtCharsetToUtf16(charset.c_str(), raw);
    if (!wide)
        return text;
    std::u16string_view decoded = *wide;
    if (decoded.starts_with(u'\uFEFF'))
        decoded.remove_prefix(1);
    return WideToGbk(decoded);
}

}  // namespace

long HttpPhaseTimeoutMs(int timeoutSeconds) {
    if (timeoutSeconds <= 0)
        return 30000;
    return static_cast<long>(timeoutSeconds) * 1000;
}

bool HttpAddressParts(std::string_view url, Text& scheme, Text& host) {
    ParsedUrl parsed;
    if (!GlobalInit() || !ParseUrl(url, parsed))
        return false;
    scheme = parsed.scheme;
    host = RtToLower(parsed.host);
    return true;
}

void HttpTrustCertificatesForTests(std::string_view pem) {
    std::lock_guard lock(gTrustMutex);
    gTrustedPem = pem;
}

Text HttpRequest(std::string_view url, const HttpRequestArgs& args) {
    auto fail = [&](int code) {
        if (args.status != nullptr)
            *args.status = FailureText(code);
        return Text();
    };
    if (!GlobalInit() || !ProtocolAvailable("http"))
        return fail(700);
    ParsedUrl parsed;
    if (!ParseUrl(url, parsed))
        return fail(701);
    if (!ProtocolAvailable(parsed.scheme))
        return fail(700);
    RtProcessPendingMessages();

    Transfer t;
    t.follow = !args.noRedirect;
    t.maxBytes = args.maxBytes;
    EasyHandle handle(curl_easy_init());
    if (!handle || !SetCommonOptions(handle.get(), t, TrustedPem()) || !SetProxy(handle.get(), args.proxy))
        return fail(702);
    CURL* h = handle.get();
    if (curl_easy_setopt(h, CURLOPT_CURLU, parsed.handle.get()) != CURLE_OK)
        return fail(703);
    if (!SetMethod(h, args.method, args.body))
        return fail(704);
    if (!SetTimeouts(h, t, args.timeoutSeconds, args.deadlineSeconds))
        return fail(705);
    if (!SetCredentials(h, args, parsed.scheme))
        return fail(707);
    // Given a cookie variable, the transfer keeps the cookies that redirects
    // set; without one it neither keeps nor sends any by itself.
    if (args.cookieText != nullptr && curl_easy_setopt(h, CURLOPT_COOKIEFILE, "") != CURLE_OK)
        return fail(708);
    if (curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, args.noRedirect ? 0L : 1L) != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects) != CURLE_OK)
        return fail(709);
    if (HasLineBreak(args.cookieText != nullptr ? *args.cookieText : Text()))
        return fail(710);
    HeaderList headerList;
    if (!HeaderLines(BuildHeaderBlock(args.extraHeaders, args.cookieText), headerList) ||
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get()) != CURLE_OK)
        return fail(710);
    RtProcessPendingMessages();

    const CURLcode result = Perform(h);
    RtProcessPendingMessages();
    if (result != CURLE_OK)
        return fail(PerformFailureCode(result, t));

    // The results are made in full before any out-parameter is written: a
    // body too large for the memory left fails as a read.
    Text headers;
    Text received = args.receivedCookies != nullptr ? *args.receivedCookies : Text();
    Text location = args.redirectAddress != nullptr ? *args.redirectAddress : Text();
    Text cookies = args.cookieText != nullptr ? *args.cookieText : Text();
    Text status;
    Text text;
    try {
        for (const char c : t.headers) {
            if (c != '\0')
                headers += c;
        }
        status = StatusOf(headers);
        ReadHeaderLines(headers, received, location);
        if (args.cookieText != nullptr)
            MergeCookies(cookies, received);
        text = DecodeBody(t.body, RtToText(t.body));
    } catch (const std::bad_alloc&) {
        return fail(713);
    }
    if (args.cookieText != nullptr)
        *args.cookieText = std::move(cookies);
    if (args.receivedCookies != nullptr)
        *args.receivedCookies = std::move(received);
    if (args.responseHeaders != nullptr)
        *args.responseHeaders = std::move(headers);
    if (args.redirectAddress != nullptr)
        *args.redirectAddress = std::move(location);
    if (args.status != nullptr)
        *args.status = std::move(status);
    if (args.responseBytes != nullptr)
        *args.responseBytes = std::move(t.body);
    return text;
}

Bytes RtHttpGet(std::string_view url, size_t maxBytes, int deadlineSeconds) {
    ParsedUrl parsed;
    if (!GlobalInit() || !ParseUrl(url, parsed) || !ProtocolAvailable(parsed.scheme))
        return {};
    Transfer t;
    t.follow = true;
    t.maxBytes = maxBytes;
    EasyHandle handle(curl_easy_init());
    if (!handle)
        return {};
    CURL* h = handle.get();
    const bool ok = SetCommonOptions(h, t, TrustedPem()) && SetProxy(h, {}) &&
                    curl_easy_setopt(h, CURLOPT_CURLU, parsed.handle.get()) == CURLE_OK &&
                    SetTimeouts(h, t, 0, deadlineSeconds) &&
                    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
                    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR,
                                     parsed.scheme == "https" ? "https" : "http,https") == CURLE_OK;
    if (!ok || Perform(h) != CURLE_OK || t.code < 200 || t.code > 299)
        return {};
    return std::move(t.body);
}
