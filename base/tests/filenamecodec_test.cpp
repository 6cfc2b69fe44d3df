/*
 * Tests the file name codec both ways: valid UTF-8 decodes as QString::fromUtf8 does, every other
 * byte becomes a lone surrogate U+DC00 plus that byte, and encoding turns each such surrogate back
 * into its byte, so any name read from disk comes back exactly. A last test checks the byte-based
 * file queries against real files and folders whose names are no UTF-8.
 */
#include "filenamecodec.h"

#include "qstringprinter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FileNameCodec, ValidUtf8DecodesAsUsual)
{
    // The empty name, plain ASCII and two-, three- and four-byte sequences; each must decode like
    // fromUtf8 and encode back to the very same bytes.
    for (const char* name : {"", "REC0001.asf", "Fahrt-\xc3\xbc.ASF", "\xe2\x82\xac 5", "clip-\xf0\x9f\x98\x80.asf",
                             "\xef\xbf\xbd", "\xf4\x8f\xbf\xbf"}) {
        const QByteArray bytes(name);
        EXPECT_EQ(DecodeFileName(bytes), QString::fromUtf8(bytes)) << name;
        EXPECT_EQ(EncodeFileName(DecodeFileName(bytes)), bytes) << name;
    }
}

TEST(FileNameCodec, EveryOtherByteIsKeptAsALoneSurrogate)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Each byte outside valid UTF-8 maps to U+DC00 plus that byte: 0xE9 in "\xe9t\xe9.asf" gives
    // U+DCE9 twice around the plain "t", and in the last case the valid four-byte character still
    // decodes as one character before the stray 0xE9.
    const Case cases[] = {
        {"\xe9t\xe9.asf", QString::fromUtf16(u"\xdce9t\xdce9.asf")},                          // Latin-1
        {"\x80", QString::fromUtf16(u"\xdc80")},                                              // lone continuation
        {"\xff\xfe", QString::fromUtf16(u"\xdcff\xdcfe")},
        {"\xe2\x82", QString::fromUtf16(u"\xdce2\xdc82")},                                    // cut short
        {"\xe2\x82" "A", QString::fromUtf16(u"\xdce2\xdc82" "A")},
        {"\xc0\xaf", QString::fromUtf16(u"\xdcc0\xdcaf")},                                    // overlong '/'
        {"\xed\xa0\x80", QString::fromUtf16(u"\xdced\xdca0\xdc80")},                          // an encoded surrogate
        {"\xed\xb3\xa9", QString::fromUtf16(u"\xdced\xdcb3\xdca9")},                          // ... even U+DCE9 itself
        {"\xf4\x90\x80\x80", QString::fromUtf16(u"\xdcf4\xdc90\xdc80\xdc80")},                // above U+10FFFF
        {"\xf0\x9f\x98\x80\xe9", QString::fromUtf16(u"\U0001F600\xdce9")},
    };
    // Both directions are checked for each case, so a mapping that decodes right but encodes
    // differently still fails; the hex dump names the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeFileName(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(EncodeFileName(c.text), c.bytes) << c.bytes.toHex().constData();
    }
}

TEST(FileNameCodec, AnyBytesComeBackExactly)
{
    // A fixed seed makes every run draw the same 2000 names, so a failure repeats.
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(int(random() % 24), '\0');
        // Bytes 1 to 255 only, since NUL cannot occur in a file name.
        for (char& b : bytes)
            b = char(1 + random() % 255);
        // ASSERT ends the loop at the first name that does not come back, rather than reporting
        // many rounds.
        ASSERT_EQ(EncodeFileName(DecodeFileName(bytes)), bytes) << bytes.toHex().constData();
    }
}

TEST(FileNameCodec, OrdinaryTextEncodesAsUtf8)
{
    for (const QString& text : {QStringLiteral("/media/card/DCIM"), QString::fromUtf8("\xc3\x84rger \xe2\x82\xac"),
                                QString::fromUtf16(u"\U0001F600")})
        EXPECT_EQ(EncodeFileName(text), QFile::encodeName(text));
    // Lone surrogates that stand for no byte cannot reach a disk name as such.
    EXPECT_EQ(EncodeFileName(QString::fromUtf16(u"a\xd800" "b")), QByteArray("a\xef\xbf\xbd" "b"));
    // U+DC41 would stand for byte 0x41, which decoding always gives as 'A', so like the high
    // surrogate above it encodes as the replacement character's bytes.
    EXPECT_EQ(EncodeFileName(QString::fromUtf16(u"\xdc41")), QByteArray("\xef\xbf\xbd"));
}

// What QFileInfo would answer wrongly for names that are no UTF-8, asked by the bytes.
TEST(FileNameCodec, FilesAndFoldersWhoseNamesAreNoUtf8AreFound)
{
    // A folder named with byte 0xFF holding a file, a folder named with 0xE9 and a plain one, all
    // made through the raw bytes so no QString conversion is involved.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray folder = root + "/caf\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/Front\xe9").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/Back").constData(), 0755), 0);
    const QByteArray file = folder + "/REC\xff.MP4";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const struct {
        QByteArray path;
        bool file, folder, exists;
    } cases[] = {
        {file, true, false, true},
        {folder, false, true, true},
        {folder + "/REC\xfe.MP4", false, false, false},
        {QByteArray(), false, false, false},
    };
    for (const auto& c : cases) {
        const QString name = DecodeFileName(c.path);
        EXPECT_EQ(IsRegularFileAt(name), c.file) << c.path.toHex().constData();
        EXPECT_EQ(IsFolderAt(name), c.folder) << c.path.toHex().constData();
        EXPECT_EQ(ExistsAt(name), c.exists) << c.path.toHex().constData();
    }
    // Folders only, in order, each name as the bytes on disk.
    const QStringList folders = FolderNamesIn(DecodeFileName(folder));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(EncodeFileName(folders[0]), QByteArray("Back"));
    EXPECT_EQ(EncodeFileName(folders[1]), QByteArray("Front\xe9"));
    // A regular file given as the folder yields an empty list rather than any names.
    EXPECT_TRUE(FolderNamesIn(DecodeFileName(file)).isEmpty());
}

} // namespace
