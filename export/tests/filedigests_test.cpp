// FileDigests: each file of an export hashed once, the hashes those of sha256sum.
#include "filedigests.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

QByteArray writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
    ::close(fd);
    return path;
}

// Bytes that differ from one megabyte to the next, so a chunk read twice or skipped shows.
QByteArray counting(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 1000003) & 0xff);
    return bytes;
}

}  // namespace

TEST(FileDigests, HashesAsSha256sumDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* hex;  // empty: compared with sha256sum
    };
    const Case cases[] = {
        {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Across the reads of a megabyte, not a whole number of them.
        {"large", counting(3 * 1024 * 1024 + 17), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = writeFile(dir, c.name, c.bytes);
        QByteArray expected = c.hex;
        if (expected.isEmpty()) {
            const std::string command = "sha256sum '" + path.toStdString() + "'";
            FILE* pipe = ::popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            char line[200] = {};
            ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
            ::pclose(pipe);
            expected = QByteArray(line).left(64);
        }
        FileDigests read, prefetched, remembered;
        EXPECT_EQ(read.Of(path), expected);
        prefetched.Prefetch(path);
        EXPECT_EQ(prefetched.Of(path), expected);
        remembered.Remember(path, c.bytes);
        EXPECT_EQ(remembered.Of(path), expected);
        EXPECT_EQ(remembered.FilesRead(), 0);
    }
}

TEST(FileDigests, ReadsEachFileOnceUntilItChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = writeFile(dir, "recording.mp4", counting(2 * 1024 * 1024));
    FileDigests digests;
    digests.Prefetch(path);
    digests.Prefetch(path);
    const QByteArray first = digests.Of(path);
    EXPECT_EQ(first.size(), 64);
    EXPECT_EQ(digests.Of(path), first);
    EXPECT_EQ(digests.FilesRead(), 1);

    // Another file in its place (a new inode, size and time) is hashed anew.
    const QByteArray other = writeFile(dir, "other", "abc");
    ASSERT_EQ(::rename(other.constData(), path.constData()), 0);
    EXPECT_EQ(digests.Of(path), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digests.FilesRead(), 2);
}

TEST(FileDigests, GivesNothingForAFileThatCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDigests digests;
    const QByteArray missing = QFile::encodeName(dir.filePath("missing"));
    digests.Prefetch(missing);
    EXPECT_TRUE(digests.Of(missing).isEmpty());
    // Bytes remembered for a file that is not there (or not as long) stand for nothing.
    digests.Remember(missing, "abc");
    EXPECT_TRUE(digests.Of(missing).isEmpty());
    EXPECT_TRUE(digests.Of(QFile::encodeName(dir.path())).isEmpty());
}
