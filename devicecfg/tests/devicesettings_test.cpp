/*
 * Exercises every public function of devicesettings.h: parsing, formatting, reading, writing,
 * finding the file and removing leftover temporaries. Read cases run text through
 * ParseDeviceSettings from the defaults and compare the nine file fields with sameValues. Format
 * cases compare against kDefaultFile, the exact text the defaults give. File cases work in
 * QTemporaryDir folders and check bytes, modes, inodes and folder listings afterwards. Permission
 * cases run their write in TestSupport::RunAsOrdinaryUser and check its integer result; size-limit
 * cases lower RLIMIT_FSIZE to 64 bytes so a write is cut short.
 */
#include "devicesettings.h"
#include "ordinaryuser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <string>
#include <vector>

#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The settings a case expects, as the file names them.
inline void PrintTo(const DeviceSettings& d, std::ostream* out)
{
    *out << "BEFORE_VIDEO_EVENT=" << d.BEFORE_VIDEO_EVENT << " VIDEO_EVENT_LENGTH=" << d.VIDEO_EVENT_LENGTH
         << " VIDEO_LENGTH=" << d.VIDEO_LENGTH << " SHOW_STRING=" << d.SHOW_STRING << " G_LIMITX=" << d.G_LIMITX
         << " G_LIMITY=" << d.G_LIMITY << " G_LIMITZ=" << d.G_LIMITZ << " CIS_MIRROR=" << d.CIS_MIRROR
         << " TIME_ZONE=" << d.TIME_ZONE;
}

namespace {

using namespace std::string_literals;

// Only the nine fields the file carries are compared; setTime and setTimeValue are never read
// back, so a written TIME line cannot fail a round trip. Floats are compared with ==, which holds
// because every expected limit is exact in binary at two decimals.
bool sameValues(const DeviceSettings& a, const DeviceSettings& b)
{
    return a.BEFORE_VIDEO_EVENT == b.BEFORE_VIDEO_EVENT && a.VIDEO_EVENT_LENGTH == b.VIDEO_EVENT_LENGTH
           && a.VIDEO_LENGTH == b.VIDEO_LENGTH && a.SHOW_STRING == b.SHOW_STRING && a.G_LIMITX == b.G_LIMITX
           && a.G_LIMITY == b.G_LIMITY && a.G_LIMITZ == b.G_LIMITZ && a.CIS_MIRROR == b.CIS_MIRROR
           && a.TIME_ZONE == b.TIME_ZONE;
}

std::string describe(const DeviceSettings& s)
{
    return "BEFORE=" + std::to_string(s.BEFORE_VIDEO_EVENT) + " EVENT=" + std::to_string(s.VIDEO_EVENT_LENGTH)
           + " LENGTH=" + std::to_string(s.VIDEO_LENGTH) + " SHOW=" + std::to_string(s.SHOW_STRING)
           + " GX=" + std::to_string(s.G_LIMITX) + " GY=" + std::to_string(s.G_LIMITY)
           + " GZ=" + std::to_string(s.G_LIMITZ) + " MIRROR=" + std::to_string(s.CIS_MIRROR)
           + " TZ=" + std::to_string(s.TIME_ZONE);
}

// Expected values are the defaults with the lambda's changes on top, so each case names only the
// fields that differ.
template <typename Change>
DeviceSettings defaultsWith(Change change)
{
    DeviceSettings s = DeviceSettings::defaults();
    change(s);
    return s;
}

// The expected result when no line of the text takes effect, or when every value it sets equals a
// default after the bounds.
const DeviceSettings kDefaults = DeviceSettings::defaults();

// text is a std::string so that a zero byte inside it (built with the "s" literal) stays part of
// the input.
struct ReadCase {
    const char* name;
    std::string text;
    DeviceSettings expected;
};

// Lets gtest print a whole case when it reports a parameter; it uses the global PrintTo for the
// expected DeviceSettings.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << "name " << testing::PrintToString(c.name)
         << ", text " << testing::PrintToString(c.text)
         << ", expected " << testing::PrintToString(c.expected);
}

std::vector<ReadCase> readCases()
{
    // 505 bytes plus "[VIDEO" make 511, a full piece, so the key is cut as "[VIDEO" |
    // "_LENGTH=120]": neither piece holds a whole key, and the defaults stand.
    const std::string longRun(505, 'x');
    // 511 bytes fill a piece exactly, so the next piece opens with "[VIDEO_LENGTH=120]" and is
    // applied as a line of its own.
    const std::string fullPiece(511, 'x');
    // In "first key in search order decides", BEFORE_VIDEO_EVENT comes before VIDEO_LENGTH in
    // kKeyFields, so it decides the line but does not open it, and nothing applies. In the huge
    // integers case, 99999999999 saturates to INT_MAX and clamps to 60, -99999999999 becomes
    // INT_MIN and is raised to 60, and 2147483648 stays at INT_MAX because TIME_ZONE has no
    // bounds. A lone CR keeps "[CIS_MIRROR=1]" on the TIME_ZONE line, where the scan stops at the
    // CR.
    return {
        {"short video length is raised to 60", "[VIDEO_LENGTH=30]", defaultsWith([](auto& s) { s.VIDEO_LENGTH = 60; })},
        {"indented key is ignored", "  [VIDEO_LENGTH=30]", kDefaults},
        {"G limit above 8 clamps", "[G_LIMITX=9.5]\r\n", defaultsWith([](auto& s) { s.G_LIMITX = 8.0f; })},
        {"G limit below -8 clamps", "[G_LIMITY=-12]\n", defaultsWith([](auto& s) { s.G_LIMITY = -8.0f; })},
        {"key mentioned in a comment decides the line and fails", "; e.g. [TIME_ZONE=5]\n", kDefaults},
        {"TIME and OVERWRITE are not read", "[TIME=2024/01/02/03/04/05]\r\n[OVERWRITE=  0]\r\n", kDefaults},
        {"first key in search order decides", "[VIDEO_LENGTH=120] [BEFORE_VIDEO_EVENT=5]\n", kDefaults},
        {"white space and sign before the number", "[BEFORE_VIDEO_EVENT=  +5]\n[TIME_ZONE=\t-11]\n",
         defaultsWith([](auto& s) { s.BEFORE_VIDEO_EVENT = 5; s.TIME_ZONE = -11; })},
        {"lower bounds", "[BEFORE_VIDEO_EVENT=1]\n[VIDEO_EVENT_LENGTH=-4]\n[VIDEO_LENGTH=0]\n",
         defaultsWith([](auto& s) { s.BEFORE_VIDEO_EVENT = 2; s.VIDEO_EVENT_LENGTH = 10; s.VIDEO_LENGTH = 60; })},
        {"upper bounds", "[BEFORE_VIDEO_EVENT=61]\n[VIDEO_EVENT_LENGTH=301]\n[VIDEO_LENGTH=601]\n", kDefaults},
        {"unbounded keys taken as read", "[SHOW_STRING=7]\n[CIS_MIRROR=-3]\n[TIME_ZONE=99]\n",
         defaultsWith([](auto& s) { s.SHOW_STRING = 7; s.CIS_MIRROR = -3; s.TIME_ZONE = 99; })},
        {"value that is no number keeps the field", "[CIS_MIRROR=abc]\n[SHOW_STRING=]\n[TIME_ZONE=-]\n", kDefaults},
        {"space before the equals sign fails", "[BEFORE_VIDEO_EVENT = 5]\n", kDefaults},
        {"keys are case sensitive", "[before_video_event=5]\n", kDefaults},
        {"scan stops at the first other character", "[VIDEO_LENGTH=120sec]\n[TIME_ZONE=0x7]\n",
         defaultsWith([](auto& s) { s.VIDEO_LENGTH = 120; s.TIME_ZONE = 0; })},
        {"later line wins", "[VIDEO_LENGTH=100]\n[VIDEO_LENGTH=200]\n", defaultsWith([](auto& s) { s.VIDEO_LENGTH = 200; })},
        {"real forms", "[G_LIMITX= 1.5e0]\n[G_LIMITY=\t.25]\n[G_LIMITZ=+3.]\n",
         defaultsWith([](auto& s) { s.G_LIMITX = 1.5f; s.G_LIMITY = 0.25f; s.G_LIMITZ = 3.0f; })},
        {"exponent without digits is not part of the number", "[G_LIMITX=2e]\n[G_LIMITY=3E+x]\n",
         defaultsWith([](auto& s) { s.G_LIMITX = 2.0f; s.G_LIMITY = 3.0f; })},
        {"integer written for a G limit", "[G_LIMITZ=-4]\n", defaultsWith([](auto& s) { s.G_LIMITZ = -4.0f; })},
        {"infinity and NaN are not numbers", "[G_LIMITX=nan]\n[G_LIMITY=inf]\n[G_LIMITZ=-infinity]\n", kDefaults},
        {"huge real clamps", "[G_LIMITX=1e999]\n[G_LIMITY=-1e40]\n",
         defaultsWith([](auto& s) { s.G_LIMITX = 8.0f; s.G_LIMITY = -8.0f; })},
        {"huge integers saturate before the bounds", "[BEFORE_VIDEO_EVENT=99999999999]\n[VIDEO_LENGTH=-99999999999]\n"
                                                     "[TIME_ZONE=2147483648]\n",
         defaultsWith([](auto& s) { s.VIDEO_LENGTH = 60; s.TIME_ZONE = 2147483647; })},
        {"CR LF endings", "[VIDEO_LENGTH=120]\r\n[TIME_ZONE=3]\r\n",
         defaultsWith([](auto& s) { s.VIDEO_LENGTH = 120; s.TIME_ZONE = 3; })},
        {"lone CR does not end a line", "[TIME_ZONE=3]\r[CIS_MIRROR=1]\n", defaultsWith([](auto& s) { s.TIME_ZONE = 3; })},
        {"zero byte ends the line text", "[TIME_ZONE=1\0[CIS_MIRROR=1]\n[SHOW_STRING=2]\n"s,
         defaultsWith([](auto& s) { s.TIME_ZONE = 1; s.SHOW_STRING = 2; })},
        {"piece boundary splits a key", longRun + "[VIDEO_LENGTH=120]\n", kDefaults},
        {"piece after 511 bytes is a line of its own", fullPiece + "[VIDEO_LENGTH=120]\n",
         defaultsWith([](auto& s) { s.VIDEO_LENGTH = 120; })},
        {"empty text", "", kDefaults},
    };
}

// Fixture for the parameterised read cases; each ReadCase becomes one test.
class DeviceSettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DeviceSettingsRead, AppliesKeyLinesThenBounds)
{
    const ReadCase& c = GetParam();
    DeviceSettings s = DeviceSettings::defaults();
    // The size is passed explicitly, so a zero byte in the text does not end the input; the line
    // reader then sees it inside a piece.
    ParseDeviceSettings(QByteArrayView(c.text.data(), qsizetype(c.text.size())), s);
    EXPECT_TRUE(sameValues(s, c.expected)) << c.name << "\n got " << describe(s) << "\n want "
                                           << describe(c.expected);
}

// Test names come from the case names: every character that is not a letter or digit becomes '_',
// so "CR LF endings" runs as "CR_LF_endings". Two case names differing only in such characters
// would clash.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceSettingsRead, ::testing::ValuesIn(readCases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The file sets only TIME_ZONE; VIDEO_LENGTH 300 lies within 60..600, so the bounds keep it, and
// SHOW_STRING 3 is unbounded.
TEST(DeviceSettingsFile, StartsFromTheCallersValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("setup.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[TIME_ZONE=-5]\r\n");
    file.close();

    DeviceSettings s = DeviceSettings::defaults();
    s.VIDEO_LENGTH = 300;
    s.SHOW_STRING = 3;
    EXPECT_TRUE(ReadDeviceSettings(path, s));
    EXPECT_EQ(s.TIME_ZONE, -5);
    EXPECT_EQ(s.VIDEO_LENGTH, 300);
    EXPECT_EQ(s.SHOW_STRING, 3);
}

// Each path fails before any parsing: the missing file at open, the folder at the S_ISREG check,
// the empty string at nativePath. So VIDEO_LENGTH 5 is not raised to 60.
TEST(DeviceSettingsFile, FileThatCannotBeOpenedLeavesTheValuesUnbounded)
{
    QTemporaryDir dir;
    for (const QString& path : {dir.filePath("missing.ini"), dir.path(), QString()}) {
        DeviceSettings s = DeviceSettings::defaults();
        s.VIDEO_LENGTH = 5;  // outside the bounds on purpose: no bounds apply
        EXPECT_FALSE(ReadDeviceSettings(path, s)) << path.toStdString();
        EXPECT_EQ(s.VIDEO_LENGTH, 5) << path.toStdString();
    }
}

// The padding spaces come from appendLine's spaces argument, and " 60" from "%3d". SHOW_STRING
// uses plain "%d", so its line is one byte shorter.
const char kDefaultFile[] =
    "[BEFORE_VIDEO_EVENT= 60]      ; Recording time before event per video, Second unit. Valid value is 2 ~ 60.\r\n"
    "[VIDEO_EVENT_LENGTH=300]      ; Recording time after event trigger per video, Second unit. Valid value is 10 ~ 300.\r\n"
    "[VIDEO_LENGTH=600]            ; Recording time per video after press key, Second unit. Valid value is 60 ~ 600.\r\n"
    "[SHOW_STRING=0]              ; 0: Don't show overlay string on video, 1: Show overlay string on video, "
    "2: Show overlay string with version, 3: Only show time stamp on video.\r\n"
    "[G_LIMITX=1.00]              ; Capture video if X absolute G sensor value greater than G_LIMITX, valid value is 0 ~ 8.\r\n"
    "[G_LIMITY=1.00]              ; Capture video if Y absolute G sensor value greater than G_LIMITY, valid value is 0 ~ 8.\r\n"
    "[G_LIMITZ=2.00]              ; Capture video if Z absolute G sensor value greater than G_LIMITZ, valid value is 0 ~ 8.\r\n"
    "[OVERWRITE=  1]               ; 1: overwrite enable, 0: overwrite disable\r\n"
    "[CIS_MIRROR=  0]              ; 1: Image sensor row column mirror, 0: Otherwise\r\n"
    "[TIME_ZONE=  8]               ; Time zone, hour unit. Valid value is -12 ~ 12\r\n";

// The defaults must give these bytes exactly, CR LF endings and comment text included.
TEST(DeviceSettingsFormat, DefaultsGiveTheExactTenLines)
{
    EXPECT_EQ(FormatDeviceSettings(DeviceSettings::defaults()), QByteArray(kDefaultFile));
}

TEST(DeviceSettingsFormat, SetTimeAddsTheTimeLineFirst)
{
    DeviceSettings s = DeviceSettings::defaults();
    s.setTime = true;
    // Qt::LocalTime makes timeLineHead's toLocalTime keep 07:08:09 as written, whatever zone the
    // test machine is in.
    s.setTimeValue = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::LocalTime);
    const QByteArray text = FormatDeviceSettings(s);
    EXPECT_EQ(text, QByteArray("[TIME=2024/03/05/07/08/09]   ; YYYY/MM/DD/HH/MM/SS.\r\n") + kDefaultFile);
}

TEST(DeviceSettingsFormat, FlagOffOrUnusableTimeGivesExactlyTenLines)
{
    DeviceSettings off = DeviceSettings::defaults();
    // Flag off: a valid time alone adds no TIME line.
    off.setTimeValue = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    DeviceSettings invalid = DeviceSettings::defaults();
    // A default QDateTime is invalid, so the flag alone adds no line either.
    invalid.setTime = true;  // no usable value: the camera's clock is left alone
    for (const DeviceSettings& s : {off, invalid}) {
        const QByteArray text = FormatDeviceSettings(s);
        // The comment texts hold no CR LF, so ten pairs means ten lines.
        EXPECT_EQ(text.count("\r\n"), 10);
        EXPECT_TRUE(text.startsWith("[BEFORE_VIDEO_EVENT="));
    }
}

TEST(DeviceSettingsFormat, NumbersUseTheirFieldWidths)
{
    struct Case {
        int value;
        const char* integerText;  // "%3d"
    };
    // "%3d" pads to three columns: 5 becomes "  5" and -5 " -5". 1000 is wider and printed whole.
    for (const Case& c : {Case{5, "  5"}, Case{-12, "-12"}, Case{8, "  8"}, Case{0, "  0"}, Case{1000, "1000"},
                          Case{-5, " -5"}}) {
        DeviceSettings s = DeviceSettings::defaults();
        s.TIME_ZONE = c.value;
        s.CIS_MIRROR = c.value;
        s.BEFORE_VIDEO_EVENT = c.value;
        s.SHOW_STRING = c.value;
        const QByteArray text = FormatDeviceSettings(s);
        const QByteArray expected(c.integerText);
        EXPECT_TRUE(text.contains("[TIME_ZONE=" + expected + "]")) << c.value;
        EXPECT_TRUE(text.contains("[CIS_MIRROR=" + expected + "]")) << c.value;
        EXPECT_TRUE(text.contains("[BEFORE_VIDEO_EVENT=" + expected + "]")) << c.value;
        // SHOW_STRING is written with "%d", without padding.
        EXPECT_TRUE(text.contains("[SHOW_STRING=" + QByteArray::number(c.value) + "]")) << c.value;
    }
    struct RealCase {
        float value;
        const char* text;
    };
    // 0.125 is exact in binary, a tie at two decimals, and the C library rounds it to even,
    // "0.12"; 1/3 gives "0.33".
    for (const RealCase& c : {RealCase{8.0f, "8.00"}, RealCase{-7.5f, "-7.50"}, RealCase{0.125f, "0.12"},
                              RealCase{1.0f / 3.0f, "0.33"}}) {
        DeviceSettings s = DeviceSettings::defaults();
        s.G_LIMITY = c.value;
        EXPECT_TRUE(FormatDeviceSettings(s).contains(QByteArray("[G_LIMITY=") + c.text + "]")) << c.text;
    }
}

TEST(DeviceSettingsFormat, ClampedLimitIsWrittenAsEight)
{
    DeviceSettings s = DeviceSettings::defaults();
    // Parsing clamps 9.5 to 8 before formatting, so the written file holds the bounded value.
    ParseDeviceSettings("[G_LIMITX=9.5]\r\n", s);
    EXPECT_TRUE(FormatDeviceSettings(s).contains("[G_LIMITX=8.00]"));
}

TEST(DeviceSettingsFormat, OverwriteIsAlwaysOne)
{
    DeviceSettings s = DeviceSettings::defaults();
    // OVERWRITE is not a field: FormatDeviceSettings writes a fixed line, so a 0 read from a file
    // is not kept.
    ParseDeviceSettings("[OVERWRITE=  0]\r\n", s);
    EXPECT_TRUE(FormatDeviceSettings(s).contains("[OVERWRITE=  1]               ; "));
}

TEST(DeviceSettingsFormat, WrittenTextReadsBackToTheSameValues)
{
    // All values lie within the bounds, so ApplyDeviceSettingsBounds changes nothing, and every G
    // limit (0.25, 7.75, -3.5) is exact at two decimals. SHOW_STRING -1 and CIS_MIRROR 12345 pass
    // because those keys are not bounded.
    std::vector<DeviceSettings> table = {
        DeviceSettings::defaults(),
        defaultsWith([](auto& s) {
            s.BEFORE_VIDEO_EVENT = 2; s.VIDEO_EVENT_LENGTH = 10; s.VIDEO_LENGTH = 60; s.SHOW_STRING = 3;
            s.G_LIMITX = -8.0f; s.G_LIMITY = 0.25f; s.G_LIMITZ = 7.75f; s.CIS_MIRROR = 1; s.TIME_ZONE = -12;
        }),
        defaultsWith([](auto& s) {
            s.BEFORE_VIDEO_EVENT = 7; s.VIDEO_EVENT_LENGTH = 45; s.VIDEO_LENGTH = 180; s.SHOW_STRING = -1;
            s.G_LIMITX = 0.0f; s.G_LIMITY = -3.5f; s.G_LIMITZ = 8.0f; s.CIS_MIRROR = 12345; s.TIME_ZONE = 12;
            // The TIME line comes first in the text; parsing skips it, so it cannot disturb the
            // other fields.
            s.setTime = true; s.setTimeValue = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58));
        }),
    };
    for (const DeviceSettings& written : table) {
        DeviceSettings read;
        // 77 lies within 60..600 and differs from every written VIDEO_LENGTH, so it survives only
        // if the text sets nothing.
        read.VIDEO_LENGTH = 77;  // proves the value came from the text
        ParseDeviceSettings(FormatDeviceSettings(written), read);
        EXPECT_TRUE(sameValues(read, written)) << describe(read) << " vs " << describe(written);
    }
}

// A marker instead of empty bytes, so an unreadable file cannot compare equal to an empty
// expectation.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// An ASSERT in a void helper ends only the helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Hidden names are listed too, since every temporary file starts with a dot.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(DeviceSettingsFile, WriteReplacesEveryLineAndKeepsTheFileMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("setup.bak");
    // Notes, OVERWRITE 0 and a stray line all go: the new file is the formatted text and nothing
    // else.
    writeBytes(path, "; my own notes\r\n[OVERWRITE=  0]\r\n[TIME_ZONE=3]\r\nextra\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    EXPECT_TRUE(WriteDeviceSettings(path, DeviceSettings::defaults()));
    EXPECT_EQ(fileBytes(path), QByteArray(kDefaultFile));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // replaceAtomically copies the old mode bits to the temporary file with fchmod before renaming
    // it over the target.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The rename consumed the temporary file, so only the settings file remains.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"setup.bak"});  // no temporary file left over
}

TEST(DeviceSettingsFile, WriteThenReadGivesTheWrittenValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("setup.ini");
    DeviceSettings written = defaultsWith([](auto& s) { s.VIDEO_LENGTH = 180; s.G_LIMITZ = -2.5f; s.TIME_ZONE = -3; });
    ASSERT_TRUE(WriteDeviceSettings(path, written));
    DeviceSettings read;
    ASSERT_TRUE(ReadDeviceSettings(path, read));
    EXPECT_TRUE(sameValues(read, written));
}

TEST(DeviceSettingsFile, WriteThroughALinkKeepsTheLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("card-setup.ini");
    const QString link = dir.filePath("setup.ini");
    writeBytes(real, "old");
    ASSERT_TRUE(QFile::link(real, link));

    // resolveTarget follows the link with realpath, so the temporary file is renamed over
    // card-setup.ini and the link itself stays in place.
    EXPECT_TRUE(WriteDeviceSettings(link, DeviceSettings::defaults()));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(real), QByteArray(kDefaultFile));
}

TEST(DeviceSettingsFile, TargetThatIsNoFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString folderTarget = dir.filePath("setup.ini");
    ASSERT_TRUE(QDir().mkdir(folderTarget));
    writeBytes(folderTarget + "/inside", "keep");

    // stat shows a directory, so nothing is written and the file inside stays.
    EXPECT_FALSE(WriteDeviceSettings(folderTarget, DeviceSettings::defaults()));
    EXPECT_EQ(fileBytes(folderTarget + "/inside"), QByteArray("keep"));
    // The missing folder makes the temporary open fail with ENOENT. No file existed, so there is
    // no in-place attempt either.
    EXPECT_FALSE(WriteDeviceSettings(dir.filePath("no-such-folder/setup.ini"), DeviceSettings::defaults()));
    // Only the folder made above is present, so neither call left a file.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"setup.ini"});
}

// A write that fails half-way (here: the file size limit, which binds root too)
// must leave the previous file whole.
TEST(DeviceSettingsFile, FailedWriteLeavesTheOriginalIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("setup.ini");
    const QByteArray original = "[VIDEO_LENGTH=120]\r\n";
    writeBytes(path, original);

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit returns an error (EFBIG) instead of killing the
    // test process.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 64 bytes are far fewer than the ten formatted lines, so writing the temporary file fails.
    // The open succeeded, so there is no in-place fallback, and the temporary is unlinked.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and handler are restored right after the call, before any check can end the test
    // early.
    const bool written = WriteDeviceSettings(path, DeviceSettings::defaults());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"setup.ini"});
}

// A setup.ini marked read-only stays as it is for whoever runs the program:
// root (as CI runs, and as some users start it from a card) and an ordinary user.
TEST(DeviceSettingsFile, ReadOnlyFileIsNotReplaced)
{
    QTemporaryDir dir;
    // The folder refuses no one, so only the file's missing write bits can stop the write, for the
    // ordinary user too.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath("setup.ini");
    const QByteArray original = "[VIDEO_LENGTH=120]\r\n";
    writeBytes(path, original);
    // No write bit at all: the write is refused before access() is asked, so root is refused as
    // well.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);

    QString why;
    EXPECT_FALSE(WriteDeviceSettings(path, DeviceSettings::defaults(), &why)) << "as the test's own user";
    EXPECT_EQ(why, QStringLiteral("The file is marked read-only."));
    EXPECT_EQ(fileBytes(path), original);

    // The lambda's result tells the parent what happened: 0 refused with a reason, 1 written, 2
    // refused without a reason.
    const int asUser = TestSupport::RunAsOrdinaryUser([&] {
        QString reason;
        if (WriteDeviceSettings(path, DeviceSettings::defaults(), &reason))
            return 1;
        return reason.isEmpty() ? 2 : 0;
    });
    ASSERT_NE(asUser, TestSupport::kCouldNotBecomeOrdinaryUser);
    EXPECT_EQ(asUser, 0) << "as an ordinary user";
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"setup.ini"});

    // Writable for its owner only: root, like the owner, may still save it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_TRUE(WriteDeviceSettings(path, DeviceSettings::defaults()));
    EXPECT_EQ(fileBytes(path), QByteArray(kDefaultFile));
}

// A write killed half-way (here by the file size limit's default signal, as a
// pulled card or a killed process would stop it) leaves its temporary file.
// It carries a name no user file has, and only such files go when the dialog
// next opens the settings file.
TEST(DeviceSettingsFile, KilledWriteLeavesOnlyOurTemporaryWhichIsRemovedNextTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("setup.ini");
    const QByteArray original = "[VIDEO_LENGTH=120]\r\n";
    writeBytes(path, original);

    // The child keeps SIGXFSZ at its default action, so exceeding the limit kills it mid-write.
    // The unlink after a failed write never runs, and the temporary file stays.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        WriteDeviceSettings(path, DeviceSettings::defaults());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the write was not cut off";

    EXPECT_EQ(fileBytes(path), original);
    const QStringList left = folderEntries(dir.path());
    // Exactly two entries: the untouched original and the killed write's temporary file.
    ASSERT_EQ(left.size(), 2) << left.join(", ").toStdString();
    // The listing is sorted by name, so the temporary file may come before or after "setup.ini".
    const QString temporary = left.first() == "setup.ini" ? left.last() : left.first();
    EXPECT_TRUE(QRegularExpression("^\\.setup\\.ini\\.kestrelview-save-[0-9a-z]{8}\\.tmp$").match(temporary).hasMatch())
        << temporary.toStdString();

    // Names that only look alike, and what is not a plain file, stay.
    const QStringList lookAlikes = {
        ".setup.ini.k3x9q2.tmp",                       // no name of ours
        ".setup.ini.kestrelview-save-ABCDEFGH.tmp",
        ".setup.ini.kestrelview-save-1234567.tmp",
        ".setup.ini.kestrelview-save-123456789.tmp",
        "setup.ini.kestrelview-save-12345678.tmp",
        ".setup.ini.kestrelview-save-12345678.tmp.bak",
        ".setup.bak.kestrelview-save-12345678.tmp",    // another settings file's
        "notes.txt",
    };
    // Each look-alike breaks one rule of isTemporaryNameOf: the middle text, lowercase letters, a
    // length of eight, the leading dot, the ".tmp" end, or the settings file's name.
    for (const QString& name : lookAlikes)
        writeBytes(dir.filePath(name), "mine");
    // A folder with a matching name: fstatat shows it is not a regular file, so it stays.
    ASSERT_TRUE(QDir(dir.path()).mkdir(".setup.ini.kestrelview-save-abcdefgh.tmp"));
    writeBytes(dir.filePath("outside"), "target");
    // A matching name that is a link: AT_SYMLINK_NOFOLLOW sees the link itself, so neither the
    // link nor its destination is removed.
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), dir.filePath(".setup.ini.kestrelview-save-zzzzzzzz.tmp")));

    // Only the killed write's temporary file matches every rule, hence a count of one.
    EXPECT_EQ(RemoveStaleDeviceSettingsTemporaries(path), 1);
    QStringList expected = lookAlikes;
    expected << "setup.ini" << ".setup.ini.kestrelview-save-abcdefgh.tmp" << "outside"
             << ".setup.ini.kestrelview-save-zzzzzzzz.tmp";
    QStringList now = folderEntries(dir.path());
    now.sort();
    expected.sort();
    EXPECT_EQ(now, expected);
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_EQ(fileBytes(dir.filePath("outside")), QByteArray("target"));
}

// Permission bits bind only an ordinary user (root may write anywhere), so the
// read-only cases run in a child as one: "nobody" when the test runs as root.
class ReadOnlyCardFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every member below depends on the temporary base folder existing.
        ASSERT_TRUE(m_base.isValid());
        m_asRoot = TestSupport::RunningAsRoot();
        // 0755 lets the ordinary user reach the card folder below the base.
        ASSERT_EQ(::chmod(QFile::encodeName(m_base.path()).constData(), 0755), 0);
        m_card = m_base.filePath("card");
        ASSERT_TRUE(QDir().mkdir(m_card));
        m_path = m_card + "/setup.ini";
        writeBytes(m_path, m_original);
        // The file goes to the ordinary user through TestSupport, so that user may write the file
        // though not add to its folder.
        ASSERT_TRUE(TestSupport::HandToOrdinaryUser(QFile::encodeName(m_path).toStdString()));
        // Root owns the folder when the test runs as root; otherwise no one may add to it.
        ASSERT_EQ(::chmod(QFile::encodeName(m_card).constData(), m_asRoot ? 0755 : 0555), 0);
        // The inode recorded here shows later whether the file was rewritten in place or replaced
        // by a rename.
        m_inode = inode();
    }
    // The card folder becomes writable again so QTemporaryDir can remove its contents.
    void TearDown() override { ::chmod(QFile::encodeName(m_card).constData(), 0755); }

    // 0 when stat fails, which never equals the inode of an existing file.
    ino_t inode() const
    {
        struct stat info {};
        return ::stat(QFile::encodeName(m_path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    QTemporaryDir m_base;
    QString m_card;
    QString m_path;
    bool m_asRoot = false;
    ino_t m_inode = 0;
    // The notes line makes a restored file recognisable byte for byte.
    const QByteArray m_original = "; the user's own notes\r\n[VIDEO_LENGTH=120]\r\n";
};

TEST_F(ReadOnlyCardFolder, WritableFileIsRewrittenInPlace)
{
    // The temporary open is refused with EACCES or EPERM, and the file exists, so
    // writeSettingsFile falls back to rewriteInPlace.
    const int result = TestSupport::RunAsOrdinaryUser([&] {
        QString why;
        return WriteDeviceSettings(m_path, DeviceSettings::defaults(), &why) ? 0 : 1;
    });
    ASSERT_NE(result, TestSupport::kCouldNotBecomeOrdinaryUser);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(m_path), QByteArray(kDefaultFile));
    // An unchanged inode shows the same file was truncated and written, not replaced.
    EXPECT_EQ(inode(), m_inode) << "rewritten in place, not replaced";
    EXPECT_EQ(folderEntries(m_card), QStringList{"setup.ini"});
}

// An in-place rewrite that the card cuts short (here: the file size limit)
// puts the old text back rather than leave half a file.
TEST_F(ReadOnlyCardFolder, InPlaceRewriteCutShortPutsTheOldTextBack)
{
    // The original must fit under the 64-byte limit so that the restore succeeds while the
    // ten-line text does not.
    ASSERT_LT(m_original.size(), 64);
    const int result = TestSupport::RunAsOrdinaryUser([&] {
        rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 64;
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_IGN);
        QString why;
        if (WriteDeviceSettings(m_path, DeviceSettings::defaults(), &why))
            return 1;
        // rewriteInPlace keeps the first error, EFBIG, and returns it even after the restore
        // succeeds, so the reason names the size limit.
        return why == qt_error_string(EFBIG) ? 0 : 2;
    });
    ASSERT_NE(result, TestSupport::kCouldNotBecomeOrdinaryUser);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(m_path), m_original);
    EXPECT_EQ(folderEntries(m_card), QStringList{"setup.ini"});
}

TEST_F(ReadOnlyCardFolder, ReadOnlyFileTooIsNotWrittenAndSaysWhy)
{
    // No write bit now: the read-only check stops the write before any in-place attempt.
    ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0444), 0);
    const int result = TestSupport::RunAsOrdinaryUser([&] {
        QString why;
        if (WriteDeviceSettings(m_path, DeviceSettings::defaults(), &why))
            return 1;
        // 0 only when the write was refused with the read-only message.
        return why == QStringLiteral("The file is marked read-only.") ? 0 : 2;
    });
    ASSERT_NE(result, TestSupport::kCouldNotBecomeOrdinaryUser);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(m_path), m_original);
    EXPECT_EQ(folderEntries(m_card), QStringList{"setup.ini"});
}

TEST(DeviceSettingsFile, FailedWriteSaysWhy)
{
    // Both failures happen before any file exists, so the folder is left as it was.
    QTemporaryDir dir;
    QString why;
    EXPECT_FALSE(WriteDeviceSettings(dir.filePath("no-such-folder/setup.ini"), DeviceSettings::defaults(), &why));
    // The temporary open in the missing folder fails with ENOENT, and that error becomes the
    // reason.
    EXPECT_EQ(why, qt_error_string(ENOENT));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("setup.ini")));
    // why is reused; the second call overwrites it with the directory's EISDIR.
    EXPECT_FALSE(WriteDeviceSettings(dir.filePath("setup.ini"), DeviceSettings::defaults(), &why));
    EXPECT_EQ(why, qt_error_string(EISDIR));
}

} // namespace

TEST(DeviceSettingsFile, FolderFindsSetupIniThenSetupBakInAnyCase)
{
    // One row per folder layout: the regular files and folders to create, and the name expected
    // back.
    const struct {
        const char* name;
        std::vector<std::string> files;    // created as regular files
        std::vector<std::string> folders;  // created as folders
        const char* found;                 // nullptr: none
    } cases[] = {
        {"NothingThere", {"REC0001.asf"}, {}, nullptr},
        {"IniFirst", {"setup.bak", "setup.ini"}, {}, "setup.ini"},
        {"BakWhenNoIni", {"setup.bak"}, {}, "setup.bak"},
        {"CapitalsOfAFatCard", {"SETUP.INI"}, {}, "SETUP.INI"},
        {"FolderOfThatNameIsNoFile", {"Setup.Bak"}, {"setup.ini"}, "Setup.Bak"},
    };
    // Each case gets a fresh folder, so no files are left over from the previous row.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const std::string& f : c.files) {
            // Opening for writing creates an empty regular file, which is all the search needs.
            QFile file(dir.filePath(QString::fromStdString(f)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
        }
        for (const std::string& f : c.folders)
            ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromStdString(f))) << c.name;
        // With a trailing slash, the returned path must still end in the found file's name.
        const QString found = FindDeviceSettingsFile(dir.path() + QLatin1Char('/'));
        if (!c.found)
            EXPECT_TRUE(found.isEmpty()) << c.name << ": " << found.toStdString();
        else
            EXPECT_EQ(QFileInfo(found).fileName().toStdString(), c.found) << c.name;
    }
    // An empty folder string returns at once.
    EXPECT_TRUE(FindDeviceSettingsFile(QString()).isEmpty());
    // A missing folder fails both exact checks and lists nothing, so the result is empty.
    EXPECT_TRUE(FindDeviceSettingsFile(QStringLiteral("/nonexistent/kestrel/")).isEmpty());
}
