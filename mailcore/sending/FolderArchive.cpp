#include "mailcore/sending/FolderArchive.h"

#include "platform/files/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Mailcore {

namespace {

constexpr QDir::Filters AnyEntry =
    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Names of a folder's entries in byte order, so that archives of the same tree are alike.
std::optional<std::vector<std::string>> ListFolder(const std::string& path) {
    std::unique_ptr<DIR, DirClose> dir(opendir(path.c_str()));
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    if (errno != 0)
        return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

bool IsUtf8(const std::string& bytes) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    return QString::fromUtf8(raw).toUtf8() == raw;
}

std::optional<std::string> RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return std::string(real.get());
}

// Whether one of the two folders lies inside the other, or they are the same.
bool Overlap(const std::string& a, const std::string& b) {
    const auto inside = [](const std::string& inner, const std::string& outer) {
        return inner.compare(0, outer.size(), outer) == 0 &&
               (inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/');
    };
    return inside(a, b) || inside(b, a);
}

// Walks a folder tree into an archive and remembers the first path it could not pack.
class TreePacker {
public:
    explicit TreePacker(zip_t* zip) : zip_(zip) {}

    bool Root(const std::string& path) {
        const auto real = RealPath(path);
        if (!real)
            return Fail(path);
        roots_.push_back(*real);
        return Folder(path, {});
    }

    const std::string& Failed() const { return failed_; }

private:
    bool Folder(const std::string& path, const std::string& prefix) {
        struct stat info {};
        // A folder met twice (a bind mount of an ancestor) would never end.
        if (stat(path.c_str(), &info) != 0 || !taken_.insert({info.st_dev, info.st_ino}).second)
            return Fail(path);
        const auto names = ListFolder(path);
        if (!names)
            return Fail(path);
        for (const std::string& name : *names) {
            if (!Entry(path + '/' + name, prefix + name))
                return false;
        }
        return true;
    }

    bool Entry(const std::string& path, const std::string& name) {
        struct stat own {};
        if (lstat(path.c_str(), &own) != 0)
            return Fail(path);
        struct stat target = own;
        if (S_ISLNK(own.st_mode)) {
            // A link that leads nowhere travels as the link.
            if (stat(path.c_str(), &target) != 0)
                return Link(path, name);
            if (S_ISDIR(target.st_mode))
                return LinkedFolder(path, name);
        }
        if (S_ISDIR(target.st_mode))
            return Add(path, name + '/', nullptr) && Folder(path, name + '/');
        // Pipes, sockets and devices have no content that could be read to an end.
        if (!S_ISREG(target.st_mode) || !Readable(path))
            return Fail(path);
        zip_source_t* source = zip_source_file(zip_, path.c_str(), 0, -1);
        return source ? Add(path, name, source) : Fail(path);
    }

    // A linked folder is packed once, under the link's name. One that lies inside a folder
    // being packed, or holds one (an ancestor), is there already and travels as the link.
    bool LinkedFolder(const std::string& path, const std::string& name) {
        const auto real = RealPath(path);
        if (!real)
            return Fail(path);
        for (const std::string& root : roots_) {
            if (Overlap(*real, root))
                return Link(path, name);
        }
        roots_.push_back(*real);
        return Add(path, name + '/', nullptr) && Folder(path, name + '/');
    }

    bool Link(const std::string& path, const std::string& name) {
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return Fail(path);
        void* copy = std::malloc(std::max<size_t>(length, 1));
        std::memcpy(copy, target.data(), length);
        zip_source_t* source = zip_source_buffer(zip_, copy, length, 1);
        if (!source) {
            std::free(copy);
            return Fail(path);
        }
        const zip_int64_t index = AddIndex(path, name, source);
        if (index < 0)
            return false;
        const zip_uint32_t mode = (S_IFLNK | 0777u) << 16;
        return zip_file_set_external_attributes(zip_, index, 0, ZIP_OPSYS_UNIX, mode) == 0 ||
               Fail(path);
    }

    static bool Readable(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    }

    bool Add(const std::string& path, const std::string& name, zip_source_t* source) {
        return AddIndex(path, name, source) >= 0;
    }

    // A folder entry when source is null. A name that is no UTF-8 keeps its bytes, unflagged.
    zip_int64_t AddIndex(const std::string& path, const std::string& name, zip_source_t* source) {
        const zip_flags_t encoding = IsUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
        const zip_int64_t index = source ? zip_file_add(zip_, name.c_str(), source, encoding)
                                         : zip_dir_add(zip_, name.c_str(), encoding);
        if (index < 0) {
            if (source)
                zip_source_free(source);
            Fail(path);
        }
        return index;
    }

    bool Fail(const std::string& path) {
        if (failed_.empty())
            failed_ = path;
        return false;
    }

    zip_t* zip_;
    std::vector<std::string> roots_; // the attached folder and the linked folders followed
    std::set<std::pair<dev_t, ino_t>> taken_;
    std::string failed_;
};

bool AddMarker(zip_t* zip) {
    static constexpr char Line[] = "\r\n";
    zip_source_t* source = zip_source_buffer(zip, Line, sizeof Line - 1, 0);
    if (!source)
        return false;
    if (zip_file_add(zip, FolderArchive::EmptyMarker, source, ZIP_FL_ENC_UTF_8) >= 0)
        return true;
    zip_source_free(source);
    return false;
}

} // namespace

// A folder stored with a trailing "/" still has its own name.
QString FolderArchive::ItemName(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

bool FolderArchive::MarkIfEmpty(const QString& folder) {
    const QDir dir(folder);
    if (!dir.isEmpty(AnyEntry))
        return true;
    // Written whole, not appended: an append would leave a lock file in the user's folder.
    return Platform::AtomicFile::Replace(dir.filePath(QString::fromLatin1(EmptyMarker)), "\r\n");
}

std::optional<QString> FolderArchive::Write(const QString& folder, const QString& archivePath) {
    int error = 0;
    ZipPtr zip(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip)
        return folder;
    TreePacker packer(zip.get());
    if (!packer.Root(QFile::encodeName(folder).toStdString()))
        return QFile::decodeName(QByteArray::fromStdString(packer.Failed()));
    // An empty folder whose marker could not be written into it (the user may not write
    // there) gets the marker in its archive alone.
    if (zip_get_num_entries(zip.get(), 0) < 1 && !AddMarker(zip.get()))
        return folder;
    // The files are read here; one that became unreadable since it was listed fails the whole.
    if (zip_close(zip.get()) < 0) {
        QFile::remove(archivePath);
        return folder;
    }
    zip.release();
    if (!QFile::exists(archivePath))
        return folder;
    return std::nullopt;
}

} // namespace Mailcore
