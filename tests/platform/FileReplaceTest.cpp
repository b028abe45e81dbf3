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
#include <vector>

namespace {

namespace fs = std::filesystem;

const TBytes Previous = {1, 2, 3};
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
    } catch (const std::exception& e) {
        return {"other", e.what()};
    }
    return {"nothing", ""};
}

TRaised CannotCreate(const std::string& name, int error) {
    return {"EFCreateError", "Cannot create file \"" + name + "\". " + std::strerror(error)};
}

const TRaised WriteError{"EWriteError", "Stream write error"};

TEST_F(FileReplace, FailureAtEachStepChangesNoFileAndLeavesNoNewFile) {
    struct Case {
        const char* name;
        TReplaceStep step;
        int error;
        bool keepBackup;
        TRaised raised;
        // Only a failed last rename after the backup rename loses the older backup.
        bool backupKept;
    };
    const std::vector<Case> cases = {
        {"create the new file", TReplaceStep::CreateTemporary, ENOSPC, true,
         CannotCreate(Target, ENOSPC), true},
        {"write", TReplaceStep::Write, EIO, true, WriteError, true},
        {"flush", TReplaceStep::Flush, EDQUOT, true, WriteError, true},
        {"backup rename", TReplaceStep::BackupRename, EROFS, true, CannotCreate(Backup, EROFS),
         true},
        {"last rename after the backup", TReplaceStep::FinalRename, EXDEV, true,
         CannotCreate(Target, EXDEV), false},
        {"create without backup", TReplaceStep::CreateTemporary, EMFILE, false,
         CannotCreate(Target, EMFILE), true},
        {"write without backup", TReplaceStep::Write, EIO, false, WriteError, true},
        {"flush without backup", TReplaceStep::Flush, EIO, false, WriteError, true},
        {"last rename without backup", TReplaceStep::FinalRename, EBUSY, false,
         CannotCreate(Target, EBUSY), true},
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
        if (c.backupKept) {
            EXPECT_EQ(ReadFileIfPresent(Backup), OlderBackup);
            EXPECT_EQ(Listing(), (std::vector<std::string>{"a.ilf", "a.ilf~"}));
        } else {
            EXPECT_EQ(ReadFileIfPresent(Backup), std::nullopt);
            EXPECT_EQ(Listing(), std::vector<std::string>{"a.ilf"});
        }

        // Once the fault has ended the same save goes through.
        ReplaceFile(Target, c.keepBackup, writer());
        EXPECT_EQ(ReadFileIfPresent(Target), Fresh);
        if (c.backupKept) {
            EXPECT_EQ(ReadFileIfPresent(Backup), c.keepBackup ? Previous : OlderBackup);
        }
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

// The temporary file has a short hidden name of its own length, so a name as long as the
// file system allows is saved; only its backup may then be too long, which refuses the save
// and names the backup.
TEST_F(FileReplace, AnyNameTheFileSystemTakesCanBeSaved) {
    const std::string longest = Path(std::string(255, 'n'));
    std::vector<std::string> during;
    ReplaceFile(longest, true, [&](TStream& stream) {
        during = Folder.Names();
        stream.WriteBuffer("x", 1);
    });
    EXPECT_EQ(ReadFileIfPresent(longest), TBytes{'x'});
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].rfind(".tessaro-", 0), 0u) << during[0];
    EXPECT_EQ(during[0].size(), std::string(".tessaro-XXXXXX").size());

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

} // namespace
