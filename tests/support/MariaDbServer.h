// A MariaDB server of the test's own: a new data folder under the system's
// temporary folder, its own socket and its own loopback port, a "root" user
// without password, stopped and removed when the object goes. Nothing of the
// machine's own database server is used or touched.
#pragma once

#include "PhpRunner.h"
#include "PhpServer.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace mariadb_test {

// The path of a program in PATH or in /usr/sbin (not in every user's PATH);
// "" when there is none.
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = std::string(path ? path : "") + ":/usr/sbin:/usr/local/sbin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

class MariaDbServer {
  public:
    // Why the server cannot run here; "" when it can.
    static std::string Missing() {
        for (const char* program : {"mariadbd", "mariadb-install-db", "mariadb"}) {
            if (FindProgram(program).empty())
                return std::string(program) + " is not installed (Debian package mariadb-server)";
        }
        return {};
    }

    MariaDbServer() {
        folder_ = std::filesystem::temp_directory_path() / ("zav_db_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const std::string user = "--user=" + UserName();
        // Small InnoDB logs: the data folder stays a few MB.
        const std::string options = " --innodb-log-file-size=4M --innodb-buffer-pool-size=16M";
        int status = -1;
        log_ = php_runner::RunCommand(
            php_runner::Quoted(FindProgram("mariadb-install-db")) +
                " --no-defaults --datadir=" + php_runner::Quoted(folder_ / "data") + " " + user +
                " --auth-root-authentication-method=normal --skip-test-db" + options + " 2>&1",
            status);
        if (status != 0)
            return;
        port_ = php_server::FreePort();
        pid_ = php_server::Spawn(
            {FindProgram("mariadbd"), "--no-defaults", "--datadir=" + (folder_ / "data").string(),
             "--socket=" + Socket(), "--port=" + std::to_string(port_), "--bind-address=127.0.0.1",
             "--pid-file=" + (folder_ / "pid").string(), "--log-error=" + (folder_ / "error.log").string(),
             "--skip-log-bin", user, "--innodb-log-file-size=4M", "--innodb-buffer-pool-size=16M"});
        for (int i = 0; pid_ > 0 && i < 3000; ++i) {
            if (std::filesystem::exists(Socket()) && Sql("SELECT 1").find('1') != std::string::npos) {
                ready_ = true;
                break;
            }
            usleep(10000);
        }
        if (!ready_)
            log_ += php_runner::ReadAll(folder_ / "error.log");
    }
    ~MariaDbServer() {
        php_server::Stop(pid_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    bool Ready() const { return ready_; }
    // What the set-up said, for a failed start.
    const std::string& Log() const { return log_; }
    std::string Socket() const { return (folder_ / "sock").string(); }
    int Port() const { return port_; }

    // Runs UTF-8 SQL as root through the socket; what the client printed
    // (tab-separated rows without a heading) and its errors.
    std::string Sql(const std::string& sql, int* status = nullptr) const {
        const std::filesystem::path file = folder_ / "query.sql";
        php_runner::WriteAll(file, sql);
        int s = -1;
        std::string out = php_runner::RunCommand(
            php_runner::Quoted(FindProgram("mariadb")) +
                " --no-defaults --default-character-set=utf8mb4 -uroot -N -B -S " +
                php_runner::Quoted(Socket()) + " < " + php_runner::Quoted(file) + " 2>&1",
            s);
        if (status)
            *status = s;
        return out;
    }

  private:
    static std::string UserName() {
        int status = -1;
        std::string name = php_runner::RunCommand("id -un", status);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        return name;
    }

    std::filesystem::path folder_;
    std::string log_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace mariadb_test
