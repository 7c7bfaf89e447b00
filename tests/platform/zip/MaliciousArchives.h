// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Archives that a safe extractor must refuse, written byte by byte or by libzip as they stand.
#pragma once

#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <zip.h>

namespace testsupport {

// Builds one-entry zip archives in memory whose names, types or sizes an ordinary writer would not
// produce. rawArchive lets libzip write a temporary file in dir and hands back its bytes, or an
// empty array if the entry cannot be added; declaredSize wraps the deflated data of such an
// archive in new ZIP64 headers, and understated alters size fields in place. The little-endian
// helpers append, read and overwrite the header numbers.
inline void putLE(QByteArray& b, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

inline quint64 getLE(const QByteArray& b, int at, int bytes)
{
    quint64 v = 0;
    // char may be signed, so without the cast a byte of 0x80 or more would spread ones over the
    // higher bytes.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

inline void setLE(QByteArray& b, int at, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// An archive of one entry written by libzip as it stands, for entries the writer never makes.
inline QByteArray rawArchive(const QString& dir, const QByteArray& name, const QByteArray& data,
                             quint32 unixType = S_IFREG)
{
    const QString path = QDir(dir).filePath(QStringLiteral("raw.zip"));
    // ZIP_CREATE opens an existing file too, so a leftover raw.zip would bring its entries along.
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &code);
    if (!za)
        return {};
    // libzip frees this buffer itself, as the last argument of zip_source_buffer is 1, so it must
    // come from malloc and stay untouched until zip_close has read it.
    auto* copy = static_cast<char*>(malloc(static_cast<std::size_t>(data.size())));
    memcpy(copy, data.constData(), static_cast<std::size_t>(data.size()));
    zip_source_t* src = zip_source_buffer(za, copy, static_cast<zip_uint64_t>(data.size()), 1);
    const zip_int64_t i = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
    if (i < 0)
        return {};
    // The upper 16 bits carry the Unix mode; with S_IFLNK as unixType the entry is a symbolic link
    // and data is its target.
    zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                     (unixType | 0777u) << 16);
    zip_close(za);
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    QFile::remove(path);
    return bytes;
}

// A deflated entry whose headers say it holds `declared` bytes (ZIP64 sizes).
inline QByteArray declaredSize(const QString& dir, quint64 declared)
{
    const QByteArray plain = rawArchive(dir, "bomb.bin", QByteArray(1 << 16, '\0'));
    const int nameLength = static_cast<int>(getLE(plain, 26, 2));
    const int extraLength = static_cast<int>(getLE(plain, 28, 2));
    const quint32 crc = static_cast<quint32>(getLE(plain, 14, 4));
    const quint64 compressed = getLE(plain, 18, 4);
    // The data follows the 30-byte fixed header, the name and the extra field; with the 8-byte
    // name and no extra field it would begin at 38.
    const QByteArray data = plain.mid(30 + nameLength + extraLength, static_cast<int>(compressed));
    const QByteArray name = "bomb.bin";
    QByteArray extra;
    putLE(extra, 1, 2);
    putLE(extra, 16, 2);
    putLE(extra, declared, 8);
    putLE(extra, compressed, 8);
    QByteArray out("PK\3\4", 4);
    putLE(out, 45, 2), putLE(out, 0, 2), putLE(out, 8, 2), putLE(out, 0, 2), putLE(out, 0x21, 2);
    // All ones in both 32-bit sizes send the reader to the extra field, where declared comes first
    // and the compressed size second.
    putLE(out, crc, 4), putLE(out, 0xffffffff, 4), putLE(out, 0xffffffff, 4);
    putLE(out, static_cast<quint64>(name.size()), 2),
        putLE(out, static_cast<quint64>(extra.size()), 2);
    out += name + extra + data;
    const int central = static_cast<int>(out.size());
    out += QByteArray("PK\1\2", 4);
    putLE(out, (3 << 8) | 45, 2), putLE(out, 45, 2), putLE(out, 0, 2), putLE(out, 8, 2);
    putLE(out, 0, 2), putLE(out, 0x21, 2), putLE(out, crc, 4);
    putLE(out, 0xffffffff, 4), putLE(out, 0xffffffff, 4);
    putLE(out, static_cast<quint64>(name.size()), 2),
        putLE(out, static_cast<quint64>(extra.size()), 2);
    putLE(out, 0, 2), putLE(out, 0, 2), putLE(out, 0, 2), putLE(out, quint64(0100644) << 16, 4);
    putLE(out, 0, 4);
    out += name + extra;
    const int centralSize = static_cast<int>(out.size()) - central;
    out += QByteArray("PK\5\6", 4);
    putLE(out, 0, 2), putLE(out, 0, 2), putLE(out, 1, 2), putLE(out, 1, 2);
    putLE(out, static_cast<quint64>(centralSize), 4), putLE(out, static_cast<quint64>(central), 4);
    putLE(out, 0, 2);
    return out;
}

// A deflated entry of a megabyte whose headers say it holds 100 bytes.
inline QByteArray understated(const QString& dir)
{
    QByteArray bytes = rawArchive(dir, "small.txt", QByteArray(1 << 20, 'a'));
    setLE(bytes, 22, 100, 4);
    const int central = static_cast<int>(bytes.indexOf(QByteArray("PK\1\2", 4)));
    // The uncompressed size stands at 22 in the local header and at 24 in the central one; both
    // now say 100, while the data still inflates to 1048576 bytes.
    setLE(bytes, central + 24, 100, 4);
    return bytes;
}

} // namespace testsupport
