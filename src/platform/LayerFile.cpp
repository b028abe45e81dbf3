#include "platform/LayerFile.h"

#include "platform/Errors.h"
#include "platform/Stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t CountSize = 4;

std::string SystemText(int error) {
    return std::strerror(error);
}

std::size_t Stride24(int width) {
    return (std::size_t(width) * 3 + 3) & ~std::size_t(3);
}

// A file that is removed again when it goes out of scope, unless it was kept.
class TNewFile {
public:
    explicit TNewFile(std::string name) : FName(std::move(name)) {}
    ~TNewFile() {
        if (!FName.empty())
            std::remove(FName.c_str());
    }
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    const std::string& Name() const { return FName; }
    void Keep() { FName.clear(); }

private:
    std::string FName;
};

// Creates an empty file with a new name beside fileName, with the permissions fileName has
// (or would get as a new file), so the replacement looks like the file it replaces.
std::string CreateBeside(const std::string& fileName, const struct stat* previous) {
    std::string name = fileName + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw EFCreateError(fileName, SystemText(errno));
    mode_t mode = 0;
    if (previous) {
        mode = previous->st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    return name;
}

// Makes the renames in the folder durable; a folder that cannot be synced changes nothing
// about the outcome, so failures are not reported.
void SyncFolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

std::unique_ptr<TBitmap> FitPicture(const TBitmap& picture, int width, int height) {
    const std::size_t stride = Stride24(width);
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(stride * std::size_t(height));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    const int shared = std::min(width, picture.Width());
    const int rows = std::min(height, picture.Height());
    const int bytesPerPixel = picture.BytesPerPixel();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* dst = pixels.data() + std::size_t(y) * stride;
        int x = 0;
        if (y < rows && shared > 0) {
            const std::uint8_t* src = picture.ScanLine(y);
            if (bytesPerPixel == 3) {
                std::memcpy(dst, src, std::size_t(shared) * 3);
            } else {
                for (int i = 0; i < shared; ++i)
                    std::memcpy(dst + 3 * i, src + bytesPerPixel * i, 3);
            }
            x = shared;
        }
        for (; x < width; ++x) {
            dst[3 * x] = GetBValue(clKeyColor);
            dst[3 * x + 1] = GetGValue(clKeyColor);
            dst[3 * x + 2] = GetRValue(clKeyColor);
        }
    }
    auto fitted = std::make_unique<TBitmap>();
    fitted->Assign(width, height, pf24bit, std::move(pixels));
    return fitted;
}

std::vector<TLayerRecord> ReadLayerFile(TStream& stream, int width, int height) {
    std::uint8_t countBytes[CountSize];
    stream.ReadBuffer(countBytes, sizeof countBytes);
    const auto count =
        std::int32_t(std::uint32_t(countBytes[0]) | std::uint32_t(countBytes[1]) << 8 |
                     std::uint32_t(countBytes[2]) << 16 | std::uint32_t(countBytes[3]) << 24);
    // Grows one record at a time: the count is not trusted to size anything.
    std::vector<TLayerRecord> layers;
    for (std::int32_t i = 0; i < count; ++i) {
        TLayerRecord record;
        stream.ReadBuffer(&record.Visible, 1);
        auto picture = std::make_unique<TBitmap>();
        picture->LoadFromStream(stream);
        const bool fits = picture->Width() == width && picture->Height() == height &&
                          picture->PixelFormat() == pf24bit;
        record.Bitmap = fits ? std::move(picture) : FitPicture(*picture, width, height);
        layers.push_back(std::move(record));
    }
    return layers;
}

void WriteLayerFile(TStream& stream, std::span<const TLayerSource> layers) {
    const auto count = std::uint32_t(layers.size());
    const std::uint8_t countBytes[CountSize] = {std::uint8_t(count), std::uint8_t(count >> 8),
                                                std::uint8_t(count >> 16),
                                                std::uint8_t(count >> 24)};
    stream.WriteBuffer(countBytes, sizeof countBytes);
    for (const TLayerSource& layer : layers) {
        stream.WriteBuffer(&layer.Visible, 1);
        layer.Bitmap->SaveToStream(stream);
    }
}

bool FileExists(const std::string& fileName) {
    struct stat st {};
    return stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void ReplaceFile(const std::string& fileName, bool keepBackup,
                 const std::function<void(TStream&)>& write) {
    struct stat previous {};
    const bool exists = stat(fileName.c_str(), &previous) == 0;
    // Renaming would move a folder aside; a folder is never replaced.
    if (exists && S_ISDIR(previous.st_mode))
        throw EFCreateError(fileName, SystemText(EISDIR));

    TNewFile fresh(CreateBeside(fileName, exists ? &previous : nullptr));
    {
        TFileStream stream(fresh.Name(), fmCreate);
        write(stream);
        stream.Flush();
        stream.Close();
    }

    if (exists && keepBackup) {
        // rename replaces an older backup in one step. Once it has, only the last rename can
        // fail, which in the same folder hardly happens; the previous file is then put back.
        const std::string backup = fileName + "~";
        if (std::rename(fileName.c_str(), backup.c_str()) != 0)
            throw EFCreateError(backup, SystemText(errno));
        if (std::rename(fresh.Name().c_str(), fileName.c_str()) != 0) {
            const int error = errno;
            std::rename(backup.c_str(), fileName.c_str());
            throw EFCreateError(fileName, SystemText(error));
        }
    } else if (std::rename(fresh.Name().c_str(), fileName.c_str()) != 0) {
        throw EFCreateError(fileName, SystemText(errno));
    }
    fresh.Keep();
    SyncFolderOf(fileName);
}
