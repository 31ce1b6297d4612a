// Every shipped example, built by the debug run with each output encoding,
// run by php and served by "php -S" with PHP's default settings to a real
// HTTP client (curl): the page declares the charset its bytes are in, both
// encodings show the same text, and a Chinese form value sent back in the
// page's charset, as a browser sends it, comes back right. 数据库查询 runs
// against a MariaDB server of the test's own, where a Chinese row written by
// one build reads back right in the other and outside input changes no SQL.
#include "BuildCommands.h"

#include "MariaDbServer.h"
#include "PhpRunner.h"
#include "PhpServer.h"
#include "fake_build_host.h"
#include "translator_catalogue.h"

#include "GbkLiteral.h"
#include "RtCodeSet.h"
#include "RtFiles.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <map>
#include <memory>

using build_test::FakeHost;
using translator_test::G;
using translator_test::TestCatalogue;
using namespace php_runner;

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(ZAV_TEST_DATA) / ".." / ".." / ".." / "data" / "examples";
const fs::path kExampleOutputs = fs::path(ZAV_TEST_DATA) / ".." / ".." / "environment" / "data" / "examples";
const OutputEncoding kEncodings[] = {OutputEncoding::Gbk, OutputEncoding::Utf8};

const char* CharsetOf(OutputEncoding encoding) {
    return encoding == OutputEncoding::Gbk ? "GBK" : "UTF-8";
}

// A UTF-8 text in the bytes of the encoding.
std::string Encode(std::string_view utf8, OutputEncoding encoding) {
    if (encoding == OutputEncoding::Utf8)
        return std::string(utf8);
    const auto gbk = RtUtf8ToGbkStrict(utf8);
    EXPECT_TRUE(gbk) << utf8 << " has no GBK form";
    return gbk.value_or("");
}

// The bytes of the encoding as UTF-8; nullopt when they are not that encoding.
std::optional<std::string> Decode(std::string_view bytes, OutputEncoding encoding) {
    if (encoding == OutputEncoding::Gbk)
        return RtGbkToUtf8Strict(bytes);
    if (!RtUtf8ToUtf16Strict(bytes))
        return std::nullopt;
    return std::string(bytes);
}

// application/x-www-form-urlencoded, as a browser writes a form's bytes.
std::string FormEncode(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

// One answer of the server.
struct Page {
    std::string head;                 // status line and headers
    std::string charset;              // of the Content-Type header
    std::string bytes;                // the body as sent
    std::optional<std::string> text;  // the body read in its declared charset, UTF-8
};

Page Fetch(const std::string& url, const std::string& postBody = {}) {
    int status = -1;
    const std::string answer =
        RunCommand("curl -sS -i --max-time 30 " +
                       (postBody.empty() ? "" : "--data-binary '" + postBody + "' ") + "'" + url + "'",
                   status);
    Page page;
    const size_t end = answer.find("\r\n\r\n");
    page.head = answer.substr(0, end);
    page.bytes = end == std::string::npos ? "" : answer.substr(end + 4);
    std::string head = page.head;
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t type = head.find("\r\ncontent-type:");
    const size_t charset = type == std::string::npos ? type : head.find("charset=", type);
    if (charset != std::string::npos && charset < head.find("\r\n", type + 2))
        page.charset = page.head.substr(charset + 8, page.head.find("\r\n", charset) - charset - 8);
    if (page.charset == "GBK" || page.charset == "UTF-8") {
        page.text = Decode(page.bytes, page.charset == "GBK" ? OutputEncoding::Gbk : OutputEncoding::Utf8);
    }
    return page;
}

// The value of attribute name="..." in the first tag that begins with start.
std::string Attribute(const std::string& text, const std::string& start, const std::string& name) {
    const size_t tag = text.find(start);
    if (tag == std::string::npos)
        return {};
    const size_t close = text.find('>', tag);
    const size_t at = text.find(" " + name + "=\"", tag);
    if (at == std::string::npos || at > close)
        return {};
    const size_t value = at + name.size() + 3;
    return text.substr(value, text.find('"', value) - value);
}

// Fills the page's text box with a value and sends the form as a browser
// does: the field's name and the value in the page's charset, by the form's
// method, to its action (here always the page itself).
Page SubmitForm(const std::string& url, const Page& page, std::string_view valueUtf8) {
    const std::string& text = *page.text;
    const OutputEncoding encoding = page.charset == "GBK" ? OutputEncoding::Gbk : OutputEncoding::Utf8;
    EXPECT_EQ(Attribute(text, "<form", "action"), "");
    const std::string field = Attribute(text, "<input type=\"text\"", "name");
    EXPECT_FALSE(field.empty()) << text;
    const std::string query =
        FormEncode(Encode(field, encoding)) + "=" + FormEncode(Encode(valueUtf8, encoding));
    if (Attribute(text, "<form", "method") == "post")
        return Fetch(url, query);
    return Fetch(url + "?" + query);
}

// One example or program built by the debug run into a folder of its own
// under the site of its encoding.
struct Built {
    std::string url;  // the address handed to the browser
    fs::path folder;
};

class ExamplePages : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HavePhp())
            GTEST_SKIP() << "php is not installed (Debian package php-cli)";
        int status = -1;
        RunCommand("curl --version >/dev/null 2>&1", status);
        if (status != 0)
            GTEST_SKIP() << "curl is not installed (Debian package curl)";
        ASSERT_TRUE(catalogue_.AddDefaultLibrary()) << "build the default library (bin/zav/core.zvl) first";
        catalogue_.Reload();
        RtTestSetProgramFolder(ZAV_BIN_DIR);  // the shipped SDKs
        root_ = fs::temp_directory_path() / ("zav_pages_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const OutputEncoding encoding : kEncodings) {
            ports_[encoding] = php_server::FreePort();
            ASSERT_GT(ports_[encoding], 0);
        }
    }
    void TearDown() override {
        servers_.clear();
        RtTestSetProgramFolder("");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path Site(OutputEncoding encoding) const { return root_ / CharsetOf(encoding); }

    // Builds the UTF-8 source with the debug run into Site(encoding)/name.
    Built Build(const std::string& source, OutputEncoding encoding, const std::string& name) {
        Built built;
        built.folder = Site(encoding) / name;
        fs::create_directories(built.folder);
        FakeHost host;
        host.editorText = ToCrLfLineEnds(source);  // as the editor holds it
        host.encoding = encoding;
        host.siteFolder = built.folder.string();
        host.siteDomain = "127.0.0.1:" + std::to_string(ports_[encoding]) + "/" + name;
        DebugRun(host);
        EXPECT_FALSE(host.output.empty());
        EXPECT_EQ(host.output.empty() ? Text() : host.output.back(), G("正在调试文件  demo.php \r\n"))
            << RtGbkToUtf8Text(host.output.empty() ? Text() : host.output.back());
        EXPECT_EQ(host.urls.size(), 1u);
        if (!host.urls.empty())
            built.url = host.urls[0];
        return built;
    }

    // "php -S" on each encoding's site, with PHP's default settings (and the
    // test's own database socket for "localhost").
    void Serve() {
        for (const OutputEncoding encoding : kEncodings) {
            servers_.push_back(std::make_unique<php_server::PhpServer>(Site(encoding).string(),
                                                                       ports_[encoding], phpOptions_));
            ASSERT_TRUE(servers_.back()->Running());
        }
    }

    // Runs the built file with the command-line php; its output as UTF-8.
    std::string RunCli(const Built& built, OutputEncoding encoding) {
        std::string options;
        for (const std::string& o : phpOptions_) options += " " + Quoted(o);
        int status = -1;
        const std::string output =
            RunCommand("cd " + Quoted(built.folder) + " && php" + options + " demo.php 2>&1", status);
        EXPECT_EQ(status, 0) << output;
        const auto text = Decode(output, encoding);
        EXPECT_TRUE(text) << output;
        return text.value_or("");
    }

    // Fetches the page; it must be a 200 in the encoding's charset whose
    // bytes are in that charset.
    Page FetchPage(const std::string& url, OutputEncoding encoding, const std::string& postBody = {}) {
        const Page page = Fetch(url, postBody);
        EXPECT_NE(page.head.find(" 200 "), std::string::npos) << url << "\n" << page.head;
        EXPECT_EQ(page.charset, CharsetOf(encoding)) << url << "\n" << page.head;
        EXPECT_TRUE(page.text) << url << " is not in its declared charset " << page.charset;
        return page;
    }

    TestCatalogue catalogue_;
    fs::path root_;
    std::map<OutputEncoding, int> ports_;
    std::vector<std::string> phpOptions_;
    std::vector<std::unique_ptr<php_server::PhpServer>> servers_;
};

TEST_F(ExamplePages, EveryExampleShowsTheSameInBothEncodings) {
    struct Example {
        std::string name;
        std::string expected;
        std::map<OutputEncoding, Built> builds;
    };
    std::vector<Example> examples;
    int n = 0;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        const fs::path expected = kExampleOutputs / entry.path().filename().replace_extension(".out");
        if (!fs::exists(expected)) {
            // Needs a database server: the next test runs it.
            EXPECT_EQ(entry.path().filename(), fs::path("数据库查询.zh"));
            continue;
        }
        Example example{entry.path().filename().string(), ReadAll(expected), {}};
        for (const OutputEncoding encoding : kEncodings) {
            example.builds[encoding] = Build(ReadAll(entry.path()), encoding, "e" + std::to_string(++n));
        }
        examples.push_back(std::move(example));
    }
    ASSERT_GE(examples.size(), 4u);
    Serve();
    int forms = 0;
    for (const Example& example : examples) {
        std::map<OutputEncoding, std::string> answers;
        for (const OutputEncoding encoding : kEncodings) {
            SCOPED_TRACE(example.name + " " + CharsetOf(encoding));
            const Built& built = example.builds.at(encoding);
            EXPECT_EQ(RunCli(built, encoding), example.expected);
            const Page page = FetchPage(built.url, encoding);
            ASSERT_TRUE(page.text);
            EXPECT_EQ(*page.text, example.expected);
            if (page.text->find("<form") == std::string::npos)
                continue;
            ++forms;
            const Page answer = SubmitForm(built.url, page, "<李镕乗&>");
            EXPECT_EQ(answer.charset, CharsetOf(encoding));
            ASSERT_TRUE(answer.text) << answer.head;
            EXPECT_NE(answer.text->find("&lt;李镕乗&amp;&gt;"), std::string::npos) << *answer.text;
            answers[encoding] = *answer.text;
        }
        if (!answers.empty())
            EXPECT_EQ(answers[OutputEncoding::Gbk], answers[OutputEncoding::Utf8]) << example.name;
    }
    EXPECT_GE(forms, 2);  // 问候表单 in each encoding
}

// A program of the test's own: a form whose posted name goes into the table
// of 数据库查询.
const char kWriter[] =
    "<?php\n"
    "内部ZAV引入SDK(\"db\")\n"
    "$库 = 数据库连接(\"localhost\", \"root\", \"\", \"test\")\n"
    "如果 (是否存在(表单参数[\"名字\"])) {\n"
    "    输出 \"<p>写入 \" . 数据库执行($库, \"INSERT INTO 用户 (名字) VALUES (?)\", "
    "数组(表单参数[\"名字\"])) . \" 行</p>\\n\"\n"
    "}\n"
    "输出 \"<form method=\\\"post\\\" action=\\\"\\\">\\n\"\n"
    "输出 \"  <input type=\\\"text\\\" name=\\\"名字\\\" />\\n\"\n"
    "输出 \"</form>\\n\"\n"
    "?>\n";

// A query that names one placeholder twice, which PDO allows as long as it
// binds the values itself.
const char kTwice[] =
    "<?php\n"
    "内部ZAV引入SDK(\"db\")\n"
    "$库 = 数据库连接(\"localhost\", \"root\", \"\", \"test\")\n"
    "$行 = 数据库查询($库, \"SELECT COUNT(*) AS n FROM 用户 WHERE 名字 = :n OR 名字 = CONCAT(:n, '')\", "
    "数组(\"n\" => \"张三\"))\n"
    "输出 $行[0][\"n\"] . \"\\n\"\n"
    "?>\n";

TEST_F(ExamplePages, DatabaseQueriesWorkInBothEncodingsAndReadEachOthersRows) {
    const std::string missing = mariadb_test::MariaDbServer::Missing();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    int status = -1;
    RunCommand("php -m | grep -qx pdo_mysql", status);
    if (status != 0)
        GTEST_SKIP() << "PHP's pdo_mysql is not installed (Debian package php-mysql)";
    mariadb_test::MariaDbServer db;
    ASSERT_TRUE(db.Ready()) << db.Log();
    EXPECT_EQ(db.Sql("CREATE DATABASE test CHARACTER SET utf8mb4;\n"
                     "CREATE TABLE test.用户 (id INT AUTO_INCREMENT PRIMARY KEY, 名字 VARCHAR(40) NOT NULL)"
                     " CHARACTER SET utf8mb4;\n"
                     "INSERT INTO test.用户 (名字) VALUES ('张三');\n",
                     &status),
              "");
    ASSERT_EQ(status, 0);
    phpOptions_ = {"-d", "pdo_mysql.default_socket=" + db.Socket()};

    std::map<OutputEncoding, Built> query;
    std::map<OutputEncoding, Built> writer;
    std::map<OutputEncoding, Built> twice;
    for (const OutputEncoding encoding : kEncodings) {
        query[encoding] = Build(ReadAll(kExamples / "数据库查询.zh"), encoding, "query");
        writer[encoding] = Build(kWriter, encoding, "writer");
        twice[encoding] = Build(kTwice, encoding, "twice");
    }
    Serve();
    // The row of the name asked for, in the query's encoding.
    auto ask = [&](OutputEncoding encoding, std::string_view nameUtf8) {
        const Page page = FetchPage(query[encoding].url + "?" + FormEncode(Encode("名字", encoding)) + "=" +
                                        FormEncode(Encode(nameUtf8, encoding)),
                                    encoding);
        return page.text.value_or(page.bytes);
    };
    const std::string zhang = "<p>找到 1 位用户</p>\n1 张三<br>\n";
    for (const OutputEncoding encoding : kEncodings) {
        SCOPED_TRACE(CharsetOf(encoding));
        EXPECT_EQ(RunCli(query[encoding], encoding), zhang);
        EXPECT_EQ(FetchPage(query[encoding].url, encoding).text, zhang);
        EXPECT_EQ(ask(encoding, "张三"), zhang);
        EXPECT_EQ(RunCli(twice[encoding], encoding), "1\n");
    }

    // Written through one build's form, read through the other's query.
    struct Write {
        OutputEncoding encoding;
        const char* name;
        const char* shown;  // as the query's page shows it
    };
    const Write writes[] = {{OutputEncoding::Gbk, "王镕", "王镕"},
                            {OutputEncoding::Utf8, "赵乗&<六>", "赵乗&amp;&lt;六&gt;"}};
    int id = 1;
    for (const Write& w : writes) {
        SCOPED_TRACE(CharsetOf(w.encoding));
        const Page form = FetchPage(writer[w.encoding].url, w.encoding);
        ASSERT_TRUE(form.text);
        const Page written = SubmitForm(writer[w.encoding].url, form, w.name);
        ASSERT_TRUE(written.text) << written.head << written.bytes;
        EXPECT_EQ(written.text->substr(0, written.text->find('\n')), "<p>写入 1 行</p>") << *written.text;
        const OutputEncoding other =
            w.encoding == OutputEncoding::Gbk ? OutputEncoding::Utf8 : OutputEncoding::Gbk;
        EXPECT_EQ(ask(other, w.name),
                  "<p>找到 1 位用户</p>\n" + std::to_string(++id) + " " + std::string(w.shown) + "<br>\n");
    }
    EXPECT_EQ(db.Sql("SELECT 名字 FROM test.用户 ORDER BY id"), "张三\n王镕\n赵乗&<六>\n");

    // Outside input is a value, never SQL: quotes; in GBK a character whose
    // trail byte is "\\" before a quote; and a lead byte before a quote, which
    // is no GBK at all (the server refuses it or finds nothing).
    struct Injection {
        const char* name;
        bool text;  // a text of the page's charset, else these bytes as they are
    };
    const Injection injections[] = {
        {"' OR '1'='1", true}, {"縗' OR 1=1 -- ", true}, {"\xbf' OR 1=1 -- ", false}};
    for (const OutputEncoding encoding : kEncodings) {
        for (const Injection& injection : injections) {
            SCOPED_TRACE(std::string(CharsetOf(encoding)) + " " + injection.name);
            const std::string value = injection.text ? Encode(injection.name, encoding) : injection.name;
            const Page page = Fetch(query[encoding].url + "?" + FormEncode(Encode("名字", encoding)) + "=" +
                                    FormEncode(value));
            if (injection.text) {
                EXPECT_EQ(page.text, "<p>找到 0 位用户</p>\n") << page.head;
            } else {
                EXPECT_EQ(page.bytes.find("<br>"), std::string::npos) << page.bytes;
            }
        }
    }
    EXPECT_EQ(db.Sql("SELECT COUNT(*) FROM test.用户"), "3\n");
}

}  // namespace
