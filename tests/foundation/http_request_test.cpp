// HttpRequest and RtHttpGet against servers on 127.0.0.1, plain and over TLS
// with a certificate authority made by the test.
#include "GbkLiteral.h"
#include "HttpRequest.h"
#include "LocalServer.h"
#include "RtProgram.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <thread>

// RunProbe hands this to posix_spawn, so the probe starts with the environment of the test
// process.
extern char** environ;

namespace {

using testserver::Connection;
using testserver::Request;
using testserver::Server;
using testserver::Trickle;
using testserver::WriteEndlessly;

// The same two characters in both encodings, six bytes here and four below. The charset cases
// serve the first form and expect the second where a conversion takes place. Escapes keep the
// bytes independent of the encoding of the source.
const std::string kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文 in UTF-8
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";           // 中文 in GBK

// Body bytes the endless answers have written, over all connections.
std::atomic<long long> gEndlessWritten{0};

// The answers of the test site, by request target.
void Route(const Request& r, Connection& c) {
    // The target still carries its query, so the page asked for as /a/b?x=1&y=2 is matched by its
    // prefix. Targets are compared with case, which keeps /gbk and /GBK apart. An unknown target
    // is answered with 500 and its own name, so a mistyped one shows up in the failed check.
    const std::string& t = r.target;
    if (t == "/" || t.starts_with("/a/"))
        c.Respond("200 OK", "", "hello");
    else if (t == "/cookies")
        c.Respond("200 OK", "Set-Cookie: a=1; path=/\r\nset-cookie: b=2\r\n", "ok");
    else if (t == "/redirect")
        c.Respond("302 Found", "Location: /target\r\n", "moved");
    else if (t == "/target")
        c.Respond("200 OK", "", "arrived");
    else if (t == "/redirect-cookie")
        c.Respond("302 Found", "Set-Cookie: c=3\r\nLocation: /show-cookie\r\n", "");
    else if (t == "/show-cookie")
        c.Respond("200 OK", "", r.Header("Cookie"));
    else if (t == "/utf8")
        c.Respond("200 OK", "", "<html><meta charset=\"utf-8\"><p>" + kUtf8Chinese + "</p>");
    else if (t == "/gbk")
        c.Respond("200 OK", "", "<meta http-equiv=Content-Type content=\"text/html; charset=gbk\">\x81\x20");
    else if (t == "/GBK")
        c.Respond("200 OK", "", "<meta http-equiv=Content-Type content=\"text/html; charset=GBK\">\x81\x20");
    else if (t == "/late-charset")
        c.Respond("200 OK", "", std::string(1100, ' ') + "<meta charset=utf-8>" + kUtf8Chinese);
    else if (t == "/zero")
        c.Respond("200 OK", "", std::string("ab\0cd", 5));
    else if (t == "/missing")
        c.Respond("404 Not Found", "", "missing");
    else if (t == "/echo-method")
        c.Respond("200 OK", "", r.method + ":" + r.body);
    else if (t == "/auth")
        c.Respond("200 OK", "", r.Header("Authorization"));
    else if (t == "/hang")
        c.WaitForStop();
    else if (t == "/short") {
        // Announces 1000 bytes, sends ten and closes, so the client sees the connection end in the
        // middle of the body.
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
        c.Close();
    } else if (t == "/stall-body") {
        // The same ten bytes of 1000, but the connection stays open: only a limit on the client's
        // side can end the read.
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789");
        c.WaitForStop();
    } else if (t == "/endless") {
        // With neither a length nor chunks, the body runs until the connection closes, so the
        // client cannot tell from the head how much will come.
        WriteEndlessly(c, "HTTP/1.1 200 OK\r\n\r\n", false, &gEndlessWritten);
    } else if (t == "/endless-chunked") {
        // The flag is true only here, where the head promises chunked framing.
        WriteEndlessly(c, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true, &gEndlessWritten);
    } else if (t == "/endless-announced") {
        // Here the head alone already announces more than the byte limit the test sets.
        WriteEndlessly(c, "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n", false,
                       &gEndlessWritten);
    } else if (t == "/trickle-head") {
        // A thousand header lines without the empty line that would end the head, so the answer
        // stays incomplete however long the client reads.
        std::string head = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < 1000; ++i) head += "X-Slow: 1\r\n";
        Trickle(c, head);
    } else if (t == "/trickle-body") {
        // The head goes out at once and only the body trickles, so the deadline falls into the
        // body. The 1000 bytes match the announced length.
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        Trickle(c, std::string(1000, 'x'));
    } else if (t.starts_with("/bytes/")) {
        // The size follows the seven characters of "/bytes/": /bytes/1000 answers with 1000
        // letters. stoul throws if no number follows.
        c.Respond("200 OK", "", std::string(std::stoul(t.substr(7)), 'b'));
    } else
        c.Respond("500 Internal Server Error", "", "unknown " + t);
}

// Made on the first call and kept until the process ends, so the server certificate and the
// authority trusted in SetUp belong together. Another call of MakeCertificates gives a different
// authority, which UntrustedAuthorityRefused relies on.
testserver::Certificates& Certs() {
    static testserver::Certificates certs = testserver::MakeCertificates();
    return certs;
}

// googletest builds a new fixture object for each test, so each starts with two new servers and no
// recorded requests; the request and connection counts depend on that. The servers are members and
// therefore exist before SetUp runs.
class HttpRequestTest : public testing::Test {
  protected:
    void SetUp() override { HttpTrustCertificatesForTests(Certs().authority.certificatePem); }
    // The trusted authority is not part of the fixture and would stay set for later tests. With an
    // empty value the test authority is unknown again, as SystemAuthoritiesDoNotKnowTestAuthority
    // checks.
    void TearDown() override { HttpTrustCertificatesForTests({}); }

    // Fails the test unless the server has exactly one request. The returned reference points into
    // requests_, so the next call makes it invalid. With no request at all the caller gets a
    // static empty one, and its own checks fail instead of reading past an empty vector.
    const Request& OnlyRequest(const Server& server) {
        requests_ = server.Requests();
        EXPECT_EQ(requests_.size(), 1u);
        static const Request none;
        return requests_.empty() ? none : requests_.back();
    }

    Server plain_{Route};
    Server tls_{Route, &Certs().server};
    // Keeps the requests that OnlyRequest returns a reference to; a local vector there would be
    // gone on return.
    std::vector<Request> requests_;
};

TEST_F(HttpRequestTest, GetWithDefaultHeaderLines) {
    Text status;
    Text headers;
    HttpRequestArgs args;
    args.status = &status;
    args.responseHeaders = &headers;
    EXPECT_EQ(HttpRequest(plain_.Url("/a/b?x=1&y=2"), args), "hello");
    // The status comes without the protocol version, while the headers begin with the complete
    // status line.
    EXPECT_EQ(status, "200 OK");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n")) << headers;
    const Request& r = OnlyRequest(plain_);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/a/b?x=1&y=2");
    EXPECT_EQ(r.Header("User-Agent"),
              "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
    EXPECT_EQ(r.Header("Accept"), "text/html, application/xhtml+xml, */*");
    EXPECT_EQ(r.Header("Accept-Encoding"), "gbk, GB2312");
    EXPECT_EQ(r.Header("Accept-Language"), "zh-cn");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(r.CountHeader("Cookie"), 0);
    // Header gives one value and would not show a line that was sent twice, so the lines are
    // counted as well.
    for (const char* name : {"User-Agent", "Accept", "Content-Type"})
        EXPECT_EQ(r.CountHeader(name), 1) << name;
}

// An address that ends after the port has no path, but a request line needs a target, so "/" must
// be sent.
TEST_F(HttpRequestTest, HostAloneSendsRootTarget) {
    EXPECT_EQ(HttpRequest("http://127.0.0.1:" + std::to_string(plain_.Port())), "hello");
    EXPECT_EQ(OnlyRequest(plain_).target, "/");
}

TEST_F(HttpRequestTest, ProbesOfDefaultLines) {
    HttpRequestArgs args;
    // The last line has no line break behind it and must still arrive as a header line of its own.
    args.extraHeaders = "user-agent: mine\r\ncontent-type: text/plain\r\nX-Extra: 1";
    HttpRequest(plain_.Url("/"), args);
    const Request& r = OnlyRequest(plain_);
    // The User-Agent probe ignores case; the Content-Type probe does not.
    EXPECT_EQ(r.CountHeader("User-Agent"), 1);
    EXPECT_EQ(r.Header("User-Agent"), "mine");
    EXPECT_EQ(r.CountHeader("Content-Type"), 2);
    EXPECT_EQ(r.Header("X-Extra"), "1");
}

struct MethodCase {
    int method;
    const char* sent;
    const char* body;  // as the server receives it
};

void PrintTo(const MethodCase& c, std::ostream* os) {
    *os << c.method;
}

// HttpRequestTest already derives from testing::Test. WithParamInterface adds only the parameter,
// whereas TestWithParam would bring in a second Test base.
class HttpMethodTest : public HttpRequestTest, public testing::WithParamInterface<MethodCase> {};

TEST_P(HttpMethodTest, SendsVerbAndBody) {
    HttpRequestArgs args;
    args.method = GetParam().method;
    args.body = "k=v&z=1";
    // The result is dropped because a HEAD answer has no body. What was sent is read from the
    // server's record, so one check serves all verbs.
    HttpRequest(plain_.Url("/echo-method"), args);
    const Request& r = OnlyRequest(plain_);
    EXPECT_EQ(r.method, GetParam().sent);
    EXPECT_EQ(r.body, GetParam().body);
}

// 1, 2 and 3 select POST, HEAD and PUT. 0 and numbers outside the list, such as 7 and -1, fall
// back to GET. Except for HEAD, each verb carries the body, GET included.
INSTANTIATE_TEST_SUITE_P(Methods, HttpMethodTest,
                         testing::Values(MethodCase{0, "GET", "k=v&z=1"}, MethodCase{1, "POST", "k=v&z=1"},
                                         MethodCase{2, "HEAD", ""}, MethodCase{3, "PUT", "k=v&z=1"},
                                         MethodCase{7, "GET", "k=v&z=1"}, MethodCase{-1, "GET", "k=v&z=1"}));

TEST_F(HttpRequestTest, PostBodyReachesServerAndAnswerComesBack) {
    HttpRequestArgs args;
    args.method = 1;
    args.body = "a=1";
    EXPECT_EQ(HttpRequest(plain_.Url("/echo-method"), args), "POST:a=1");
}

struct BadUrlCase {
    const char* name;
    const char* url;
};

void PrintTo(const BadUrlCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpBadUrlTest : public testing::TestWithParam<BadUrlCase> {};

TEST_P(HttpBadUrlTest, Refused701) {
    // Starts with other text, so the check proves that the refusal wrote the status.
    Text status = "untouched";
    HttpRequestArgs args;
    args.status = &status;
    EXPECT_EQ(HttpRequest(GetParam().url, args), "");
    EXPECT_EQ(status, GBK("701 解析URL地址失败!"));
}

// The addresses fail for different reasons: no text, no scheme, a scheme other than http and
// https, no host. The line break would end the request line early and turn "X: y" into a header
// line of its own.
INSTANTIATE_TEST_SUITE_P(Urls, HttpBadUrlTest,
                         testing::Values(BadUrlCase{"Empty", ""}, BadUrlCase{"NoScheme", "127.0.0.1/x"},
                                         BadUrlCase{"OtherScheme", "ftp://127.0.0.1/"},
                                         BadUrlCase{"NoHost", "http://"},
                                         BadUrlCase{"LineBreak", "http://127.0.0.1/a\r\nX: y"}),
                         [](const testing::TestParamInfo<BadUrlCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HttpRequestTest, SetCookieLinesWithoutCookieVariable) {
    Text received;
    Text headers;
    HttpRequestArgs args;
    args.receivedCookies = &received;
    args.responseHeaders = &headers;
    HttpRequest(plain_.Url("/cookies"), args);
    // Attributes such as path are cut off and the lines joined with "; ". When a cookie variable
    // is given, the next test gets "a=1;b=2" instead, the spacing MergeCookies leaves in its
    // second argument.
    EXPECT_EQ(received, "a=1; b=2");
    // Every spelling of the header name is rewritten in the headers handed back.
    EXPECT_NE(headers.find("Set-Cookie: b=2\r\n"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("set-cookie"), std::string::npos);
}

TEST_F(HttpRequestTest, SetCookieLinesMergedIntoCookieVariable) {
    Text cookies;
    Text received;
    HttpRequestArgs args;
    args.cookieText = &cookies;
    args.receivedCookies = &received;
    HttpRequest(plain_.Url("/cookies"), args);
    EXPECT_EQ(received, "a=1;b=2");
    EXPECT_EQ(cookies, "a=1; b=2");
    // A present but empty cookie variable sends no Cookie line.
    EXPECT_EQ(OnlyRequest(plain_).CountHeader("Cookie"), 0);
}

// The request carries the text as it was before the call, since the merge needs the answer. The
// answer then brings a=1 and b=2: a=0 is replaced, b is new, and z=9 stays behind the received
// entries.
TEST_F(HttpRequestTest, CookieTextSentAndReplacedByReceived) {
    Text cookies = "a=0; z=9";
    HttpRequestArgs args;
    args.cookieText = &cookies;
    HttpRequest(plain_.Url("/cookies"), args);
    EXPECT_EQ(OnlyRequest(plain_).Header("Cookie"), "a=0; z=9");
    EXPECT_EQ(cookies, "a=1; b=2; z=9");
}

TEST_F(HttpRequestTest, NoSetCookieLeavesReceivedEmpty) {
    Text received;
    HttpRequestArgs args;
    args.receivedCookies = &received;
    HttpRequest(plain_.Url("/"), args);
    EXPECT_EQ(received, "");
}

// The first answer sets c=3 and leads to a page that returns the Cookie line it was sent. Without
// a cookie variable the second request carries none. An empty variable is enough to have the
// cookie carried along.
TEST_F(HttpRequestTest, TransportKeepsRedirectCookiesOnlyWithCookieVariable) {
    EXPECT_EQ(HttpRequest(plain_.Url("/redirect-cookie")), "");
    Text cookies;
    HttpRequestArgs args;
    args.cookieText = &cookies;
    EXPECT_EQ(HttpRequest(plain_.Url("/redirect-cookie"), args), "c=3");
}

TEST_F(HttpRequestTest, RedirectFollowed) {
    Text status;
    Text location = "before";
    HttpRequestArgs args;
    args.status = &status;
    args.redirectAddress = &location;
    EXPECT_EQ(HttpRequest(plain_.Url("/redirect"), args), "arrived");
    EXPECT_EQ(status, "200 OK");
    EXPECT_EQ(location, "before");  // the final answer names no Location
    // One request for /redirect and one for /target, both on this server.
    EXPECT_EQ(plain_.Requests().size(), 2u);
}

TEST_F(HttpRequestTest, RedirectNotFollowed) {
    Text status;
    Text location;
    HttpRequestArgs args;
    args.noRedirect = true;
    args.status = &status;
    args.redirectAddress = &location;
    // The body of the 302 answer itself is the result, and its Location is handed back unfollowed.
    EXPECT_EQ(HttpRequest(plain_.Url("/redirect"), args), "moved");
    EXPECT_EQ(status, "302 Found");
    EXPECT_EQ(location, "/target");
    EXPECT_EQ(plain_.Requests().size(), 1u);
}

// A 404 still gives its body and its own status, with no 7xx number. RtHttpGet treats the same
// page as a failure and returns nothing, as HttpGetFailures checks.
TEST_F(HttpRequestTest, ErrorPageIsAnAnswer) {
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    EXPECT_EQ(HttpRequest(plain_.Url("/missing"), args), "missing");
    EXPECT_EQ(status, "404 Not Found");
}

struct CharsetCase {
    const char* target;
    std::string expected;
};

void PrintTo(const CharsetCase& c, std::ostream* os) {
    *os << c.target;
}

class HttpCharsetTest : public HttpRequestTest, public testing::WithParamInterface<CharsetCase> {};

TEST_P(HttpCharsetTest, DecodesByDeclaredCharset) {
    EXPECT_EQ(HttpRequest(plain_.Url(GetParam().target)), GetParam().expected);
}

// In GBK 0x81 opens a two-byte character that a blank cannot complete, so the converter turns 0x81
// into a question mark and keeps the blank. In the last page 1100 blanks stand before the
// declaration, and the UTF-8 bytes are expected back unconverted.
INSTANTIATE_TEST_SUITE_P(
    Pages, HttpCharsetTest,
    testing::Values(
        CharsetCase{"/utf8", "<html><meta charset=\"utf-8\"><p>" + kGbkChinese + "</p>"},
        // Declared gbk stays raw, even where the bytes are not valid GBK.
        CharsetCase{"/gbk", "<meta http-equiv=Content-Type content=\"text/html; charset=gbk\">\x81\x20"},
        // The upper-case name goes through the converter, which replaces the bad byte.
        CharsetCase{"/GBK", "<meta http-equiv=Content-Type content=\"text/html; charset=GBK\">? "},
        CharsetCase{"/late-charset", std::string(1100, ' ') + "<meta charset=utf-8>" + kUtf8Chinese}));

TEST_F(HttpRequestTest, ZeroByteEndsTextNotBytes) {
    Bytes bytes;
    HttpRequestArgs args;
    args.responseBytes = &bytes;
    // The text result stops at the zero byte, two of five bytes. A caller that expects binary data
    // has to take responseBytes.
    EXPECT_EQ(HttpRequest(plain_.Url("/zero"), args), "ab");
    EXPECT_EQ(bytes, (Bytes{'a', 'b', 0, 'c', 'd'}));
}

// Zero and negative values both give the default of 30 seconds, so 0 does not mean "no time-out".
TEST(HttpPhaseTimeout, SecondsToMilliseconds) {
    EXPECT_EQ(HttpPhaseTimeoutMs(0), 30000);
    EXPECT_EQ(HttpPhaseTimeoutMs(-3), 30000);
    EXPECT_EQ(HttpPhaseTimeoutMs(5), 5000);
    EXPECT_EQ(HttpPhaseTimeoutMs(1), 1000);
}

// Failures whose status is checked along with an empty result.
struct FailureCase {
    const char* name;
    const char* target;
    // 0 takes the 30 second default, which is enough for /short because that server closes at
    // once. The two cases that wait for the time-out set 1 second to end soon.
    int timeoutSeconds;
    // Converted to GBK in the check, because that is the encoding in which HttpRequest reports its
    // status.
    const char* status;  // UTF-8
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpFailureTest : public HttpRequestTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, EmptyResultAndNumberedStatus) {
    Text status;
    // One byte put in beforehand, to show that a failed request leaves the caller's bytes as they
    // were.
    Bytes bytes{'x'};
    HttpRequestArgs args;
    args.status = &status;
    args.responseBytes = &bytes;
    args.timeoutSeconds = GetParam().timeoutSeconds;
    EXPECT_EQ(HttpRequest(plain_.Url(GetParam().target), args), "");
    EXPECT_EQ(status, RtGbkFromUtf8Literal(GetParam().status));
    EXPECT_EQ(bytes, Bytes{'x'});
}

// The number tells how far the exchange got: 712 when no complete head arrived, 713 when the head
// was read and the body then failed.
INSTANTIATE_TEST_SUITE_P(Cases, HttpFailureTest,
                         testing::Values(FailureCase{"NoAnswerInTime", "/hang", 1, "712 服务器未响应!"},
                                         FailureCase{"BodyCutShort", "/short", 0, "713 读取数据失败!"},
                                         FailureCase{"BodyStalls", "/stall-body", 1, "713 读取数据失败!"}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Each phase has the whole time-out: a slow handshake leaves the wait for
// the answer its own time (each delay 2 s short of the time-out, both
// together past it), and without a deadline nothing bounds the sum.
TEST_F(HttpRequestTest, SlowHandshakeLeavesTheAnswerItsWholeTime) {
    Server slow(
        [](const Request&, Connection& c) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            c.Respond("200 OK", "", "late");
        },
        &Certs().server);
    slow.DelayHandshake(std::chrono::milliseconds(3000));
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    args.timeoutSeconds = 5;
    EXPECT_EQ(HttpRequest(slow.Url("/"), args), "late");
    EXPECT_EQ(status, "200 OK");
}

// A body past the byte limit ends the transfer as a failed read, however it
// is framed, and the client stops reading it.
class HttpLimitTest : public HttpRequestTest, public testing::WithParamInterface<const char*> {};

TEST_P(HttpLimitTest, EndlessBodyEndsAtTheLimit) {
    // The counter is shared by all endless answers, so it starts again from zero for each framing.
    gEndlessWritten = 0;
    Text status;
    Bytes bytes{'x'};
    HttpRequestArgs args;
    args.status = &status;
    args.responseBytes = &bytes;
    // 1 MiB. The server can write more than the client reads, because sent bytes wait in the
    // socket buffers, so the last check allows 32 MiB on top.
    args.maxBytes = 1 << 20;
    args.deadlineSeconds = 60;  // a guard: the limit ends it long before
    EXPECT_EQ(HttpRequest(plain_.Url(GetParam()), args), "");
    EXPECT_EQ(status, GBK("713 读取数据失败!"));
    EXPECT_EQ(bytes, Bytes{'x'});
    // What the server got out: the limit and what the sockets hold.
    EXPECT_LT(gEndlessWritten.load(), (1 << 20) + (32 << 20));
}

INSTANTIATE_TEST_SUITE_P(Framings, HttpLimitTest,
                         testing::Values("/endless", "/endless-chunked", "/endless-announced"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // A test name may not hold slashes or hyphens, so both are taken out:
                             // "/endless-chunked" becomes "endlesschunked".
                             std::string name;
                             for (const char c : std::string_view(info.param).substr(1))
                                 if (c != '-')
                                     name += c;
                             return name;
                         });

TEST_F(HttpRequestTest, BodyOfExactlyTheLimitIsKept) {
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999. A limit of 0
    // allows no body bytes and does not mean "unlimited".
    struct Case {
        size_t maxBytes;
        size_t resultSize;
        const char* status;  // UTF-8
    } cases[] = {{1000, 1000, "200 OK"}, {999, 0, "713 读取数据失败!"}, {0, 0, "713 读取数据失败!"}};
    for (const Case& c : cases) {
        Text status;
        HttpRequestArgs args;
        args.status = &status;
        args.maxBytes = c.maxBytes;
        EXPECT_EQ(HttpRequest(plain_.Url("/bytes/1000"), args).size(), c.resultSize) << c.maxBytes;
        EXPECT_EQ(status, RtGbkFromUtf8Literal(c.status)) << c.maxBytes;
    }
    // An empty page gives the same empty text as a failure, so callers that must tell the two
    // apart need the status.
    HttpRequestArgs args;
    EXPECT_EQ(HttpRequest(plain_.Url("/bytes/0"), args), "");
}

// Bytes that keep coming, each within the phase time-out, end at the
// deadline: in the head (no complete answer) or in the body.
struct TrickleCase {
    const char* name;
    const char* target;
    const char* status;  // UTF-8
};

void PrintTo(const TrickleCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpTrickleTest : public HttpRequestTest, public testing::WithParamInterface<TrickleCase> {};

TEST_P(HttpTrickleTest, EndsAtTheDeadline) {
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    // Longer than the deadline, so the phase time-out cannot be what ends the transfer. The bytes
    // keep coming in time, and only the 1 second deadline is left to stop them.
    args.timeoutSeconds = 5;
    args.deadlineSeconds = 1;
    // The bound of 20 seconds is far above the deadline, to allow for a slow machine, and still
    // well below the length of the whole trickle.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpRequest(plain_.Url(GetParam().target), args), "");
    EXPECT_EQ(status, RtGbkFromUtf8Literal(GetParam().status));
    // The trickle alone would go on for a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpTrickleTest,
                         testing::Values(TrickleCase{"HeadTrickles", "/trickle-head", "712 服务器未响应!"},
                                         TrickleCase{"BodyTrickles", "/trickle-body", "713 读取数据失败!"}),
                         [](const testing::TestParamInfo<TrickleCase>& info) {
                             return std::string(info.param.name);
                         });

// The program starts to end while an answer trickles in or while nothing
// comes: the transfer ends without waiting for a deadline or a time-out.
TEST_F(HttpRequestTest, ProgramEndEndsTheTransfer) {
    struct Case {
        const char* target;
        const char* status;  // UTF-8
    } cases[] = {{"/trickle-body", "713 读取数据失败!"}, {"/hang", "712 服务器未响应!"}};
    // The hook does nothing, and the test needs RtEndProgram to return: the ending thread has to
    // be joined and a second case follows.
    RtTestSetEndHook([](int) {});
    for (const Case& c : cases) {
        // A new server for each case, so that its first recorded request is the one this case
        // sends.
        Server server(Route);
        std::thread ender([&server] {
            // Waits up to 10 seconds, 1000 steps of 10 ms, for the request to arrive. Ending the
            // program earlier would test a request that never went out.
            for (int i = 0; i < 1000 && server.Requests().empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Gives the client time to get from sending the request to waiting for the answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            RtEndProgram(0);
        });
        Text status;
        HttpRequestArgs args;
        args.status = &status;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(HttpRequest(server.Url(c.target), args), "");
        // The thread uses the server and must be finished before the server goes out of scope.
        // Destroying a thread that was not joined would also end the test process.
        ender.join();
        EXPECT_EQ(status, RtGbkFromUtf8Literal(c.status)) << c.target;
        // The phase time-out alone would take 30 seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.target;
        // Takes back the ending state, or the next case would start with the program already
        // ending.
        RtTestResetProgram();
    }
    RtTestSetEndHook({});
}

// How a run of http_probe went.
struct ProbeRun {
    bool exited = false;  // ended by returning from main, not by a signal
    // Stays -1 when the probe could not be started or was ended by a signal.
    int exitCode = -1;
    std::string output;
    // The peak over the whole run, taken from ru_maxrss, which Linux counts in KiB.
    long maxResidentKiB = 0;
};

// Runs the probe on the address and waits for it (killing it after two
// minutes).
ProbeRun RunProbe(const std::string& url, const std::string& maxBytes, int deadlineSeconds,
                  int addressSpaceMiB) {
    ProbeRun run;
    int out[2];
    // Both ends close by themselves when the probe is executed. The copy that dup2 makes on
    // descriptor 1 does not inherit the flag, so the probe keeps the pipe only as its standard
    // output.
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string deadline = std::to_string(deadlineSeconds);
    const std::string space = std::to_string(addressSpaceMiB);
    // The probe takes the address, the byte limit, the deadline and the address space in MiB, in
    // this order. The array holds bare pointers, which is why both numbers are kept in named
    // strings until the call. posix_spawn wants char* without const, hence the casts.
    std::vector<char*> argv = {const_cast<char*>(ZAV_HTTP_PROBE),   const_cast<char*>(url.c_str()),
                               const_cast<char*>(maxBytes.c_str()), const_cast<char*>(deadline.c_str()),
                               const_cast<char*>(space.c_str()),    nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, ZAV_HTTP_PROBE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds a write end, the read below would not see the end of the output
    // after the probe exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    char buffer[256];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > end) {
            // The loop ends here, but wait4 still collects the process. It was ended by a signal,
            // so exited stays false and the tests stop at their first check.
            kill(pid, SIGKILL);
            break;
        }
        // Waits at most 100 ms at a time, so that the two minutes are also kept when the probe
        // prints nothing.
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        // 0 means that the probe has closed its output, normally by exiting.
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    // Collects the process and, unlike waitpid, also gives the resource usage of just this child.
    wait4(pid, &status, 0, &usage);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.maxResidentKiB = usage.ru_maxrss;
    return run;
}

// An endless answer in a process that may use 1 GiB: the default limit
// (64 MiB) ends it and the process stays far below that.
TEST_F(HttpRequestTest, EndlessBodyKeepsTheProcessSmall) {
    // The address space of 1024 MiB is the hard stop. The memory check is tighter: 256 << 10 KiB
    // are 256 MiB, four times the byte limit, which leaves room for a buffer that grows by
    // copying.
    const ProbeRun run = RunProbe(plain_.Url("/endless"), "default", 0, 1024);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, GBK("713 读取数据失败!") + "\n0\n");
    // 64 MiB of body, the growth of its buffer and the program itself.
    EXPECT_LT(run.maxResidentKiB, 256 << 10);
}

// Without a limit the body grows until the memory runs out: the transfer
// fails as a read and the process lives on.
TEST_F(HttpRequestTest, MemoryRunningOutFailsTheRead) {
    // "-" turns the byte limit off, so the 512 MiB of address space are what the body runs into.
    // An allocation failure that nobody catches would abort the probe, and exited would then be
    // false.
    const ProbeRun run = RunProbe(plain_.Url("/endless"), "-", 0, 512);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, GBK("713 读取数据失败!") + "\n0\n");
}

TEST_F(HttpRequestTest, NothingListeningIs711) {
    const testserver::ClosedPort closed;
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    EXPECT_EQ(HttpRequest("http://127.0.0.1:" + std::to_string(closed.Port()) + "/", args), "");
    EXPECT_EQ(status, GBK("711 发送请求失败!"));
}

// Every 3xx answer with a Location is followed; a hop that cannot connect
// failed before its request went out.
TEST_F(HttpRequestTest, FollowedRedirectToNothingListeningIs711) {
    const testserver::ClosedPort closed;
    // Each code gets its own redirector, whose answer captures the code and the closed port by
    // reference; both outlive it. The status is 711 although the first request was answered,
    // because the hop that failed decides it.
    for (const char* code : {"300 Multiple Choices", "302 Found", "305 Use Proxy"}) {
        Server redirector([&](const Request&, Connection& c) {
            c.Respond(code, "Location: http://127.0.0.1:" + std::to_string(closed.Port()) + "/\r\n", "");
        });
        Text status;
        HttpRequestArgs args;
        args.status = &status;
        EXPECT_EQ(HttpRequest(redirector.Url("/"), args), "");
        EXPECT_EQ(status, GBK("711 发送请求失败!")) << code;
    }
}

TEST_F(HttpRequestTest, HttpsWithTrustedCertificate) {
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    EXPECT_EQ(HttpRequest(tls_.Url("/"), args), "hello");
    EXPECT_EQ(status, "200 OK");
}

TEST_F(HttpRequestTest, CredentialsSentOverTls) {
    HttpRequestArgs args;
    args.userName = "user";
    args.password = "secret";
    // Basic authentication joins name and password with a colon and sends them in Base64. The page
    // returns the header it received, so the result is what went over the line.
    EXPECT_EQ(HttpRequest(tls_.Url("/auth"), args), "Basic dXNlcjpzZWNyZXQ=");
}

// A refusal before anything is sent: the status, an empty result, no connection.
struct RefusalCase {
    const char* name;
    // Picks the server, and with it the scheme of the address: the refusal of credentials depends
    // on it.
    bool overTls;
    // Copied for each test, but cookieText in it is a pointer, so what it points to has to outlive
    // the case.
    HttpRequestArgs args;
    const char* status;  // UTF-8
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// Lets a table entry build its arguments inside an expression and name only the fields that
// matter. The function passed in must take its argument by reference, or its changes would be lost
// with the copy.
HttpRequestArgs With(auto set) {
    HttpRequestArgs args;
    set(args);
    return args;
}

// Lives outside the tests because a case holds only its address, and the cases are built before
// the tests run.
Text gCookieWithBreak = "a=1\r\nX-Injected: 1";

class HttpRefusalTest : public HttpRequestTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(HttpRefusalTest, RefusedUnsent) {
    const RefusalCase& c = GetParam();
    Text status;
    // A copy, since the case is const and status must point to the variable of this test.
    HttpRequestArgs args = c.args;
    args.status = &status;
    const Server& server = c.overTls ? tls_ : plain_;
    EXPECT_EQ(HttpRequest(server.Url("/auth"), args), "");
    EXPECT_EQ(status, RtGbkFromUtf8Literal(c.status));
    // Counts connections, not requests, so even a connection opened and dropped again would fail
    // the check.
    EXPECT_EQ(server.ConnectionCount(), 0);
}

// Credentials need TLS to the party that receives them: a proxy reached without it is refused even
// for an https address. The user name with a line break is tried over TLS, so the scheme cannot be
// the reason there. Header lines are separated by CR LF, and either character alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRefusalTest,
    testing::Values(RefusalCase{"CredentialsOverHttp", false, With([](auto& a) {
                                    a.userName = "u";
                                    a.password = "p";
                                }),
                                "707 设置代理凭证失败!"},
                    RefusalCase{"UserNameWithLineBreak", true, With([](auto& a) {
                                    a.userName = "u\r\nX-Injected: 1";
                                    a.password = "p";
                                }),
                                "707 设置代理凭证失败!"},
                    RefusalCase{"ProxyCredentialsOverPlainProxy", true, With([](auto& a) {
                                    a.proxy = "127.0.0.1:9";
                                    a.proxyUserName = "u";
                                    a.proxyPassword = "p";
                                }),
                                "707 设置代理凭证失败!"},
                    RefusalCase{"LoneLineFeedInExtraHeaders", false,
                                With([](auto& a) { a.extraHeaders = "X-A: 1\nX-Injected: 1"; }),
                                "710 设置协议头失败!"},
                    RefusalCase{"LoneCarriageReturnInExtraHeaders", false,
                                With([](auto& a) { a.extraHeaders = "X-A: 1\rX-Injected: 1\r\nX-B: 2"; }),
                                "710 设置协议头失败!"},
                    RefusalCase{"LineBreakInCookieText", false,
                                With([](auto& a) { a.cookieText = &gCookieWithBreak; }),
                                "710 设置协议头失败!"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The page returns the Authorization line it was sent, so an empty result already shows that there
// was none. The calls keep this order because OnlyRequest accepts a single request: the one from
// RtHttpGet comes afterwards and is looked up at index 1.
TEST_F(HttpRequestTest, NameAndPasswordInAddressAreNotSent) {
    const std::string userinfo = "user:secret@127.0.0.1:";
    EXPECT_EQ(HttpRequest("http://" + userinfo + std::to_string(plain_.Port()) + "/auth"), "");
    EXPECT_EQ(OnlyRequest(plain_).CountHeader("Authorization"), 0);
    EXPECT_EQ(HttpRequest("https://" + userinfo + std::to_string(tls_.Port()) + "/auth"), "");
    EXPECT_EQ(OnlyRequest(tls_).CountHeader("Authorization"), 0);
    EXPECT_TRUE(RtHttpGet("http://" + userinfo + std::to_string(plain_.Port()) + "/auth").empty());
    EXPECT_EQ(plain_.Requests().at(1).CountHeader("Authorization"), 0);
}

// Both servers run on this machine, but the redirect uses another host name, which makes it a
// different host to the client.
TEST_F(HttpRequestTest, CredentialsNotForwardedToAnotherHost) {
    // The same server under another name: the certificate covers both.
    Text target = "https://localhost:" + std::to_string(tls_.Port()) + "/auth";
    Server redirector(
        [&](const Request&, Connection& c) { c.Respond("302 Found", "Location: " + target + "\r\n", ""); },
        &Certs().server);
    HttpRequestArgs args;
    args.userName = "user";
    args.password = "secret";
    EXPECT_EQ(HttpRequest(redirector.Url("/"), args), "");
    const Request& r = OnlyRequest(tls_);
    EXPECT_EQ(r.CountHeader("Authorization"), 0);
    // The first server did get the credentials, so they were really in use and were left out only
    // at the second hop.
    EXPECT_EQ(redirector.Requests().at(0).Header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
}

TEST_F(HttpRequestTest, CredentialsNeverFollowDownToHttp) {
    Text target = plain_.Url("/auth");
    Server redirector(
        [&](const Request&, Connection& c) { c.Respond("302 Found", "Location: " + target + "\r\n", ""); },
        &Certs().server);
    Text status;
    HttpRequestArgs args;
    args.userName = "user";
    args.password = "secret";
    args.status = &status;
    EXPECT_EQ(HttpRequest(redirector.Url("/"), args), "");
    // The redirector was reached and answered, so this is not 711: the request went out, but no
    // final answer came.
    EXPECT_EQ(status, GBK("712 服务器未响应!"));
    EXPECT_EQ(plain_.ConnectionCount(), 0);
}

// The client trusts the shared authority while the server shows a certificate of the other one.
// The handshake fails, so the server records no request, and HttpRequest reports the same 711 as
// for a failed connection.
TEST(HttpCertificates, UntrustedAuthorityRefused) {
    const testserver::Certificates other = testserver::MakeCertificates();
    HttpTrustCertificatesForTests(Certs().authority.certificatePem);
    Server server(Route, &other.server);
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    EXPECT_EQ(HttpRequest(server.Url("/"), args), "");
    EXPECT_EQ(status, GBK("711 发送请求失败!"));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(RtHttpGet(server.Url("/")).empty());
    // These tests do not use the fixture, so they set and clear the trusted authority themselves.
    HttpTrustCertificatesForTests({});
}

TEST(HttpCertificates, WrongHostNameRefused) {
    // The authority is trusted here, so the host name is the only thing left that can fail.
    const testserver::Certificates named = testserver::MakeCertificates("DNS:example.org");
    HttpTrustCertificatesForTests(named.authority.certificatePem);
    Server server(Route, &named.server);
    Text status;
    HttpRequestArgs args;
    args.status = &status;
    EXPECT_EQ(HttpRequest(server.Url("/"), args), "");
    EXPECT_EQ(status, GBK("711 发送请求失败!"));
    HttpTrustCertificatesForTests({});
}

TEST(HttpCertificates, SystemAuthoritiesDoNotKnowTestAuthority) {
    // Cleared first, so the outcome does not hang on what an earlier test left behind.
    HttpTrustCertificatesForTests({});
    Server server(Route, &Certs().server);
    EXPECT_TRUE(RtHttpGet(server.Url("/")).empty());
    EXPECT_TRUE(server.Requests().empty());
}

// Zero bytes are kept because the result is Bytes and not Text. Redirects are followed without a
// setting for it.
TEST_F(HttpRequestTest, HttpGetBytes) {
    EXPECT_EQ(RtHttpGet(tls_.Url("/zero")), (Bytes{'a', 'b', 0, 'c', 'd'}));
    EXPECT_EQ(RtHttpGet(plain_.Url("/redirect")), (Bytes{'a', 'r', 'r', 'i', 'v', 'e', 'd'}));
}

// The same empty result stands for each failure, without a reason. The second argument is the byte
// limit and the third the deadline in seconds. The limit is inclusive here too: the five bytes of
// /zero fail with 4 and pass with 5.
TEST_F(HttpRequestTest, HttpGetFailures) {
    EXPECT_TRUE(RtHttpGet(plain_.Url("/missing")).empty());
    EXPECT_TRUE(RtHttpGet(plain_.Url("/endless"), 1 << 20, 60).empty());
    EXPECT_TRUE(RtHttpGet(plain_.Url("/trickle-body"), 1 << 20, 1).empty());
    EXPECT_TRUE(RtHttpGet(plain_.Url("/short")).empty());
    EXPECT_TRUE(RtHttpGet(plain_.Url("/zero"), 4).empty());
    EXPECT_EQ(RtHttpGet(plain_.Url("/zero"), 5).size(), 5u);
    EXPECT_TRUE(RtHttpGet("").empty());
    EXPECT_TRUE(RtHttpGet("file:///etc/passwd").empty());
}

// The rule does not depend on credentials: a plain GET does not leave TLS either. The connection
// count shows that the hop was refused before the plain server was contacted.
TEST_F(HttpRequestTest, HttpGetNeverFollowsHttpsDownToHttp) {
    Text target = plain_.Url("/");
    Server redirector(
        [&](const Request&, Connection& c) { c.Respond("302 Found", "Location: " + target + "\r\n", ""); },
        &Certs().server);
    EXPECT_TRUE(RtHttpGet(redirector.Url("/")).empty());
    EXPECT_EQ(plain_.ConnectionCount(), 0);
}

}  // namespace
