#include "platform/FileReplace.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const TBytes Previous = {1, 2, 3};
const TBytes Secret = {'s', 'e', 'c', 'r', 'e', 't'};
const TBytes OlderBackup = {9, 8};
const TBytes Fresh = {4, 5, 6, 7};

// A writer for ReplaceFile that gives the new file bytes and counts its calls.
struct TWriter {
    TBytes Bytes = Fresh;
    int Calls = 0;
    std::function<void(TStream&)> operator()() {
        return [this](TStream& stream) {
            ++Calls;
            stream.WriteBuffer(Bytes.data(), Bytes.size());
        };
    }
};

// Every test works in a folder of its own, removed afterwards, where a.ilf is the file a
// save replaces and a.ilf~ its backup.
class FileReplace : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return Folder.Path(name); }

    // The names in the folder, sorted: a new file left behind shows up here.
    std::vector<std::string> Listing() const { return Folder.Names(); }

    void PutPreviousFiles() const {
        EXPECT_TRUE(WriteFileBytes(Target, Previous));
        EXPECT_TRUE(WriteFileBytes(Backup, OlderBackup));
    }

    TTempFolder Folder;
    std::string Target = Path("a.ilf");
    std::string Backup = Path("a.ilf~");
};

// What a call raised: the error class (among those ReplaceFile raises) and its text.
struct TRaised {
    std::string Type;
    std::string Text;
    friend bool operator==(const TRaised&, const TRaised&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TRaised& r) {
        return out << r.Type << ": " << r.Text;
    }
};

TRaised Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const EFCreateError& e) {
        return {"EFCreateError", e.what()};
    } catch (const EWriteError& e) {
        return {"EWriteError", e.what()};
    } catch (const EDiskFull& e) {
        return {"EDiskFull", e.what()};
    } catch (const std::exception& e) {
        return {"other", e.what()};
    }
    return {"nothing", ""};
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The pid of a process that has ended and been waited for.
pid_t EndedPid() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return child;
}

std::string LeftoverName(pid_t pid, const std::string& tail) {
    return ".tessaro-save-" + std::to_string(pid) + "-" + tail;
}

TRaised CannotCreate(const std::string& name, int error) {
    return {"EFCreateError", "Cannot create file \"" + name + "\". " + std::strerror(error)};
}

TRaised DiskFull(const std::string& name) {
    return {"EDiskFull", "Cannot write file \"" + name + "\". Disk full"};
}

const TRaised WriteError{"EWriteError", "Stream write error"};

TEST_F(FileReplace, FailureAtEachStepChangesNoFileAndLeavesNoNewFile) {
    struct Case {
        const char* name;
        TReplaceStep step;
        int error;
        bool keepBackup;
        TRaised raised;
        // Only a failed last rename comes after the backup was made: the backup then holds
        // the previous file, as both names do.
        bool backupMade;
    };
    const std::vector<Case> cases = {
        {"create the new file", TReplaceStep::CreateTemporary, ENOSPC, true,
         CannotCreate(Target, ENOSPC), false},
        {"write", TReplaceStep::Write, EIO, true, WriteError, false},
        {"write onto a full disk", TReplaceStep::Write, ENOSPC, true, DiskFull(Target), false},
        {"flush over the quota", TReplaceStep::Flush, EDQUOT, true, DiskFull(Target), false},
        {"backup link", TReplaceStep::BackupLink, EIO, true, CannotCreate(Backup, EIO), false},
        {"backup rename", TReplaceStep::BackupRename, EROFS, true, CannotCreate(Backup, EROFS),
         false},
        {"last rename after the backup", TReplaceStep::FinalRename, EXDEV, true,
         CannotCreate(Target, EXDEV), true},
        {"create without backup", TReplaceStep::CreateTemporary, EMFILE, false,
         CannotCreate(Target, EMFILE), false},
        {"write without backup", TReplaceStep::Write, EIO, false, WriteError, false},
        {"flush without backup", TReplaceStep::Flush, EIO, false, WriteError, false},
        {"flush onto a full disk without backup", TReplaceStep::Flush, ENOSPC, false,
         DiskFull(Target), false},
        {"last rename without backup", TReplaceStep::FinalRename, EBUSY, false,
         CannotCreate(Target, EBUSY), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutPreviousFiles();
        TWriter writer;
        {
            const TReplaceFault fault(c.step, c.error);
            EXPECT_EQ(Raised([&] { ReplaceFile(Target, c.keepBackup, writer()); }), c.raised);
        }
        EXPECT_EQ(writer.Calls, c.step == TReplaceStep::CreateTemporary ? 0 : 1);
        EXPECT_EQ(ReadFileIfPresent(Target), Previous);
        EXPECT_EQ(ReadFileIfPresent(Backup), c.backupMade ? Previous : OlderBackup);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"a.ilf", "a.ilf~"}));

        // Once the fault has ended the same save goes through.
        ReplaceFile(Target, c.keepBackup, writer());
        EXPECT_EQ(ReadFileIfPresent(Target), Fresh);
        EXPECT_EQ(ReadFileIfPresent(Backup), c.keepBackup ? Previous : OlderBackup);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"a.ilf", "a.ilf~"}));
    }
}

// Without a previous file, a failed save leaves no file at all.
TEST_F(FileReplace, FailedSaveOfANewFileLeavesTheFolderEmpty) {
    for (const TReplaceStep step : {TReplaceStep::CreateTemporary, TReplaceStep::Write,
                                    TReplaceStep::Flush, TReplaceStep::FinalRename}) {
        SCOPED_TRACE(int(step));
        const TReplaceFault fault(step, EIO);
        TWriter writer;
        EXPECT_NE(Raised([&] { ReplaceFile(Target, true, writer()); }).Type, "nothing");
        EXPECT_TRUE(Listing().empty());
    }
}

// Failures the system really produces, without the fault seam.
TEST_F(FileReplace, RealFailuresChangeNoFile) {
    const std::string plain = Path("plain");
    ASSERT_TRUE(WriteFileBytes(plain, {0}));
    std::optional<TFileSizeLimit> limit;
    const TBytes large(64 * 1024, 0x5A);
    const std::function<void(TStream&)> writeLarge = [&large](TStream& stream) {
        stream.WriteBuffer(large.data(), large.size());
    };
    const auto nothing = [] {};
    struct Case {
        const char* name;
        std::string target;
        // Readies the folder for the case, and undoes that after the save.
        std::function<void()> prepare;
        std::function<void()> undo;
        std::function<void(TStream&)> write;
        TRaised raised;
    };
    const std::vector<Case> cases = {
        {"target is a folder", Path("folder"), [&] { fs::create_directory(Path("folder")); },
         [&] { fs::remove(Path("folder")); }, writeLarge, CannotCreate(Path("folder"), EISDIR)},
        {"below a plain file", plain + "/a.ilf", nothing, nothing, writeLarge,
         CannotCreate(plain + "/a.ilf", ENOTDIR)},
        {"backup is a folder", Target,
         [&] {
             fs::remove(Backup);
             fs::create_directory(Backup);
         },
         [&] { fs::remove(Backup); }, writeLarge, CannotCreate(Backup, EISDIR)},
        {"writer raises",
         Target,
         nothing,
         nothing,
         [](TStream&) { throw std::runtime_error("refused"); },
         {"other", "refused"}},
        {"file size limit", Target, [&] { limit.emplace(1024); }, [&] { limit.reset(); },
         writeLarge, WriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutPreviousFiles();
        c.prepare();
        const auto before = Folder.Snapshot();
        const TRaised raised = Raised([&] { ReplaceFile(c.target, true, c.write); });
        const auto after = Folder.Snapshot();
        c.undo();
        EXPECT_EQ(raised, c.raised);
        EXPECT_TRUE(after == before);
    }
}

// The new file keeps the old one's permissions. A read-only file in a writable folder is
// replaced as a rename would replace it: the old file becomes the backup and the new one is
// read-only again.
TEST_F(FileReplace, SaveKeepsPermissionsAndRotatesTheBackup) {
    for (const mode_t mode : {0444u, 0640u}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        // The previous round left both files read-only.
        fs::remove(Target);
        fs::remove(Backup);
        PutPreviousFiles();
        ASSERT_EQ(chmod(Target.c_str(), mode), 0);
        ReplaceFile(Target, true, TWriter()());
        EXPECT_EQ(ReadFileIfPresent(Target), Fresh);
        EXPECT_EQ(ReadFileIfPresent(Backup), Previous);
        struct stat st {};
        ASSERT_EQ(stat(Target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }

    TWriter writer;
    writer.Bytes = {7};
    ReplaceFile(Target, false, writer());
    EXPECT_EQ(ReadFileIfPresent(Target), TBytes{7});
    EXPECT_EQ(ReadFileIfPresent(Backup), Previous);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.ilf", "a.ilf~"}));
}

// Only regular files are files to load: a FIFO or a device would be read forever, and
// opening one for reading is refused at once instead of waiting for a writer.
TEST_F(FileReplace, FileExistsAndOpeningForReadingOnlyForRegularFiles) {
    ASSERT_TRUE(WriteFileBytes(Path("plain"), {1}));
    fs::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    const struct {
        std::string name;
        bool exists;
    } cases[] = {
        {Path("plain"), true},    {Path("folder"), false},
        {Path("missing"), false}, {Path("plain") + "/below", false},
        {Path("fifo"), false},    {"/dev/zero", false},
        {"/dev/urandom", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(c.name), c.exists);
        if (c.exists)
            EXPECT_NO_THROW(TFileStream(c.name, fmOpenRead));
        else
            EXPECT_THROW(TFileStream(c.name, fmOpenRead), EFOpenError);
    }
}

// The temporary file has a short hidden name of its own, with the saving process's pid, so a
// name as long as the file system allows is saved; only its backup may then be too long,
// which refuses the save and names the backup.
TEST_F(FileReplace, AnyNameTheFileSystemTakesCanBeSaved) {
    const std::string longest = Path(std::string(255, 'n'));
    std::vector<std::string> during;
    ReplaceFile(longest, true, [&](TStream& stream) {
        during = Folder.Names();
        stream.WriteBuffer("x", 1);
    });
    EXPECT_EQ(ReadFileIfPresent(longest), TBytes{'x'});
    ASSERT_EQ(during.size(), 1u);
    const std::string prefix = ".tessaro-save-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(during[0].rfind(prefix, 0), 0u) << during[0];
    EXPECT_EQ(during[0].size(), prefix.size() + 6) << during[0];

    const std::string near = Path(std::string(254, 'm'));
    ASSERT_TRUE(WriteFileBytes(near, Previous));
    ReplaceFile(near, true, TWriter()());
    EXPECT_EQ(ReadFileIfPresent(near + "~"), Previous);

    const auto before = Folder.Snapshot();
    try {
        ReplaceFile(longest, true, TWriter()());
        ADD_FAILURE() << "a backup name longer than the file system allows was made";
    } catch (const EFCreateError& error) {
        EXPECT_NE(std::string(error.what()).find(longest + "~"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Folder.Snapshot(), before);
}

// Another user who may write the folder swaps the temporary file for a link to a private
// file of ours after one of the steps. The save writes and sets the mode through its own
// descriptor, and puts a copy in place when the name no longer holds its file, so the
// private file keeps its mode and bytes and the target never becomes the link; the one step
// it cannot redo, the backup's second name, fails the save with the files as they were.
TEST_F(FileReplace, SwappedTemporaryFileReachesNoOtherFile) {
    const std::string victim = Path("private/victim");
    fs::create_directory(Path("private"));
    struct Case {
        TReplaceStep step;
        bool keepBackup;
        bool saved;
    };
    const Case cases[] = {
        {TReplaceStep::CreateTemporary, true, true}, {TReplaceStep::Write, true, true},
        {TReplaceStep::Write, false, true},          {TReplaceStep::SetMode, true, true},
        {TReplaceStep::Flush, false, true},          {TReplaceStep::BackupLink, true, false},
        {TReplaceStep::BackupRename, true, true},    {TReplaceStep::Confirm, true, true},
        {TReplaceStep::Confirm, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "swapped after step " << int(c.step)
                                        << (c.keepBackup ? " with backup" : ""));
        for (const std::string& name : Listing())
            if (name != "private")
                fs::remove(Path(name));
        PutPreviousFiles();
        ASSERT_TRUE(WriteFileBytes(victim, Secret));
        ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
        ASSERT_EQ(chmod(Target.c_str(), 0644), 0);
        int swaps = 0;
        const TReplaceProbe probe([&](TReplaceStep step, const std::string& temporary) {
            if (step != c.step || swaps != 0)
                return;
            ++swaps;
            ASSERT_EQ(unlink(temporary.c_str()), 0);
            ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
        });
        const TRaised raised = Raised([&] { ReplaceFile(Target, c.keepBackup, TWriter()()); });

        EXPECT_EQ(swaps, 1);
        EXPECT_EQ(ModeOf(victim), 0600u);
        EXPECT_EQ(ReadFileIfPresent(victim), Secret);
        EXPECT_TRUE(IsRegularFile(Target));
        if (c.saved) {
            EXPECT_EQ(raised.Type, "nothing") << raised;
            EXPECT_EQ(ReadFileIfPresent(Target), Fresh);
            EXPECT_EQ(ModeOf(Target), 0644u);
            EXPECT_EQ(ReadFileIfPresent(Backup), c.keepBackup ? Previous : OlderBackup);
        } else {
            EXPECT_EQ(raised.Type, "EFCreateError") << raised;
            EXPECT_NE(raised.Text.find(Backup), std::string::npos) << raised;
            EXPECT_EQ(ReadFileIfPresent(Target), Previous);
            EXPECT_EQ(ReadFileIfPresent(Backup), OlderBackup);
        }
        // No file of ours is left behind: only the other user's link may be.
        for (const std::string& name : Listing()) {
            if (name != "a.ilf" && name != "a.ilf~" && name != "private") {
                EXPECT_TRUE(fs::is_symlink(Path(name))) << name;
            }
        }
    }
}

// A save killed right after each of its steps: the target holds the previous or the new file
// at every moment, and the next save removes the temporary files the killed one left.
TEST_F(FileReplace, KilledSaveLeavesAWholeFileAndTheNextSaveClearsUp) {
    struct Case {
        TReplaceStep step;
        bool keepBackup;
        std::size_t leftovers;
    };
    const Case cases[] = {
        {TReplaceStep::CreateTemporary, true, 1}, {TReplaceStep::Write, true, 1},
        {TReplaceStep::SetMode, true, 1},         {TReplaceStep::Flush, true, 1},
        {TReplaceStep::BackupLink, true, 2},      {TReplaceStep::BackupRename, true, 1},
        {TReplaceStep::Confirm, true, 1},         {TReplaceStep::FinalRename, true, 0},
        {TReplaceStep::Write, false, 1},          {TReplaceStep::Confirm, false, 1},
        {TReplaceStep::FinalRename, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "killed after step " << int(c.step)
                                        << (c.keepBackup ? " with backup" : ""));
        PutPreviousFiles();
        const pid_t child = fork();
        if (child == 0) {
            const TReplaceProbe probe([&](TReplaceStep step, const std::string&) {
                if (step == c.step)
                    raise(SIGKILL);
            });
            TWriter writer;
            try {
                ReplaceFile(Target, c.keepBackup, writer());
            } catch (...) {
            }
            _exit(1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        const bool replaced = c.step == TReplaceStep::FinalRename;
        const bool backedUp = c.keepBackup && (c.step == TReplaceStep::BackupRename ||
                                               c.step == TReplaceStep::Confirm || replaced);
        EXPECT_EQ(ReadFileIfPresent(Target), replaced ? Fresh : Previous);
        EXPECT_EQ(ReadFileIfPresent(Backup), backedUp ? Previous : OlderBackup);
        EXPECT_EQ(Listing().size(), 2 + c.leftovers);

        TWriter next;
        next.Bytes = {8};
        ReplaceFile(Target, c.keepBackup, next());
        EXPECT_EQ(ReadFileIfPresent(Target), TBytes{8});
        EXPECT_EQ(Listing(), (std::vector<std::string>{"a.ilf", "a.ilf~"}));
    }
}

// A save through a link writes the file at the end of its chain, with the backup beside
// that file, and every link stays as it was.
TEST_F(FileReplace, SaveThroughALinkWritesItsTargetAndKeepsTheLink) {
    struct Case {
        const char* name;
        // Each link's name and text, relative names in the test's folder.
        std::vector<std::pair<std::string, std::string>> links;
        std::string written;
        bool previousThere;
    };
    const std::vector<Case> cases = {
        {"beside it", {{"a.ilf", "b.ilf"}}, "b.ilf", true},
        {"absolute, into a folder", {{"a.ilf", Path("real/b.ilf")}}, "real/b.ilf", true},
        {"a chain, each relative to its folder",
         {{"a.ilf", "real/link"}, {"real/link", "b.ilf"}},
         "real/b.ilf",
         true},
        {"to no file yet", {{"a.ilf", "real/new.ilf"}}, "real/new.ilf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : Listing())
            fs::remove_all(Path(name));
        fs::create_directory(Path("real"));
        for (const auto& [name, text] : c.links)
            ASSERT_EQ(symlink(text.c_str(), Path(name).c_str()), 0) << name;
        if (c.previousThere) {
            ASSERT_TRUE(WriteFileBytes(Path(c.written), Previous));
            ASSERT_TRUE(WriteFileBytes(Path(c.written + "~"), OlderBackup));
        }
        ReplaceFile(Target, true, TWriter()());
        EXPECT_EQ(ReadFileIfPresent(Path(c.written)), Fresh);
        EXPECT_EQ(ReadFileIfPresent(Path(c.written + "~")),
                  c.previousThere ? std::optional(Previous) : std::nullopt);
        EXPECT_FALSE(fs::exists(fs::symlink_status(Backup)));
        for (const auto& [name, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(Path(name))) << name;
            EXPECT_EQ(fs::read_symlink(Path(name)).string(), text);
        }
    }
}

// A chain of links is followed for 40 links, as the system follows one; a longer chain or a
// loop refuses the save and changes nothing.
TEST_F(FileReplace, LinkChainsBeyondTheBoundAreRefused) {
    const auto chain = [&](const std::string& first, int links, const std::string& end) {
        for (int i = 0; i < links; ++i) {
            const std::string name = i == 0 ? first : first + std::to_string(i);
            const std::string next = i + 1 == links ? end : first + std::to_string(i + 1);
            ASSERT_EQ(symlink(next.c_str(), Path(name).c_str()), 0);
        }
    };
    chain("forty", 40, "file");
    ReplaceFile(Path("forty"), true, TWriter()());
    EXPECT_EQ(ReadFileIfPresent(Path("file")), Fresh);

    chain("longer", 41, "other");
    ASSERT_EQ(symlink("b.ilf", Path("a.ilf").c_str()), 0);
    ASSERT_EQ(symlink("a.ilf", Path("b.ilf").c_str()), 0);
    const auto names = Listing();
    for (const std::string name : {"longer", "a.ilf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Raised([&] { ReplaceFile(Path(name), true, TWriter()()); }),
                  CannotCreate(Path(name), ELOOP));
        EXPECT_EQ(Listing(), names);
    }
    EXPECT_EQ(fs::read_symlink(Path("longer40")).string(), "other");
    EXPECT_EQ(fs::read_symlink(Path("a.ilf")).string(), "b.ilf");
    EXPECT_EQ(fs::read_symlink(Path("b.ilf")).string(), "a.ilf");
}

// What killed saves left is removed, and nothing else: not another folder's, not a running
// process's (this one's may be a save under way on another thread), not a link or a
// folder, nor a name that is not exactly ours, such as the older ".tessaro-XXXXXX".
TEST_F(FileReplace, OnlyOurLeftoversOfEndedProcessesAreRemoved) {
    const pid_t ended = EndedPid();
    const auto file = [](const std::string& path) { ASSERT_TRUE(WriteFileBytes(path, {1})); };
    const auto link = [&](const std::string& path) {
        ASSERT_EQ(symlink(Path("victim").c_str(), path.c_str()), 0);
    };
    const auto folder = [](const std::string& path) { ASSERT_TRUE(fs::create_directory(path)); };
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        bool removed;
    };
    const std::vector<Case> cases = {
        {LeftoverName(ended, "AbC123"), file, true},
        {LeftoverName(ended, "zz9999"), file, true},
        {LeftoverName(getpid(), "AbC123"), file, false},
        {LeftoverName(getppid(), "AbC123"), file, false},
        {LeftoverName(ended, "link12"), link, false},
        {LeftoverName(ended, "dir123"), folder, false},
        {LeftoverName(ended, "AbC12"), file, false},
        {LeftoverName(ended, "AbC1234"), file, false},
        {LeftoverName(ended, "AbC-12"), file, false},
        {".tessaro-save-" + std::to_string(ended) + "x-AbC123", file, false},
        {".tessaro-save--AbC123", file, false},
        {".tessaro-AbC123", file, false},
        {"sub/" + LeftoverName(ended, "AbC123"), file, false},
    };
    ASSERT_TRUE(WriteFileBytes(Path("victim"), Secret));
    fs::create_directory(Path("sub"));
    for (const Case& c : cases)
        c.make(Path(c.name));

    ReplaceFile(Target, true, TWriter()());
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(Path(c.name))), !c.removed) << c.name;
    EXPECT_EQ(ReadFileIfPresent(Path("victim")), Secret);
    EXPECT_EQ(ReadFileIfPresent(Target), Fresh);
}

// Another user's link may name any file of ours, so it is not followed: the save replaces
// it like a file, and the backup is that link, or a copy of it where the system refuses a
// second name for another user's link. Another user's leftover is not ours to remove.
TEST_F(FileReplace, OtherUsersLinksAreNotFollowedNorTheirLeftoversRemoved) {
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another user can only be made by root";
    constexpr uid_t Other = 65534;
    ASSERT_TRUE(WriteFileBytes(Path("mine"), Secret));
    const std::string leftover = Path(LeftoverName(EndedPid(), "AbC123"));
    ASSERT_TRUE(WriteFileBytes(leftover, {1}));
    ASSERT_EQ(chown(leftover.c_str(), Other, Other), 0);
    for (const int linkError : {0, EPERM}) {
        SCOPED_TRACE(linkError == 0 ? "linked" : "copied");
        fs::remove(Target);
        fs::remove(Backup);
        ASSERT_EQ(symlink("mine", Target.c_str()), 0);
        ASSERT_EQ(lchown(Target.c_str(), Other, Other), 0);
        std::optional<TReplaceFault> fault;
        if (linkError != 0)
            fault.emplace(TReplaceStep::BackupLink, linkError);

        ReplaceFile(Target, true, TWriter()());
        EXPECT_TRUE(IsRegularFile(Target));
        EXPECT_EQ(ReadFileIfPresent(Target), Fresh);
        EXPECT_EQ(ReadFileIfPresent(Path("mine")), Secret);
        ASSERT_TRUE(fs::is_symlink(Backup));
        EXPECT_EQ(fs::read_symlink(Backup).string(), "mine");
        EXPECT_TRUE(IsRegularFile(leftover));
        EXPECT_EQ(Listing().size(), 4u);
    }
}

// A new file gets 0666 less the umask; while it is written it is ours alone.
TEST_F(FileReplace, NewFileGetsTheUmasksModeAndIsPrivateWhileWritten) {
    for (const mode_t mask : {022u, 027u, 077u, 0u}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        fs::remove(Target);
        mode_t whileWritten = 0;
        const mode_t saved = umask(mask);
        {
            const TReplaceProbe probe([&](TReplaceStep step, const std::string& temporary) {
                if (step == TReplaceStep::Write)
                    whileWritten = ModeOf(temporary);
            });
            ReplaceFile(Target, true, TWriter()());
        }
        umask(saved);
        EXPECT_EQ(whileWritten, 0600u);
        EXPECT_EQ(ModeOf(Target), 0666u & ~mask);
    }
}

// Where the file system makes no second name for a file, the backup is a copy with the
// previous file's mode, and the target is never without its file.
TEST_F(FileReplace, WithoutHardLinksTheBackupIsACopy) {
    for (const int error : {EPERM, EXDEV, ENOTSUP, EMLINK}) {
        SCOPED_TRACE(std::strerror(error));
        PutPreviousFiles();
        ASSERT_EQ(chmod(Target.c_str(), 0640), 0);
        const TReplaceFault fault(TReplaceStep::BackupLink, error);
        std::vector<std::optional<TBytes>> during;
        const TReplaceProbe probe([&](TReplaceStep step, const std::string&) {
            if (step != TReplaceStep::FinalRename)
                during.push_back(ReadFileIfPresent(Target));
        });
        ReplaceFile(Target, true, TWriter()());
        EXPECT_EQ(ReadFileIfPresent(Target), Fresh);
        EXPECT_EQ(ReadFileIfPresent(Backup), Previous);
        EXPECT_EQ(ModeOf(Target), 0640u);
        EXPECT_EQ(ModeOf(Backup), 0640u);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"a.ilf", "a.ilf~"}));
        EXPECT_EQ(during, std::vector<std::optional<TBytes>>(7, Previous));
    }
}

} // namespace
