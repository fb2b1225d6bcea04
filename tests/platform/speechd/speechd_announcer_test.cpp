// Reports through the real libspeechd client to a stand-in speech-dispatcher on a private
// socket, which answers SSIP as the server does and keeps every line it was sent.

#include "platform/speechd/speechd_announcer.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace ywf {
namespace {

class FakeSpeechServer {
  public:
    // A hung server answers until it is asked to speak, then never again (a server caught
    // waiting on its speech module does so).
    explicit FakeSpeechServer(const std::string& path, bool hangs = false)
        : path_(path), hangs_(hangs) {
        ::unlink(path.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        ok_ = listener_ >= 0 &&
              ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
              ::listen(listener_, 4) == 0;
        if (ok_) thread_ = std::thread([this] { serve(); });
    }
    ~FakeSpeechServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (client_ >= 0) ::close(client_);
        ::unlink(path_.c_str());
    }
    bool ok() const { return ok_; }
    bool connected() const { return client_ >= 0; }
    int speakCommands() const { return speakCommands_; }

    // The text of each SPEAK, with the priority set before it.
    std::vector<std::string> waitForSpoken(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return spoken_.size() >= count; });
        return spoken_;
    }

  private:
    void reply(const std::string& text) {
        if (hung_) return;
        const std::string line = text + "\r\n";
        (void)!::write(client_, line.data(), line.size());
    }
    void serve() {
        client_ = ::accept(listener_, nullptr, nullptr);
        if (client_ < 0) return;
        std::string buffer;
        std::string priority = "text";
        std::string data;
        bool receiving = false;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(client_, chunk, sizeof(chunk));
            if (got <= 0) return;
            buffer.append(chunk, std::size_t(got));
            for (std::size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (receiving) {
                    if (line == ".") {
                        receiving = false;
                        reply("225-1");
                        reply("225 OK MESSAGE QUEUED");
                        std::lock_guard lock(mutex_);
                        spoken_.push_back(priority + ": " + data);
                        changed_.notify_all();
                    } else {
                        data += (data.empty() ? "" : "\n") + line;
                    }
                    continue;
                }
                // Commands and their keywords are case-insensitive.
                std::string command = line;
                for (char& c : command) c = char(std::toupper(static_cast<unsigned char>(c)));
                if (command == "SPEAK") {
                    hung_ = hangs_;
                    ++speakCommands_;
                    receiving = true;
                    data.clear();
                    reply("230 OK RECEIVING DATA");
                } else {
                    if (command.rfind("SET SELF PRIORITY ", 0) == 0) {
                        priority = line.substr(18);
                        for (char& c : priority) {
                            c = char(std::tolower(static_cast<unsigned char>(c)));
                        }
                    }
                    reply(command == "QUIT" ? "231 HAPPY HACKING" : "200 OK");
                    if (command == "QUIT") return;
                }
            }
        }
    }

    std::string path_;
    bool hangs_ = false;
    bool hung_ = false;  // serving thread only
    int listener_ = -1;
    std::atomic<int> client_ = -1;
    std::atomic<int> speakCommands_ = 0;
    bool ok_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> spoken_;
};

TEST(SpeechdAnnouncer, ReportsReachTheSpeechServerWholeAsMessages) {
    test::TempDir dir;
    const std::string path = dir.path("speechd.sock");
    FakeSpeechServer server(path);
    ASSERT_TRUE(server.ok());
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + path).c_str(), 1);
    {
        SpeechdAnnouncer announcer;
        EXPECT_TRUE(announcer.announce("已播放 3分12秒，共 36分05秒，百分之八"));
        EXPECT_TRUE(announcer.announce("选区播放完毕"));
        const auto spoken = server.waitForSpoken(2);
        EXPECT_EQ(spoken,
                  (std::vector<std::string>{"message: 已播放 3分12秒，共 36分05秒，百分之八",
                                            "message: 选区播放完毕"}));
    }
    ::unsetenv("SPEECHD_ADDRESS");
}

// A hand-moved clock for the pause between attempts.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
    SpeechdAnnouncer::Clock function() {
        return [this] { return now; };
    }
};

// Points the library at a socket of the test's own, and back when done.
class SpeechAddress {
  public:
    explicit SpeechAddress(const std::string& path) {
        ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + path).c_str(), 1);
    }
    ~SpeechAddress() { ::unsetenv("SPEECHD_ADDRESS"); }
    SpeechAddress(const SpeechAddress&) = delete;
    SpeechAddress& operator=(const SpeechAddress&) = delete;
};

// No speech server on that socket (and none started for it, as its socket is not the
// configured one): the report is refused without a crash, every time.
TEST(SpeechdAnnouncer, NoServerRefusesTheReport) {
    test::TempDir dir;
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir.path("none.sock")).c_str(), 1);
    SpeechdAnnouncer announcer;
    EXPECT_FALSE(announcer.announce("没有调入文件"));
    EXPECT_FALSE(announcer.announce("没有调入文件"));
    ::unsetenv("SPEECHD_ADDRESS");
}

// A server started after a failed attempt is not asked for at every report, but the
// first report after the pause reaches it.
TEST(SpeechdAnnouncer, AServerThatAppearsLaterIsUsedAfterThePause) {
    test::TempDir dir;
    const std::string path = dir.path("speechd.sock");
    const SpeechAddress address(path);
    ManualClock clock;
    SpeechdAnnouncer announcer(clock.function());
    EXPECT_FALSE(announcer.announce("没有调入文件"));

    FakeSpeechServer server(path);
    ASSERT_TRUE(server.ok());
    clock.now += SpeechdAnnouncer::kRetryAfter - std::chrono::milliseconds(1);
    EXPECT_FALSE(announcer.announce("没有调入文件"));
    EXPECT_FALSE(server.connected());

    clock.now += std::chrono::milliseconds(1);
    EXPECT_TRUE(announcer.announce("结束标记未设置"));
    EXPECT_EQ(server.waitForSpoken(1), std::vector<std::string>{"message: 结束标记未设置"});
}

// The server goes away and comes back on the same socket (a restart): the next report
// opens a new connection at once and arrives whole.
TEST(SpeechdAnnouncer, AReportAfterAServerRestartArrives) {
    test::TempDir dir;
    const std::string path = dir.path("speechd.sock");
    const SpeechAddress address(path);
    ManualClock clock;
    SpeechdAnnouncer announcer(clock.function());
    {
        FakeSpeechServer first(path);
        ASSERT_TRUE(first.ok());
        EXPECT_TRUE(announcer.announce("全局热键已暂停"));
        EXPECT_EQ(first.waitForSpoken(1), std::vector<std::string>{"message: 全局热键已暂停"});
    }
    {
        FakeSpeechServer second(path);
        ASSERT_TRUE(second.ok());
        EXPECT_TRUE(announcer.announce("全局热键已恢复"));
        EXPECT_EQ(second.waitForSpoken(1), std::vector<std::string>{"message: 全局热键已恢复"});
    }
    // Gone for good: refused, with no crash from the broken connection.
    EXPECT_FALSE(announcer.announce("试听完毕"));
}

// A server that takes the connection but never answers: the report is refused instead of
// holding the caller, and the server is not asked again before the pause is over.
TEST(SpeechdAnnouncer, AServerThatDoesNotAnswerIsLeftAlone) {
    test::TempDir dir;
    const std::string path = dir.path("speechd.sock");
    const SpeechAddress address(path);
    ManualClock clock;
    SpeechdAnnouncer announcer(clock.function());
    FakeSpeechServer hung(path, true);
    ASSERT_TRUE(hung.ok());
    EXPECT_FALSE(announcer.announce("选区播放完毕"));
    EXPECT_EQ(hung.speakCommands(), 1);
    EXPECT_FALSE(announcer.announce("选区播放完毕"));
    EXPECT_EQ(hung.speakCommands(), 1);
}

}  // namespace
}  // namespace ywf
