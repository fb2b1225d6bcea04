// All-or-nothing writes on the real file system: a folder is byte-identical before and
// after any failed or cancelled batch, and the modes of what is written are safe.

#include "platform/posix/write_batch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "platform/posix/files.hpp"
#include "support/temp_dir.hpp"
#include "support/write_batch_cases.hpp"

namespace ywf {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

ByteView view(const std::string& s) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Everything a folder holds, hidden names included: name -> kind, mode and content.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) what += ":" + TempDir::read(e.path().string());
        if (S_ISLNK(st.st_mode)) what += "->" + fs::read_symlink(e.path()).string();
        out[e.path().filename().string()] = what;
    }
    return out;
}

// A folder with an earlier run's parts 1..6 of a.txt, a file of another name and a link.
void fillWithOldParts(const TempDir& dir) {
    for (int i = 1; i <= 6; ++i)
        dir.write(std::to_string(i) + "a.txt", "old part " + std::to_string(i));
    dir.write("notes.txt", "keep me");
    ::chmod(dir.path("2a.txt").c_str(), 0640);
    ::symlink("notes.txt", dir.path("link").c_str());
}

std::string part(int i, std::size_t size = 10) {
    return std::string(size, char('a' + i));
}

// Writes parts 1..n of a.txt in one batch and returns the result of the first step that
// did not succeed (or of the commit). `before` runs before part i is added; `atCommit`
// runs just before the commit.
WriteResult writeParts(const TempDir& dir, int n, std::size_t size,
                       const std::function<void(int, WorkProgress&)>& before = {},
                       const std::function<void()>& atCommit = {}) {
    PosixFileService files;
    WorkProgress progress;
    const std::unique_ptr<WriteBatch> batch = files.beginWrites();
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> v;
        for (int i = 1; i <= n; ++i) v.push_back(part(i, size));
        return v;
    }();
    for (int i = 1; i <= n; ++i) {
        if (before) before(i, progress);
        const WriteResult r =
            batch->add(dir.path(std::to_string(i) + "a.txt"), view(parts[i - 1]), progress);
        if (r != WriteResult::written) return r;
    }
    if (atCommit) atCommit();
    return batch->commit(progress);
}

TEST(WriteBatch, AllPartsArriveTogetherUnderTheirNamesWithNothingElseLeft) {
    TempDir dir;
    fillWithOldParts(dir);
    EXPECT_EQ(writeParts(dir, 6, 10), WriteResult::written);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(TempDir::read(dir.path(std::to_string(i) + "a.txt")), part(i));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"1a.txt", "2a.txt", "3a.txt", "4a.txt",
                                                     "5a.txt", "6a.txt", "link", "notes.txt"}));
    struct stat st {};
    ASSERT_EQ(::stat(dir.path("2a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // a replaced file keeps its permissions
}

// Many parts take the other way to the disk (one flush of the file system).
TEST(WriteBatch, ManyPartsArriveToo) {
    TempDir dir;
    const int n = static_cast<int>(PosixWriteBatch::kFlushEachUpTo) + 36;
    EXPECT_EQ(writeParts(dir, n, 3), WriteResult::written);
    EXPECT_EQ(dir.names().size(), std::size_t(n));
    EXPECT_EQ(TempDir::read(dir.path(std::to_string(n) + "a.txt")), part(n, 3));
}

// Each failure or cancel, at whatever step, leaves the folder exactly as it was.
TEST(WriteBatch, AFailureOrACancelAnywhereLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;     // before the batch
        std::function<void(int, WorkProgress&)> before;  // before part i is added
        std::function<void(const TempDir&)> atCommit;    // just before the commit
        WriteResult expected;
    };
    const std::vector<Case> cases = {
        {"a folder at part 3's name",
         [](const TempDir& d) {
             fs::remove(d.path("3a.txt"));
             fs::create_directory(d.path("3a.txt"));
         },
         {},
         {},
         WriteResult::failed},
        {"a cancel as part 4 begins",
         {},
         [](int i, WorkProgress& p) {
             if (i == 4) p.cancel();
         },
         {},
         WriteResult::cancelled},
        // Parts 1 to 5 are in place before part 6 meets the folder: each old part must
        // come back and the new part 5 must go.
        {"a folder that appears at part 6's name before the commit",
         {},
         {},
         [](const TempDir& d) {
             fs::remove(d.path("6a.txt"));
             fs::create_directory(d.path("6a.txt"));
             d.write("6a.txt/inside", "x");
         },
         WriteResult::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fillWithOldParts(dir);
        fs::remove(dir.path("5a.txt"));  // part 5 is new, the others replace old ones
        if (c.prepare) c.prepare(dir);
        auto before = snapshot(dir.folder());
        const WriteResult r = writeParts(dir, 6, 10, c.before, [&] {
            if (!c.atCommit) return;
            c.atCommit(dir);
            before = snapshot(dir.folder());
            std::erase_if(before,
                          [](const auto& e) { return e.first.find(".ywf-") != std::string::npos; });
        });
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(snapshot(dir.folder()), before);
    }
}

// A file system that fills up part-way: the parts written so far go again.
TEST(WriteBatch, AFullDiskPartWayLeavesTheFolderAsItWas) {
    TempDir outer;
    const std::string small = outer.path("small");
    fs::create_directory(small);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A private 64 KiB tmpfs; 77 when this system allows no such mount.
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) ::_exit(77);
        for (int i = 1; i <= 6; ++i) {
            std::ofstream(small + "/" + std::to_string(i) + "a.txt") << "old part " << i;
        }
        const auto before = snapshot(small);
        WriteResult r = WriteResult::written;
        int added = 0;
        {
            PosixFileService files;
            WorkProgress progress;
            const auto batch = files.beginWrites();
            const std::string big(20 * 1024, 'x');  // three fit, the fourth does not
            while (added < 6 && r == WriteResult::written) {
                ++added;
                r = batch->add(small + "/" + std::to_string(added) + "a.txt", view(big), progress);
            }
        }
        ::_exit(r == WriteResult::failed && added > 2 && snapshot(small) == before ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private tmpfs mount on this system";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The mode of what is written, for each umask, whatever had the name before; the process
// umask stays as it was.
TEST(WriteBatch, ModesAreSafe) {
    struct Case {
        mode_t umask;
        const char* before;  // "none", "file", or "link" (to a file of mode `mode`)
        mode_t mode;         // of the file before, or of the link's target
        mode_t expected;
    };
    const std::vector<Case> cases = {
        {022, "none", 0, 0644},     {077, "none", 0, 0600},     {002, "none", 0, 0664},
        {022, "file", 0600, 0600},  {077, "file", 0664, 0664},  {022, "file", 04755, 0755},
        {022, "file", 02775, 0775}, {022, "file", 01777, 0777}, {022, "link", 04755, 0644},
        {077, "link", 0666, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.mode) + " umask " +
                     std::to_string(c.umask));
        TempDir dir;
        const std::string target = dir.path("out.mp3");
        const std::string elsewhere = dir.write("elsewhere", "not to be touched");
        if (std::string(c.before) == "file") {
            dir.write("out.mp3", "old");
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        } else if (std::string(c.before) == "link") {
            ASSERT_EQ(::chmod(elsewhere.c_str(), c.mode), 0);
            ASSERT_EQ(::symlink(elsewhere.c_str(), target.c_str()), 0);
        }
        const mode_t saved = ::umask(c.umask);
        PosixFileService files;
        const bool written = files.writeWholeFile(target, view("new"));
        const mode_t after = ::umask(saved);
        EXPECT_EQ(after, c.umask);
        ASSERT_TRUE(written);
        struct stat st {};
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));  // a link is replaced, never followed
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(TempDir::read(target), "new");
        struct stat other {};
        ASSERT_EQ(::stat(elsewhere.c_str(), &other), 0);
        EXPECT_EQ(TempDir::read(elsewhere), "not to be touched");
        if (std::string(c.before) == "link") {
            EXPECT_EQ(other.st_mode & 07777, c.mode);
        }
    }
}

// While writes go on in one thread, files created by another thread get the usual mode:
// the writes never set the process umask to 0, not even for a moment.
TEST(WriteBatch, OtherThreadsNeverSeeAnOpenUmask) {
    TempDir dir;
    const mode_t saved = ::umask(022);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        PosixFileService files;
        for (int i = 0; i < 300 && !stop; ++i) files.writeWholeFile(dir.path("w"), view("x"));
        stop = true;
    });
    int wide = 0;
    for (int i = 0; !stop; ++i) {
        const std::string p = dir.path("probe" + std::to_string(i % 50));
        ::unlink(p.c_str());
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644) ++wide;
        if (fd >= 0) ::close(fd);
    }
    writer.join();
    ::umask(saved);
    EXPECT_EQ(wide, 0);
}

// A temporary of a run that was killed is hidden, and it goes at the next write of the
// same name; one of a live process, or of another name, stays.
TEST(WriteBatch, LeftoversOfAKilledRunGoAtTheNextWriteOfTheSameName) {
    TempDir dir;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string g = std::to_string(gone), live = std::to_string(::getppid());
    const std::string longName(240, 'n');
    dir.write(".out.mp3.ywf-" + g + "-abcdef", "killed part");
    dir.write(".out.mp3.ywf-" + g + "-ghijkl-old", "killed, moved aside");
    dir.write(".out.mp3.ywf-" + live + "-abcdef", "a live writer's");
    dir.write(".other.mp3.ywf-" + g + "-abcdef", "another name's");
    PosixFileService files;
    ASSERT_TRUE(files.writeWholeFile(dir.path("out.mp3"), view("new")));
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{".other.mp3.ywf-" + g + "-abcdef",
                                        ".out.mp3.ywf-" + live + "-abcdef", "out.mp3"}));

    // A name too long to be spelled out in its temporary's name.
    PosixWriteBatch batch;
    WorkProgress progress;
    ASSERT_EQ(batch.add(dir.path(longName), view("x"), progress), WriteResult::written);
    std::string hidden;
    for (const std::string& n : dir.names()) {
        if (n.rfind(".ywf-", 0) == 0) hidden = n;
    }
    ASSERT_FALSE(hidden.empty());  // our temporary, hidden, while the batch is open
    const std::string killed = hidden.substr(0, 5 + 17) + g + "-zzzzzz";
    dir.write(killed, "killed");
    ASSERT_EQ(batch.commit(progress), WriteResult::written);
    ASSERT_TRUE(files.writeWholeFile(dir.path(longName), view("y")));
    EXPECT_FALSE(TempDir::exists(dir.path(killed)));
    EXPECT_EQ(TempDir::read(dir.path(longName)), "y");
}

// Large files go through in pieces, each one counted; a cancel stops within a piece.
TEST(WriteBatch, CountsEveryByteAndStopsWithinAPieceOfACancel) {
    test::expectEveryByteCountedAndACancelStopsWithinAPiece<PosixWriteBatch>();
}

}  // namespace
}  // namespace ywf
