// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include "platform/zip/Archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include "platform/core/FileAccess.h"

namespace archive {

namespace {

// Writes, checks and unpacks zip archives through libzip, turning failures into Error and a
// refusal by the progress callback into Cancelled. A Writer collects entries and does the real
// work in close(); verify() reads an archive back in full; an Extractor checks all entries when it
// is made and writes them in extractTo(). verify() and extractTo() share readEntry(), which passes
// on an entry's bytes piece by piece and holds them to the declared size. replaceFile() moves a
// finished file over another.
constexpr qint64 kBufferSize = 256 * 1024;

QString codeText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to the error object, so it is copied before zip_error_fini() releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

QString archiveError(zip_t* za)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(za)));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

zip_t* openForReading(const QString& path)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's directory with the entries' own headers, so
    // an inconsistent archive already fails here.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        throw Error(QStringLiteral("%1 is not a readable zip archive: %2")
                        .arg(QDir::toNativeSeparators(path), codeText(code)));
    return za;
}

struct ArchiveCloser {
    // Closes the archive without writing anything back, which suits one opened for reading.
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// Progress of the whole in [0, 1] as the entry at work and its share done.
bool report(const Progress& progress, double whole, int entries)
{
    if (!progress || entries <= 0)
        return true;
    // The entry is worked out from the overall share, not from the entry really being handled.
    // With 4 entries, 0.625 gives 2.5: entry 2 (counted from 0), 50 percent of it, 62 percent of
    // the whole. At 1.0 the minimum keeps the entry at 3, with a share of 100.
    const double at = std::clamp(whole, 0.0, 1.0) * entries;
    const int entry = std::min(entries - 1, static_cast<int>(at));
    return progress(entry, entries, static_cast<int>((at - entry) * 100),
                    static_cast<int>(whole * 100));
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot open %1: %2")
                        .arg(QDir::toNativeSeparators(path), systemError()));
    const int rc = ::fsync(fd);
    // close() may overwrite errno, so the value left by fsync() is kept for the message.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    if (rc != 0)
        throw Error(QStringLiteral("Cannot write %1 to the disk: %2")
                        .arg(QDir::toNativeSeparators(path), systemError()));
}

// Reads one open entry to its end into sink; false when the entry holds more than `limit`.
template <typename Sink>
void readEntry(zip_t* za, zip_uint64_t index, const QString& name, qint64 limit, Sink&& sink)
{
    // A negative limit means none. The sink gets the piece, its length and the bytes read so far
    // including that piece; it is not called for an empty entry. Errors are thrown, and the entry
    // is closed on every way out.
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf)
        throw Error(
            QStringLiteral("Cannot read %1 in the archive: %2").arg(name, archiveError(za)));
    std::vector<char> buffer(kBufferSize);
    qint64 done = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer.data(), buffer.size());
        if (n < 0) {
            const QString why = QString::fromUtf8(zip_error_strerror(zip_file_get_error(zf)));
            zip_fclose(zf);
            throw Error(QStringLiteral("%1 in the archive is damaged: %2").arg(name, why));
        }
        if (n == 0)
            break;
        done += n;
        // Checked before the sink is called, so bytes beyond the declared size are never passed
        // on. An entry that is too short is left to the callers to detect.
        if (limit >= 0 && done > limit) {
            zip_fclose(zf);
            throw Error(QStringLiteral("%1 in the archive holds more than it declares").arg(name));
        }
        // The sink throws to cancel or to report a failed write; the entry has to be closed before
        // the exception goes on.
        try {
            sink(buffer.data(), n, done);
        } catch (...) {
            zip_fclose(zf);
            throw;
        }
    }
    if (const int rc = zip_fclose(zf); rc != 0)
        throw Error(QStringLiteral("%1 in the archive is damaged: %2").arg(name, codeText(rc)));
}

} // namespace

// --- writer ----------------------------------------------------------------------------------

struct Writer::Impl {
    QString path;
    zip_t* za = nullptr;
    // Points to the argument of close() and is used only by the callbacks while zip_close() runs.
    const Progress* progress = nullptr;
    int entries = 0;
    // Set by the progress callback and polled by the cancel callback, which is how a refusal
    // reaches libzip.
    bool cancelled = false;
};

Writer::Writer(const QString& path, int level)
    : d_(std::make_unique<Impl>())
    , level_(level)
{
    d_->path = path;
    int code = 0;
    d_->za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!d_->za)
        throw Error(QStringLiteral("Cannot create the archive %1: %2")
                        .arg(QDir::toNativeSeparators(path), codeText(code)));
}

// A Writer destroyed without a successful close() drops its entries and writes no archive.
Writer::~Writer()
{
    if (d_->za)
        zip_discard(d_->za);
}

// Only registers the entry: libzip reads the source file during close(), so the file must stay in
// place and unchanged until then. An entry of the same name is replaced.
void Writer::addFile(const QString& name, const QString& source, Method method)
{
    struct stat st {};
    const QByteArray file = QFile::encodeName(source);
    if (::stat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(source)));
    zip_source_t* src = zip_source_file(d_->za, file.constData(), 0, -1);
    if (!src)
        throw Error(QStringLiteral("Cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(source), archiveError(d_->za)));
    const zip_int64_t index =
        zip_file_add(d_->za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // libzip takes over the source only when the entry is added; after a failure it is still
        // ours to free.
        zip_source_free(src);
        throw Error(
            QStringLiteral("Cannot add %1 to the archive: %2").arg(name, archiveError(d_->za)));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (method == Method::Store)
        zip_set_file_compression(d_->za, i, ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(d_->za, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level_));
    // A regular file with its permissions, as unzip tools expect of an archive made here.
    zip_file_set_external_attributes(d_->za, i, 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(S_IFREG | (st.st_mode & 0777))
                                         << 16);
    ++count_;
}

void Writer::close(const Progress& progress)
{
    d_->progress = &progress;
    d_->entries = count_;
    // Asks for a call at each 0.2 percent of progress. The callback only sets a flag, and close()
    // throws Cancelled after libzip has returned.
    zip_register_progress_callback_with_state(
        d_->za, 0.002,
        [](zip_t*, double done, void* data) {
            auto* d = static_cast<Impl*>(data);
            if (!report(*d->progress, done, d->entries))
                d->cancelled = true;
        },
        nullptr, d_.get());
    zip_register_cancel_callback_with_state(
        d_->za, [](zip_t*, void* data) { return static_cast<Impl*>(data)->cancelled ? 1 : 0; },
        nullptr, d_.get());
    if (zip_close(d_->za) != 0) {
        // The message belongs to the archive handle, so it is copied before the handle is
        // discarded. A failed zip_close() leaves the handle open, hence the discard.
        const QString why = archiveError(d_->za);
        const bool cancelled = d_->cancelled;
        zip_discard(d_->za);
        d_->za = nullptr;
        if (cancelled)
            throw Cancelled();
        throw Error(QStringLiteral("Cannot write the archive %1: %2")
                        .arg(QDir::toNativeSeparators(d_->path), why));
    }
    // A successful zip_close() has freed the handle; clearing it keeps the destructor from
    // discarding it again.
    d_->za = nullptr;
    if (count_ > 0) // libzip writes no file for an archive without entries
        syncPath(d_->path, O_RDONLY);
}

// --- read-back -------------------------------------------------------------------------------

QList<EntryInfo> verify(const QString& path, const Progress& progress)
{
    // Goes over the entries twice: first to add up the declared sizes, which progress is measured
    // against, then to read each entry to its end. Reading to the end also makes libzip compare
    // the checksum. The data itself is dropped.
    ArchivePtr za(openForReading(path));
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    QList<EntryInfo> out;
    qint64 total = 0;
    std::vector<zip_stat_t> stats(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            throw Error(QStringLiteral("Cannot read entry %1 of %2: %3")
                            .arg(i)
                            .arg(QDir::toNativeSeparators(path), archiveError(za.get())));
        total += static_cast<qint64>(st.size);
    }
    qint64 done = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        EntryInfo e;
        e.name = QString::fromUtf8(st.name);
        e.size = static_cast<qint64>(st.size);
        e.compressedSize = static_cast<qint64>(st.comp_size);
        e.method = st.comp_method == ZIP_CM_STORE ? Method::Store : Method::Deflate;
        const qint64 before = done;
        readEntry(za.get(), static_cast<zip_uint64_t>(i), e.name, e.size,
                  [&](const char*, qint64, qint64 read) {
                      // Counts from the start of the archive: with 1000 bytes in earlier entries
                      // and 500 read of this one, it is 1500.
                      done = before + read;
                      if (!report(progress, total > 0 ? double(done) / double(total) : 1.0,
                                  static_cast<int>(count)))
                          throw Cancelled();
                  });
        // readEntry() has already refused an entry that is too long, so this leaves only those of
        // exactly the declared size.
        if (done - before != e.size)
            throw Error(
                QStringLiteral("%1 in the archive is damaged: it is shorter than it declares")
                    .arg(e.name));
        out << e;
    }
    return out;
}

// --- extraction ------------------------------------------------------------------------------

QString unsafeNameReason(const QString& name)
{
    // Returns an empty string for a name that is accepted. "a/b/" passes as a folder, while
    // "a//b", "./a" and "a/../b" are refused, the last even though it would stay inside the
    // folder.
    if (name.isEmpty())
        return QStringLiteral("it has no name");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("it holds a backslash");
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("it is an absolute path");
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return QStringLiteral("it names a drive");
    if (name.contains(QChar(0)))
        return QStringLiteral("it holds a null character");
    QStringList parts = name.split(QLatin1Char('/'));
    // The split leaves an empty last part after a closing slash; it is removed so that the check
    // for empty parts does not refuse folders.
    if (name.endsWith(QLatin1Char('/')))
        parts.removeLast(); // a folder entry
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return QStringLiteral("it leads out of its folder");
        if (part.isEmpty() || part == QLatin1String("."))
            return QStringLiteral("it has an empty part");
    }
    return {};
}

struct Extractor::Impl {
    QString archive;
    ArchivePtr za;
    struct Entry {
        QString name;
        qint64 size = 0;
        bool folder = false;
        zip_uint64_t index = 0;
        time_t mtime = 0;
    };
    std::vector<Entry> entries;
    qint64 total = 0;
};

// Looks at every entry before anything is written: one refused entry throws here, and no Extractor
// comes into being. The archive stays open for extractTo().
Extractor::Extractor(const QString& archive)
    : d_(std::make_unique<Impl>())
{
    d_->archive = archive;
    d_->za.reset(openForReading(archive));
    zip_t* za = d_->za.get();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(za, index, 0, &st) != 0)
            throw Error(QStringLiteral("Cannot read entry %1 of %2: %3")
                            .arg(i)
                            .arg(QDir::toNativeSeparators(archive), archiveError(za)));
        Impl::Entry e;
        e.index = index;
        e.name = QString::fromUtf8(zip_get_name(za, index, ZIP_FL_ENC_GUESS));
        e.size = static_cast<qint64>(st.size);
        // Zero stands for no recorded time, and extractTo() then leaves the file with the time of
        // its writing.
        e.mtime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        e.folder = e.name.endsWith(QLatin1Char('/'));
        const QString refused = QStringLiteral("The archive entry \"%1\" is refused: %2");
        if (const QString why = unsafeNameReason(e.name); !why.isEmpty())
            throw Error(refused.arg(e.name, why));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za, index, 0, &opsys, &attributes);
        if (opsys == ZIP_OPSYS_UNIX) {
            // The upper half of the attributes is a Unix mode only when the entry says it was made
            // on Unix. A type of 0 means that none was recorded, and such an entry is let through.
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                throw Error(refused.arg(e.name, QStringLiteral("it is a link")));
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                throw Error(refused.arg(e.name, QStringLiteral("it is no ordinary file")));
            if (type == S_IFDIR)
                e.folder = true;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw Error(refused.arg(e.name, QStringLiteral("it is encrypted")));
        // The declared size is unsigned in the archive, so one of 2^63 or more turns negative
        // here.
        if (e.size < 0)
            throw Error(refused.arg(e.name, QStringLiteral("its size is not valid")));
        d_->total += e.size;
        d_->entries.push_back(e);
    }
}

Extractor::~Extractor() = default;

int Extractor::entryCount() const
{
    return static_cast<int>(d_->entries.size());
}

QString Extractor::entryName(int entry) const
{
    return d_->entries.at(static_cast<std::size_t>(entry)).name;
}

qint64 Extractor::totalSize() const
{
    return d_->total;
}

void Extractor::extractTo(const QString& folder, const Progress& progress)
{
    // Checks the folder and the free space first, then writes the entries in archive order. An
    // exception midway leaves the files written so far in the folder.
    const QDir root(folder);
    if (!root.exists() ||
        !root.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        throw Error(QStringLiteral("The folder %1 to extract into must be new and empty")
                        .arg(QDir::toNativeSeparators(folder)));
    struct statvfs fs {};
    // When the free space cannot be found out, the check is skipped and a full disk shows up as a
    // failed write.
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0) {
        const qint64 room = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
        // Room for the files' blocks and folders besides their bytes.
        const qint64 needed = d_->total + static_cast<qint64>(d_->entries.size()) * 8192;
        if (d_->total < 0 || needed > room)
            throw Error(QStringLiteral("The archive needs %1 MB but the disk of %2 has only %3 "
                                       "MB free")
                            .arg((d_->total + 1048575) / 1048576)
                            .arg(QDir::toNativeSeparators(folder))
                            .arg(room / 1048576));
    }
    // One mode for all files, taken from the target folder; the permissions stored in the archive
    // are not applied.
    const mode_t fileMode = core::dataFileMode(folder);
    const int entries = static_cast<int>(d_->entries.size());
    qint64 done = 0;
    for (const Impl::Entry& e : d_->entries) {
        const QString target = root.filePath(e.folder ? e.name.chopped(1) : e.name);
        // Parent folders are made for files too, since an archive need not hold entries for its
        // folders.
        const QString parent = e.folder ? target : QFileInfo(target).path();
        if (!QDir().mkpath(parent))
            throw Error(QStringLiteral("Cannot create the folder %1")
                            .arg(QDir::toNativeSeparators(parent)));
        if (e.folder)
            continue;
        const QByteArray path = QFile::encodeName(target);
        // O_EXCL refuses a name that already exists, so a second entry of the same name fails
        // instead of overwriting the first.
        const int fd = ::open(path.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode);
        if (fd < 0)
            throw Error(QStringLiteral("Cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(target), systemError()));
        const qint64 before = done;
        try {
            readEntry(d_->za.get(), e.index, e.name, e.size,
                      [&](const char* data, qint64 n, qint64 read) {
                          // write() may take only part of the piece: if it takes 100000 of 262144
                          // bytes, the next round goes on at offset 100000 with 162144. An
                          // interrupted call is repeated.
                          for (qint64 off = 0; off < n;) {
                              const ssize_t w =
                                  ::write(fd, data + off, static_cast<std::size_t>(n - off));
                              if (w < 0 && errno == EINTR)
                                  continue;
                              if (w <= 0)
                                  throw Error(QStringLiteral("Cannot write %1: %2")
                                                  .arg(QDir::toNativeSeparators(target),
                                                       w < 0 ? systemError()
                                                             : QStringLiteral("the disk is full")));
                              off += w;
                          }
                          done = before + read;
                          if (!report(progress,
                                      d_->total > 0 ? double(done) / double(d_->total) : 1.0,
                                      entries))
                              throw Cancelled();
                      });
            if (done - before != e.size)
                throw Error(QStringLiteral("%1 in the archive is damaged: it is shorter than it "
                                           "declares")
                                .arg(e.name));
            // Waits for the data to reach the disk, so that a late write error is still reported
            // against this file.
            if (::fsync(fd) != 0)
                throw Error(QStringLiteral("Cannot write %1: %2")
                                .arg(QDir::toNativeSeparators(target), systemError()));
        } catch (...) {
            ::close(fd);
            throw;
        }
        // Set after the last write, which would otherwise change the time again. Both access and
        // modification time are set, and a failure to do so is ignored.
        if (e.mtime > 0) {
            const struct timespec times[2] = {{e.mtime, 0}, {e.mtime, 0}};
            ::futimens(fd, times);
        }
        // Stands outside the try block, whose handler closes the descriptor itself; inside, a
        // failure here would close it twice.
        if (::close(fd) != 0)
            throw Error(QStringLiteral("Cannot write %1: %2")
                            .arg(QDir::toNativeSeparators(target), systemError()));
    }
    // Empty entries report nothing while they are read, so this makes sure that the end is shown.
    // All files are written by now, and the answer is not looked at.
    report(progress, 1.0, entries);
}

void replaceFile(const QString& from, const QString& to)
{
    // rename() replaces an existing target in one step, so other programs see either the old file
    // or the new one. It fails when the two paths are on different file systems.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Error(
            QStringLiteral("Cannot move %1 to %2: %3")
                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), systemError()));
    // The new name is kept in the folder, so it is the folder that is synced to make the move last
    // through a power failure. The file's own data is not synced here; Writer::close() does that
    // for an archive with entries.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

} // namespace archive
