// All-or-nothing writes on the real file system under Wine: a folder is byte-identical
// (names, attributes, contents) before and after any failed or cancelled batch.

#include "platform/win32/write_batch.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/files.hpp"
#include "platform/win32/text.hpp"
#include "support/temp_dir.hpp"
#include "support/write_batch_cases.hpp"

namespace ywf {
namespace {

using test::TempDir;
using win32::widen;
namespace fs = std::filesystem;

ByteView view(const std::string& s) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Everything a folder holds, hidden names included: name -> attributes and content.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& name : dir.names()) {
        const std::string path = dir.path(name);
        const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
        std::string what = std::to_string(attributes);
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            what += ':';
            what += TempDir::read(path);
        }
        out[name] = what;
    }
    return out;
}

// A folder with an earlier run's parts 1..6 of a.txt and a file of another name.
void fillWithOldParts(const TempDir& dir) {
    for (int i = 1; i <= 6; ++i)
        dir.write(std::to_string(i) + "a.txt", "old part " + std::to_string(i));
    dir.write("notes.txt", "keep me");
}

std::string part(int i, std::size_t size = 10) {
    return std::string(size, char('a' + i));
}

// Writes parts 1..n of a.txt in one batch and returns the result of the first step that
// did not succeed (or of the commit). `before` runs before part i is added; `atCommit`
// runs just before the commit.
WriteResult writeParts(const TempDir& dir, int n, std::size_t size,
                       const std::function<void(int, WorkProgress&)>& before = {},
                       const std::function<void()>& atCommit = {},
                       std::string* failedTarget = nullptr) {
    Win32FileService files;
    WorkProgress progress;
    const std::unique_ptr<WriteBatch> batch = files.beginWrites();
    std::vector<std::string> parts;
    for (int i = 1; i <= n; ++i) parts.push_back(part(i, size));
    for (int i = 1; i <= n; ++i) {
        if (before) before(i, progress);
        const WriteResult r =
            batch->add(dir.path(std::to_string(i) + "a.txt"), view(parts[i - 1]), progress);
        if (r != WriteResult::written) return r;
    }
    if (atCommit) atCommit();
    const WriteResult r = batch->commit(progress);
    if (failedTarget) *failedTarget = batch->failedTarget();
    return r;
}

TEST(Win32WriteBatch, AllPartsArriveTogetherUnderTheirNamesWithNothingElseLeft) {
    TempDir dir;
    fillWithOldParts(dir);
    fs::remove(fs::path(widen(dir.path("5a.txt"))));  // part 5 is new
    EXPECT_EQ(writeParts(dir, 6, 10), WriteResult::written);
    for (int i = 1; i <= 6; ++i) {
        const std::string path = dir.path(std::to_string(i) + "a.txt");
        EXPECT_EQ(TempDir::read(path), part(i));
        const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u);
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"1a.txt", "2a.txt", "3a.txt", "4a.txt",
                                                     "5a.txt", "6a.txt", "notes.txt"}));
}

// Each failure or cancel, at whatever step, leaves the folder exactly as it was.
TEST(Win32WriteBatch, AFailureOrACancelAnywhereLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;     // before the batch
        std::function<void(int, WorkProgress&)> before;  // before part i is added
        std::function<void(const TempDir&)> atCommit;    // just before the commit
        WriteResult expected;
        const char* failedTarget;  // for a failed commit
    };
    HANDLE held = INVALID_HANDLE_VALUE;
    const std::vector<Case> cases = {
        {"a folder at part 3's name",
         [](const TempDir& d) {
             fs::remove(fs::path(widen(d.path("3a.txt"))));
             ::CreateDirectoryW(widen(d.path("3a.txt")).c_str(), nullptr);
         },
         {},
         {},
         WriteResult::failed,
         ""},
        {"a read-only file at part 2's name",
         [](const TempDir& d) {
             ::SetFileAttributesW(widen(d.path("2a.txt")).c_str(), FILE_ATTRIBUTE_READONLY);
         },
         {},
         {},
         WriteResult::failed,
         ""},
        {"a cancel as part 4 begins",
         {},
         [](int i, WorkProgress& p) {
             if (i == 4) p.cancel();
         },
         {},
         WriteResult::cancelled,
         ""},
        // Parts 1 to 5 are in place before part 6 meets the folder: each old part must
        // come back and the new part 5 must go.
        {"a folder that appears at part 6's name before the commit",
         {},
         {},
         [](const TempDir& d) {
             fs::remove(fs::path(widen(d.path("6a.txt"))));
             ::CreateDirectoryW(widen(d.path("6a.txt")).c_str(), nullptr);
             d.write("6a.txt/inside", "x");
         },
         WriteResult::failed,
         "6a.txt"},
        {"part 6 held open by the time of the commit, its deletion not shared",
         {},
         {},
         [&held](const TempDir& d) {
             held = ::CreateFileW(widen(d.path("6a.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         },
         WriteResult::failed,
         "6a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fillWithOldParts(dir);
        fs::remove(fs::path(widen(dir.path("5a.txt"))));  // part 5 is new
        if (c.prepare) c.prepare(dir);
        auto before = snapshot(dir);
        std::string failed;
        const WriteResult r = writeParts(
            dir, 6, 10, c.before,
            [&] {
                if (!c.atCommit) return;
                c.atCommit(dir);
                before = snapshot(dir);
                std::erase_if(before, [](const auto& e) {
                    return e.first.find(".ywf-") != std::string::npos;
                });
            },
            &failed);
        EXPECT_EQ(r, c.expected);
        if (*c.failedTarget != '\0') {
            EXPECT_EQ(failed, dir.path(c.failedTarget));
        }
        if (held != INVALID_HANDLE_VALUE) {
            ::CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
        EXPECT_EQ(snapshot(dir), before);
        ::SetFileAttributesW(widen(dir.path("2a.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A batch dropped before its commit leaves nothing; a cancel during the commit puts the
// parts placed so far back.
TEST(Win32WriteBatch, ADroppedOrCancelledCommitLeavesTheFolderAsItWas) {
    TempDir dir;
    fillWithOldParts(dir);
    const auto before = snapshot(dir);
    {
        Win32WriteBatch batch;
        WorkProgress progress;
        ASSERT_EQ(batch.add(dir.path("1a.txt"), view("new"), progress), WriteResult::written);
        ASSERT_EQ(batch.add(dir.path("7a.txt"), view("new"), progress), WriteResult::written);
        EXPECT_EQ(dir.names().size(), before.size() + 2);  // two hidden temporaries
    }
    EXPECT_EQ(snapshot(dir), before);
    Win32WriteBatch batch;
    WorkProgress progress;
    ASSERT_EQ(batch.add(dir.path("1a.txt"), view("new"), progress), WriteResult::written);
    progress.cancel();
    EXPECT_EQ(batch.commit(progress), WriteResult::cancelled);
    EXPECT_TRUE(batch.failedTarget().empty());
}

// Large files go through in pieces, each one counted; a cancel stops within a piece.
TEST(Win32WriteBatch, CountsEveryByteAndStopsWithinAPieceOfACancel) {
    test::expectEveryByteCountedAndACancelStopsWithinAPiece<Win32WriteBatch>();
}

}  // namespace
}  // namespace ywf
